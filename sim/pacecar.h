// PACECAR - the pace car (slot 0, state 3): leading the field under caution,
// leaving through the pit road when called in, waiting in its stall and
// coming out to pick up the field at the next caution (see pacecar.cpp).
#pragma once

#include <cstdint>

#include "sim/car.h"

// The pace car's speed cap while pacing, the same on every track type
// (about 80 mph), and on the pit road (about 70 mph).
constexpr int32_t kPaceSpeedCap = 46960;
constexpr int32_t kPacePitRoadCap = 41090;
// The green-flag window runs this far past the circuit's green-flag distance.
constexpr int32_t kGreenFlagWindow = 1200000;

// At rest in its box, beside the pit line on the pit-wall line, where cars
// running down the pit lane pass it.
void paceParkInBox(CarRecord* pace);

void paceCallIn();
void paceKeepOut();
bool paceReleased();
bool paceCalledIn();
bool paceOnTrack();
// The distance lies in the window from the green-flag distance g on,
// across the line when it wraps on a lap of `lap`.
bool paceReleaseWindow(int32_t distance, int32_t g, int32_t lap);
// The speed a car under caution keeps at a distance: three quarters of the
// pace line's speed, at most the cap.
int32_t paceCautionSpeed(int32_t distance, int32_t cap);

// The pace car crossed the line: called in for the green flag once the
// caution-lap allowance is used up.
void paceLineCrossed(CarRecord* pace);

// Enters the pace car's handlers into the car state table.
void paceRegisterHandlers();
// Back to the start-up state: stays in, not released (also each session).
void paceReset();
