// MIRRORS - the cockpit's two rear-view mirrors: two small pictures cleared
// to sky and road every cockpit frame, the cars behind the player drawn into
// them from the mirror car roll (20 distance bands x 32 directions, painted
// in each car's colours; the pace car's own pictures after them), and copied onto the screen after the 3D view (see
// mirrors.cpp).
//
// State: the two mirror pictures and the car roll of the race screen's
// resolution, loaded and freed with the race art; main thread only.
#pragma once

#include "graphics/spriteblit.h"

#include <cstdint>

constexpr int32_t kMirrorBands = 20;

// 0, or 1 with the soft error flag and nothing loaded.
int mirrorLoadArt();
void mirrorFreeArt();

// The distance band of a car: band i covers distances above entry i of the
// band table up to entry i + 1; distances outside give 20 (not drawn).
int32_t mirrorBand(int32_t distance);

// Sky and road over the shown columns of both mirrors.
void mirrorClear();
// A car of the car set's paint `paint` at (dx, dy) from the eye, its
// heading `relative` to the view heading `heading`, in its paint's colours;
// the pace car on a model of its own (paint 0) in its own pictures.
// The race view's object list draws the cars that lie more than 30 degrees
// off the view into both mirrors while the cockpit is drawn, far first.
void mirrorDrawCar(uint32_t relative, int32_t dx, int32_t dy, uint32_t heading, int32_t paint);
// Copies the shown columns of both mirrors onto the frame.
void mirrorBlit();

// Where a car lands in a mirror (0 left, 1 right): false when it is not
// drawn there (ahead of the mirror, off its sides or too far).
struct MirrorPlace {
    int32_t x, y, band;
};
bool mirrorPlace(int32_t mirror, int32_t dx, int32_t dy, uint32_t heading, MirrorPlace& out);

// Nothing loaded (tests).
void mirrorReset();
