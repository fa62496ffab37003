// The overlays are drawn at (0, 0), each placed by its hot spot, in the
// order that keeps the nearer details over the farther: horizon, objects,
// object textures, grandstands, asphalt, skids, grass, wall, car, smoke.
// The composed bitmap fills the control.
#include "frontend/gropts.h"

#include "graphics/dibsprite.h"
#include "graphics/objload.h"
#include "graphics/pcx.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/packing.h"

#include <QPainter>

#include <cstdlib>
#include <cstring>

namespace {

// The overlays' files, in the dialog's row order.
constexpr const char* kOverlayFiles[kPreviewDetails] = {
    "gdgrass.stp", "gdasphlt.stp", "gdobjcts.stp", "gdobjtxt.stp", "gdgrands.stp",
    "gdwall.stp",  "gdhorizn.stp", "gdcar.stp",    "gdsmoke.stp",  "gdskids.stp"};
// The drawing order, as rows of the dialog.
constexpr int kDrawOrder[kPreviewDetails] = {6, 2, 3, 4, 1, 9, 0, 5, 7, 8};

constexpr size_t kDibHeader = 40, kDibColours = 256 * 4;

} // namespace

torvaGrOptsBMWindow::torvaGrOptsBMWindow(TWindow* parent, int id, int x, int y, int w, int h)
    : TControl(parent, id, {}, x, y, w, h) {}

void torvaGrOptsBMWindow::SetupWindow() {
    if (fileChdir(libHomeDir()) == 0 && fileChdir("OBJS") == 0) {
        dib_ = pcxLoadDib("gdalloff.pcx");
        // A missing overlay raises the soft error flag; the next still load.
        for (int i = 0; i < kPreviewDetails; ++i) {
            errClear();
            overlays_[size_t(i)] = rollLoadSprite(kOverlayFiles[i]);
        }
    }
    fileChdir(libHomeDir());
    errClear(); // a missing picture or sprite shows less, no box
    // The bits must cover the rows the header names.
    const int32_t width = dib_.size() >= kDibHeader ? packGetI32(dib_.data() + 4) : 0;
    const int64_t rows = dib_.size() >= kDibHeader ? std::abs(int64_t{packGetI32(dib_.data() + 8)}) : 0;
    if (width <= 0 || rows == 0 || dib_.size() < kDibHeader + kDibColours + size_t((width + 3) & ~3) * size_t(rows)) {
        dib_.clear();
        return;
    }
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t* c = dib_.data() + kDibHeader + 4 * i;
        colours_.push_back(qRgb(c[2], c[1], c[0]));
    }
}

void torvaGrOptsBMWindow::SetShown(const std::array<bool, kPreviewDetails>& shown) {
    shown_ = shown;
    update();
}

QImage torvaGrOptsBMWindow::Compose() const {
    if (dib_.empty()) return {};
    const int32_t width = packGetI32(dib_.data() + 4), height = packGetI32(dib_.data() + 8);
    std::vector<uint8_t> bits(dib_.begin() + ptrdiff_t(kDibHeader + kDibColours), dib_.end());
    const DibBits target{width, height, bits.data()};
    for (int row : kDrawOrder)
        if (shown_[size_t(row)]) gfxDrawSpriteInDib(target, overlays_[size_t(row)].get(), 0, 0);
    const int32_t rows = height < 0 ? -height : height, stride = (width + 3) & ~3;
    QImage image(width, rows, QImage::Format_Indexed8);
    image.setColorTable(colours_);
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(image.scanLine(y), bits.data() + ptrdiff_t(height < 0 ? y : rows - 1 - y) * stride, size_t(width));
    return image;
}

void torvaGrOptsBMWindow::Paint(QPainter& painter, bool, const QRect&) {
    const QImage picture = Compose();
    if (!picture.isNull()) painter.drawImage(GetClientRect(), picture);
}
