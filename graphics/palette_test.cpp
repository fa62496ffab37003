#include "graphics/palette.h"

#include "graphics/present.h"
#include "platform/win/palflags.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<DdColour> shown;
void record(const DdColour* entries) {
    shown.push_back(entries[5]);
}

class Fades : public ::testing::Test {
  protected:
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
    EXPECT_EQ(shown[0].red, 20);
    EXPECT_EQ(shown[62].red, 255) << "the last shown step is the target";
    EXPECT_EQ(shown[62].green, 128);
    shown.clear();
    EXPECT_EQ(palFadeIn(target), 1) << "not black: set at once";
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(Fades, TheTimedClockEndsOnTheEndPalette) {
    fill(200);
    palSetManualFadeClock(false, record);
    EXPECT_EQ(palFadeOut(), 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().red, 0);
    EXPECT_LE(shown.size(), 64u) << "no tick after the end changes the palette";
}

TEST(Palette, FadesOffOrTheWindowBackEndDoNothing) {
    palReset();
    EXPECT_EQ(palInitDirectDraw(), 0);
    EXPECT_EQ(palFadeOut(), 0);
    palSetDirectDrawFades(true);
    gfxSetDisplayMode(DISPLAY_WINDOW);
    EXPECT_EQ(palInitDirectDraw(), 1);
    EXPECT_EQ(palFadeOut(), 1) << "no palette";
    gfxSetDisplayMode(DISPLAY_FULL_SCREEN);
    palReset();
}

TEST(Palette, RaceEntriesKeepTheStaticColours) {
    ScreenColours system{};
    for (int i = 0; i < 256; ++i) system[size_t(i)] = 0x010203u * uint32_t(i % 80);
    uint8_t game[768];
    for (int i = 0; i < 768; ++i) game[i] = uint8_t(i % 64);
    DdColour e[256];
    palBuildRaceEntries(0, 256, game, system, 10, e);
    EXPECT_EQ(e[9].red, 9 % 80 * 1);
    EXPECT_EQ(e[9].flags, 0);
    EXPECT_EQ(e[10].red, game[30] * 4);
    EXPECT_EQ(e[10].flags, PC_RESERVED);
    EXPECT_EQ(e[245].blue, game[3 * 245 + 2] * 4);
    EXPECT_EQ(e[246].blue, 246 % 80 * 3);
    EXPECT_EQ(e[255].flags, 0);

    palBuildRaceEntries(0, 256, game, system, 0, e);
    EXPECT_EQ(e[0].red + e[0].green + e[0].blue, 0);
    EXPECT_EQ(e[255].red, 255);
    EXPECT_EQ(e[255].blue, 255);
    EXPECT_EQ(e[100].green, game[301] * 4);
}
