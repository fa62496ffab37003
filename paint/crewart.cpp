// The pit crew window's pictures (see crewart.h).
#include "paint/crewart.h"

#include "paint/sheet.h"
#include "support/outfile.h"

#include <QBuffer>
#include <QPainter>

#include <cstring>
#include <functional>

namespace {

// Fixed colours of the pictures (sheet palette entries).
constexpr uint8_t kBackground = 247, kShade = 248, kMarked = 255, kSkin = 246, kInk = 183;

// What lies at (u, v), both 0-1 across the helmet's box: its part 0-7, or
// kVisor, or kOutside.
constexpr int kOutside = -1, kVisor = -2;
// The first match wins, so the order matters: the visor lies inside the frame's rectangle and the
// stripe crosses the crown and flanks, and each would vanish if tested later. The centre (0.5,
// 0.5) is visor; (0.28, 0.5) is just left of it and gives the frame, 4.
int helmetPart(double u, double v) {
    // Scaling both axes to -1..1 turns the ellipse that fills the box into the unit circle,
    // whatever the box's shape.
    const double du = (u - 0.5) / 0.5, dv = (v - 0.5) / 0.5, d = du * du + dv * dv;
    if (d > 1) return kOutside;
    if (d > 0.8) return 7;                                               // rim
    if (u >= 0.3 && u <= 0.95 && v >= 0.45 && v <= 0.62) return kVisor;
    if (u >= 0.26 && v >= 0.41 && v <= 0.66) return 4;                   // visor frame
    if (v < 0.41 && u > 0.39 && u < 0.51) return 3;                      // stripe
    if (v < 0.25) return 0;                                              // crown
    // The flanks meet at u 0.45, a seam the stripe (0.39-0.51) hides, so parts 1 and 2 never
    // touch.
    if (v < 0.41) return u < 0.45 ? 1 : 2;                               // flanks
    if (v > 0.82) return 6;                                              // chin
    return 5;                                                            // cheek
}

// A crew member at (u, v) across its box: suit area 0 (body), 1 (sleeves)
// or 2 (legs), or kSkin / kInk (head, boots) as negative codes, or kOutside.
constexpr int kHead = -3, kBoots = -4;
// The limits leave narrow gaps so that the areas don't run together: in a box 40 wide, column 7 (u
// 0.1875) is sleeve, column 8 (0.2125) is outside and column 9 (0.2375) is body.
int suitArea(double u, double v) {
    const double hu = (u - 0.5) / 0.22, hv = (v - 0.1) / 0.08;
    if (hu * hu + hv * hv <= 1) return kHead;
    if (v >= 0.19 && v < 0.55 && u >= 0.22 && u <= 0.78) return 0;
    if (v >= 0.21 && v < 0.52 && ((u >= 0.07 && u < 0.2) || (u > 0.8 && u <= 0.93))) return 1;
    if (v >= 0.55 && v < 0.96 && ((u >= 0.26 && u < 0.48) || (u > 0.52 && u <= 0.74))) return v < 0.9 ? 2 : kBoots;
    return kOutside;
}

// The palette's low 24 bits become opaque table entries, and fill takes an index, not a colour, in
// an Indexed8 image.
QImage blank(int w, int h, const std::array<uint32_t, 256>& palette) {
    QImage image(w, h, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (uint32_t c : palette) colours.push_back(0xFF000000u | c);
    image.setColorTable(colours);
    image.fill(kBackground);
    return image;
}

// Draws into the box of the picture, each pixel the colour that pick gives
// the code at its centre (0 leaves the pixel).
void drawBox(QImage& image, QRect box, const std::function<int(double, double)>& code,
             const std::function<uint8_t(int)>& pick) {
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const uint8_t v = pick(code((x - box.left() + 0.5) / box.width(), (y - box.top() + 0.5) / box.height()));
            if (v) image.scanLine(y)[x] = v;
        }
}

// The two shape functions' negative codes don't clash, so one lookup serves both; kOutside falls
// to 0 and leaves the background.
uint8_t fixedPart(int code) {
    switch (code) {
    case kVisor:
    case kBoots: return kInk;
    case kHead: return kSkin;
    default: return 0;
    }
}

// The number's dark pixels drawn over the picture in ink.
void drawNumber(QImage& image, QRect box, int number) {
    // QPainter can't paint on an Indexed8 image, so the text goes on an RGB mask of the same size
    // and is carried over pixel by pixel.
    QImage mask(image.size(), QImage::Format_RGB32);
    mask.fill(Qt::white);
    {
        QPainter p(&mask);
        QFont font;
        font.setPixelSize(box.height() * 3 / 5);
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(box, Qt::AlignCenter, QString::number(number));
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(mask.pixel(x, y)) < 128) image.scanLine(y)[x] = kInk;
}

QImage strip(const QImage* pictures, int count) {
    // Copying an area taller than the first picture yields a full-height image with its format and
    // colour table; the loop then writes each row. The pictures must all have the first one's
    // size, and count must be at least 1.
    QImage out = pictures[0].copy(0, 0, pictures[0].width(), pictures[0].height() * count);
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < pictures[i].height(); ++y)
            std::memcpy(out.scanLine(i * pictures[i].height() + y), pictures[i].constScanLine(y), size_t(out.width()));
    return out;
}

// The BMP is built in memory first, so a failed encoding never touches the file.
bool save(const std::string& path, const QImage& image, std::string* why) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) {
        if (why) *why = path + ": not written";
        return false;
    }
    if (outFileSave(path, std::vector<uint8_t>(bytes.begin(), bytes.end()), why)) return true;
    if (why) *why = path + ": " + *why;
    return false;
}

// out is assigned only after every check passes. Eight bits and a full table of 256 are required
// because the crew window recolours slots by their table entry.
bool load(const std::string& path, int width, int height, QImage& out, std::string* why) {
    const QImage image(QString::fromStdString(path), "BMP");
    if (image.isNull() || image.width() != width || image.height() != height ||
        image.format() != QImage::Format_Indexed8 || image.colorCount() != 256) {
        if (why) *why = path + (image.isNull() ? " cannot be read" : " is not the picture of its kind");
        return false;
    }
    out = image;
    return true;
}

} // namespace

CrewPictures paintCrewPictures(const std::array<uint32_t, 256>& palette) {
    CrewPictures out;
    out.crew = blank(kCrewPictureWidth, kCrewPictureHeight, palette);
    drawBox(out.crew, {36, 6, 140, 110}, helmetPart, [](int code) {
        // Part 0-7 is slot 30-37, so the helmet fills entries 238-245, just below kSkin at 246.
        return code >= 0 ? uint8_t(crewPaletteEntry(30 + code)) : fixedPart(code);
    });
    // Ten crew members in two rows of five.
    for (int k = 0; k < kSuits; ++k)
        drawBox(out.crew, {2 + 42 * (k % 5), 120 + 115 * (k / 5), 40, 112}, suitArea, [k](int code) {
            // Member 3's sleeves, for example, are slot 3 * 3 + 1 = 10, entry 218.
            return code >= 0 ? uint8_t(crewPaletteEntry(3 * k + code)) : fixedPart(code);
        });
    for (int i = 0; i < kHelmetParts; ++i) {
        out.helmets[size_t(i)] = blank(kHelmetPictureWidth, kHelmetPictureHeight, palette);
        drawBox(out.helmets[size_t(i)], {2, 1, 35, 31}, helmetPart,
                [i](int code) { return code == i ? kMarked : code >= 0 ? kShade : fixedPart(code); });
    }
    for (int k = 0; k < kSuits; ++k) {
        QImage& p = out.suits[size_t(k)];
        p = blank(kSuitPictureWidth, kSuitPictureHeight, palette);
        drawBox(p, {4, 2, 26, 61}, suitArea, [](int code) {
            constexpr uint8_t shades[] = {kMarked, kShade, 1};
            return code >= 0 ? shades[code] : fixedPart(code);
        });
        // The number's box starts at column 30, right after the figure's box (columns 4-29).
        drawNumber(p, {30, 0, 36, kSuitPictureHeight}, k + 1);
    }
    return out;
}

bool paintWriteCrewPictures(const std::string& home, const std::array<uint32_t, 256>& palette, std::string* why) {
    const CrewPictures p = paintCrewPictures(palette);
    // The && stops at the first failure, so why holds that file's reason; files already written
    // stay.
    return save(home + "/" + kCrewPictureFile, p.crew, why) &&
           save(home + "/" + kHelmetPicturesFile, strip(p.helmets.data(), kHelmetParts), why) &&
           save(home + "/" + kSuitPicturesFile, strip(p.suits.data(), kSuits), why);
}

bool paintLoadCrewPictures(const std::string& home, CrewPictures& out, std::string* why) {
    // Everything is read into a local and moved out at the end, so a failure leaves the caller's
    // pictures as they were.
    CrewPictures p;
    QImage helmets, suits;
    if (!load(home + "/" + kCrewPictureFile, kCrewPictureWidth, kCrewPictureHeight, p.crew, why) ||
        !load(home + "/" + kHelmetPicturesFile, kHelmetPictureWidth, kHelmetPictureHeight * kHelmetParts, helmets, why) ||
        !load(home + "/" + kSuitPicturesFile, kSuitPictureWidth, kSuitPictureHeight * kSuits, suits, why))
        return false;
    // Undoes strip: part i starts at row 33 * i, so the last one takes rows 231-263 of 264.
    for (int i = 0; i < kHelmetParts; ++i)
        p.helmets[size_t(i)] = helmets.copy(0, i * kHelmetPictureHeight, kHelmetPictureWidth, kHelmetPictureHeight);
    for (int k = 0; k < kSuits; ++k)
        p.suits[size_t(k)] = suits.copy(0, k * kSuitPictureHeight, kSuitPictureWidth, kSuitPictureHeight);
    out = std::move(p);
    return true;
}
