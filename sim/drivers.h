// DRIVERS - the computer drivers' set-up and racing decisions: abilities,
// power and form at the start of a session, green racing, running to the pit
// box, and the lateral limits of the track and the pit lane (see drivers.cpp).
#pragma once

#include <cstdint>

#include "sim/car.h"

// A draw from an ability range [low, high): low + r mod (high - low), or low
// when the range is empty.
int32_t driverAbilityDraw(int32_t low, int32_t high);

void setupComputerDriver(CarRecord* car);
// The green follow gaps, each spread by the driver's fourth ability range.
void greenFollowGap(CarRecord* car);
// The engine's trim for the share of the fuel stint run (4096 the whole
// stint), less the speed loss of the car's damage.
void setSpeedTrim(CarRecord* car, int32_t fraction);
// After a forward crossing of the line: the fuel load's speed factor and
// the trim for the share of the stint run.
void driverLineCrossed(CarRecord* car);

// Sub-state handlers of state 2 (computer car).
void driveGreenRacing(CarRecord* car);
void driveComputerCar(CarRecord* car); // running to the pit box
void drivePitRoad(CarRecord* car);     // from the box back to the track
// Enters the handlers above into the car state table.
void driversRegisterHandlers();

// Turns lane `index` of a lane list into the car's line and speed cap; -1
// seeks the safest lane. The caller then runs the line follower.
void applyLaneChoice(CarRecord* car, const int* lines, const int32_t* offsets, int count,
                     int index);

struct PitLaneLimits {
    int32_t entryOffset, low, high;
};
PitLaneLimits pitLaneLimits(const CarRecord* car);
void lateralLimits(const CarRecord* car, int32_t* low, int32_t* high);
// The pit lane lies at negative lateral offsets.
bool driversPitSideNegative();
bool driverInPitLane(const CarRecord* car);
// Within `within` before the car's pit-lane start, or in the pit lane.
bool driverNearPitLane(const CarRecord* car, int32_t within);
int32_t pitEntryPoint(const CarRecord* car);
int32_t brakingDistance(const CarRecord* car);

void driversReset();
