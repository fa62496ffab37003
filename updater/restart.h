// The updater's start check and its restart form. At start the updater
// refuses to work while one of our games is open: each window whose class
// holds "VorWin" is brought to the front and given 3.3 s to go, six times in
// all. The restart form ("xTitle/Class/Install path/Restart command") closes
// the program that unpacked an update in the temporary folder, applies that
// update to its install path and starts the program again.
//
// The desktop (windows, pauses, the status dialog) comes through
// `UpdaterDesktop`, so the waits run on a virtual clock in tests.
#pragma once

#include "platform/win/topwin.h"
#include "updater/cmdline.h"

#include <string>
#include <vector>

class UpdaterDesktop {
  public:
    virtual ~UpdaterDesktop() = default;
    // The top of the Z order first.
    virtual std::vector<WinTopWindow> windows() = 0;
    virtual bool exists(int id) = 0;
    // Shown normally and brought to the front.
    virtual void bringToFront(int id) = 0;
    virtual void close(int id) = 0;
    virtual void pause(int ms) = 0;
    // The status dialog: shown (and brought to the front) or hidden.
    virtual void showStatus(bool shown) = 0;
};

// Empty when no game window is open once the waits are over; else the title
// of the one still there (the caller says so and ends).
std::string gameStillRunning(UpdaterDesktop& desktop);
inline constexpr char kStillRunningText[] = " is still running.\nPlease close this application and rerun Autoupdate.";

// The restart form of command (its install path has two characters or
// more): closes the window, applies the update from temporaryFolder (a DOS
// path with a trailing backslash) and starts the restart command unless a
// reboot is pending.
void runRestartForm(const MerkPatCommand& command, const std::string& temporaryFolder, UpdaterDesktop& desktop);
