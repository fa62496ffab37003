// Decal export (see decals.h).
#include "paint/decals.h"

#include "paint/pcx.h"
#include "paint/selection.h"
#include "support/outfile.h"

#include <QBuffer>
#include <QImage>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace {

// Only the last three characters are compared, after upper-casing a copy, so "car.pcx", "car.PCX"
// and even "carpcx" all count. The cast to unsigned char matters because toupper is undefined for
// negative char values, such as bytes above 127 in a UTF-8 name.
bool endsInPcx(const std::string& path) {
    if (path.size() < 3) return false;
    std::string tail = path.substr(path.size() - 3);
    for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
    return tail == "PCX";
}

} // namespace

// Builds the whole picture in memory and hands the bytes to outFileSave in one call, so a failed
// encoding returns before anything is written. The reason put in why is a fragment that the caller
// sets into a sentence of its own; why may be null.
bool paintExportDecals(const PaintCanvas& canvas, const std::string& path, std::string* why) {
    const std::vector<uint8_t>& work = canvas.workImage();
    std::vector<uint8_t> bytes;
    if (endsInPcx(path)) {
        PcxPicture p;
        p.width = p.height = p.bytesPerLine = kSheetSide;
        p.pixels = work;
        // A palette entry holds its colour as 0xRRGGBB and PCX wants three separate bytes. Shifts
        // of 16, 8 and 0 take them in turn: entry 2 with 0x112233 fills bytes 6, 7 and 8 with
        // 0x11, 0x22 and 0x33.
        for (size_t i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k) p.palette[3 * i + size_t(k)] = uint8_t(canvas.palette()[i] >> (16 - 8 * k));
        bytes = pcxWritePicture(p);
    } else {
        QImage image(kSheetSide, kSheetSide, QImage::Format_Indexed8);
        QList<QRgb> colours;
        // The alpha byte is forced to 255 so that every colour table entry is opaque.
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

// Looks up each distinct colour once and keeps the answer in mapped, so a large picture with few
// colours costs few palette searches. A picture without pixels gives an empty result.
FloatingPicture paintMapPicture(const QImage& picture, const std::array<uint32_t, 256>& palette) {
    FloatingPicture out;
    out.width = picture.width();
    out.height = picture.height();
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    std::unordered_map<QRgb, uint8_t> mapped;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Alpha is dropped, so the same colour at different opacities shares one cache entry.
            const QRgb rgb = picture.pixel(x, y) & 0xFFFFFFu;
            auto it = mapped.find(rgb);
            if (it == mapped.end()) {
                const int32_t v = paintNearest(palette, rgb, 0, 255);
                // The second search starts from the colour of the entry found, not from the
                // picture's own colour. If the first search gives 200, which is neither 0 nor
                // paintable, the result is the paintable entry closest to palette[200].
                const int32_t k = v == 0 || isPaintable(v) ? v : paintNearest(palette, palette[size_t(v)],
                                                                              kFirstPaintable, kLastPaintable);
                it = mapped.emplace(rgb, uint8_t(k)).first;
            }
            out.pixels[size_t(y) * size_t(out.width) + size_t(x)] = it->second;
        }
    return out;
}

// The work is done in locals and out is assigned only at the end, so a refused file leaves the
// caller's picture as it was.
bool paintReadDecal(const std::string& path, const std::array<uint32_t, 256>& palette, FloatingPicture& out,
                    std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (why) *why = path + " cannot be opened.";
        return false;
    }
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QImage image;
    if (endsInPcx(path)) {
        PcxPicture p;
        const PcxError error = pcxReadPicture(bytes.data(), bytes.size(), p);
        if (error != PcxError::none) {
            if (why) *why = path + " " + pcxErrorText(error) + ".";
            return false;
        }
        image = QImage(p.width, p.height, QImage::Format_Indexed8);
        QList<QRgb> colours;
        for (size_t i = 0; i < 256; ++i) colours.push_back(qRgb(p.palette[3 * i], p.palette[3 * i + 1], p.palette[3 * i + 2]));
        image.setColorTable(colours);
        // Each source row starts bytesPerLine after the last, which can exceed the width, and
        // QImage has its own row length. Copying width bytes per row leaves out the padding of
        // both.
        for (int y = 0; y < p.height; ++y)
            std::memcpy(image.scanLine(y), p.pixels.data() + size_t(y) * size_t(p.bytesPerLine), size_t(p.width));
    } else {
        // Only the header is trusted to Qt after its size is checked.
        if (bytes.size() < 30 || bytes[0] != 'B' || bytes[1] != 'M') {
            if (why) *why = "Error Reading Bitmap File";
            return false;
        }
        // Width and height are little-endian 32-bit values. The top byte is widened to unsigned
        // before its shift so that it cannot overflow a signed int. A BMP stored top row first has
        // a negative height, so -420 is taken as 420.
        const int32_t w = int32_t(bytes[18] | bytes[19] << 8 | bytes[20] << 16 | uint32_t(bytes[21]) << 24);
        const int32_t h = std::abs(int32_t(bytes[22] | bytes[23] << 8 | bytes[24] << 16 | uint32_t(bytes[25]) << 24));
        if (bytes[28] != 8) {
            if (why) *why = "Only 256-color BMP files are supported";
            return false;
        }
        if (w < 1 || h < 1 || w > kSelectionMaxSide || h > kSelectionMaxSide) {
            if (why) *why = "The picture is too large: at most 4096 pixels a side can be pasted.";
            return false;
        }
        image.loadFromData(bytes.data(), int(bytes.size()), "BMP");
        if (image.isNull()) {
            if (why) *why = "Error Reading Bitmap File";
            return false;
        }
    }
    // The PCX branch has no size test of its own, so it is held to the limit here, before the
    // mapping visits each pixel.
    if (image.width() > kSelectionMaxSide || image.height() > kSelectionMaxSide) {
        if (why) *why = "The picture is too large: at most 4096 pixels a side can be pasted.";
        return false;
    }
    out = paintMapPicture(image, palette);
    return true;
}
