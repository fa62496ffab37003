/*
 * Checks the pictures that resBitmap hands out, through that lookup alone: their sizes, the colour
 * indices they use and how a button's states differ. The tests share the cache behind resBitmap
 * but need no order, since whichever asks first causes the drawing.
 */
#include "resources/bitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Bitmaps, BackgroundAndFifteenButtonPicturesExistInTheirSizes) {
    const ResBitmap* bg = resBitmap(idbBackground);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->width, 640);
    EXPECT_EQ(bg->height, 480);
    for (int id = idbFirstButton; id <= idbLastButton; ++id) {
        const ResBitmap* b = resBitmap(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->width, kButtonWidth) << id;
        EXPECT_EQ(b->height, kButtonHeight) << id;
        EXPECT_EQ(b->pixels.size(), size_t{kButtonWidth} * kButtonHeight) << id;
    }
    // The neighbours of both valid ranges, and 0, have no picture.
    for (const int id : {0, 190, 192, 249, 265}) EXPECT_EQ(resBitmap(id), nullptr) << id;
    EXPECT_EQ(resBitmap(idbBackground), bg); // drawn once
}

// The application palette is the background's entries 10-50: every picture
// of the main window must draw with those alone, and keep the static colours.
TEST(Bitmaps, PicturesUseOnlyTheApplicationColoursOverTheStaticOnes) {
    // Steps from 191 straight to 250, because the ids between them have no picture.
    for (int id = idbBackground; id <= idbLastButton; id = id == idbBackground ? idbFirstButton : id + 1) {
        const ResBitmap* b = resBitmap(id);
        ASSERT_NE(b, nullptr);
        const auto [lo, hi] = std::minmax_element(b->pixels.begin(), b->pixels.end());
        EXPECT_GE(*lo, 10) << id;
        // 50 is the lightest of the neutral greys, the last colour of the game's own range.
        EXPECT_LE(*hi, 50) << id;
        EXPECT_EQ(b->colours[0], 0x000000u);
        EXPECT_EQ(b->colours[7], 0xC0C0C0u);
        EXPECT_EQ(b->colours[255], 0xFFFFFFu);
        EXPECT_EQ(b->colours[10], resBitmap(idbBackground)->colours[10]);
    }
}

TEST(Bitmaps, EachButtonsThreeStatesDiffer) {
    for (int face = 0; face < 5; ++face) {
        const int up = idbFirstButton + 3 * face;
        EXPECT_NE(resBitmap(up)->pixels, resBitmap(up + 1)->pixels) << face;
        EXPECT_NE(resBitmap(up)->pixels, resBitmap(up + 2)->pixels) << face;
        EXPECT_NE(resBitmap(up + 1)->pixels, resBitmap(up + 2)->pixels) << face;
        // Face 0 is the reference, so it is not compared with itself.
        if (face) {
            EXPECT_NE(resBitmap(up)->pixels, resBitmap(idbFirstButton)->pixels) << face;
        }
        // Up and pressed differ in pixels alone; the disabled state also replaces the steel
        // entries of its colour table.
        EXPECT_EQ(resBitmap(up)->colours, resBitmap(up + 1)->colours) << face;
        EXPECT_NE(resBitmap(up)->colours, resBitmap(up + 2)->colours)
            << "the disabled one is greyed " << face;
    }
}

} // namespace
