/*
 * Turns palette-index pictures into RGB images and loads car models on demand; the helpers that
 * read files finish in the home folder with errors cleared.
 */
#include "frontend/offscreenview.h"

#include "graphics/pcx.h"
#include "presentation/carmodels.h"
#include "presentation/carset.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

QList<QRgb> offscreenColours() {
    uint8_t palette[768] = {};
    ImageBuffer none{};
    if (trackEnterCurrentDir() == 0) pcxLoad("sunny.pcx", none, palette);
    fileChdir(libHomeDir());
    errClear();
    // Widens 6 bits to 8 by repeating the top bits: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 =
    // 130.
    const auto widen = [](uint8_t c) { return (c & 63) << 2 | (c & 63) >> 4; };
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(qRgb(widen(palette[3 * i]), widen(palette[3 * i + 1]), widen(palette[3 * i + 2])));
    return colours;
}

OffscreenView::OffscreenView(int32_t width, int32_t height)
    : OffscreenFrame(width, height), colours_(offscreenColours()) {}

QImage OffscreenView::Image() const {
    if (Pixels().empty()) return {};
    // This image only borrows the pixel memory; the conversion below makes the copy that may
    // outlive it.
    QImage frame(Pixels().data(), Width(), Height(), Stride(), QImage::Format_Indexed8);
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
