// VIEWPORT - viewports, the current view window, the drawing target and the
// span clamp tables (see viewport.cpp).
#pragma once

#include "graphics/imagebuf.h"
#include "graphics/view.h"

#include <cstdint>

struct Viewport {
    int32_t x, y;             // top-left corner in the frame
    int32_t width, height;
    int32_t centreX, centreY;  // projection centre, relative to the viewport
    BinaryAngle fieldOfView;
    int32_t scale;  // 16.16: shorter over longer side after aspect correction
    ViewNode* node;  // holds the projection
};

// The current view window, read by the transform, clips and rasterisers.
struct ViewWindow {
    int32_t left, top;
    int32_t minusHalfWidth, minusHalfHeight;
    int32_t centreX, centreY;  // screen position of the view axis
    int32_t right, bottom;     // inclusive
    int32_t scale;
};

constexpr int kViewportCount = 10;

// Resets the node pool and the stack and pushes the full-screen viewport.
// Returns the soft error flag (0 = success).
int viewInitViewports();
// The rectangle is clipped to the display. Null, changing nothing, when all
// viewports are in use, the node pool is empty, or less than 2 x 2 pixels of
// the rectangle lie on the display.
Viewport* viewPushViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void viewSelectViewport(Viewport* viewport);
void viewPopViewport();
void viewSetCentre(int32_t centreX, int32_t centreY);
void viewSetFieldOfView(BinaryAngle angle);

const ViewWindow& viewWindow();
Viewport* viewCurrentViewport();
// The larger of the current viewport's width and height.
int32_t viewLargerSide();
const ImageBuffer& viewDrawTarget();
// Takes the display's frame pixels and stride into the drawing target (after
// the presenter moved the frame to another surface).
void viewRefreshDrawTarget();

// Span clamp tables of the current window, indexed by x from -1024 to
// display width + 1023.
void spanBuildClipTables();
int32_t spanClampLeft(int32_t x);
int32_t spanClampRight(int32_t x);
