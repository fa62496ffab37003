/*
 * Checks text measuring, drawing, limits, loading failures and the background roll against small
 * rolls written into a test home folder. Glyphs are built in memory, encoded and saved, then read
 * back through the real loaders and drawn into a guarded frame whose pixels are inspected. Each
 * glyph carries its own index as a literal pixel, which shows which one was drawn. The font state
 * is global, so the fixture resets it before and after each test.
 */
#include "graphics/font.h"

#include "graphics/display.h"
#include "graphics/testing_frame.h"
#include "support/hometree_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Glyph i: 3 x 2, row 0 text colour, row 1 the second colour, except the
// last pixel of row 1: literal i.
PackedSprite glyph(int i) {
    PackedSprite s;
    s.width = 3;
    s.height = 2;
    // A byte of 0x40 plus a count starts a fill run: 0x43, 48 is three pixels of 48 and 0x42, 49
    // is two of 49. The plain 1 is followed by one literal pixel.
    s.runs = {0x43, 48, 0x42, 49, 1, uint8_t(i)};
    return s;
}

// The string only carries bytes for put() and may contain zeros, so it is built from a range and
// not from a C string.
std::string fontRoll(int glyphs) {
    SpriteRoll roll;
    for (int i = 0; i < glyphs; ++i) roll.sprites.push_back(glyph(i));
    const std::vector<uint8_t> bytes = rolEncode(roll);
    return {bytes.begin(), bytes.end()};
}

class Font : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libInit(), 0);
        fontReset();
        frame = std::make_unique<GuardedFrame>(320, 200, 120);
        viewInitViewports();
    }
    void TearDown() override {
        fontReset();
        frame.reset();
        gfxResetDisplay();
        HomeTree::TearDown();
    }
    // A count below five leaves the later rolls missing or free for a test to write itself.
    void writeFonts(int count = kFontCount) {
        for (int f = 1; f <= count; ++f) put("c/ROL/font" + std::to_string(f) + ".rol", fontRoll(103));
    }
    std::unique_ptr<GuardedFrame> frame;
};

} // namespace

TEST_F(Font, AdvancesFollowTheTablesAndOddCharactersAreSpaces) {
    writeFonts();
    ASSERT_EQ(fontLoadAll(), 0);
    struct Case {
        const char* text;
        int32_t font, width;
    };
    // "\x1f" (31) lies just below the range and "\x87" (135) just above it, so both measure as
    // spaces: 5 for the first, 5 + 5 = 10 for "\x87\xff". "@" in font 1 shows that a width may be
    // negative.
    const Case cases[] = {
        {"@", 0, 0},   {"@", 1, -2},       {"A", 0, 15},       {"AB", 2, 8 + 7},
        {" ", 3, 4},   {"\x1f", 0, 5},      {"\x87\xff", 0, 10}, {"", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fontTextWidth(c.text, c.font), c.width) << c.text << " " << c.font;
    EXPECT_EQ(fontTextWidthN("AAAA", 0, 2), 30);
    EXPECT_EQ(fontHeight(4), 18);
    EXPECT_EQ(fontAdvanceTable(true, 0)[32], 0) << "'@' advances 0 in 640x480 too";
    EXPECT_EQ(fontAdvanceTable(true, 4)[0], 10);
}

TEST_F(Font, GlyphsDrawInTheTextAndSecondColoursAndAdvance) {
    writeFonts();
    ASSERT_EQ(fontLoadAll(), 0);
    fontSetSecondColour(77);
    EXPECT_EQ(fontDrawText("A!", 10, 20, 5, 0), 0);
    EXPECT_EQ(frame->at(10, 20), 5);
    EXPECT_EQ(frame->at(11, 21), 77);
    EXPECT_EQ(frame->at(12, 21), 'A' - 32) << "literal pixels stay as stored";
    EXPECT_EQ(frame->at(25, 20), 5) << "the second glyph starts 15 pixels on";
    EXPECT_EQ(frame->at(27, 21), '!' - 32);
    EXPECT_EQ(frame->writtenOutside(10, 20, 27, 21), 0);

    const FontContext context = fontInitContext(3);
    EXPECT_EQ(context.colours[0], 35);
    EXPECT_EQ(context.colours[1], 36);
    frame->clear();
    // Row 198 leaves exactly two rows, so the 3 x 2 glyph just fits at the bottom edge.
    fontDrawContextText("7", 0, 198, context);
    EXPECT_EQ(frame->at(0, 198), 35);
    EXPECT_EQ(frame->at(0, 199), 36);
    EXPECT_EQ(frame->writtenOutside(0, 198, 2, 199), 0);
    frame->clear();
    // Only the top row's first two pixels, at 318 and 319, lie on the display.
    fontDrawText("W", 318, 199, 5, 0);
    EXPECT_EQ(frame->writtenOutside(318, 199, 319, 199), 0) << "clipped to the display";
}

TEST_F(Font, FitAndLimitsStopBeforeTheGlyphThatWouldPass) {
    writeFonts();
    ASSERT_EQ(fontLoadAll(), 0);
    EXPECT_EQ(fontDrawTextFit("A", 40, 0, 1, 0, 40), 0);
    // The rectangle lies off the frame, so a single written pixel would be counted.
    EXPECT_EQ(frame->writtenOutside(-1, -1, -1, -1), 0);
    EXPECT_EQ(fontDrawTextFit("@A", 40, 0, 1, 0, 40), 1) << "a glyph of width 0 still fits";
    // The second glyph ends at exactly 30 and still fits; the third would end at 45.
    EXPECT_EQ(fontDrawTextFit("AAA", 0, 0, 1, 0, 30), 2);
    const std::string longText(300, '.');
    // '.' advances 3 in font 3, so 255 of them end at 765, far below the limit: only the length
    // cut stops the text. Glyphs beyond the display's edge still count as drawn.
    EXPECT_EQ(fontDrawTextFit(longText.c_str(), 0, 0, 1, 3, 100000), kFontMaxText) << "cut to 255";
    FontContext context = fontInitContext(0);
    context.maxChars = 3;
    EXPECT_EQ(fontDrawContextText("AAAAA", 0, 50, context), 3);
    context.maxChars = 0;
    context.rightLimit = 20;
    EXPECT_EQ(fontDrawContextText("AAAAA", 0, 50, context), 1);
}

// Fonts 1 and 2 load before the third, with 102 sprites, is refused, so fontLoaded() being false
// shows they were freed again.
TEST_F(Font, AFailingRollFreesTheFontsBeforeIt) {
    writeFonts(2);
    put("c/ROL/font3.rol", fontRoll(102)); // one glyph short
    EXPECT_EQ(fontLoadAll(), 1);
    EXPECT_EQ(errFlag, 1);
    EXPECT_FALSE(fontLoaded());
    EXPECT_EQ(fontDrawText("A", 0, 0, 1, 0), 0);
    EXPECT_EQ(frame->writtenOutside(-1, -1, -1, -1), 0);
}

TEST_F(Font, HighResolutionLoadsTheHFontsWithTheirHeights) {
    for (int f = 1; f <= kFontCount; ++f) put("c/ROL/hfont" + std::to_string(f) + ".rol", fontRoll(103));
    std::vector<uint8_t> big(640 * 480);
    ASSERT_EQ(gfxInitDisplay(RACE_MODE_HIGH), 0);
    gfxSetFrame(big.data(), 640, 480, 640, 100);
    EXPECT_EQ(fontLoadAll(), 0);
    EXPECT_EQ(fontHeight(0), 36);
    EXPECT_EQ(fontTextWidth("A", 0), 28);
    // Shuts the display down while the local pixel buffer still exists.
    gfxShutdownDisplay();
}

TEST_F(Font, BackgroundRestoreAndFill) {
    PackedSprite picture;
    picture.width = 320;
    picture.height = 200;
    // Covers the picture's 64000 pixels with colour 3 in runs of 63: 1015 full runs make 63945,
    // and the line after the loop adds the remaining 55.
    for (int i = 0; i < 200 * 320 / 63; ++i) picture.runs.insert(picture.runs.end(), {0x40 | 63, 3});
    picture.runs.insert(picture.runs.end(), {uint8_t(0x40 | (200 * 320 % 63)), 3});
    SpriteRoll roll;
    roll.sprites.push_back(picture);
    const std::vector<uint8_t> bytes = rolEncode(roll);
    // Saved in capitals although the loader asks for "bg.rol", so the test relies on file names
    // matching in either case.
    put("c/BG.ROL", std::string(bytes.begin(), bytes.end()));

    hudRestoreRect(5, 5, 2, 2);
    EXPECT_EQ(frame->at(5, 5), 12) << "no background: colour 12";
    ASSERT_EQ(rollLoadBackgrounds(), 0);
    EXPECT_EQ(rollBackgroundKind(), 6);
    frame->clear();
    hudRestoreRect(5, 6, 3, 2);
    EXPECT_EQ(frame->at(5, 6), 3);
    EXPECT_EQ(frame->writtenOutside(5, 6, 7, 7), 0);
    // The roll has one sprite and so no overlay, which lets the fill go ahead.
    hudFillRect(0, 0, 1, 1);
    EXPECT_EQ(frame->at(0, 0), 16) << "no overlay: filled";
}
