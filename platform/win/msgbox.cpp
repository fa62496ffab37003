// WIN - message boxes.
//
// One entry point for every box the programs show. Without a window layer
// (tests, command-line runs) the headless form records each request, writes
// "caption: text" to stderr and answers from a script of ids, or with the
// box's first button when the script is empty. The window layer installs a
// back end that shows real dialogs. Main thread only.
#include "platform/win/msgbox.h"

#include <cstdio>
#include <deque>

namespace {

struct State {
    WinMessageBoxBackEnd backEnd;
    std::deque<int> script;
    std::vector<WinMessageBox> log;
};

State boxes;

int firstButton(WinButtons buttons) {
    switch (buttons) {
    case WinButtons::ok:
    case WinButtons::okCancel:
        return winIdOk;
    case WinButtons::abortRetryIgnore:
        return winIdAbort;
    case WinButtons::yesNoCancel:
    case WinButtons::yesNo:
        return winIdYes;
    case WinButtons::retryCancel:
        return winIdRetry;
    }
    return winIdOk;
}

} // namespace

int winMessageBox(const WinMessageBox& box) {
    if (boxes.backEnd) return boxes.backEnd(box);
    boxes.log.push_back(box);
    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
    if (!boxes.script.empty()) {
        int id = boxes.script.front();
        boxes.script.pop_front();
        return id;
    }
    return firstButton(box.buttons);
}

void winSetMessageBoxBackEnd(WinMessageBoxBackEnd backEnd) {
    boxes.backEnd = std::move(backEnd);
}

void winScriptMessageBoxAnswer(int id) {
    boxes.script.push_back(id);
}

const std::vector<WinMessageBox>& winMessageBoxLog() {
    return boxes.log;
}

void winResetMessageBoxes() {
    boxes = State{};
}
