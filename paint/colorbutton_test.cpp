/*
 * Paints colour buttons into a small image and compares single pixels with the palette, so the
 * bevel is checked without showing a window. One test covers the up and down looks over several
 * ramps, the other the pressed look for both button types. The coordinates depend on the 14 by 14
 * image: 0 is the border, 1 and 12 are the outer bevel lines, 2 and 11 the inner ones.
 */
#include "paint/colorbutton.h"
#include "paint/paint_testing.h"

#include "paint/sheet.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kLight = 0xC0C0C0, kDark = 0x808080;

QImage drawn(const ColorButtonLook& look, const std::array<uint32_t, 256>& palette) {
    QImage image(14, 14, QImage::Format_RGB32);
    // Magenta is neither of the greys, so a border pixel left unpainted would fail the comparison.
    image.fill(Qt::magenta);
    QPainter p(&image);
    paintColorButton(p, image.size(), look, palette);
    return image;
}

// Drops the alpha byte, which pixel() returns as FF for this format, so the result compares with
// plain RGB values.
uint32_t at(const QImage& i, int x, int y) { return i.pixel(x, y) & 0xFFFFFF; }

TEST(ColorButton, TheBevelTakesTheRampsFirstAndLastShadesOrGreyWhenDown) {
    const std::array<uint32_t, 256> pal = paintTestPalette();
    // The last row's colour is the first of its own ramp: 35 serves as both face and light edge,
    // and 39 as the dark one.
    const struct {
        int colour, first, last;
    } ramps[] = {{27, 25, 29}, {53, 51, 55}, {175, 171, 175}, {35, 35, 39}};
    for (const auto& r : ramps) {
        const QImage up = drawn({r.colour, false, false, GadgetType::exclusive}, pal);
        EXPECT_EQ(at(up, 6, 1), pal[size_t(r.first)]) << r.colour; // top
        EXPECT_EQ(at(up, 1, 6), pal[size_t(r.first)]) << r.colour; // left
        EXPECT_EQ(at(up, 6, 12), pal[size_t(r.last)]) << r.colour; // bottom, two lines
        EXPECT_EQ(at(up, 6, 11), pal[size_t(r.last)]) << r.colour;
        EXPECT_EQ(at(up, 12, 6), pal[size_t(r.last)]) << r.colour; // right, two lines
        EXPECT_EQ(at(up, 11, 6), pal[size_t(r.last)]) << r.colour;
        EXPECT_EQ(at(up, 6, 6), pal[size_t(r.colour)]) << r.colour;
        EXPECT_EQ(at(up, 0, 0), pal[size_t(r.colour)]) << r.colour; // notched corner
        EXPECT_EQ(at(up, 12, 1), pal[size_t(r.colour)]) << r.colour; // softened corners
        EXPECT_EQ(at(up, 1, 12), pal[size_t(r.colour)]) << r.colour;
        EXPECT_EQ(at(up, 6, 0), kLight) << r.colour; // the border stays the face

        // The look's fields go in the order colour, down, pressed, type, so this sets down where
        // the pressed test sets the third.
        const QImage down = drawn({r.colour, true, false, GadgetType::exclusive}, pal);
        EXPECT_EQ(at(down, 6, 1), kDark) << r.colour;
        EXPECT_EQ(at(down, 1, 6), kDark) << r.colour;
        EXPECT_EQ(at(down, 6, 12), kLight) << r.colour;
        EXPECT_EQ(at(down, 12, 6), kLight) << r.colour;
        EXPECT_EQ(at(down, 6, 11), pal[size_t(r.colour)]) << r.colour; // one line only
        EXPECT_EQ(at(down, 6, 2), pal[size_t(r.colour)]) << r.colour;
    }
}

TEST(ColorButton, APressedExclusiveButtonThickensTopAndLeftACommandButtonDoesNot) {
    const std::array<uint32_t, 256> pal = paintTestPalette(); // 58's ramp: 56-60
    const QImage exclusive = drawn({58, false, true, GadgetType::exclusive}, pal);
    const QImage command = drawn({58, false, true, GadgetType::command}, pal);
    for (const QImage* i : {&exclusive, &command}) {
        EXPECT_EQ(at(*i, 6, 1), pal[60]); // the ramp's last shade, top and left
        EXPECT_EQ(at(*i, 1, 6), pal[60]);
        EXPECT_EQ(at(*i, 6, 12), pal[58]); // no bottom or right edge
        EXPECT_EQ(at(*i, 12, 6), pal[58]);
    }
    // The thickness is 2 on the exclusive button, so row and column 2 still hold shade 60; on the
    // command button they are already face, 58.
    EXPECT_EQ(at(exclusive, 6, 2), pal[60]);
    EXPECT_EQ(at(exclusive, 2, 6), pal[60]);
    EXPECT_EQ(at(command, 6, 2), pal[58]);
    EXPECT_EQ(at(command, 2, 6), pal[58]);
}

} // namespace
