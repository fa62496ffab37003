// CARMODELS - the models every car of a field shares: twelve wheels (three
// speed bands, front and rear, two tyre makers), the two body styles with
// their damaged bodies and loose-piece sets, the wheel and driver-figure
// nodes of the current body and the part model table the damage drawing
// shows broken and missing parts with (see carmodels.cpp).
#pragma once

#include "graphics/objload.h"

#include <cstdint>

constexpr int32_t kWheelSlowMax = 1700;
constexpr int32_t kWheelMediumMax = 3000;
// Parts 0-15 of the damage word, then the damaged body's driver figure.
constexpr int kCarModelParts = 17;
constexpr int kCarFigurePart = 16;

// Loads the twelve wheels, "kestcar.3do" and "roadcar.3do" from the current
// folder; the road body becomes the current one. 0, or 1 with errFlag after
// freeing what was loaded, last first.
int LoadCarModels();
void freeCarModels();
// Loads "dkestcar.3do", "droadcar.3do", "pieces.3do" and "rpieces.3do"; the
// road's damaged body and pieces become current and the part model table is
// built. 0, or 1 with errFlag after freeing what was loaded, last first.
int loadDamagedModels();
// Puts every part back to its intact model, then frees the four.
void freeDamagedModels();

// The wheel for a speed (at most 1700 slow, at most 3000 medium, faster
// fast), a tyre maker and front (0) or rear (1). The set has wheels of two
// makers; a roster's later makers use the second maker's wheels.
ObjectRecord* carWheelModel(int32_t speed, int32_t tyreMaker, int rear);
// The front wheel for speed and maker into the current body's wheel nodes 0
// and 1, the rear one into 2 and 3; the same into the pace car's own.
void carSetModelWheels(int32_t speed, int32_t tyreMaker);
// The current body's wheel nodes placed for a wheel's turn about its axle
// and a steering angle (binary angles; carWheelNodePose at the places of
// whole wheels): the front wheels steer, the right ones face the other way
// and turn backwards in their own frame. (0, 0) stands them straight, as
// the other drawings of the shared body want them.
// The pace car's own wheel nodes turn the same about their own places.
void carSetModelWheelAngles(uint32_t spin, int32_t steer);
// The wheel models stand on their origin with their axles this high above
// it (front, rear).
constexpr int32_t kWheelAxleHeight[2] = {7800, 8400};
// The placement of wheel node k (0 left front, 1 right front, 2 left rear,
// 3 right rear) standing at `at` for that turn and steering: the angles
// front (steering, spin, 0), rear (0, spin, 0), each right one turned half a
// turn on with the spin negated; the node moved so that the wheel turns
// about its axle, not about the point it stands on. Both bodies' wheel
// nodes take them.
struct WheelNodePose {
    int32_t x, y, z;
    int32_t a1, a2, a3;
};
WheelNodePose carWheelNodePose(int k, const WheelNodePose& at, uint32_t spin, int32_t steer);
// Takes the wheel nodes (items 0-3) and the figure node (item 4) of the
// current body and the wheel nodes (items 0-3) of the pace car's own object,
// keeps the figure's model and fits standing wheels (speed 1, tyre maker 0).
void carSetupModelNodes();
// The pace car's own object: the model of the car set's item 0 when that is
// an item list of at least four items, neither a shared body nor the body
// the set's cars are made over (its first sub-object); null when the pace
// car is drawn on the shared body (or no set is loaded).
ObjectRecord* carPaceCarObject();
// Puts every part of the damaged body back to its intact model; style 0
// selects the road set, 1 the kest set (another value keeps the current
// one); then takes the new body's nodes, binds every car object to it and
// rebuilds the part model table.
void carSelectBodyStyle(int32_t style);
// The driver figure of the body and of the damaged body: the empty model,
// or back to the figure's own.
void carHideCockpitFigure();
void carShowCockpitFigure();

// The current body, damaged body and piece set (null when not loaded).
ObjectRecord* carCurrentBody();
ObjectRecord* carCurrentDamagedBody();
ObjectRecord* carCurrentPieces();

// One part of the current damaged body: the model slot of its placement
// node (item 2i) with its four models - 0 intact, 1 and 2 the damaged
// variants (the models of items 2i and 2i + 1 of the piece set), 3 the
// empty model - and the model slot of the second node (item 2i + 1) with the
// model it held. The figure (part 16, item 32) has its slot and model 0.
struct CarPartModels {
    ObjSlot slot;
    DlNode model[4];
    ObjSlot second;
    DlNode secondModel;
};
const CarPartModels& carPartModels(int part); // 0..16
// Every part of the damaged body back to its intact model, and each second
// node to the model it held.
void carRestorePartModels();
