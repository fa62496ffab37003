// OFFSCREEN - an 8-bit picture the game's renderer draws into, for the 3D
// views outside the race (the garage's car, the driver dialog's preview, the
// paint program's preview), and the turntable those views show one car on.
//
// For its life the picture is the renderer's display: the renderer's frame,
// span tables (gfxPushRenderSize) and viewports are borrowed at
// construction, a viewport of the whole picture is pushed, and all is given
// back at destruction (the viewports and clip tables rebuilt for the display
// the picture borrowed, or a later race pane would inherit its size). The
// renderer has one off-screen level: one such picture at a time. Its pixels
// are palette indices; the owner shows them in its colours. Main thread.
#pragma once

#include "graphics/display.h"
#include "graphics/imagebuf.h"
#include "graphics/objload.h"
#include "graphics/viewport.h"

#include <cstdint>
#include <vector>

class OffscreenFrame {
  public:
    OffscreenFrame(int32_t width, int32_t height);
    ~OffscreenFrame();
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    // Whether the renderer draws into the picture (false: too small, or the
    // renderer's off-screen level or viewports are taken).
    bool Ready() const { return viewport_ != nullptr; }
    Viewport* ViewportOf() const { return viewport_; }
    ImageBuffer Target() { return {width_, height_, stride_, 0, pixels_.data()}; }
    void Fill(uint8_t colour);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Stride() const { return stride_; }
    // Rows of Stride() bytes, top row first; empty when too small.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

  private:
    int32_t width_, height_, stride_;
    std::vector<uint8_t> pixels_;
    DisplayGeometry saved_{};
    bool renderSizePushed_ = false;
    Viewport* viewport_ = nullptr;
};

// The turntable: a car at a place, turned to a heading, seen by a camera
// that looks at the origin along the x axis from a distance, raised by a
// tilt. Its three values come from control positions (32-bit wrap-around):
// - heading: pos steps of one turn / range from half a turn, 0x80000000 /
//   (range / 2) x pos - 0x80000000;
// - tilt: -((0x40000000 / range) x pos), down from level to a quarter turn;
// - distance: base + (pos / 2) x ((range x 10 - pos) x 2).
uint32_t turntableHeading(uint32_t pos, uint32_t range);
int32_t turntableTilt(int32_t pos, int32_t range);
int32_t turntableDistance(int32_t base, int32_t pos, int32_t range);

struct TurntableCamera {
    int32_t x = 0, z = 0;
    bool operator==(const TurntableCamera&) const = default;
};
// The camera's place: (distance x cos tilt, 0, -(distance x sin tilt)), the
// products in 2.30 fixed point.
TurntableCamera turntableCamera(int32_t distance, int32_t tilt);

struct TurntableView {
    int32_t carX = 0, carY = 0, carZ = 0;
    uint32_t heading = 0;
    int32_t tilt = 0, distance = 0;
};
// Draws the car into the current viewport as the view has it: the camera
// turned half a turn to face the car, pitched by the tilt.
void turntableDraw(ObjSlot car, const TurntableView& view);
