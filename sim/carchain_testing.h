// The standings chains of a test's field: the cars of the slots given, in
// that order, linked as the classification (raceNext) and as the timing
// order (timeNext), the first the leader and the timing head; each car's
// index is its slot.
#pragma once

#include <initializer_list>

#include "sim/car.h"

inline void linkCarChains(std::initializer_list<int> order) {
    CarRecord* prev = nullptr;
    for (int slot : order) {
        CarRecord* car = raceCar(slot);
        car->index = slot;
        car->racePrev = car->timePrev = prev;
        car->raceNext = car->timeNext = nullptr;
        if (prev) {
            prev->raceNext = prev->timeNext = car;
        } else {
            raceRoots().leader = raceRoots().timingHead = car;
        }
        prev = car;
    }
}
