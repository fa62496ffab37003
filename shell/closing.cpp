/*
 * Runs the close sequence through the caller's CloseSteps. Steps that can refuse come before those
 * that give something up, so a refusal returns with the replay and the link intact.
 */
#include "shell/closing.h"

#include "platform/win/msgbox.h"

std::atomic<bool> gameUnsaved{false};

namespace {

bool creditsRunning = false;

// Testing phases count as the practice phases they stand for.
int32_t weekendPhase(int32_t phase) { return phase >= 9 ? phase - 8 : phase; }

} // namespace

int QuerySaveGame(CloseSteps& steps) {
    if (steps.inMultiplayerSession() || steps.gameType() == 3) {
        gameUnsaved = false;
        return 1;
    }
    const int32_t phase = weekendPhase(steps.phase());
    // Testing phases 9 and 10 map to 1 and 2, below 3, and so are not asked about.
    if (phase < 3 || phase > 8 || !gameUnsaved) return 1;
    WinMessageBox box;
    box.text = "Do you wish to save your current game?";
    box.caption = "Save Game";
    box.icon = WinIcon::warning;
    box.buttons = WinButtons::yesNoCancel;
    switch (winMessageBox(box)) {
    case winIdYes:
        if (!steps.saveGame()) return 0;
        gameUnsaved = false;
        return 1;
    case winIdNo:
        gameUnsaved = false;
        return 1;
    default:
        return 0;
    }
}

int CanCloseGame(CloseSteps& steps) {
    if (!steps.windowsAllowClose()) return 0;
    steps.writeRecordsAndOptions();
    if (!QuerySaveGame(steps)) return 0;
    steps.discardReplay();
    if (steps.inMultiplayerSession()) steps.leaveMultiplayerSession();
    // The credits may ask to close again from inside runCredits; the flag lets that inner call
    // finish without them.
    if (!creditsRunning) {
        creditsRunning = true;
        steps.runCredits();
        creditsRunning = false;
    }
    return 1;
}
