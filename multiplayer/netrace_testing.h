// A field for the race over the link in tests and benchmarks: the road ring
// of cars 1 .. carCount - 1 in slot order, `spacing` apart from the line, on
// the centre of the road; the pace car (slot 0) stays off the road.
#pragma once

#include "sim/car.h"

#include <cstdint>

inline void netRaceRoadInSlotOrder(int32_t spacing) {
    const int32_t last = raceCarCount() - 1;
    for (int32_t slot = 1; slot <= last; ++slot) {
        CarRecord* car = raceCar(slot);
        car->distance = slot * spacing;
        car->lateral = 0;
        car->roadAhead = raceCar(slot == last ? 1 : slot + 1);
        car->roadBehind = raceCar(slot == 1 ? last : slot - 1);
    }
    raceRoots().roadHead = raceCar(1);
}
