/*
 * Waits for running programs to go away and applies an update that was unpacked to a temporary
 * folder. The start check nudges open game windows and reports one that stays. The restart form
 * closes the program named by the command, runs PatchRunner on its install path and then starts
 * the restart command. Closing has to come first, because files still in use can only be
 * scheduled, and a pending reboot suppresses the restart. Windows and waits go through
 * UpdaterDesktop, while messages and the log are called directly.
 */
#include "updater/restart.h"

#include "platform/win/msgbox.h"
#include "updater/log.h"
#include "updater/patch.h"
#include "updater/products.h"

#include <cctype>

namespace {

constexpr int kGameAttempts = 6;
constexpr int kGamePauseMs = 3300;
constexpr int kRestartPauseMs = 8000;
// A window asked to close is polled this often, this many times, before the
// 8-second look decides whether the user must close it.
constexpr int kClosePollMs = 250;
// 120 polls of 250 ms give a window up to 30 seconds to close.
constexpr int kClosePolls = 120;

// Both class and title must match exactly, and the first match in Z order wins. 0 means no such
// window.
int findWindow(UpdaterDesktop& desktop, const std::string& className, const std::string& title) {
    for (const WinTopWindow& window : desktop.windows())
        if (window.className == className && window.title == title) return window.id;
    return 0;
}

void closeProgram(const MerkPatCommand& command, UpdaterDesktop& desktop) {
    desktop.pause(kRestartPauseMs);
    for (;;) {
        // Looked up afresh in each round, as the program may have opened another window with the
        // same class and title but a different id.
        const int id = findWindow(desktop, command.windowClass, command.title);
        if (id == 0) break;
        desktop.bringToFront(id);
        desktop.close(id);
        for (int poll = 0; poll < kClosePolls && desktop.exists(id); ++poll) desktop.pause(kClosePollMs);
        desktop.showStatus(true);
        desktop.pause(kRestartPauseMs);
        // Searches by class and title again instead of testing the old id, so a successor window
        // also counts as still open. The user is then asked to close it and the loop starts over.
        if (findWindow(desktop, command.windowClass, command.title) == 0) break;
        desktop.showStatus(false);
        winMessageBox({false, false, "Please close " + command.title + " before continuing.", "Waiting...",
                       WinButtons::ok, WinIcon::warning});
    }
    updaterLog("The aplication terminated normally\n");
}

} // namespace

std::string gameStillRunning(UpdaterDesktop& desktop) {
    // Shared by all matching windows: if the first one goes after four attempts, the next gets
    // two. Six attempts of 3.3 s make at most 19.8 s of waiting.
    int attempts = 0;
    for (const WinTopWindow& window : desktop.windows()) {
        if (window.className.find("VorWin") == std::string::npos) continue;
        for (; attempts < kGameAttempts && desktop.exists(window.id); ++attempts) {
            desktop.bringToFront(window.id);
            desktop.pause(kGamePauseMs);
        }
        // Once the attempts are used up, a further game window gets no wait and is reported at
        // once if it is still open.
        if (desktop.exists(window.id)) return window.title;
    }
    return {};
}

void runRestartForm(const MerkPatCommand& command, const std::string& temporaryFolder, UpdaterDesktop& desktop) {
    updaterLog("Application Title: %s\n", command.title.c_str());
    updaterLog("Class Name: %s\n", command.windowClass.c_str());
    updaterLog("Installed Path: %s\n", command.installPath.c_str());
    updaterLog("Restart: %s\n", command.restartCommand.c_str());
    desktop.showStatus(true);
    closeProgram(command, desktop);

    // Mode 1 takes the unpacked script and files from the temporary folder;
    // without a title the folder is handed over as the archive, which the
    // unpacker refuses, and the outcome only reaches the log.
    InstalledProduct record;
    record.installPath = command.installPath;
    record.title = productLanguageTitle(command.installPath + "LANGUAGE.INF");
    record.dirName = productLanguageDirName(command.installPath + "LANGUAGE.INF");
    // The record is built here without AddProduct, so the folder name has to be put in upper case
    // by hand.
    for (char& c : record.dirName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    record.localFile = temporaryFolder;
    PatchRunner runner(command.title.empty() ? 2 : 1);
    const int applied = runner.Apply(record, command.installPath);
    updaterLog("Restart update %s\n", applied ? "applied" : "failed");

    // Depends on the reboot flag and not on the result of Apply, so the program is started again
    // after a failed update too. Wait is 0: the form does not stay for the program's end.
    if (!updaterRebootPending() && !command.restartCommand.empty()) runner.RunProgram(command.restartCommand, 0);
    desktop.showStatus(false);
}
