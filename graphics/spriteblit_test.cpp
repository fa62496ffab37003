/*
 * Draws small sprites spelled out as text and checks single pixels of the result. The sprite
 * builder packs character rows into run bytes, a SpriteWindow or an image placement selects the
 * part to draw, and Canvas holds the pixels, pre-filled with 0xEE so that untouched ones show. The
 * translation tables are shared between draws and some draws leave entries in them, so the tests
 * that substitute pixels put them back to the identity.
 */
#include "graphics/spriteblit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A sprite from rows of characters: '.' skip, a-z literal (1..26), A-Z fill
// runs (value 47 + letter: 'A' is 48), one run per stretch, runs broken at
// row ends only where `cross` is false.
PackedSprite sprite(const std::vector<std::string>& rows, bool cross = true) {
    PackedSprite s;
    s.width = static_cast<int16_t>(rows[0].size());
    s.height = static_cast<int16_t>(rows.size());
    std::string all;
    for (const std::string& r : rows) all += r + (cross ? "" : "|");
    // The separator '|' sorts above 'a' and would count as a literal here, so the loops below test
    // for it before they ask for the kind.
    const auto kind = [](char c) { return c == '.' ? 0 : c >= 'a' ? 2 : 1; };
    for (size_t i = 0; i < all.size();) {
        if (all[i] == '|') {
            ++i;
            continue;
        }
        size_t n = 1;
        // A fill run carries a single value, so it grows only over the same letter; skips and
        // literals grow over their whole kind. The length stops at 63, the largest that fits below
        // the flag bits 0x40 and 0x80.
        while (i + n < all.size() && all[i + n] != '|' && kind(all[i + n]) == kind(all[i]) &&
               (kind(all[i]) != 1 || all[i + n] == all[i]) && n < 63)
            ++n;
        // For example ".." packs to 0x82, "AAAA" to 0x44 48 and "abc" to 3 1 2 3.
        if (kind(all[i]) == 0) {
            s.runs.push_back(uint8_t(0x80 | n));
        } else if (kind(all[i]) == 1) {
            s.runs.push_back(uint8_t(0x40 | n));
            s.runs.push_back(uint8_t(47 + all[i] - 'A' + 1));
        } else {
            s.runs.push_back(uint8_t(n));
            for (size_t j = 0; j < n; ++j) s.runs.push_back(uint8_t(all[i + j] - 'a' + 1));
        }
        i += n;
    }
    // EXPECT rather than ASSERT, which needs a function returning void.
    EXPECT_EQ(spriteRunLength(s.runs.data(), s.runs.size(), s.width, s.height), int32_t(s.runs.size()));
    return s;
}

struct Canvas {
    int32_t w, h;
    std::vector<uint8_t> px;
    // The builder's pixels are 1..26 and 48..73, so 0xEE cannot come from a sprite.
    Canvas(int32_t width, int32_t height) : w(width), h(height), px(size_t(width * height), 0xEE) {}
    // Points into px, so the canvas must outlive the image.
    ImageBuffer image() { return {w, h, w, 0, px.data()}; }
    uint8_t at(int32_t x, int32_t y) const { return px[size_t(y * w + x)]; }
};

} // namespace

TEST(SpriteBlit, ClipWindowPassesOverHiddenRowsAndColumnsInStep) {
    // 8 x 5; a fill run 'B' (49) that starts in the hidden left columns of row 2.
    const PackedSprite s = sprite({
        "abcdefgh",
        "AAAAAAAA",
        "BBBBBccc",
        "d.CCCCCe",
        "ABCDabcd",
    });
    Canvas c(8, 5);
    // The window is 4 x 3 after 2 rows and 3 columns are skipped and 1 column is cut. The literal
    // run "cccd" crosses the end of row 2: two of its pixels show, while its last c (column 7) and
    // the d (column 0 of row 3) are hidden but still have to be consumed.
    SpriteWindow w{&s, c.px.data(), c.w, 8 - 3 - 1, 5 - 2, 2, 3, 1};
    gfxBlitRuns(w);
    // Expected: sprite rows 2..4, columns 3..6, at the canvas origin.
    const uint8_t want[3][4] = {{49, 49, 3, 3}, {50, 50, 50, 50}, {51, 1, 2, 3}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(c.at(x, y), want[y][x]) << x << "," << y;
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 8; ++x)
            if (x >= 4 || y >= 3) {
                EXPECT_EQ(c.at(x, y), 0xEE) << "outside " << x << "," << y;
            }
}

TEST(SpriteBlit, SpriteClipMatchesTheWindowOfTheImage) {
    const PackedSprite s = sprite({"abcd", "ABCD", "abcd"});
    Canvas c(3, 2);
    PackedSprite offset = s;
    offset.xOffset = 1;
    offset.yOffset = 1;
    gfxDrawSprite(offset, c.image(), 0, 0); // top-left at (-1, -1)
    EXPECT_EQ(c.at(0, 0), 49);
    EXPECT_EQ(c.at(2, 0), 51);
    EXPECT_EQ(c.at(0, 1), 2);
    gfxDrawSprite(s, c.image(), 3, 0); // entirely right of the image
    gfxDrawSprite(s, c.image(), -4, 0);
    // Still the 'd' of the first draw; sprite row 1, which the last two draws would put at this
    // height, has only fill values 48..51.
    EXPECT_EQ(c.at(2, 1), 4);
}

TEST(SpriteBlit, TranslationTablesKeepOrRestoreTheirEntries) {
    spriteResetMaps();
    const PackedSprite s = sprite({"BBab"}); // fill 49 49, literal 1 2
    Canvas c(4, 1);
    SpriteWindow w{&s, c.px.data(), 4, 4, 1, 0, 0, 0};
    const uint8_t colours[] = {5, 6};
    // Fill value 49 takes colours[49 - 48] = 6.
    gfxBlitRunsColoured(w, colours, 2);
    EXPECT_EQ(c.at(0, 0), 6);
    EXPECT_EQ(c.at(2, 0), 1) << "literal pixels are never translated";
    EXPECT_EQ(spriteColourMap()[49], 49) << "restored after the draw";

    const PackedSprite lit49 = sprite({"A"});
    const int32_t pairs[] = {0, 2, 1, 200, 2, 201};
    // With base 48, pair value 1 goes to slot 48 - 1 + 1 = 48 and value 2 to slot 49.
    gfxDrawSpriteSubst({&lit49, c.px.data(), 4, 1, 1, 0, 0, 0}, 48, {pairs, 6});
    EXPECT_EQ(c.at(0, 0), 200) << "pair value 1 recolours pixel 48";
    // Replaces slot 49, set to 201 above, by 77 and does not name slot 48.
    const int32_t fewer[] = {0, 1, 2, 77};
    gfxDrawSpriteSubst({&s, c.px.data(), 4, 4, 1, 0, 0, 0}, 48, {fewer, 4});
    EXPECT_EQ(c.at(0, 0), 77);
    EXPECT_EQ(spriteSubstMap()[48], 200) << "the older substitution stays";

    // The eight colours go to slots 48..55, so the last one, 2, is found in slot 55 although this
    // sprite reads slot 48 alone.
    gfxBlitRunsMapped({&lit49, c.px.data(), 4, 1, 1, 0, 0, 0}, {9, 8, 7, 6, 5, 4, 3, 2});
    EXPECT_EQ(c.at(0, 0), 9);
    EXPECT_EQ(spriteTextMap()[55], 2);
    spriteResetMaps();
}

TEST(SpriteBlit, PairListsApplyOnlyTheirValidPairs) {
    struct Case {
        const char* what;
        std::vector<int32_t> list;
        int32_t first, n;
        uint8_t want48;
    };
    // In the fourth case the list claims 9 pairs, but after the two header words its 4 words hold
    // a single complete pair.
    const Case cases[] = {
        {"k = 1, n = 1: only the second pair", {0, 3, 48, 10, 48, 11, 48, 12}, 1, 1, 11},
        {"count 0 applies nothing", {0, 0, 48, 10}, 0, 1, 48},
        {"negative count applies nothing", {0, -5, 48, 10}, 0, 1, 48},
        {"pairs past the list are left out", {0, 9, 48, 10}, 0, 9, 10},
        {"values outside 0..255 are skipped", {0, 2, 300, 1, -1, 2}, 0, 2, 48},
        {"n of 0 applies nothing", {0, 1, 48, 10}, 0, 0, 48},
    };
    const PackedSprite s = sprite({"A"});
    for (const Case& c : cases) {
        // Entries outlive a draw: without the reset, the 11 of the first case would still sit in
        // slot 48 when count 0 is tried.
        spriteResetMaps();
        uint8_t px = 0;
        gfxBlitRunsPairs({&s, &px, 1, 1, 1, 0, 0, 0}, c.first, c.n,
                         {c.list.data(), int32_t(c.list.size())});
        EXPECT_EQ(px, c.want48) << c.what;
        // 300 cut to a byte is 44, so slot 44 shows whether an out-of-range value was wrapped
        // instead of skipped.
        EXPECT_EQ(spriteSubstMap()[44], 44) << c.what;
    }
    spriteResetMaps();
}

TEST(SpriteBlit, MirroredDrawReversesEveryRun) {
    spriteResetMaps();
    const PackedSprite s = sprite({"abcd", "A..b"}, false);
    Canvas c(6, 2);
    const int32_t pairs[] = {0, 1, 1, 200};
    // The sprite sits on canvas columns 1..4, so sprite column c lands on 1 + 3 - c: the 'A' in
    // column 0 goes to column 4 and the 'b' in column 3 to column 1.
    gfxDrawSpriteSubstMirrored({&s, c.px.data() + 1, 6, 4, 2, 0, 0, 0}, 48, {pairs, 4});
    EXPECT_EQ(c.at(1, 0), 4);
    EXPECT_EQ(c.at(2, 0), 3);
    EXPECT_EQ(c.at(3, 0), 2);
    EXPECT_EQ(c.at(4, 0), 1);
    EXPECT_EQ(c.at(4, 1), 200) << "the fill lands on the mirrored column";
    EXPECT_EQ(c.at(1, 1), 2);
    EXPECT_EQ(c.at(2, 1), 0xEE);
    EXPECT_EQ(c.at(0, 0), 0xEE);
    EXPECT_EQ(c.at(5, 0), 0xEE);
    spriteResetMaps();
}

// Passing over a hidden fill run must also consume its value byte; taken for a run byte, 48 would
// mean 48 literals and shift all that follows.
TEST(SpriteBlit, RemapUnderASpriteClippedAtTheTopStaysInStep) {
    // Hidden rows hold fill runs; the visible row's opaque pixels are 1 and 3.
    const PackedSprite s = sprite({"AAAA", "BBBB", ".a.A"});
    std::array<uint8_t, 256> table{};
    // 255 - i differs from i for every byte, so a remapped pixel cannot pass for an untouched one.
    for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(255 - i);
    Canvas c(4, 3);
    for (int32_t x = 0; x < 4; ++x) c.px[size_t(x)] = uint8_t(10 + x);
    PackedSprite up = s;
    up.yOffset = 2; // drawn at y = 0 its rows 0, 1 are above the image
    gfxDrawSpriteRemapped(up, c.image(), 0, 0, table);
    EXPECT_EQ(c.at(0, 0), 10);
    EXPECT_EQ(c.at(1, 0), 255 - 11);
    EXPECT_EQ(c.at(2, 0), 12);
    EXPECT_EQ(c.at(3, 0), 255 - 13);
    EXPECT_EQ(c.at(0, 1), 0xEE);
}
