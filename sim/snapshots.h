// SNAPSHOTS - the cars as the drawing side sees them: two banks of
// snapshots and the list of cars near the viewer (see snapshots.cpp).
#pragma once

#include <cstdint>

#include "sim/car.h"

// One car as the drawing side sees it. `listNext` is the node of the
// depth-sorted object list the frame builds.
struct CarSnapshot {
    CarRecord* car;
    CarSnapshot* listNext;
    int32_t model;
    int32_t distance;
    int32_t lateral;
    int32_t bodyHeight;
    int32_t heading;
    int32_t wheelRate;
    uint32_t wheelAngle;
    int32_t steerAngle;
    uint32_t damage;
};

// Bank A after the last world step, bank B being drawn.
void snapFill(CarSnapshot* snap, CarRecord* car);
void snapAll();
void snapHalfway();
void snapDrawnAll();
void snapInitDrawn();
void snapReset();
const CarSnapshot& snapBankA(int slot);
const CarSnapshot& snapBankB(int slot);

// The cars near the viewer, for the frame: within range along the active
// ring, no more than options 24 (ahead) and 25 (behind) allow.
void raceGatherVisibleCars(int32_t viewerDistance, int32_t viewHeading, int32_t range, int external);
void raceListVisibleCars();
int raceVisibleCount();
const CarSnapshot& raceVisibleCar(int index);

// Both banks and the list back to the start-up state (tests).
void snapModuleReset();
