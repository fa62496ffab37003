// OFFSCREENVIEW - an 8-bit picture the game's renderer draws into, for the
// front end's 3D views (the garage's car, the driver dialog's preview).
//
// For its life the picture is the renderer's display: the renderer's frame,
// span tables (gfxPushRenderSize) and viewports are borrowed at
// construction, a viewport of the whole picture is pushed, and all is given
// back at destruction (the viewports and clip tables rebuilt for the display
// the picture borrowed, or a later race pane would inherit its size). The
// renderer has one off-screen level: one such picture at a time. Its
// colours are the current circuit's (sunny.pcx), which the cars' textures
// are bound for. Main thread, between sessions.
#pragma once

#include "graphics/display.h"
#include "graphics/imagebuf.h"
#include "graphics/viewport.h"

#include <QImage>
#include <QList>

#include <cstdint>
#include <vector>

// The current circuit's colours (sunny.pcx; black without it), as the
// pictures show palette indices.
QList<QRgb> offscreenColours();

class OffscreenView {
  public:
    OffscreenView(int32_t width, int32_t height);
    ~OffscreenView();
    OffscreenView(const OffscreenView&) = delete;
    OffscreenView& operator=(const OffscreenView&) = delete;

    // Whether the renderer draws into the picture (false: too small, or the
    // renderer's off-screen level or viewports are taken).
    bool Ready() const { return viewport_ != nullptr; }
    Viewport* ViewportOf() const { return viewport_; }
    ImageBuffer Target() { return {width_, height_, stride_, 0, pixels_.data()}; }
    void Fill(uint8_t colour);
    // The picture in its colours.
    QImage Image() const;

  private:
    int32_t width_, height_, stride_;
    std::vector<uint8_t> pixels_;
    QList<QRgb> colours_;
    DisplayGeometry saved_{};
    bool renderSizePushed_ = false;
    Viewport* viewport_ = nullptr;
};

// The car set's models for a view that shows a car, when none are loaded
// (before the weekend's first session), with the circuit's body; true when
// they were loaded here, to be freed with rosterFreeCarModels.
bool offscreenLoadCarModels();
