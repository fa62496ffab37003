// CARSET - the car set: the shared car models with the set's "cars.3do",
// one item per roster slot, and the drivers file, loaded and freed as one
// (see carset.cpp).
#pragma once

#include "graphics/objload.h"

#include <cstdint>

// Loads the car set of the option store: the player's slot, the car models
// (loadCarModels) and the drivers file. 0, or 1 with errFlag and nothing
// loaded.
int rosterLoadCarSet();
void rosterFreeCarSet();
// In the car-set folder: the wheels and bodies, "cars.3do" (slot i gets item
// i, for at most 40 items; the roster's car-set count follows), every car
// object bound to the current body, the damaged bodies and piece sets, and
// the body's model nodes. 0, or 1 with errFlag after freeing what was loaded.
int loadCarModels();
// The damaged models, "cars.3do", then the bodies and wheels.
void rosterFreeCarModels();
// Points every car object of the set at the current body (the pace car's
// when it has no model of its own).
void carSetBindObjects();
// The car object of slot n (a null object beyond the set's cars).
ObjSlot rosterCarModel(int n);
// The set's "cars.3do" (null when no set is loaded).
ObjectRecord* carSetObjects();
// The default colour of the paint of item `paint` of the set (wrapping at
// the set's size, as the race view draws them), or -1 without one.
int32_t carSetPaintColour(int32_t paint);
