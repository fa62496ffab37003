// RACELOOP - one driving session: the frame loop on the main thread and the
// physics task that the tick scheduler steps (see raceloop.cpp).
#pragma once

#include <cstdint>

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
