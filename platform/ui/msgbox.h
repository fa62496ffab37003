// Message boxes and the debug console as windows, for programs that have a
// display. uiInstallWindowBackEnds plugs both into the message box and
// console interfaces of platform/win; without it those stay headless.
#pragma once

#include "platform/win/msgbox.h"

#include <QString>

class QMessageBox;

// Shows the box modally and returns the id of the button that closed it.
// A system-modal box stays above every window; an owned box is modal to the
// active window, any other to the whole application.
int uiMessageBox(const WinMessageBox& box);

// Installs the Qt message boxes and the console window.
void uiInstallWindowBackEnds();
// Puts the headless forms back.
void uiRemoveWindowBackEnds();
