// PROGRESS - the progress line of a headless session (see progress.h).
//
// The line is rewritten in place with a carriage return and erased to its
// end, so a shorter line leaves nothing of a longer one behind.
#include "tools/racesim/progress.h"

#include <unistd.h>

#include <algorithm>

namespace {

constexpr int32_t kBarWidth = 20;
constexpr const char* kEraseLine = "\r\033[K";

}  // namespace

std::string progressText(const char* session, const char* unit, int32_t done, int32_t total) {
    const int32_t whole = std::max<int32_t>(total, 0);
    const int32_t part = std::clamp<int32_t>(done, 0, whole);
    const int64_t filled = whole > 0 ? int64_t{part} * kBarWidth / whole : 0;
    std::string text = std::string(session) + "  " + unit + " " + std::to_string(part) + " of " +
                       std::to_string(whole) + "  [";
    text.append(static_cast<size_t>(filled), '#');
    text.append(static_cast<size_t>(kBarWidth - filled), '.');
    text += ']';
    return text;
}

ProgressLine::ProgressLine(std::FILE* out) : out_(isatty(fileno(out)) ? out : nullptr) {}

void ProgressLine::show(const char* session, const char* unit, int32_t done, int32_t total) {
    if (!out_) return;
    std::string text = progressText(session, unit, done, total);
    if (text == shown_) return;
    std::fputs(kEraseLine, out_);
    std::fputs(text.c_str(), out_);
    std::fflush(out_);
    shown_ = std::move(text);
}

void ProgressLine::clear() {
    if (!out_ || shown_.empty()) return;
    std::fputs(kEraseLine, out_);
    std::fflush(out_);
    shown_.clear();
}
