// Message boxes behind one interface (see msgbox.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class WinButtons { ok, okCancel, abortRetryIgnore, yesNoCancel, yesNo, retryCancel };
enum class WinIcon { none, error, question, warning, information };

// The answer ids a box returns.
enum WinBoxResult : int {
    winIdOk = 1,
    winIdCancel = 2,
    winIdAbort = 3,
    winIdRetry = 4,
    winIdIgnore = 5,
    winIdYes = 6,
    winIdNo = 7,
};

struct WinMessageBox {
    bool ownedByActiveWindow = false; // else no owner
    bool systemModal = false;
    std::string text;
    std::string caption;
    WinButtons buttons = WinButtons::ok;
    WinIcon icon = WinIcon::none;
};

// Shows a box and returns the id of the button that closed it.
int winMessageBox(const WinMessageBox& box);

// The window layer plugs its own boxes in here; an empty function restores
// the headless form.
using WinMessageBoxBackEnd = std::function<int(const WinMessageBox&)>;
void winSetMessageBoxBackEnd(WinMessageBoxBackEnd backEnd);

// Headless form: every box is recorded and echoed to stderr; it is answered
// by the next scripted answer, else by its first button.
void winScriptMessageBoxAnswer(int id);
const std::vector<WinMessageBox>& winMessageBoxLog();
void winResetMessageBoxes();
