// WRECK - wrecked computer cars: the wreck list, the slide of a wreck until
// it rests or is back under control, and its removal from the track (see
// wreck.cpp).
#pragma once

#include <cstdint>

#include "sim/car.h"

// The list's head is the player car's `wreckNext`.
void raceAddWreck(CarRecord* car, int32_t delay);
void raceClearWrecks();
bool raceIsWreck(const CarRecord* car);
// The update handler of a wrecked computer car (state 2, sub-state 7), one of
// the built-in entries of the car state table.
void wreckUpdate(CarRecord* car);
// The world tick notes every car's ground speed before its dynamics
// recompute it: the slide brakes with the speed of the tick before.
void wreckNoteGroundSpeeds();

// Back to the start-up state (tests).
void wreckReset();
