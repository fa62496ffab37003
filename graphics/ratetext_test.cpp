// The full-screen frame-rate text drawn in the race font into the frame.
#include "graphics/display.h"
#include "graphics/fbprim.h"
#include "graphics/font.h"
#include "graphics/present.h"
#include "graphics/viewport.h"
#include "platform/display/ddraw.h"
#include "platform/display/dib.h"
#include "platform/win/clock.h"
#include "sim/options.h"
#include "support/hometree_testing.h"

#include <gtest/gtest.h>

namespace {

// SetUp installs clock() as the time source, so a test moves time by changing this value and never
// has to wait.
uint32_t now = 0;
uint32_t clock() {
    return now;
}

// Every glyph a 3 x 2 block: ink row over shadow row.
std::string blockFont() {
    SpriteRoll roll;
    PackedSprite s;
    s.width = 3;
    s.height = 2;
    // 0x43 is 0x40 | 3, fill three pixels with the byte that follows, so the two runs cover the 3
    // x 2 = 6 pixels exactly.
    s.runs = {0x43, 48, 0x43, 49};
    roll.sprites.assign(kFontGlyphs, s);
    const std::vector<uint8_t> bytes = rolEncode(roll);
    return {bytes.begin(), bytes.end()};
}

class RateText : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libInit(), 0);
        reset();
        optReset();
        now = 1000;
        winSetClock(clock);
        // The display is handed a raw pointer to this storage, so the vector must not be resized
        // while a test draws.
        appBuffer.assign(640 * 480, 0);
        gfxSetFramePixels(appBuffer.data(), 640);
        for (int f = 1; f <= kFontCount; ++f) put("c/ROL/font" + std::to_string(f) + ".rol", blockFont());
    }
    void TearDown() override {
        reset();
        winSetClock(nullptr);
        HomeTree::TearDown();
    }
    // Runs before and after each test, because the state it clears is global and would carry over
    // into the next one.
    static void reset() {
        fontReset();
        gfxSetBackdrop(nullptr, 0);
        gfxResetPresent();
        gfxResetDisplay();
        ddReset();
        dibReset();
    }
    static uint8_t at(int32_t x, int32_t y) {
        const DisplayGeometry& g = gfxDisplay();
        return g.framePixels[y * g.stride + x];
    }
    static void fillFrame(uint8_t v) {
        const DisplayGeometry& g = gfxDisplay();
        for (int32_t y = 0; y < g.height; ++y) std::fill_n(g.framePixels + y * g.stride, g.width, v);
    }
    std::vector<uint8_t> appBuffer;
};

} // namespace

TEST_F(RateText, FullScreenDrawsTheRateInFontThreeOverTheRestoredBackdrop) {
    ASSERT_EQ(gfxInitDisplay(RACE_MODE_LOW), 0);
    gfxSetDisplayMode(DISPLAY_FULL_SCREEN);
    ASSERT_EQ(gfxOpenRaceDisplay(), 1);
    ASSERT_EQ(gfxPresentFrame(), PRESENT_LOCKED);
    ASSERT_EQ(fontLoadAll(), 0);
    // 75 rows placed from row 125 reach row 200, the bottom of the frame, where the text goes.
    std::vector<uint8_t> dash(320 * 75, 0x77);
    const ImageBuffer backdrop{320, 75, 320, 0, dash.data()};
    gfxSetBackdrop(&backdrop, 125);
    setOption(0, OPT_SHOW_FRAME_RATE, 1);

    gfxPresentFrame();
    now += 1200;
    fillFrame(0x11);
    gfxPresentFrame(); // two frames in 1.2 s: "2"
    ASSERT_STREQ(gfxFrameRateText(), "2");
    const int32_t top = 200 - fontHeight(3);
    // The glyph stores 48 and 49, so reading 158 and 36 shows that its indices are translated when
    // drawn.
    EXPECT_EQ(at(0, top), 158) << "the text colour";
    EXPECT_EQ(at(0, top + 1), 36) << "the second colour";
    EXPECT_NE(at(3, top), 158) << "nothing beyond the one glyph";

    // The next frame: the old text's place is restored from the backdrop
    // before the text is drawn again.
    fillFrame(0x11);
    gfxPresentFrame();
    EXPECT_EQ(at(0, top), 158);
    // The glyphs are equally wide, so the width of "1" also holds for the "2" on screen. Row top +
    // 5 lies below the two-row glyph and shows bare backdrop up to that width.
    const int32_t digit = fontTextWidth("1", 3);
    EXPECT_EQ(at(digit - 1, top + 5), 0x77);
    EXPECT_EQ(at(digit, top + 5), 0x11);
    EXPECT_EQ(at(0, top - 1), 0x11);

    setOption(0, OPT_SHOW_FRAME_RATE, 0);
    fillFrame(0x11);
    gfxPresentFrame();
    EXPECT_EQ(at(0, top), 0x11) << "off: nothing drawn";
}
