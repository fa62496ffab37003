// SHELLSVC - what the lower layers ask of the application shell: the main
// window's racing flag and the scene flag.
//
// The shell installs its own ShellServices at start-up with shellSetServices;
// until then (and in programs without a shell) the base class answers: no
// race. The scene flag is plain state here because both the shell (its
// intro) and the race scenes set it.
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
};

// The installed services; the defaults when none is installed.
ShellServices& shellSvc();
// nullptr puts the defaults back. Install before any timer starts.
void shellSetServices(ShellServices* services);

// The scene flag: 1 while the intro or an end-of-race scene plays.
int32_t shellScenePlaying();
void shellSetScenePlaying(int32_t playing);
