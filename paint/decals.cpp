// Decal export (see decals.h).
#include "paint/decals.h"

#include "paint/pcx.h"
#include "support/outfile.h"

#include <QBuffer>
#include <QImage>

#include <cctype>
#include <cstring>

namespace {

bool endsInPcx(const std::string& path) {
    if (path.size() < 3) return false;
    std::string tail = path.substr(path.size() - 3);
    for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
    return tail == "PCX";
}

} // namespace

bool paintExportDecals(const PaintCanvas& canvas, const std::string& path, std::string* why) {
    const std::vector<uint8_t>& work = canvas.workImage();
    std::vector<uint8_t> bytes;
    if (endsInPcx(path)) {
        PcxPicture p;
        p.width = p.height = p.bytesPerLine = kSheetSide;
        p.pixels = work;
        for (size_t i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k) p.palette[3 * i + size_t(k)] = uint8_t(canvas.palette()[i] >> (16 - 8 * k));
        bytes = pcxWritePicture(p);
    } else {
        QImage image(kSheetSide, kSheetSide, QImage::Format_Indexed8);
        QList<QRgb> colours;
        for (uint32_t c : canvas.palette()) colours.push_back(0xFF000000u | c);
        image.setColorTable(colours);
        for (int y = 0; y < kSheetSide; ++y)
            std::memcpy(image.scanLine(y), work.data() + size_t(y) * kSheetSide, kSheetSide);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "BMP")) {
            if (why) *why = "the picture could not be made";
            return false;
        }
        bytes.assign(bmp.begin(), bmp.end());
    }
    return outFileSave(path, bytes, why);
}
