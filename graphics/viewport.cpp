// VIEWPORT - the viewport stack, the current view window and drawing target,
// and the span clamp tables.
//
// State: ten viewports with a top index (entry 0 is the full-screen one),
// the current viewport, the ViewWindow filled from it, the larger side, the
// drawing target (the frame's ImageBuffer sized to the viewport) and the two
// clamp tables. Each viewport holds one node of the view pool for its life;
// the node's matrix carries the projection.
//
// A pushed rectangle is clipped to the display, and one smaller than 2 x 2
// is refused: the clamp tables bound x only by the window, and the
// projection divides by half the width and height.
//
// Main thread only.
#include "graphics/viewport.h"

#include "graphics/display.h"
#include "support/err.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

Viewport stack[kViewportCount];
int stackTop = 0;  // entries below are in use
Viewport* currentViewport = nullptr;
ViewWindow window{};
int32_t largerSide = 0;
ImageBuffer target{};

constexpr int32_t kClampMargin = 1024;
std::vector<int32_t> leftClamp;
std::vector<int32_t> rightClamp;

void setProjection(Viewport& vp, int32_t cx, int32_t cy, BinaryAngle angle) {
    vp.centreX = cx;
    vp.centreY = cy;
    vp.fieldOfView = angle;
    const int32_t corrected = fxMulDiv(vp.height, gfxDisplay().aspectPercent, 100);
    int32_t s, d, h, v;
    if (vp.width > corrected) {
        s = fxMulDiv(corrected, 0x10000, vp.width);
        d = h = s;
        v = 0x10000;
    } else {
        s = fxMulDiv(vp.width, 0x10000, corrected);
        d = v = s;
        h = 0x10000;
    }
    int32_t scale = s;
    const BinaryAngle half = angle >> 1;
    const int32_t c = fxCos(half), n = fxSin(half);
    int32_t base;
    if (half > 0x20000000u) {
        h = fxMulDiv(h, c, n);
        v = fxMulDiv(v, c, n);
        scale = fxMulDiv(scale, c, n);
        base = s;
    } else {
        d = fxMulDiv(d, n, c);
        base = d;
    }
    vp.scale = scale;
    const int32_t halfW = vp.width / 2, halfH = vp.height / 2;
    FxMat3& m = vp.node->matrix;
    fxMatIdentity(m);
    m.m[0] = d;
    m.m[4] = h;
    m.m[8] = v;
    m.m[3] = fxMulDiv(base, halfW - cx, halfW);
    m.m[6] = fxMulDiv(base, halfH - cy, halfH);
    for (int i = 0; i < 3; ++i) vp.node->translation[i] = vp.node->eye[i] = 0;
}

}  // namespace

int viewInitViewports() {
    viewInitViewStack();
    stackTop = 0;
    currentViewport = nullptr;
    const DisplayGeometry& g = gfxDisplay();
    target = {g.width, g.height, g.stride, 0, g.framePixels};
    if (!viewPushViewport(0, 0, g.width, g.height)) errFlag = 1;
    return errFlag;
}

Viewport* viewPushViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    const DisplayGeometry& g = gfxDisplay();
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + width, g.width);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + height, g.height);
    if (stackTop == kViewportCount || x1 - x0 < 2 || y1 - y0 < 2) return nullptr;
    ViewNode* node = viewAllocNode();
    if (!node) return nullptr;
    Viewport& vp = stack[stackTop++];
    vp.x = static_cast<int32_t>(x0);
    vp.y = static_cast<int32_t>(y0);
    vp.width = static_cast<int32_t>(x1 - x0);
    vp.height = static_cast<int32_t>(y1 - y0);
    vp.node = node;
    setProjection(vp, vp.width / 2, vp.height / 2, 0x40000000u);
    viewSelectViewport(&vp);
    return &vp;
}

void viewSelectViewport(Viewport* vp) {
    currentViewport = vp;
    window.left = vp->x;
    window.top = vp->y;
    window.minusHalfWidth = -(vp->width / 2);
    window.minusHalfHeight = -(vp->height / 2);
    window.centreX = vp->x + vp->width / 2;
    window.centreY = vp->y + vp->height / 2;
    window.right = vp->x + vp->width - 1;
    window.bottom = vp->y + vp->height - 1;
    window.scale = vp->scale;
    largerSide = std::max(vp->width, vp->height);
    viewSelectNode(vp->node);
    target.width = vp->width;
    target.height = vp->height;
    target.pixels = gfxDisplay().framePixels;
}

// Popping a viewport below the top frees the ones pushed after it as well,
// with their nodes, so none of the pool is lost.
void viewPopViewport() {
    if (!currentViewport) return;
    const int index = static_cast<int>(currentViewport - stack);
    for (int i = stackTop - 1; i >= index; --i) viewFreeNode(stack[i].node);
    stackTop = index;
    currentViewport = nullptr;
    if (index > 0) viewSelectViewport(&stack[index - 1]);
}

void viewSetCentre(int32_t centreX, int32_t centreY) {
    setProjection(*currentViewport, centreX, centreY, currentViewport->fieldOfView);
    viewSelectViewport(currentViewport);
}

void viewSetFieldOfView(BinaryAngle angle) {
    setProjection(*currentViewport, currentViewport->centreX, currentViewport->centreY, angle);
    viewSelectViewport(currentViewport);
}

const ViewWindow& viewWindow() { return window; }
Viewport* viewCurrentViewport() { return currentViewport; }
int32_t viewLargerSide() { return largerSide; }
const ImageBuffer& viewDrawTarget() { return target; }

void viewRefreshDrawTarget() {
    target.pixels = gfxDisplay().framePixels;
    target.stride = gfxDisplay().stride;
}

void spanBuildClipTables() {
    const int32_t displayWidth = gfxDisplay().width;
    const std::size_t size = static_cast<std::size_t>(displayWidth + 2 * kClampMargin);
    leftClamp.resize(size);
    rightClamp.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
        const int32_t x = static_cast<int32_t>(i) - kClampMargin;
        if (x < window.left) {
            leftClamp[i] = window.left;
            rightClamp[i] = -1;
        } else if (x <= window.right) {
            leftClamp[i] = rightClamp[i] = x;
        } else {
            leftClamp[i] = displayWidth;
            rightClamp[i] = window.right;
        }
    }
}

int32_t spanClampLeft(int32_t x) { return leftClamp[static_cast<std::size_t>(x + kClampMargin)]; }
int32_t spanClampRight(int32_t x) { return rightClamp[static_cast<std::size_t>(x + kClampMargin)]; }
