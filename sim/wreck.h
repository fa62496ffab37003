// WRECK - wrecked computer cars: the wreck list, the slide of a wreck until
// it rests or is back under control, and its removal from the track (see
// wreck.cpp).
#pragma once

#include <cstdint>

#include "sim/car.h"

// The list's head is the player car's `wreckNext`. A car new to the list
// counts as one more wreck of the session.
void raceAddWreck(CarRecord* car, int32_t delay);
void raceClearWrecks();
bool raceIsWreck(const CarRecord* car);
// The update handler of a wrecked computer car (state 2, sub-state 7), one of
// the built-in entries of the car state table.
void wreckUpdate(CarRecord* car);
// The world tick notes every car's ground speed before its dynamics
// recompute it: the slide brakes with the speed of the tick before.
void wreckNoteGroundSpeeds();

// A mechanical failure spins the computer car: it turns 5 degrees a tick
// more toward the side of its line error and becomes a wreck.
void carSpinOut(CarRecord* car);

// The session's incidents: cars spun out by a failure, and cars that
// became wrecks (the spun ones among them). Counted from the cars'
// initialisation of the session on.
struct RaceIncidents {
    int32_t spins = 0;
    int32_t wrecks = 0;
};
const RaceIncidents& raceIncidents();
void raceIncidentsReset();

// Back to the start-up state (tests).
void wreckReset();
