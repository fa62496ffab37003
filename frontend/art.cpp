/*
 * Turns PCX pictures into Qt images for the front end. Both entry points share one reader, which
 * answers a null image when the picture cannot be loaded and leaves the caller's error flag as it
 * was. They differ in what they make of the result: one clears colour 0 to transparent, the other
 * wraps the picture in a TDib.
 */
#include "frontend/art.h"

#include "graphics/pcx.h"
#include "platform/ui/palette.h"
#include "support/err.h"

#include <algorithm>
#include <vector>

namespace {

// The picture's pixels and colours (6-bit components widened to 8).
QImage readPcx(const char* name) {
    std::vector<uint8_t> pixels;
    ImageBuffer image{};
    uint8_t palette[768];
    // The reader reports through the soft error flag; a missing picture is
    // no error of the caller's.
    const int32_t before = errFlag;
    errFlag = 0;
    const bool read = pcxLoadPicture(name, pixels, image, palette) == 0;
    errFlag = before;
    if (!read) return {};
    QImage out(image.width, image.height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    // Repeating the top bits below makes full scale reach 255: 63 gives 252 | 3, and 32 gives 130.
    const auto widen = [](uint8_t c) { return (c & 63) << 2 | (c & 63) >> 4; };
    for (int i = 0; i < 256; ++i)
        colours.push_back(qRgb(widen(palette[3 * i]), widen(palette[3 * i + 1]), widen(palette[3 * i + 2])));
    out.setColorTable(colours);
    // Row by row, because the source stride and QImage's padded scan lines can differ.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.stride), image.width,
                    out.scanLine(y));
    return out;
}

} // namespace

QImage frontendControlPicture(const char* name) {
    QImage image = readPcx(name);
    if (!image.isNull()) image.setColor(0, qRgba(0, 0, 0, 0));
    return image;
}

std::unique_ptr<TDib> frontendLoadDib(const char* name) {
    QImage image = readPcx(name);
    if (image.isNull()) return nullptr;
    return std::make_unique<TDib>(image);
}
