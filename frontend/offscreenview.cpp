#include "frontend/offscreenview.h"

#include "graphics/pcx.h"
#include "presentation/carmodels.h"
#include "presentation/carset.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <algorithm>

QList<QRgb> offscreenColours() {
    uint8_t palette[768] = {};
    ImageBuffer none{};
    if (trackEnterCurrentDir() == 0) pcxLoad("sunny.pcx", none, palette);
    fileChdir(libHomeDir());
    errClear();
    const auto widen = [](uint8_t c) { return (c & 63) << 2 | (c & 63) >> 4; };
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(qRgb(widen(palette[3 * i]), widen(palette[3 * i + 1]), widen(palette[3 * i + 2])));
    return colours;
}

OffscreenView::OffscreenView(int32_t width, int32_t height)
    : width_(width), height_(height), stride_((width + 3) & ~3), colours_(offscreenColours()) {
    if (width < 2 || height < 2) return;
    pixels_.assign(size_t(stride_) * size_t(height), 0);
    saved_ = gfxDisplay();
    if (gfxPushRenderSize(height, width) != 0) return;
    renderSizePushed_ = true;
    gfxSetFrame(pixels_.data(), width, height, stride_, 100);
    viewInitViewports();
    spanBuildClipTables();
    viewport_ = viewPushViewport(0, 0, width, height);
}

OffscreenView::~OffscreenView() {
    if (viewport_) {
        viewSelectViewport(viewport_);
        viewPopViewport();
    }
    if (!renderSizePushed_) return;
    gfxSetFrame(saved_.framePixels, saved_.width, saved_.height, saved_.stride, saved_.aspectPercent);
    gfxPopRenderSize();
    viewInitViewports();
    spanBuildClipTables();
    errClear();
}

void OffscreenView::Fill(uint8_t colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

QImage OffscreenView::Image() const {
    if (pixels_.empty()) return {};
    QImage frame(pixels_.data(), width_, height_, stride_, QImage::Format_Indexed8);
    frame.setColorTable(colours_);
    return frame.convertToFormat(QImage::Format_RGB32);
}

bool offscreenLoadCarModels() {
    if (carSetObjects()) return false;
    const bool loaded = loadCarModels() == 0;
    if (loaded) carSelectBodyStyle(trackInfo().trackType == 3 ? 1 : 0);
    fileChdir(libHomeDir());
    errClear();
    return loaded;
}
