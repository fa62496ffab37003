// CARSET - the car objects of the current car set: "cars.3do", one item per
// roster slot (see carset.cpp).
#pragma once

#include "graphics/objload.h"

// Loads "cars.3do" of the car set; slot i gets item i, for at most 40
// items, and the roster's car-set count follows. 0, or 1 with errFlag
// (nothing loaded).
int loadCarSetObjects();
void freeCarSetObjects();
// The car object of slot n (a null object beyond the set's cars).
ObjSlot rosterCarModel(int n);
