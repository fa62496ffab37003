// The car template picture (see template.h).
#include "paint/template.h"

#include "paint/sheet.h"

#include <cstring>

// Converts the template between packed bytes and an 8-bit QImage, one function for each direction.
// Rows are copied one by one because a QImage sets its own line pitch. The caller's pixels and
// palette are written only after the loaded picture has passed its checks.
QImage paintTemplatePicture(const std::array<uint32_t, 256>& palette) {
    QImage image(kSheetSide, kSheetSide, QImage::Format_Indexed8);
    QList<QRgb> colours;
    // QRgb holds alpha in its top byte, so each entry is made opaque here; the loader masks that
    // byte off again.
    for (uint32_t c : palette) colours.push_back(0xFF000000u | c);
    image.setColorTable(colours);
    const std::vector<uint8_t> pixels = sheetTemplate();
    for (int y = 0; y < kSheetSide; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + size_t(y) * kSheetSide, kSheetSide);
    return image;
}

bool paintLoadTemplate(const std::string& path, std::vector<uint8_t>& pixels, std::array<uint32_t, 256>& palette,
                       std::string* why) {
    const QImage image(QString::fromStdString(path), "BMP");
    if (image.isNull()) {
        if (why) *why = "cannot be read";
        return false;
    }
    // The row copies and the 256 colour reads below depend on exactly this shape.
    if (image.width() != kSheetSide || image.height() != kSheetSide || image.format() != QImage::Format_Indexed8 ||
        image.colorCount() != 256) {
        if (why) *why = "is not a 420 x 420 picture of 256 colours";
        return false;
    }
    pixels.resize(kSheetPixels);
    for (int y = 0; y < kSheetSide; ++y)
        std::memcpy(pixels.data() + size_t(y) * kSheetSide, image.constScanLine(y), kSheetSide);
    for (int i = 0; i < 256; ++i) palette[size_t(i)] = image.color(i) & 0xFFFFFFu;
    return true;
}
