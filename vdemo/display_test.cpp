// The 2D operations on the Verite board: copies cut to the screen (keyed,
// doubled), plain and translucent fills, mirrors and the run-list copy, checked pixel by pixel.
#include "vdemo/display.h"

#include "vdemo/driver.h"
#include "vdemo/vdemo_testing.h"

#include <array>

namespace {

constexpr int32_t kW = 512, kH = 384; // mode 128
constexpr uint16_t kGround = 0x0841;

class Display : public VdemoTest {
protected:
    void SetUp() override {
        VdemoTest::SetUp();
        ASSERT_EQ(StartEngine(128, 0, 0, 0), kEngineOk);
        palette[3 * 7] = 63; // colour 7: pure red
        palette[3 * 9 + 2] = 63; // colour 9: pure blue
        engineContext().screenPalette = palette;
        vlibClear(kVlibBack, kGround);
        vlibClear(kVlibFront, kGround);
    }
    void TearDown() override {
        FreeBitmapPixels(&picture);
        StopEngine(0);
        VdemoTest::TearDown();
    }
    // A 16-bit picture whose pixel (x, y) is x + 64 y + 1.
    const Bitmap* numbered(int32_t w, int32_t h) {
        picture = {};
        picture.width = w;
        picture.height = h;
        picture.bits = 16;
        picture.stride = 2 * w;
        picture.pixels = static_cast<uint8_t*>(EngineAlloc(2 * w * h));
        for (int32_t i = 0; i < w * h; ++i) {
            const uint16_t p = uint16_t(i % w + 64 * (i / w) + 1);
            picture.pixels[2 * i] = uint8_t(p);
            picture.pixels[2 * i + 1] = uint8_t(p >> 8);
        }
        return &picture;
    }
    static uint16_t at(int32_t x, int32_t y) { return vlibBackPixel(x, y); }
    uint8_t palette[768] = {};
    Bitmap picture{};
};

TEST_F(Display, CopiesAreCutToBothSidesAndTheScreen) {
    const struct {
        int32_t sx, sy, dx, dy, w, h;
        int32_t firstX, firstY;    // where the copy's first pixel lands
        int32_t sourceX, sourceY;  // the source pixel it is
        int32_t lastX, lastY;      // the copy's last pixel
    } cases[] = {
        {0, 0, -10, 5, 40, 20, 0, 5, 10, 0, 29, 24},      // columns from 10 on to column 0
        {0, 0, 5, -3, 40, 20, 5, 0, 0, 3, 44, 16},        // rows from 3 on to row 0
        {-4, 0, 20, 20, 40, 20, 24, 20, 0, 0, 59, 39},    // a negative source corner moves the destination
        {0, 0, kW - 8, 10, 40, 20, kW - 8, 10, 0, 0, kW - 1, 29}, // cut at the right edge
    };
    for (const auto& c : cases) {
        vlibClear(kVlibBack, kGround);
        BlitBitmap(numbered(40, 20), c.sx, c.sy, kVlibBack, c.dx, c.dy, c.w, c.h, -1, 0);
        EXPECT_EQ(at(c.firstX, c.firstY), c.sourceX + 64 * c.sourceY + 1) << c.dx << "," << c.dy;
        EXPECT_NE(at(c.lastX, c.lastY), kGround) << c.dx << "," << c.dy;
        if (c.lastX + 1 < kW) {
            EXPECT_EQ(at(c.lastX + 1, c.lastY), kGround) << c.dx << "," << c.dy;
        }
        EXPECT_EQ(at(c.lastX, c.lastY + 1), kGround) << c.dx << "," << c.dy;
        FreeBitmapPixels(&picture);
    }
    // Nothing at all for an empty or wholly clipped copy.
    const size_t before = vlibLog().size();
    BlitBitmap(numbered(40, 20), 0, 0, kVlibBack, 10, 10, 0, 20, -1, 0);
    BlitBitmap(&picture, 0, 0, kVlibBack, -40, 10, 40, 20, -1, 0);
    BlitBitmap(&picture, 40, 0, kVlibBack, 10, 10, 40, 20, -1, 0);
    EXPECT_EQ(vlibLog().size(), before);
}

TEST_F(Display, KeyedAndDoubledCopies) {
    // The pixel equal to the key (1 + 64 = row 1, column 0) is skipped.
    BlitBitmap(numbered(4, 2), 0, 0, kVlibBack, 10, 10, 4, 2, 65, 0);
    EXPECT_EQ(at(10, 10), 1);
    EXPECT_EQ(at(10, 11), kGround);
    EXPECT_EQ(at(11, 11), 66);
    // Mode bit 3: every pixel to 2 x 2, cut to the room left at the screen's corner.
    BlitBitmap(numbered(4, 2), 0, 0, kVlibBack, kW - 5, kH - 4, 4, 2, -1, 8);
    const uint16_t expected[4][5] = {{1, 1, 2, 2, kGround}, {1, 1, 2, 2, kGround}, {65, 65, 66, 66, kGround},
                                     {65, 65, 66, 66, kGround}};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(at(kW - 5 + x, kH - 4 + y), expected[y][x]) << x << "," << y;
}

TEST_F(Display, FillsPlainAndTranslucent) {
    // Plain: the palette colour over the rectangle cut to the screen.
    FillRect(kVlibBack, -5, 10, 20, 4, 7);
    EXPECT_EQ(at(0, 10), 0xF800);
    EXPECT_EQ(at(14, 13), 0xF800);
    EXPECT_EQ(at(15, 13), kGround);
    EXPECT_EQ(at(0, 14), kGround);
    // The whole screen clears the back buffer in one operation.
    FillRect(kVlibBack, 0, 0, kW, kH, 9);
    EXPECT_EQ(vlibLog().back().what, "clear back 001f");
    EXPECT_EQ(at(kW - 1, kH - 1), 0x001F);

    // Translucent (a value above 256): colour 7 (red, 252 on the board) over
    // the blue screen by the level's weight, level x 8 of 255.
    for (const int32_t level : {1, 8, 16, 31}) {
        vlibClear(kVlibBack, 0x001F);
        FillRect(kVlibBack, 100, 100, 10, 10, level << 8 | 7);
        const int32_t alpha = level * 8;
        const int32_t red = 252 * alpha / 255, blue = 255 * (255 - alpha) / 255;
        const uint16_t expected = uint16_t((red >> 3) << 11 | (blue >> 3));
        EXPECT_EQ(at(105, 105), expected) << level;
        EXPECT_EQ(at(110, 105), 0x001F) << level;
    }
    // The blend does not outlast the fill: a plain fill after it covers.
    FillRect(kVlibBack, 0, 0, 4, 4, 7);
    EXPECT_EQ(at(1, 1), 0xF800);
}

TEST_F(Display, MirrorsAndRunListCopies) {
    BlitBitmap(numbered(8, 2), 0, 0, kVlibBack, 0, 0, 8, 2, -1, 0);
    MirrorRect(kVlibBack, -2, 0, 6, 1); // cut to columns 0-3 of row 0
    const std::array<uint16_t, 8> row0 = {4, 3, 2, 1, 5, 6, 7, 8};
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(at(x, 0), row0[size_t(x)]) << x;
    EXPECT_EQ(at(0, 1), 65); // row 1 untouched

    // Skip 2, copy 3, skip 1, copy 2: the back buffer's pixels 2-4 and 6-7 reach the front.
    const int32_t runs[] = {2, 3, 1, 2};
    PresentRuns(runs, 4);
    vlibFlip(); // the front buffer becomes the back, to read it
    const std::array<uint16_t, 9> front = {kGround, kGround, 2, 1, 5, kGround, 7, 8, kGround};
    for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(at(x, 0), front[size_t(x)]) << x;
}

} // namespace
