// RACELOOP - one driving session: the frame loop on the main thread and the
// physics task that the tick scheduler steps (see raceloop.cpp).
#pragma once

#include <cstdint>

// What the session calls of the race tick, the frame, the display, sound and
// race control. The later parts of the game install their implementation
// with raceLoopSetParts; the defaults do nothing (raceOverlayReset sets the
// running flag, as the real one does). Methods marked "physics" run on the
// physics task, the rest on the main thread.
class RaceLoopParts {
public:
    virtual ~RaceLoopParts() = default;

    // Session start and end (main).
    virtual void raceOverlayReset();
    // The chat overlay's state word back to 0 (main), and its per-tick
    // timers (physics).
    virtual void chatOverlayReset() {}
    virtual void chatOverlayTick() {}
    // Option 44 from the steering binding (mouse axis or not).
    virtual void applySteeringOption() {}
    virtual void musicPause() {}
    virtual void musicUnpause() {}
    virtual void sndStartRaceSounds() {}
    virtual void sndStopRaceSounds() {}
    virtual void detailApplySettings() {}
    virtual void msgLineClear() {}
    virtual void showRaceWindow() {}
    virtual void fadeIn() {}
    // One frame; it runs the tick service while it draws.
    virtual void drawRaceFrame() {}

    // The race tick (physics, and once from the main thread before the
    // timer starts); it advances the tick counter.
    virtual int raceTick(bool withKeys) { (void)withKeys; return 0; }
    virtual bool gamePaused() { return false; }
    virtual bool hasPlayerCar() { return true; }
    // Option 22 on and the weekend in Race or Resume Race.
    virtual bool breakdownsApply() { return false; }

    // Per-tick work around the race tick (physics).
    virtual void rollMechanicalFailure() {}
    virtual void copyCockpitWheels() {}
    virtual void sndUpdateCarEngines() {}
    virtual void dashGather() {}
    virtual void pitBoardGather() {}
    virtual void detailAutoAdjust() {}

    // Race control (standings window, main).
    virtual bool standSessionOver() { return false; }
    virtual void raceRetirePlayer() {}
};

// nullptr puts the defaults back. Install before a session starts.
void raceLoopSetParts(RaceLoopParts* parts);

// Runs one session; 0 when it ran, 1 when the timer or the physics thread
// could not be started (the user has been told).
int RunDrivingSession();

// Two-player connection start: the timer and the physics task for the whole
// connection. 1 success, 0 failure (then neither runs).
int raceLoopStartTickSource();
// The physics thread: nonzero when it runs.
int StartSimulationThread();
// Ends the physics thread between steps (single play's session end, the
// connection's close).
void raceLoopEndSimulationThread();
// One simulation tick with its per-tick services (physics).
void SimulationTick();

void raceLoopStartRunning(int ignored);
int raceLoopIsRunning();
void raceLoopSetRunning(int value);
int raceLoopEndRequested();
void raceLoopRequestEnd(int value);
// The tick counter: odd after a world step's tick, even after an
// interpolation tick. The race tick advances it.
uint8_t raceLoopTickCounter();
void raceLoopAdvanceTick();
// The tick phase agreed at a session's set-up.
void raceLoopSetTickCounter(uint8_t value);

// "Accelerate Time" of the live standings window.
void raceLoopAccelerateStart();
int raceLoopAccelerateStep();
int raceLoopFastTicks();

// Back to the state at program start; ends a physics thread (tests).
void raceLoopReset();
// Makes StartSimulationThread fail (tests).
void raceLoopForceThreadFailure(bool fail);
