// LAPS - line crossing and lap accounting for every session type (see
// laps.cpp).
#pragma once

#include <cstdint>

#include "sim/car.h"

// A forward crossing on the host or in single play. The world tick has
// brought the distance back into the lap; `time` is the crossing's race-clock
// time from the overshoot.
void raceLineCrossing(CarRecord* car, int32_t time);
// A forward crossing on a joining machine: the host's updates carry the laps.
void raceLineCrossingFollower(CarRecord* car);
// A backward crossing (the distance is already back in the lap).
void raceLineBackward(CarRecord* car);
// The crossing time: the race clock at the start of the tick and the share
// of the tick's length that the car took to reach the line.
int32_t raceCrossingTime(int32_t clock, int32_t tickMs, int32_t distStep, int32_t overshoot);
