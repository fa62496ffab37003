// DMGMODELS - the damaged look of a car: the damaged models loaded with the
// car set, and a damaged car drawn through the damaged body with each part
// at the model of its damage level (see dmgmodels.cpp).
#pragma once

#include "graphics/objload.h"
#include "presentation/carmodels.h"

#include <cstdint>

// The car set's damage step: binds every car object to the current body and
// loads the damaged bodies and piece sets. 0, or 1 with errFlag after freeing
// what it loaded, last first.
int dmgLoadModels();
// Puts every part back to its intact model and frees the damaged models,
// last loaded first.
void dmgFreeModels();

// The wheel models for a wheel speed and tyre maker into the damaged body's
// wheel slots (parts 0-3): the front wheel into 0 and 1, the rear into 2
// and 3.
void carSetWheelSlots(int32_t speed, int32_t tyreMaker);
// The placement of the damaged body's wheel w (0-3) for a damage word: in
// its place (levels 0 and 1) rolled by `spin` about its axle and, at the
// front, steered (carWheelNodePose); knocked out of place (level 2, then
// `knocked`) at its own tilt. False for a destroyed wheel.
bool dmgWheelPose(uint32_t word, int w, uint32_t spin, int32_t steer, WheelNodePose* pose,
                  bool* knocked);
// Points the car object in `car` (a car set item) at the current damaged
// body.
void dmgBindCarPart(ObjSlot car);
// Draws the car object in `car` through the damaged body for a damage word,
// inside the view node the caller pushed: each wheel placed for its level
// with the model its slot holds (carSetWheelSlots), gone when destroyed; a
// wheel in its place turned by `spin` about its axle and, at the front, by
// the steering (dmgWheelPose), a knocked one at its own tilt; parts
// 4-15 at their level's model, the empty model when destroyed. Afterwards
// every part of the damaged body holds its intact model again and the car
// object is back on the body it was on.
void dmgApplyPartModels(ObjSlot car, uint32_t word, uint32_t spin, int32_t steer);
// The front wing halves and the nose of a damage word as the driver sees
// them, in the car's frame under the camera the caller pushed: each one
// damaged or badly damaged at its level's model. Intact parts are not drawn
// (the cockpit view never shows the car's own body), nor destroyed ones.
void dmgDrawCockpitParts(uint32_t word);
