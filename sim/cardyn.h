// CARDYN - the computer cars' point-mass dynamics: path curvature, the
// forces of the track and the air, the traction limit, the speed change
// available, the distance a car covers in a tick, the slipstream between
// cars and the drivers' mistakes (see cardyn.cpp).
#pragma once

#include <cstdint>

#include "sim/car.h"

constexpr int32_t kOneG = 853; // acceleration of gravity, speed units per tick
constexpr int32_t kFactorOne = 4096;

// driverFlags bits of the computer driver.
enum : uint32_t {
    kDrvCautionPass = 1u << 15, // under caution: this car may be passed
    kDrvLineChange = 1u << 16,
    kDrvLaneDirect = 1u << 17,
    kDrvCommitted = 1u << 18,
    kDrvMissedPit = 1u << 19,
    kDrvPitApproach = 1u << 23,
    kDrvPassingLane = 1u << 24, // under caution: in the passing lane
    kDrvMistake = 1u << 25,
    kDrvOutOfLimits = 1u << 26,
    kDrvPitRoad = 1u << 27,
    kDrvJoinsQueue = 1u << 28, // leaving the pit road: placed in the caution queue
};

// The curvature terms of a path at a lateral offset on a section of signed
// radius `radius` (0 on a straight): arc scale (track distance per path
// length, 4096 = 1.0), its inverse and the centripetal term of the lateral
// step.
struct ArcTerms {
    int32_t scale, inverse, centripetal;
};
ArcTerms arcTerms(int32_t lateral, int32_t lateralStep, int32_t radius);
// The lap's length along a line at that lateral offset: every section's
// length over its arc scale there.
int32_t trackPathLength(int32_t lateral);

// Circuit load: the radius table, the wind and the speed percentage.
void driversTrackLoad();
int32_t driversSpeedPercent();
int32_t sectionRadius(int section); // signed; 0 on a straight

// The track distance the car covers this tick at `speed` with its speed
// change and curvature, split at section boundaries.
int32_t carDistanceStep(const CarRecord& car, int32_t speed);

void computerCarForces(CarRecord* car);
// The per-tick pass over the cars on the track, before their controllers run.
void updateComputerCarDynamics();
void applyDrafting();
void driverPeriodicCheck(CarRecord* car);

// True for a car whose controller is the program's (computer or pace car).
bool carDrivenByProgram(const CarRecord* car);

void cardynReset();
