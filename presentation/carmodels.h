// CARMODELS - the models every car of a field shares: twelve wheels (three
// speed bands, front and rear, two tyre makers) and the two body styles
// (see carmodels.cpp).
#pragma once

#include "graphics/objload.h"

#include <cstdint>

constexpr int32_t kWheelSlowMax = 1700;
constexpr int32_t kWheelMediumMax = 3000;

// Loads the twelve wheels, "kestcar.3do" and "roadcar.3do" from the current
// folder: 0, or 1 with errFlag after freeing what was loaded, last first.
int LoadCarModels();
void freeCarModels();
// The wheel for a speed (at most 1700 slow, at most 3000 medium, faster
// fast), a tyre maker and front (0) or rear (1). The set has wheels of two
// makers; a roster's later makers use the second maker's wheels.
ObjectRecord* carWheelModel(int32_t speed, int32_t tyreMaker, int rear);
// The road body, the shared body of every car object after loading.
ObjectRecord* carCurrentBody();
