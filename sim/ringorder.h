// RINGORDER - the orderings of the field, all built from the links of the
// car records (see ringorder.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "sim/car.h"

// The road ring, in distance order.
void raceSwapRoad(CarRecord* behind, CarRecord* car);
void raceMoveBehind(CarRecord* anchor, CarRecord* car);
// The race order.
void raceSwapOrder(CarRecord* car, CarRecord* ahead);
void raceSendToBack(CarRecord* car);
// Links the cars on the track; with none left there is no active anchor.
void raceRebuildActiveRing();
void raceRecordOrder();
void raceBuildOrderMap();
// The running order (slot numbers, 0 after the last when shorter than 40)
// and each slot's zero-based place.
const std::array<int32_t, kCarSlots>& raceRunningOrder();
const std::array<int32_t, kCarSlots>& racePositionMap();
// Both as a saved game restores them.
void raceSetOrders(const std::array<int32_t, kCarSlots>& runningOrder, const std::array<int32_t, kCarSlots>& positionMap);

// Back to the start-up state (tests).
void raceOrdersReset();
