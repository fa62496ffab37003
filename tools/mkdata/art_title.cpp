// The title picture the game shows while it starts and between passes of
// the intro: "hcopy.pcx" (640x480) for the high-resolution modes and
// "copy.pcx" (320x200) for the low ones, both in the home folder. A night
// sky over a banked turn, a chequered band and the game's name; every
// colour lies in the picture range 60-199, clear of the screen's static
// colours and the shell's own.
#include "tools/mkdata/mkdata.h"

#include "tools/mkdata/art2d.h"

#include "graphics/pcx.h"
#include "platform/ui/app.h"
#include "support/outfile.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Colour ranges of the picture.
enum : uint8_t {
    kSky = 60,       // 64 shades, black to deep blue
    kTrack = 130,    // 32 greys
    kChequerDark = 170,
    kChequerLight = 171,
    kTitle = 180,    // gold
    kTitleShade = 181,
    kSubtitle = 182, // white
};

std::array<uint8_t, 768> titlePalette() {
    std::array<uint8_t, 768> p{};
    auto set = [&](int i, int r, int g, int b) { // 8-bit components
        p[size_t(3 * i)] = uint8_t(r >> 2);
        p[size_t(3 * i + 1)] = uint8_t(g >> 2);
        p[size_t(3 * i + 2)] = uint8_t(b >> 2);
    };
    for (int i = 0; i < 64; ++i) set(kSky + i, i / 2, i, 24 + i * 2);
    for (int i = 0; i < 32; ++i) set(kTrack + i, 40 + i * 3, 40 + i * 3, 44 + i * 3);
    set(kChequerDark, 16, 16, 16);
    set(kChequerLight, 236, 236, 236);
    set(kTitle, 250, 200, 48);
    set(kTitleShade, 96, 40, 0);
    set(kSubtitle, 226, 230, 238);
    return p;
}

// Text drawn through Qt in one colour, each pixel of its ink set on the canvas.
void drawText(Canvas& c, const QString& text, int pixels, int y, uint8_t ink, int dx = 0) {
    // Premultiplied: the format the painter draws in, so nothing is converted
    // (a conversion of an image this large runs on a thread pool).
    QImage image(c.w, c.h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setBold(true);
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int width = painter.fontMetrics().horizontalAdvance(text);
    painter.drawText((c.w - width) / 2 + dx, y, text);
    painter.end();
    for (int32_t yy = 0; yy < c.h; ++yy)
        for (int32_t x = 0; x < c.w; ++x)
            if (qAlpha(image.pixel(x, yy)) > 127) c.set(x, yy, ink);
}

Canvas titlePicture(int32_t w, int32_t h) {
    Canvas c(w, h);
    const double s = w / 640.0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) c.set(x, y, uint8_t(kSky + std::min(63, y * 64 / h)));
    // The banked turn sweeping across the lower half.
    for (int32_t y = h / 2; y < h; ++y) {
        const double t = double(y - h / 2) / (h / 2);
        const double left = w * (0.55 - 0.55 * t) - 40 * s, right = w * (1.1 - 0.2 * t);
        for (int32_t x = std::max(0, int32_t(left)); x < std::min(w, int32_t(right)); ++x)
            c.set(x, y, uint8_t(kTrack + std::clamp(int32_t(8 + 20 * t + 3 * std::sin(x / (9 * s))), 0, 31)));
    }
    // The chequered band.
    const int32_t band = int32_t(150 * s), cell = std::max(4, int32_t(16 * s));
    for (int32_t y = band; y < band + 2 * cell; ++y)
        for (int32_t x = 0; x < w; ++x)
            c.set(x, y, ((x / cell + (y - band) / cell) & 1) ? kChequerDark : kChequerLight);
    const int title = int(72 * s);
    drawText(c, QStringLiteral("ZOLT Zaruzu"), title, band - int(24 * s) + 3, kTitleShade, 3);
    drawText(c, QStringLiteral("ZOLT Zaruzu"), title, band - int(24 * s), kTitle);
    drawText(c, QStringLiteral("Corvan Works"), int(24 * s), band + 2 * cell + int(44 * s), kSubtitle);
    return c;
}

bool writeTitle(const fs::path& root, const char* name, int32_t w, int32_t h, std::FILE* err) {
    const Canvas c = titlePicture(w, h);
    const std::array<uint8_t, 768> palette = titlePalette();
    std::string why;
    const fs::path path = root / name;
    if (outFileSave(path.string(), pcxEncode(c.px.data(), w, h, w, palette.data()), &why)) return true;
    std::fprintf(err, "mkdata: %s: %s\n", path.c_str(), why.c_str());
    return false;
}

} // namespace

int mkdataTitleArt(const MkdataPaths& paths, std::FILE* err) {
    // Qt's font engine needs its application; generation runs headless.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    uiQtApp();
    const fs::path root(paths.home);
    return writeTitle(root, "hcopy.pcx", 640, 480, err) && writeTitle(root, "copy.pcx", 320, 200, err) ? 0 : 1;
}
