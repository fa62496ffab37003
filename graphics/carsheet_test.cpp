/*
 * Checks the polygon table against fixed numbers, then the copies and the smaller levels built on
 * it. The table tests cover rows and boxes, sheet pixels held twice, twins and shared texels; the
 * later ones paint a sheet, copy it into a fresh texture and compare texels. Expected texels come
 * from TexelOf or from hand-worked points, and a grey palette turns colour indices into plain
 * numbers that can be averaged. The last tests cover the way back to the sheet and textures of the
 * wrong size.
 */
#include "graphics/carsheet.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace {

using Texel = std::pair<int32_t, int32_t>;

// Goes through TexelOf directly and not through the copy functions, so it can serve as the
// expected result for them.
std::set<Texel> texelsOf(const PScrunchedPolygon& p) {
    std::set<Texel> out;
    for (int32_t y = p.firstRow; y <= p.lastRow(); ++y)
        for (int32_t x = p.spans[size_t(y - p.firstRow)].left; x <= p.spans[size_t(y - p.firstRow)].right; ++x) {
            Texel t;
            p.TexelOf(x, y, t.first, t.second);
            out.insert(t);
        }
    return out;
}

// Index k is the grey of brightness k, so the nearest colour to a grey mean is the mean itself as
// long as it lies within the searched range.
std::array<uint32_t, 256> greys() {
    std::array<uint32_t, 256> p{};
    for (uint32_t k = 0; k < 256; ++k) p[k] = k << 16 | k << 8 | k;
    return p;
}

TEST(CarSheet, PolygonRowsAndBoxes) {
    struct Box {
        int32_t first, last, left, right, region, colour;
    };
    const Box boxes[21] = {{211, 268, 17, 31, 9, 35},    {162, 206, 35, 51, 8, 35},    {211, 255, 35, 51, 8, 35},
                           {129, 145, 6, 53, 7, 35},     {272, 288, 6, 53, 7, 35},     {200, 217, 42, 164, 4, 35},
                           {189, 207, 42, 169, 5, 35},   {210, 228, 42, 169, 5, 35},   {172, 189, 264, 386, 20, 35},
                           {228, 245, 264, 386, 20, 35}, {253, 289, 205, 312, 15, 35}, {260, 276, 186, 200, 12, 33},
                           {111, 122, 200, 227, 13, 35}, {111, 122, 228, 262, 14, 35}, {111, 122, 263, 327, 2, 35},
                           {295, 306, 200, 227, 13, 35}, {295, 306, 228, 262, 14, 35}, {295, 306, 263, 327, 2, 35},
                           {195, 221, 359, 376, 3, 35},  {181, 236, 390, 413, 10, 35}, {250, 269, 367, 413, 11, 35}};
    const auto& table = carPolygonTable();
    ASSERT_EQ(table.size(), 21u);
    for (size_t k = 0; k < 21; ++k) {
        const PScrunchedPolygon& p = table[k];
        const Box& b = boxes[k];
        // Messages print k + 1 to match the polygon numbers used in the comments.
        EXPECT_EQ(p.firstRow, b.first) << k + 1;
        EXPECT_EQ(p.lastRow(), b.last) << k + 1;
        EXPECT_EQ(p.boxLeft, b.left) << k + 1;
        EXPECT_EQ(p.boxRight, b.right) << k + 1;
        EXPECT_EQ(p.region, b.region) << k + 1;
        EXPECT_EQ(p.colour, b.colour) << k + 1;
    }
}

TEST(CarSheet, NoTwoPolygonsShareASheetPixel) {
    // Holds the index of the polygon that claimed each sheet pixel, -1 while it is free.
    std::vector<int> owner(kSheetPixels, -1);
    const auto& table = carPolygonTable();
    for (size_t k = 0; k < table.size(); ++k)
        for (int32_t y = table[k].firstRow; y <= table[k].lastRow(); ++y)
            for (int32_t x = table[k].spans[size_t(y - table[k].firstRow)].left;
                 x <= table[k].spans[size_t(y - table[k].firstRow)].right; ++x) {
                int& o = owner[size_t(y * kSheetSide + x)];
                EXPECT_EQ(o, -1) << "polygons " << o + 1 << " and " << k + 1 << " at " << x << "," << y;
                o = int(k);
            }
    // Span ends are inside; a row between two polygons is in none.
    EXPECT_EQ(carPolygonAt(17, 211), 0);
    // The last column of the last row of polygon 1; the next check is one column past its right
    // end.
    EXPECT_EQ(carPolygonAt(31, 268), 0);
    EXPECT_EQ(carPolygonAt(32, 211), -1);
    // Column 200 belongs to polygon 13, but its last row is 122.
    EXPECT_EQ(carPolygonAt(200, 123), -1);
}

TEST(CarSheet, TwinsMirrorAboutTheSheetsMiddle) {
    const auto& table = carPolygonTable();
    int pairs = 0;
    for (size_t k = 0; k < table.size(); ++k) {
        const int32_t twin = table[k].twin;
        if (twin < 0) continue;
        const PScrunchedPolygon& a = table[k];
        const PScrunchedPolygon& b = table[size_t(twin)];
        EXPECT_EQ(b.twin, int32_t(k));
        EXPECT_EQ(a.region, b.region);
        // Must stop the test on a mismatch, since the loop below indexes the twin's spans by this
        // part's rows.
        ASSERT_EQ(a.spans.size(), b.spans.size());
        for (int32_t y = a.firstRow; y <= a.lastRow(); ++y) {
            const CarSpan& s = a.spans[size_t(y - a.firstRow)];
            // Row 162 of polygon 2 pairs with row 255 of polygon 3, which is span 255 - 211 = 44,
            // its last.
            const CarSpan& m = b.spans[size_t(417 - y - b.firstRow)];
            EXPECT_EQ(s.left, m.left) << k + 1 << " row " << y;
            EXPECT_EQ(s.right, m.right) << k + 1 << " row " << y;
        }
        ++pairs;
    }
    // Each pair is met from both sides, so 14 stands for seven pairs.
    EXPECT_EQ(pairs, 14);
}

TEST(CarSheet, TextureOverlapsAndReach) {
    const auto& table = carPolygonTable();
    std::vector<std::set<Texel>> texels;
    int32_t right = 0, bottom = 0;
    for (const PScrunchedPolygon& p : table) {
        texels.push_back(texelsOf(p));
        for (const Texel& t : texels.back()) {
            EXPECT_GE(t.first, 0);
            EXPECT_GE(t.second, 0);
            right = std::max(right, t.first);
            bottom = std::max(bottom, t.second);
        }
    }
    // Column 127 is the texture's last, so the parts use its full width, while the rows below 164
    // hold no part.
    EXPECT_EQ(right, 127);
    EXPECT_EQ(bottom, 164);
    std::map<std::pair<int, int>, int> overlaps;
    for (size_t a = 0; a < texels.size(); ++a)
        for (size_t b = a + 1; b < texels.size(); ++b)
            for (const Texel& t : texels[a])
                if (texels[b].count(t)) ++overlaps[{int(a) + 1, int(b) + 1}];
    // Keys are polygon numbers from 1, lower first, and values count the shared texels. The total
    // of 8 is the limit the round-trip test relies on.
    const std::map<std::pair<int, int>, int> expected = {{{2, 10}, 1}, {{7, 9}, 6}, {{10, 20}, 1}};
    EXPECT_EQ(overlaps, expected);
}

TEST(CarSheet, SheetPixelLandsOnItsTexel) {
    struct Dot {
        int polygon; // 1-based
        int32_t x, y, tx, ty;
    };
    // One per orientation the table uses, worked out by hand.
    const Dot dots[] = {
        {4, 6, 129, 80, 26},   {4, 53, 145, 127, 42}, // as on the sheet
        {11, 312, 253, 107, 62},                      // upside down
        {6, 164, 200, 5, 85},                         // half a turn
        {3, 35, 211, 92, 135},                        // a quarter turn clockwise
        {1, 17, 211, 47, 133},                        // a quarter turn anticlockwise
        {20, 413, 236, 23, 164},
    };
    // A single odd pixel shows both that it arrives and that nothing else moves. For polygon 6,
    // pixel (164, 200) is at the box's right edge in row 0 of 18, so tx = 5 + 0 and ty = 68 + 18 -
    // 1 - 0 = 85.
    for (const Dot& d : dots) {
        std::vector<uint8_t> sheet(kSheetPixels, 40);
        sheet[size_t(d.y * kSheetSide + d.x)] = 170;
        MipTexture t = carNewTexture(40);
        carCopyAllToTexture(sheet.data(), t);
        int changed = 0;
        for (int32_t i = 0; i < kCarTextureWidth * kCarTextureHeight; ++i) changed += t.pixels[size_t(i)] != 40;
        EXPECT_EQ(changed, 1) << d.polygon;
        EXPECT_EQ(t.pixels[size_t(d.ty * kCarTextureWidth + d.tx)], 170) << d.polygon;
    }
}

TEST(CarSheet, PaintedPartReachesEveryLevel) {
    // Polygon 11 painted 170 over 40: a texel of level n is the grey nearest
    // to the mean of its block, counted here from the part's texels.
    const PScrunchedPolygon& deck = carPolygonTable()[10];
    std::vector<uint8_t> sheet(kSheetPixels, 40);
    for (int32_t y = deck.firstRow; y <= deck.lastRow(); ++y)
        for (int32_t x = deck.spans[size_t(y - deck.firstRow)].left; x <= deck.spans[size_t(y - deck.firstRow)].right; ++x)
            sheet[size_t(y * kSheetSide + x)] = 170;
    MipTexture t = carNewTexture(40);
    carCopyAllToTexture(sheet.data(), t);
    BuildMipLevels(t, greys(), kFirstPaintable, kLastPaintable);
    const std::set<Texel> painted = texelsOf(deck);
    const Texel dot{48, 40};
    // The dot must lie in the part, so that the block followed through the levels holds paint at
    // each of them.
    ASSERT_TRUE(painted.count(dot));
    ASSERT_EQ(t.levelCount(), kCarTextureLevels);
    for (int32_t n = 0; n < kCarTextureLevels; ++n) {
        // The shift picks the block holding the dot: at level 3 the size is 8 and the block is (6,
        // 5), covering columns 48 to 55 and rows 40 to 47.
        const int32_t size = 1 << n, bx = dot.first >> n, by = dot.second >> n;
        int64_t sum = 0, cells = 0;
        for (int32_t y = by * size; y < (by + 1) * size; ++y)
            for (int32_t x = bx * size; x < (bx + 1) * size; ++x, ++cells) sum += painted.count({x, y}) ? 170 : 40;
        // The division drops the fraction just as BuildMipLevels does. Means stay between 40 and
        // 170, inside the paintable range, so the grey found equals the mean exactly.
        const int expected = int(sum / cells);
        const uint8_t* level = t.levelPixels(n);
        EXPECT_EQ(level[by * t.levelWidth(n) + bx], expected) << "level " << n;
    }
    // This block covers texture rows 0 and 1, and the painted part begins at row 26.
    EXPECT_EQ(t.levelPixels(1)[0], 40); // a block outside every part
}

TEST(CarSheet, SheetToTextureAndBackRestoresThePolygons) {
    std::vector<uint8_t> sheet(kSheetPixels);
    // Values run from 25 to 175 and are never 0, so a 0 in the sheet read back marks a pixel that
    // was not written. Neighbours in a row differ, which exposes a shifted copy.
    for (int32_t i = 0; i < kSheetPixels; ++i) sheet[size_t(i)] = uint8_t(25 + (i * 7 + i / kSheetSide) % 151);
    MipTexture t = carNewTexture(0);
    carCopyAllToTexture(sheet.data(), t);
    std::vector<uint8_t> back(kSheetPixels, 0);
    carCopyAllFromTexture(t, back.data());
    // Where two parts share a texel the later one's pixel comes back to both.
    int differ = 0;
    for (int32_t y = 0; y < kSheetSide; ++y)
        for (int32_t x = 0; x < kSheetSide; ++x) {
            const size_t i = size_t(y * kSheetSide + x);
            if (carPolygonAt(x, y) < 0) EXPECT_EQ(back[i], 0) << x << "," << y;
            else differ += back[i] != sheet[i];
        }
    // Each of the 8 shared texels can spoil one pixel, that of the earlier part. Fewer may differ,
    // as the two colours can happen to be equal.
    EXPECT_LE(differ, 8);
}

TEST(CarSheet, NewTextureHasTheGamesLevels) {
    const MipTexture t = carNewTexture(35);
    EXPECT_TRUE(carTextureFits(t));
    const int32_t heights[kCarTextureLevels] = {256, 128, 64, 32, 16, 8, 4};
    for (int32_t n = 0; n < kCarTextureLevels; ++n) {
        EXPECT_EQ(t.levelWidth(n), 128 >> n);
        EXPECT_EQ(t.levelHeight(n), heights[n]);
    }
    MipTexture other = t;
    // The level entries still describe the full height, so it is the height alone that fails here.
    other.height = 165;
    EXPECT_FALSE(carTextureFits(other));
    // A texture of another size is never written, nor one whose levels lie
    // outside its pixels rebuilt.
    const std::vector<uint8_t> sheet(kSheetPixels, 99);
    MipTexture small = other;
    // Level 0 needs far more than 100 pixels, so BuildMipLevels stops in its first check and the
    // copy stops at the size test.
    small.pixels.resize(100);
    const MipTexture kept = small;
    carCopyAllToTexture(sheet.data(), small);
    BuildMipLevels(small, greys(), kFirstPaintable, kLastPaintable);
    EXPECT_EQ(small, kept);
    // Encoding and parsing must give back an equal texture, which also puts the level offsets
    // worked out by carNewTexture to the test.
    std::vector<uint8_t> bytes = mipEncode(t);
    MipTexture parsed;
    ASSERT_TRUE(mipParse(bytes.data(), bytes.size(), parsed));
    EXPECT_EQ(parsed, t);
}

} // namespace
