// The off-screen picture and the turntable (see offscreen.h).
#include "graphics/offscreen.h"

#include "graphics/dlrender.h"
#include "graphics/view.h"
#include "support/err.h"
#include "support/fxmath.h"

#include <algorithm>

// The stride rounds the width up to a multiple of 4, so a width of 101 gives rows of 104 bytes.
OffscreenFrame::OffscreenFrame(int32_t width, int32_t height)
    : width_(width), height_(height), stride_((width + 3) & ~3) {
    if (width < 2 || height < 2) return;
    pixels_.assign(size_t(stride_) * size_t(height), 0);
    // The geometry must be saved before the frame is replaced, since the destructor restores the
    // display from it.
    saved_ = gfxDisplay();
    if (gfxPushRenderSize(height, width) != 0) return;
    renderSizePushed_ = true;
    gfxSetFrame(pixels_.data(), width, height, stride_, 100);
    viewInitViewports();
    spanBuildClipTables();
    viewport_ = viewPushViewport(0, 0, width, height);
}

OffscreenFrame::~OffscreenFrame() {
    if (viewport_) {
        viewSelectViewport(viewport_);
        viewPopViewport();
    }
    // Without a pushed render size nothing was borrowed, so nothing may be given back.
    if (!renderSizePushed_) return;
    gfxSetFrame(saved_.framePixels, saved_.width, saved_.height, saved_.stride, saved_.aspectPercent);
    gfxPopRenderSize();
    viewInitViewports();
    spanBuildClipTables();
    errClear();
}

void OffscreenFrame::Fill(uint8_t colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

uint32_t turntableHeading(uint32_t pos, uint32_t range) {
    // The step is truncated before it is multiplied: for 90 of 360 it is 11930464, giving
    // 0xBFFFFFC0. The range must be at least 2.
    return pos * (0x80000000u / (range / 2)) - 0x80000000u;
}

int32_t turntableTilt(int32_t pos, int32_t range) {
    return int32_t(-(uint32_t(pos) * uint32_t((int32_t{1} << 30) / range)));
}

int32_t turntableDistance(int32_t base, int32_t pos, int32_t range) {
    // For base 90000, position 7 and range 100 this adds (2000 - 14) x 3 = 5958; the halving drops
    // the odd unit.
    return int32_t(uint32_t(base) + (uint32_t(range) * 20u - 2u * uint32_t(pos)) * (uint32_t(pos) / 2));
}

TurntableCamera turntableCamera(int32_t distance, int32_t tilt) {
    const BinaryAngle t = BinaryAngle(tilt);
    return {int32_t(int64_t(distance) * fxCos(t) >> 30), int32_t(-(int64_t(distance) * fxSin(t) >> 30))};
}

void turntableDraw(ObjSlot car, const TurntableView& view) {
    const TurntableCamera camera = turntableCamera(view.distance, view.tilt);
    // Each pop matches a push that succeeded, so a refused camera returns with nothing to undo.
    if (!viewPushCamera(camera.x, 0, camera.z, 0x80000000u, BinaryAngle(view.tilt), 0)) return;
    if (viewPushObject(view.carX, view.carY, view.carZ, view.heading, 0, 0)) {
        dlDrawObject(car);
        viewPop();
    }
    viewPop();
}
