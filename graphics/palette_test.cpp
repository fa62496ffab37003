/*
 * Runs the palette's fades against two targets and checks the colours that come out. Fades makes
 * the full-screen fade device and reads its palette, while WindowFades opens the race window on
 * the headless screen and reads the colours of its last picture. Both hand record to
 * palSetManualFadeClock, so each shown set of entries leaves one sample in shown. The fixtures
 * reset the palette module before and after each test, because its settings outlive a test. The
 * remaining tests check the set-up without a device and the building of the race entries.
 */
#include "graphics/palette.h"

#include "graphics/display.h"
#include "graphics/present.h"
#include "platform/display/dib.h"
#include "platform/display/screen.h"
#include "platform/win/palflags.h"
#include "support/hometree_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One sample per observer call, so its size is the number of sets shown. Tests clear it between
// fades to count each fade on its own.
std::vector<DdColour> shown;
void record(const DdColour* entries) {
    // Entry 100 lies well inside the game colours, away from the static colours at both ends.
    shown.push_back(entries[100]);
}

class Fades : public ::testing::Test {
  protected:
    // The order matters: palReset forgets the settings, so it comes first, and the mode and the
    // fades switch must be set before palInitDirectDraw. With fades off that call returns 0
    // without a device, which is why the palette is checked as well as the result.
    void SetUp() override {
        palReset();
        ddReset();
        shown.clear();
        gfxSetDisplayMode(DISPLAY_FULL_SCREEN);
        palSetDirectDrawFades(true);
        ASSERT_EQ(palInitDirectDraw(), 0);
        ASSERT_NE(palFadePalette(), nullptr);
    }
    void TearDown() override {
        palReset();
        ddReset();
    }
    // Writes the start colours straight into the device's palette, from which the next fade sets
    // out, without an observer call.
    void fill(uint8_t v) {
        DdColour all[256];
        for (DdColour& c : all) c = {v, v, v, 0};
        palFadePalette()->setEntries(0, 256, all);
    }
};

} // namespace

TEST_F(Fades, FadeOutTakesSixtyThreeStepsThenBlack) {
    fill(255);
    palSetManualFadeClock(true, record);
    EXPECT_EQ(palFadeOut(), 0);
    ASSERT_EQ(shown.size(), 64u);
    EXPECT_EQ(shown[0].red, 244);
    // Each step cuts to a whole number before the next one: 255 gives 244, 234, 224 and so on down
    // to 9 after 63 steps. Multiplying 255 by 0.96^63 in one go would give 19.
    EXPECT_EQ(shown[62].red, 9) << "the last step before black";
    EXPECT_EQ(shown[63].red, 0);
    DdColour now[256];
    palFadePalette()->getEntries(0, 256, now);
    EXPECT_EQ(now[200].green, 0);
}

TEST_F(Fades, FadeInRisesFromBlackToTheTargetAndSetsANonBlackPaletteAtOnce) {
    fill(0);
    DdColour target[256];
    for (DdColour& c : target) c = {255, 128, 0, 0};
    palSetManualFadeClock(true, record);
    EXPECT_EQ(palFadeIn(target), 0);
    ASSERT_EQ(shown.size(), 64u);
    // The way up is worked out from the target, not from the step before: 255 x 0.96^62 is 20.3,
    // cut to 20. The factor reaches 1 at index 62.
    EXPECT_EQ(shown[0].red, 20);
    EXPECT_EQ(shown[62].red, 255) << "the last shown step is the target";
    EXPECT_EQ(shown[62].green, 128);
    shown.clear();
    // The palette now holds the target, so the all-black condition fails and the observer is
    // called once.
    EXPECT_EQ(palFadeIn(target), 1) << "not black: set at once";
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(Fades, TheTimedClockEndsOnTheEndPalette) {
    fill(200);
    palSetManualFadeClock(false, record);
    EXPECT_EQ(palFadeOut(), 0);
    // With the timed clock the ticks come from a periodic thread, about 0.9 s for 64 steps of 14
    // ms. Reading shown here without a lock relies on palFadeOut returning only after the last
    // tick.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().red, 0);
    EXPECT_LE(shown.size(), 64u) << "no tick after the end changes the palette";
}

TEST(Palette, TheWindowBackEndMakesNoFadeDevice) {
    palReset();
    // A result of 0 does not prove that a device exists; with fades off nothing is made.
    EXPECT_EQ(palInitDirectDraw(), 0) << "fades off";
    palSetDirectDrawFades(true);
    gfxSetDisplayMode(DISPLAY_WINDOW);
    EXPECT_EQ(palInitDirectDraw(), 1);
    EXPECT_EQ(palFadePalette(), nullptr);
    gfxSetDisplayMode(DISPLAY_FULL_SCREEN);
    palReset();
}

namespace {

// The race window of the window back end on the headless screen, showing
// a frame of every colour in the race palette of `game`.
class WindowFades : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        palReset();
        gfxResetPresent();
        gfxResetDisplay();
        dibReset();
        displaySetScreen(nullptr);
        shown.clear();
        frame.assign(640 * 480, 0);
        // Puts every palette index into the picture, so the whole race palette is in use on
        // screen.
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i % 256);
        gfxSetFramePixels(frame.data(), 640);
        ASSERT_EQ(gfxInitDisplay(RACE_MODE_HIGH), 0);
        gfxSetDisplayMode(DISPLAY_WINDOW);
        ASSERT_EQ(gfxOpenRaceDisplay(), 1);
        gfxShowRaceWindow();
        for (int i = 0; i < 768; ++i) game[i] = uint8_t(i * 7 % 64);
        palSetEntries(0, 256, game);
        // The reference for the later comparisons, taken after palSetEntries and before any fade
        // can change the window's colours.
        raceColours = screen().lastPicture().colours;
        palSetDirectDrawFades(true);
        palSetManualFadeClock(true, record);
    }
    void TearDown() override {
        palReset();
        gfxResetPresent();
        gfxResetDisplay();
        dibReset();
        HomeTree::TearDown();
    }
    static const HeadlessScreen& screen() { return displayHeadlessScreen(); }
    static bool black(const ScreenColours& c) {
        return std::all_of(c.begin(), c.end(), [](uint32_t rgb) { return rgb == 0; });
    }

    // The display holds a pointer into this vector, so it must keep its size until gfxResetDisplay
    // in TearDown.
    std::vector<uint8_t> frame;
    uint8_t game[768];
    ScreenColours raceColours{};
};

} // namespace

TEST_F(WindowFades, TheRaceWindowFadesInFromBlackToItsPaletteAndOutToBlack) {
    ASSERT_FALSE(black(raceColours));
    palSetBlack();
    EXPECT_TRUE(black(screen().lastPicture().colours)) << "black, the static colours too";
    ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    EXPECT_TRUE(black(screen().lastPicture().colours)) << "the first frame is shown on black";
    shown.clear();

    EXPECT_EQ(palFadeInRace(), 0);
    ASSERT_EQ(shown.size(), 64u);
    double first = 1.0;
    // i runs from 2 to 63, which makes 62 factors.
    for (int i = 2; i < kFadeSteps; ++i) first *= 0.96;
    const uint8_t red100 = uint8_t(raceColours[100] >> 16);
    EXPECT_EQ(shown[0].red, uint8_t(red100 * first)) << "the first step is 0.96^62 of the colour";
    EXPECT_EQ(shown[62].red, red100);
    EXPECT_EQ(screen().lastPicture().colours, raceColours)
        << "the fade lands on the race palette as shown";
    ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    EXPECT_EQ(screen().lastPicture().colours, raceColours) << "and later frames keep it";

    shown.clear();
    EXPECT_EQ(palFadeOut(), 0);
    ASSERT_EQ(shown.size(), 64u);
    EXPECT_EQ(shown[0].red, uint8_t(red100 * 0.96)) << "from the race palette down";
    EXPECT_TRUE(black(screen().lastPicture().colours));
}

TEST_F(WindowFades, WithFadesOffTheEndColoursComeAtOnceAndAShownPaletteIsNotFaded) {
    palSetDirectDrawFades(false);
    palSetBlack();
    shown.clear();
    EXPECT_EQ(palFadeInRace(), 0);
    EXPECT_EQ(shown.size(), 1u) << "no steps";
    EXPECT_EQ(screen().lastPicture().colours, raceColours);
    EXPECT_EQ(palFadeOut(), 0);
    EXPECT_TRUE(black(screen().lastPicture().colours));

    palSetDirectDrawFades(true);
    // Brings the colours back after the fade to black, so that the next fade in starts from a
    // screen that is not black.
    palSetEntries(0, 256, game);
    shown.clear();
    EXPECT_EQ(palFadeInRace(), 1) << "not black: set at once";
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(screen().lastPicture().colours, raceColours);
}

TEST(Palette, RaceEntriesKeepTheStaticColours) {
    ScreenColours system{};
    // Red is i % 80, green twice and blue three times that. The largest blue is 79 x 3 = 237, so
    // no component carries into its neighbour.
    for (int i = 0; i < 256; ++i) system[size_t(i)] = 0x010203u * uint32_t(i % 80);
    uint8_t game[768];
    for (int i = 0; i < 768; ++i) game[i] = uint8_t(i % 64);
    DdColour e[256];
    palBuildRaceEntries(0, 256, game, system, 10, e);
    EXPECT_EQ(e[9].red, 9 % 80 * 1);
    EXPECT_EQ(e[9].flags, 0);
    // game[30] is 30, so the entry's red is 120: the entries hold the 6-bit value times 4.
    EXPECT_EQ(e[10].red, game[30] * 4);
    EXPECT_EQ(e[10].flags, PC_RESERVED);
    EXPECT_EQ(e[245].blue, game[3 * 245 + 2] * 4);
    EXPECT_EQ(e[246].blue, 246 % 80 * 3);
    EXPECT_EQ(e[255].flags, 0);

    // Without static colours only entries 0 and 255 are fixed; entry 100 takes its green from
    // game[301], which is 45, giving 180.
    palBuildRaceEntries(0, 256, game, system, 0, e);
    EXPECT_EQ(e[0].red + e[0].green + e[0].blue, 0);
    EXPECT_EQ(e[255].red, 255);
    EXPECT_EQ(e[255].blue, 255);
    EXPECT_EQ(e[100].green, game[301] * 4);
}
