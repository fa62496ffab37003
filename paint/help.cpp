// The context help's requests (see help.h).
#include "paint/help.h"

void PaintHelp::Index() { calls_.push_back({file_, kIndex}); }

bool PaintHelp::TakeCommand(int32_t command) {
    if (!helpMode_) return false;
    helpMode_ = false;
    calls_.push_back({file_, command});
    return true;
}

std::string PaintHelp::LastRequest() const {
    if (calls_.empty()) return {};
    const Call& c = calls_.back();
    const std::string file = c.file.empty() ? "no help file" : c.file;
    return c.topic == kIndex ? "Help: the index of " + file
                             : "Help: topic " + std::to_string(c.topic) + " of " + file;
}
