// RACELAPS - the least lap and finish bookkeeping of a race: laps counted
// at the line, lap times, the chequered flag for the leader after the race
// distance and for every other car at its next crossing (see racelaps.cpp).
#pragma once

#include <cstdint>

#include "sim/car.h"

// A race of `laps` laps; the cars start behind the line, so the first
// crossing of each car only starts its first lap.
void raceLapsStart(int32_t laps);
void raceLapsCrossedForward(CarRecord& car, int32_t time);
void raceLapsCrossedBackward(CarRecord& car);

int32_t raceLapsCompleted(const CarRecord& car);
// The race-clock time of the car's last lap completed (0 before its first).
int32_t raceLapsTime(const CarRecord& car);
bool raceLapsFlagOut();
// Every car of the field on the track has taken the flag.
bool raceLapsAllFlagged();
