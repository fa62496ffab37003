// RACETICK - the race tick, the race keys, the frame, pause and restart
// (see racetick.cpp).
#pragma once

#include "platform/win/keycodes.h"

#include <cstdint>

#include "sim/raceservices.h"

// The race tick and the frame; the race loop calls them (what they need of
// the layers above is the race services).
int raceTick(int ignored, int withKeys);
void handleRaceKeys(int ignored, int readControls);
void drawRaceFrame(int ignored);
void restartSession(int ignored);
void raceOverlayReset(int ignored);

int racePaused();
void raceClearPause();
void racePauseToggle();
// The start wait of a two-player race, in world steps.
void raceSetStartWait(int32_t steps);
void raceLoopSyncTickPhase(int ignored);

// Drawing steps may force the next frame to redraw everything (0); so does
// the presenter when its buffers lost the static art.
int32_t raceRedrawCounter();
void raceSetRedrawCounter(int32_t value);
int32_t raceFrameCounter();
int32_t raceWorldStepCounter();
int32_t racePauseFrameCounter();

// The cockpit's front wheels as the frame draws them: the two ride-height
// steps and the player car's steering angle.
struct CockpitWheels {
    int32_t rideStep[2];
    int32_t steerAngle;
};
const CockpitWheels& raceCockpitWheels();
// Once per simulation tick (physics): the tick's copy of the wheels, and the
// chat overlay's timers on the redraw counter.
void raceCopyCockpitWheels();
void raceChatOverlayTick();

// Small jitters of the frame pose are held back: position changes below 257,
// pitch and bank below 2^20 + 1 and heading up to 2^20 (but not exactly half
// a turn) keep the held value.
void racePoseDeadBand(ViewState& pose, ViewState& held);

// errFlag; on a failure frees what the earlier steps loaded.
int loadRaceArt(int ignored);
void freeRaceArt(int ignored);

// The serial port from the serial settings: indices 0-3 give the port's base
// address, 0-4 the interrupt and codes 0-4 the speed; other values leave the
// field as it was.
struct LinkPortParams {
    int32_t base;
    int32_t irq;
    int32_t speed;
};
void linkSetPortParams(LinkPortParams& port, int32_t portIndex, int32_t irqIndex, int32_t speedCode);

// Back to the start-up state (tests).
void raceTickReset();
