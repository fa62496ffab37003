// Fonts rendered at generation time: each glyph is drawn by Qt from a DejaVu
// face (the files of fonts-dejavu-core) without antialiasing, so its ink is
// exact pixels; the ink becomes fill runs of 48 and a shadow one pixel down
// and right fill runs of 49, which the game draws in the text and second
// colours. The widths come from the game's own advance tables.
#include "tools/mkdata/art2d.h"

#include "graphics/font.h"
#include "platform/ui/app.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kFaceDir = "/usr/share/fonts/truetype/dejavu/";

struct Face {
    const char* file;
    int lowPixels, highPixels;
};
// Fonts 0-4: title, condensed title, text, digits, serif.
const Face kFaces[kFontCount] = {
    {"DejaVuSans-Bold.ttf", 16, 32},
    {"DejaVuSansCondensed-Bold.ttf", 15, 30},
    {"DejaVuSans.ttf", 11, 22},
    {"DejaVuSansMono-Bold.ttf", 10, 19},
    {"DejaVuSerif-Bold.ttf", 14, 28},
};

// Characters 127-134 of the fonts: arrows and marks.
const char16_t kExtra[8] = {u'\u25B2', u'\u25BC', u'\u25C0', u'\u25B6',
                            u'\u25CF', u'\u25A0', u'\u25C6', u'\u2605'};

// Qt's font engine needs its application; generation runs headless.
void ensureGui() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    uiQtApp();
}

QFont faceFont(int32_t font, bool high) {
    ensureGui();
    static int ids[kFontCount] = {-2, -2, -2, -2, -2};
    const Face& face = kFaces[font];
    if (ids[font] == -2)
        ids[font] = QFontDatabase::addApplicationFont(QString(kFaceDir) + face.file);
    QFont f;
    const QStringList families =
        ids[font] >= 0 ? QFontDatabase::applicationFontFamilies(ids[font]) : QStringList{};
    if (!families.isEmpty()) f.setFamily(families.first());
    if (QString(face.file).contains("Bold")) f.setBold(true);
    f.setPixelSize(high ? face.highPixels : face.lowPixels);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace

SpriteRoll artFontRoll(int32_t font, bool high) {
    font = std::clamp(font, 0, kFontCount - 1);
    const QFont qfont = faceFont(font, high);
    const FontAdvances& advances = fontAdvanceTable(high, font);
    const int32_t height = high ? kFontHeightHigh : kFontHeightLow;
    const int32_t baseline = height * 3 / 4 + (high ? 1 : 0);
    SpriteRoll roll;
    for (int32_t i = 0; i < kFontGlyphs; ++i) {
        const int32_t code = kFontFirstChar + i;
        const QString text = code < 127 ? QString(QChar(code)) : QString(QChar(kExtra[code - 127]));
        const int32_t advance = advances[size_t(i)];
        // Draw wide enough for any glyph, then keep what the glyph needs.
        const int32_t canvas = height * 2;
        QImage image(canvas, height, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        if (code != 32) {
            QPainter painter(&image);
            painter.setFont(qfont);
            painter.setPen(Qt::black);
            const int32_t natural = painter.fontMetrics().horizontalAdvance(text);
            const int32_t x = std::max(0, (std::max(advance, 1) - natural) / 2);
            painter.drawText(x, baseline, text);
        }
        const auto ink = [&](int32_t x, int32_t y) {
            return x >= 0 && y >= 0 && x < canvas && y < height && qAlpha(image.pixel(x, y)) > 127;
        };
        int32_t right = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < canvas; ++x)
                if (ink(x, y)) right = std::max(right, x + 2);
        const int32_t width = std::max({advance, right, int32_t{1}});
        std::vector<uint8_t> pixels(size_t(width * height), 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[size_t(y * width + x)] = ink(x, y) ? 48 : ink(x - 1, y - 1) ? 49 : 0;
        roll.sprites.push_back(artSprite(width, height, pixels));
    }
    return roll;
}
