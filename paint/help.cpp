// The context help's requests (see help.h).
#include "paint/help.h"

#include "platform/help/help.h"

void PaintHelp::Index() { Topic(kIndex); }

// The request is recorded before the help engine is called, so calls() and LastRequest() have it
// whatever the engine does.
void PaintHelp::Topic(int32_t topic) {
    calls_.push_back({file_, topic});
    // The two special values get commands of their own; another number, such as 1902, is opened as
    // a context topic.
    const HelpCommand command = topic == kIndex      ? HelpCommand::index
                                : topic == kContents ? HelpCommand::contents
                                                     : HelpCommand::context;
    helpOpen(file_, command, topic);
}

// Contents opens the contents; the others their own topics.
const std::array<PaintHelpItem, 4>& paintHelpItems() {
    static const std::array<PaintHelpItem, 4> items = {{
        {2001, "&Contents", "Help table of contents", PaintHelp::kContents},
        {2004, "&Getting started", "Getting started with Pintora", 2004},
        {2007, "&Importing/Exporting to ZOLT Zaruzu", "Help on importing and exporting cars to ZOLT Zaruzu", 2007},
        {2006, "&Tech support", "Help on getting technical support", 2006},
    }};
    return items;
}

// Help mode ends before the topic is asked for, so it serves one command: after EnterHelpMode,
// TakeCommand(1902) answers true, and a second call answers false and lets the command run.
bool PaintHelp::TakeCommand(int32_t command) {
    if (!helpMode_) return false;
    helpMode_ = false;
    Topic(command);
    return true;
}

// Empty until the first request has been made.
std::string PaintHelp::LastRequest() const {
    if (calls_.empty()) return {};
    const Call& c = calls_.back();
    const std::string file = c.file.empty() ? "no help file" : c.file;
    if (c.topic == kIndex) return "Help: the index of " + file;
    if (c.topic == kContents) return "Help: the contents of " + file;
    return "Help: topic " + std::to_string(c.topic) + " of " + file;
}
