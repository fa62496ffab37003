// LANES - the computer driver's lower layer: traffic scan and lane choice,
// line changes, the per-tick line follower, the speed factor words and the
// tyre, fuel and form words of the speed factor (see lanes.cpp).
#pragma once

#include <cstdint>

#include "sim/car.h"

constexpr int kLaneSlots = 5;
constexpr int kLaneCars = 4;
constexpr int kLineHold = 9; // a lane on this line holds the present lateral
constexpr int32_t kLaneWidth = 58875;
// Closer than this beside a car ahead, a car is in its path: a car's width
// and a little more.
constexpr int32_t kInPathLateral = kLaneWidth * 3 / 4;
constexpr int32_t kLaneNoCap = 85300;

struct LaneCar {
    CarRecord* car;
    int32_t closing, gap, followDistance, lateralSpeed, lateralDiff, holdChange;
};

struct LaneSlot {
    int carCount;
    int32_t speedCap;
    CarRecord* limitingCar;
    int32_t laneLateral, laneOffset, lineSpeed;
    int32_t followBonus, changeCost, score;
    LaneCar cars[kLaneCars];
};

// The lateral room of one planning call, each range with the car that last
// narrowed it.
struct LaneRoom {
    int32_t hardLow, hardHigh;
    int32_t safeLow, safeHigh;
    int32_t rearLow, rearHigh;
    CarRecord *safeLowCar, *safeHighCar, *rearLowCar, *rearHighCar;
};

void laneSetLimits(CarRecord* car, int32_t low, int32_t high);
void laneReset(int first, int count);
void laneScanTraffic(CarRecord* car, int first, int count, const int* lines,
                     const int32_t* offsets);
// The lane to take among the first count slots, or -1 when none counts.
int laneBest(CarRecord* car, bool checkLimits, int count, const int* lines);
const LaneSlot& laneSlot(int index);
const LaneRoom& laneRoom();

// The speed change that brings a car to `follow` behind the car ahead within
// `ticks` ticks.
int32_t followSpeedChange(int32_t aheadDistance, int32_t ownDistance, int32_t follow,
                          int32_t aheadSpeed, int32_t ownSpeed, int32_t ticks);

// The speed change that keeps a car behind the cars ahead in its own path
// (closer than a car's width beside it), whatever lane it aims for: a car
// changing lanes does not run into the car it is pulling out from behind or
// cutting in front of.
int32_t laneInPathCap(const CarRecord* car);

// Starts a change to {line, offset}; ticks -1 lets the change choose its
// length. laneLateral is the lateral of the target line at the car.
void startLineChange(CarRecord* car, int line, int32_t laneLateral, int32_t offset, int32_t ticks);

struct LineTarget {
    int32_t lateral, slope, speed;
};
LineTarget lineTargetPoint(const CarRecord* car, int32_t ticks);
void followDrivingLine(CarRecord* car);

// Which lines are real (not the default line); set when the cars are reset.
void driversLinesLoaded();
bool linePresent(int line);

// Speed factor words: form and its adjustment in the car record, tyre
// warm-up, fuel load and the tyre mark here.
void setFormFactor(CarRecord* car, int32_t value);
void markTyres(CarRecord* car);
void tyreWarmupFactor(CarRecord* car);
void fuelLoadFactor(CarRecord* car);
// -819 while the car needs a pit stop for repairs, else 0; set at the pit
// stall and when a wreck is back under control.
void repairNeedFactor(CarRecord* car);
// The circuit's longest stint in laps (its second SPDWY count, 20 when it
// gives none).
int32_t circuitMaxStint();
void resetSpeedFactorExtras(CarRecord* car);
int32_t speedFactor(const CarRecord* car);
int32_t fuelLoadWord(const CarRecord* car);

// The caution fade: 120 world ticks from the yellow flag, the factor
// falling from 4096 to 0 with them.
void cautionFadeStart();
void cautionFadeStep();
int32_t cautionFade();

void lanesReset();
