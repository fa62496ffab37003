/*
 * Checks hue arithmetic, both table builders and the in-place translation of a frame rectangle.
 * The builder tests fill a small part of an otherwise black palette, build a table over entries 25
 * to 245 and look up single results, including entries outside that range. The rectangle test uses
 * a frame of known content to find stray writes.
 */
#include "graphics/remap.h"

#include "graphics/testing_frame.h"

#include <gtest/gtest.h>

TEST(Remap, HueAndHueDistance) {
    struct Hue {
        int32_t r, g, b;
        int16_t h;
    };
    const Hue hues[] = {{255, 0, 0, 0},     {0, 255, 0, 128},   {0, 0, 255, 256},
                        {255, 0, 128, 352}, {255, 255, 0, 64},  {200, 200, 200, 320}};
    for (const Hue& c : hues) EXPECT_EQ(palHue(c.r, c.g, c.b), c.h) << c.r << "," << c.g << "," << c.b;
    struct Distance {
        int16_t a, b, d;
    };
    // 100 and 300 are 200 apart directly but 184 through 0, in either argument order.
    const Distance distances[] = {{10, 370, 24}, {100, 300, 184}, {300, 100, 184}, {5, 5, 0}};
    for (const Distance& c : distances) EXPECT_EQ(palHueDistance(c.a, c.b), c.d) << c.a << "," << c.b;
}

TEST(Remap, GreyRemapTakesTheNearestBrightnessAndTheFirstOnTies) {
    uint8_t palette[768] = {};
    for (int j = 0; j < 12; ++j) palette[3 * (13 + j)] = uint8_t(10 * j); // 0, 10, .., 110
    const uint8_t brightness[] = {56, 55, 0, 200};
    // The sources are blue and the targets red, so a match can only come from brightness, not from
    // likeness of colour.
    for (int i = 0; i < 4; ++i) palette[3 * (30 + i) + 2] = brightness[i];
    RemapTable t;
    palBuildGreyRemap(t, palette, 25, 221, 13, 12);
    EXPECT_EQ(t[30], 13 + 6) << "56: 60 is nearer than 50";
    EXPECT_EQ(t[31], 13 + 5) << "55: the first on the tie";
    EXPECT_EQ(t[32], 13);
    EXPECT_EQ(t[33], 13 + 11);
    EXPECT_EQ(t[24], 24) << "outside the range: identity";
    EXPECT_EQ(t[246], 246);
}

TEST(Remap, ShadeRemapPicksADarkerEntryThatPassesEveryRule) {
    uint8_t palette[768] = {};
    // Entries not set here stay black; their V of 0 is below the window of entry 30, so they
    // cannot win.
    const auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
        palette[3 * i] = r;
        palette[3 * i + 1] = g;
        palette[3 * i + 2] = b;
    };
    set(30, 60, 20, 20); // a red, V 60 C 40: wanted brightness 49
    set(40, 50, 18, 18); // darker red, near the wanted brightness: chosen
    set(41, 40, 14, 14); // darker red, further off
    set(42, 48, 0, 48);  // hue far off
    set(43, 49, 45, 45); // far less saturated
    set(50, 0, 0, 0);    // V = 0
    set(51, 20, 20, 20); // grey
    set(52, 15, 15, 15); // darker grey
    RemapTable t;
    palBuildShadeRemap(t, palette, 25, 221, 82);
    // Entry 40 misses the wanted 49 by 1 and costs 960; entry 41 misses by 9 and costs 8640.
    EXPECT_EQ(t[30], 40);
    EXPECT_EQ(t[50], 50) << "nothing is darker than black";
    EXPECT_EQ(t[51], 52) << "greys carry no hue weight";
    EXPECT_EQ(t[20], 20);
}

TEST(Remap, RemapRectTranslatesInPlaceClampedToTheFrame) {
    GuardedFrame frame(10, 4, 100);
    RemapTable t;
    // Each value maps to a different one, so every translated pixel shows, and one translated
    // twice would be off by 2.
    for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(i + 1);
    gfxRemapRect({3, 1, 3, 3}, t);
    EXPECT_EQ(frame.writtenOutside(-1, -1, -1, -1), 0) << "left = right changes nothing";
    // Clamps to columns 0 to 9 and rows 2 to 3 of the 10 x 4 frame.
    gfxRemapRect({-5, 2, 40, 9}, t);
    EXPECT_EQ(frame.writtenOutside(0, 2, 9, 3), 0);
    EXPECT_EQ(frame.at(0, 2), GuardedFrame::kCanary + 1);
    EXPECT_EQ(frame.at(9, 3), GuardedFrame::kCanary + 1);
    gfxResetDisplay();
}
