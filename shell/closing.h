// Closing the game and the question before a started weekend is thrown away.
#pragma once

#include <atomic>
#include <cstdint>

// Set when anything of a started weekend changes; cleared only by a
// successful New, Open or Save, by No to the save question and when a
// weekend is reset. Main thread; atomic so the session thread may raise it.
extern std::atomic<bool> gameUnsaved;

// What the save question and the close sequence need of the modules around
// the application object.
class CloseSteps {
  public:
    virtual ~CloseSteps() = default;
    virtual int32_t gameType() = 0; // 0 testing, 1 single race, 2 season, 3 multiplayer
    virtual int32_t phase() = 0;    // the weekend phase 0-10 (9, 10: testing)
    virtual bool inMultiplayerSession() = 0;
    // File Save; true only when the game was written.
    virtual bool saveGame() = 0;
    // The main window and its children agree to close.
    virtual bool windowsAllowClose() = 0;
    virtual void writeRecordsAndOptions() = 0;
    virtual void discardReplay() = 0;
    // Sends the leave message and waits until the link has ended.
    virtual void leaveMultiplayerSession() = 0;
    virtual void runCredits() = 0;
};

// 0 when the user cancels or the save he asked for did not succeed (keep
// running), else 1.
int QuerySaveGame(CloseSteps& steps);

// The close sequence: 0 keeps the program running. The replay, the link and
// the credits are given up only when closing goes ahead; the credits run
// once even when closing is asked for again while they run.
int CanCloseGame(CloseSteps& steps);
