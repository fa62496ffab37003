// OFFSCREENVIEW - the front end's off-screen picture (graphics/offscreen.h)
// in the current circuit's colours (sunny.pcx), which the cars' textures are
// bound for. Main thread, between sessions.
#pragma once

#include "graphics/offscreen.h"

#include <QImage>
#include <QList>

#include <cstdint>

// The current circuit's colours (sunny.pcx; black without it), as the
// pictures show palette indices.
QList<QRgb> offscreenColours();

class OffscreenView : public OffscreenFrame {
  public:
    OffscreenView(int32_t width, int32_t height);
    // The picture in its colours.
    QImage Image() const;

  private:
    QList<QRgb> colours_;
};

// The car set's models for a view that shows a car, when none are loaded
// (before the weekend's first session), with the circuit's body; true when
// they were loaded here, to be freed with rosterFreeCarModels.
bool offscreenLoadCarModels();
