#include "platform/display/ddraw.h"
#include "platform/display/dib.h"
#include "platform/display/screen.h"

#include "platform/ui/app.h"
#include "platform/ui/grab.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// Gives each test a fresh device; the tests that need surfaces call openFlipping themselves.
class DdrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ddReset();
        displaySetScreen(nullptr);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use dd
        // without checking it.
        ASSERT_EQ(ddCreate(&dd), DD_OK);
    }
    void TearDown() override { ddReset(); }

    // Exclusive 640x480 with a flipping primary and a palette of grey ramps.
    void openFlipping() {
        // Has to come before the mode: without exclusive access setDisplayMode answers
        // DDERR_NOEXCLUSIVEMODE.
        ASSERT_EQ(dd->setCooperativeLevel(DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        ASSERT_EQ(dd->setDisplayMode(640, 480, 8), DD_OK);
        DdSurfaceDesc desc;
        desc.caps = DDSCAPS_PRIMARY | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.backBufferCount = 1;
        ASSERT_EQ(dd->createSurface(desc, &primary), DD_OK);
        ASSERT_EQ(primary->getAttachedSurface(DDSCAPS_BACKBUFFER, &back), DD_OK);
        DdColour grey[256];
        // Entry i is the grey of brightness i, so a pixel's value is also its shade.
        for (int i = 0; i < 256; ++i) grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        ASSERT_EQ(dd->createPalette(grey, &palette), DD_OK);
        primary->setPalette(palette);
    }

    // Locks the back buffer and fills it with one value, row by row.
    void paintBack(uint8_t value) {
        uint8_t* bits;
        int32_t pitch;
        ASSERT_EQ(back->lock(&bits, &pitch), DD_OK);
        // The pitch may be larger than the width, so each row starts at y * pitch and the extra
        // bytes are left alone.
        for (int32_t y = 0; y < back->height(); ++y)
            std::fill_n(bits + y * pitch, back->width(), value);
        ASSERT_EQ(back->unlock(), DD_OK);
    }

    DdDevice* dd = nullptr;
    // Null until openFlipping has run, as are the back buffer and the palette.
    DdSurface* primary = nullptr;
    DdSurface* back = nullptr;
    DdPalette* palette = nullptr;
};

TEST_F(DdrawTest, FullScreen_ExclusiveEightBitModesOnly) {
    EXPECT_EQ(dd->setDisplayMode(640, 480, 8), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd->setCooperativeLevel(DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX),
              DD_OK);
    EXPECT_EQ(dd->setDisplayMode(640, 480, 16), DDERR_INVALIDMODE);
    EXPECT_EQ(dd->setDisplayMode(800, 600, 8), DDERR_INVALIDMODE);
    EXPECT_EQ(dd->setDisplayMode(320, 200, 8), DD_OK);
    EXPECT_TRUE(displayHeadlessScreen().isFullScreen());
}

TEST_F(DdrawTest, Lock_HandsOutPitchWiderThanWidth) {
    // Set before openFlipping creates the surfaces whose pitch is checked.
    ddSetPitchExtra(24);
    openFlipping();
    uint8_t* bits;
    int32_t pitch;
    ASSERT_EQ(back->lock(&bits, &pitch), DD_OK);
    EXPECT_EQ(pitch, 640 + 24);
    EXPECT_EQ(back->lock(&bits, &pitch), DDERR_SURFACEBUSY);
    bits[pitch] = 7; // row 1, column 0
    ASSERT_EQ(back->unlock(), DD_OK);
    EXPECT_EQ(back->unlock(), DDERR_NOTLOCKED);
    ASSERT_EQ(primary->flip(), DD_OK);
    // The byte was written at offset 664. Had the flip taken rows to be 640 bytes apart, the 7
    // would turn up at column 24 of row 1 instead of column 0.
    EXPECT_EQ(displayHeadlessScreen().lastPicture().at(0, 1), 7);
    EXPECT_EQ(displayHeadlessScreen().lastPicture().at(639, 0), 0);
}

TEST_F(DdrawTest, Flip_ShowsBackBufferAndKeepsThePreviousPictureBehind) {
    openFlipping();
    paintBack(10);
    ASSERT_EQ(primary->flip(), DD_OK);
    // The back buffer is now the surface that was in front before the first flip; the second flip
    // brings the one holding 10 back behind.
    paintBack(20);
    ASSERT_EQ(primary->flip(), DD_OK);
    const HeadlessScreen& screen = displayHeadlessScreen();
    EXPECT_EQ(screen.lastPicture().at(5, 5), 20);
    EXPECT_EQ(back->memory()[0], 10); // what was shown before is the new back buffer
    // Flipping a locked chain is refused.
    uint8_t* bits;
    int32_t pitch;
    ASSERT_EQ(back->lock(&bits, &pitch), DD_OK);
    EXPECT_EQ(primary->flip(), DDERR_SURFACEBUSY);
}

TEST_F(DdrawTest, PaletteChange_IsShownAtOnce) {
    openFlipping();
    // Opening may already have shown pictures, so only the increase is checked.
    const int32_t before = displayHeadlessScreen().shownCount();
    const DdColour red{255, 0, 0, 0};
    ASSERT_EQ(palette->setEntries(0, 1, &red), DD_OK);
    EXPECT_EQ(displayHeadlessScreen().shownCount(), before + 1);
    EXPECT_EQ(displayHeadlessScreen().lastPicture().colours[0], 0xFF0000u);
    // Two entries from 255 would reach index 256, one past the end of the palette.
    EXPECT_EQ(palette->setEntries(255, 2, &red), DDERR_INVALIDPARAMS);
}

TEST_F(DdrawTest, InjectedFaults_ComeOnePerCallThenTheOperationWorks) {
    openFlipping();
    // The faults are used up in the order listed, one to a call, so the third lock gets through.
    ddInjectFaults(DdOp::Lock, {DDERR_WASSTILLDRAWING, DDERR_SURFACEBUSY});
    uint8_t* bits;
    int32_t pitch;
    EXPECT_EQ(back->lock(&bits, &pitch), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(back->lock(&bits, &pitch), DDERR_SURFACEBUSY);
    EXPECT_EQ(back->lock(&bits, &pitch), DD_OK);
    // Refused calls count as well: two faults and one success.
    EXPECT_EQ(ddCallCount(DdOp::Lock), 3);
}

TEST_F(DdrawTest, LostSurfaces_RefuseWorkUntilRestored) {
    openFlipping();
    uint8_t* bits;
    int32_t pitch;
    // Held across the loss on purpose: if the lock survived, the last lock of this test would
    // answer DDERR_SURFACEBUSY.
    ASSERT_EQ(back->lock(&bits, &pitch), DD_OK);
    ddLoseSurfaces();
    EXPECT_EQ(primary->isLost(), DDERR_SURFACELOST);
    EXPECT_EQ(back->unlock(), DDERR_SURFACELOST);
    EXPECT_EQ(primary->flip(), DDERR_SURFACELOST);
    EXPECT_EQ(back->lock(&bits, &pitch), DDERR_SURFACELOST);
    ASSERT_EQ(primary->restore(), DD_OK); // restores the chain; the lock ended with the loss
    EXPECT_EQ(back->isLost(), DD_OK);
    EXPECT_EQ(back->lock(&bits, &pitch), DD_OK);
}

TEST_F(DdrawTest, Blt_StretchesToTheDestination) {
    openFlipping();
    DdSurfaceDesc desc;
    desc.caps = DDSCAPS_OFFSCREEN | DDSCAPS_SYSTEMMEMORY;
    desc.width = 2;
    desc.height = 2;
    DdSurface* small;
    ASSERT_EQ(dd->createSurface(desc, &small), DD_OK);
    uint8_t* bits;
    int32_t pitch;
    ASSERT_EQ(small->lock(&bits, &pitch), DD_OK);
    // The source is 1 2 over 3 4; its second row starts at the pitch, not at 2.
    bits[0] = 1, bits[1] = 2, bits[pitch] = 3, bits[pitch + 1] = 4;
    // A locked source refuses the copy, so the same call succeeds only after the unlock.
    EXPECT_EQ(back->blt({0, 0, 4, 4}, small, {0, 0, 2, 2}), DDERR_SURFACEBUSY);
    ASSERT_EQ(small->unlock(), DD_OK);
    ASSERT_EQ(back->blt({0, 0, 4, 4}, small, {0, 0, 2, 2}), DD_OK);
    // Each source pixel becomes a 2 x 2 block: rows 0 and 1 read 1 1 2 2, rows 2 and 3 read 3 3 4
    // 4.
    const uint8_t* m = back->memory();
    const int32_t p = back->pitch();
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[1], 1);
    EXPECT_EQ(m[3], 2);
    EXPECT_EQ(m[3 * p + 0], 3);
    EXPECT_EQ(m[3 * p + 3], 4);
    // One column wider than the 640-pixel back buffer: refused, not clipped.
    EXPECT_EQ(back->blt({0, 0, 641, 4}, small, {0, 0, 2, 2}), DDERR_INVALIDPARAMS);
}

TEST_F(DdrawTest, Library_CanBeMissing) {
    ddSetAvailable(false);
    // Left without a value so that the null check below proves ddCreate writes it on failure.
    DdDevice* other;
    EXPECT_EQ(ddCreate(&other), DDERR_GENERIC);
    EXPECT_EQ(other, nullptr);
    // The one live device is the fixture's; the failed call added none.
    EXPECT_EQ(ddLiveDevices(), 1);
}

class DibTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Drops planned failures that an earlier test did not use up.
        dibReset();
        displaySetScreen(nullptr);
    }
};

TEST_F(DibTest, DrawSection_PlacesAndScalesAndCutsAtTheClient) {
    DibWindow window;
    ASSERT_TRUE(window.create("race", 8, 6));
    DibSection section(3, 2);
    // The section reads 1 2 3 over 4 5 6.
    for (int i = 0; i < 6; ++i) section.bits()[i] = uint8_t(i + 1);
    ASSERT_TRUE(window.drawSection(section, 1, 1, 1));
    EXPECT_EQ(window.client().at(1, 1), 1);
    EXPECT_EQ(window.client().at(3, 2), 6);
    EXPECT_EQ(window.client().at(0, 0), 0);
    ASSERT_TRUE(window.drawSection(section, 4, 3, 2)); // 6 x 4, cut at 8 x 6
    EXPECT_EQ(window.client().at(4, 3), 1);
    EXPECT_EQ(window.client().at(5, 4), 1);
    EXPECT_EQ(window.client().at(6, 3), 2);
    // Client column 7 is source column (7 - 4) / 2 = 1 and client row 5 is source row (5 - 3) / 2
    // = 1, which holds 5.
    EXPECT_EQ(window.client().at(7, 5), 5);
    EXPECT_FALSE(window.drawSection(section, 0, 0, 3));
    // Drawing changes only the window's own picture; the screen gets it here.
    window.update();
    EXPECT_EQ(displayHeadlessScreen().lastPicture().at(7, 5), 5);
}

TEST_F(DibTest, TextGoesToTheScreenWithTheNextUpdateOnly) {
    DibWindow window;
    ASSERT_TRUE(window.create("race", 64, 64));
    window.textOut(0, 16, "27");
    window.update();
    EXPECT_EQ(displayHeadlessScreen().lastText(), "27");
    // The first update used the text up, so this one sends an empty text that replaces "27".
    window.update();
    EXPECT_EQ(displayHeadlessScreen().lastText(), "");
}

TEST_F(DibTest, Creation_FailsWhenAsked) {
    dibFailNextWindows(1);
    DibWindow window;
    EXPECT_FALSE(window.create("race", 640, 480));
    // The single planned failure is spent, and the refused call left the window able to open.
    EXPECT_TRUE(window.create("race", 640, 480));
    dibFailNextSections(1);
    EXPECT_EQ(dibCreateSection(640, 480), nullptr);
    DibSection* s = dibCreateSection(640, 480);
    ASSERT_NE(s, nullptr);
    // The caller owns a created section and has to give it back.
    dibDeleteSection(s);
}

TEST(DisplayScreen, PngHoldsThePictureInItsColours) {
    ScreenPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.pixels = {0, 1, 2, 2, 1, 0};
    picture.colours[1] = 0x123456;
    picture.colours[2] = 0xFFFFFF;
    std::vector<uint8_t> png;
    ASSERT_TRUE(displayEncodePng(picture, &png));
    QImage read;
    ASSERT_TRUE(read.loadFromData(png.data(), int(png.size()), "PNG"));
    ASSERT_EQ(read.size(), QSize(3, 2));
    EXPECT_EQ(read.pixel(1, 0) & 0xFFFFFF, 0x123456u);
    // Column 0 of row 1 is the fourth pixel, index 2, hence white. The mask removes the alpha byte
    // that QImage adds.
    EXPECT_EQ(read.pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_FALSE(displayEncodePng(ScreenPicture{}, &png));
}

TEST(DisplayScreen, QtScreenShowsThePictureInAWindow) {
    // Qt needs its application object before any widget is made.
    uiQtApp();
    auto screen = displayMakeQtScreen();
    ASSERT_TRUE(screen->openWindow("race", 4, 4, false));
    screen->showWindow(true);
    // A 4 x 2 picture in a 4 x 4 window keeps scale 1 and is centred on rows 1 and 2, so the
    // middle of the grab falls on the picture and not on the black border.
    const uint8_t pixels[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    ScreenColours colours{};
    colours[1] = 0x00FF00;
    screen->showPicture(pixels, 4, 2, 4, colours);
    // value(0) gives null for an empty list, which the next check catches.
    QWidget* window = QApplication::topLevelWidgets().value(0);
    ASSERT_NE(window, nullptr);
    const QImage shot = uiGrab(window);
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF, 0x00FF00u);
    screen->closeWindow();
}

} // namespace
