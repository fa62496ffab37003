// GROPTS - torvaGrOptsBMWindow, the Graphics Options dialog's preview: a
// race scene from OBJS/ ("gdalloff.pcx", every detail off) with an overlay
// sprite for each detail shown, composed into a bitmap of the picture's size
// at every paint (see gropts.cpp).
//
// State: the base picture (a packed DIB), its colours, the ten overlays and
// which of them are shown; all loaded at set-up, a missing file simply
// showing less. Main thread.
#pragma once

#include "platform/ui/controls.h"

#include "graphics/assetfile.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The details in the dialog's row order: grass, asphalt, objects, object
// textures, grandstands, wall, horizon, car texture, smoke/dirt, skids/paint.
inline constexpr int kPreviewDetails = 10;

class torvaGrOptsBMWindow : public TControl {
    Q_OBJECT
  public:
    torvaGrOptsBMWindow(TWindow* parent, int id, int x, int y, int w, int h);

    // Which details the picture shows (dialog row order).
    void SetShown(const std::array<bool, kPreviewDetails>& shown);
    bool HasPicture() const { return !dib_.empty(); }
    // The base picture with the shown overlays, at the picture's own size.
    QImage Compose() const;

    void SetupWindow() override;
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;

  private:
    std::vector<uint8_t> dib_; // the packed DIB of the base picture
    QList<QRgb> colours_;
    std::array<std::unique_ptr<PackedSprite>, kPreviewDetails> overlays_;
    std::array<bool, kPreviewDetails> shown_{};
};
