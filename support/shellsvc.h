// SHELLSVC - what the lower layers ask of the application shell: the main
// window's racing flag, the scene flag, help topics, weekend phases, the
// replay panes and the race screen mode.
//
// The shell installs its own ShellServices at start-up with shellSetServices;
// until then (and in programs without a shell) the base class answers: no
// race, nothing to refresh, every command a no-op. The scene flag is plain
// state here because both the shell (its intro) and the race scenes set it.
// isRacing() and shellScenePlaying() are read from every thread that
// dispatches ticks and from the physics thread: implementations keep the
// racing flag in an atomic.
#pragma once

#include <cstdint>

class ShellServices {
public:
    virtual ~ShellServices() = default;

    // The main window's racing flag: set for the length of a driving session.
    virtual int isRacing() { return 0; }
    // Help on a topic number of the help file.
    virtual void showHelp(int32_t topic) { (void)topic; }
    // Enters weekend phase 0-8 (buttons, menus, title, race-control side effects).
    virtual void setPhase(int32_t phase) { (void)phase; }
    // Refreshes the track information pane; with the flag also the diagram.
    virtual void refreshTrackInfo(int flag) { (void)flag; }
    virtual void discardReplay() {}
    // 0, or string id 1019 when the replay buffer cannot be had.
    virtual int32_t allocReplay() { return 0; }
    virtual void replayWindowClosed() {}
    // Mode 19, 38 or 257.
    virtual void setRaceScreenMode(int32_t mode) { (void)mode; }
};

// The installed services; the defaults when none is installed.
ShellServices& shellSvc();
// nullptr puts the defaults back. Install before any timer starts.
void shellSetServices(ShellServices* services);

// The scene flag: 1 while the intro or an end-of-race scene plays.
int32_t shellScenePlaying();
void shellSetScenePlaying(int32_t playing);
