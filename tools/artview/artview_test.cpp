/*
 * Draws generated game art through artviewDraw and checks the resulting pictures and boxes. The
 * fixture supplies the home tree, and each test makes its own ArtView. Fonts are judged by
 * counting ink and shadow pixels against the glyph boxes, a PCX picture by samples of what the PCX
 * reader returns, and a patchmap by comparing a panel with its mirrored one. Box counts and a
 * minimum of drawn pixels cover the other kinds, and refused names are checked by their messages.
 */
#include "tools/artview/artview.h"

#include "graphics/font.h"
#include "graphics/pcx.h"
#include "tools/mkdata/art2d.h"
#include "tools/mkdata/mkdata_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint8_t kInk = 35, kShadow = 36;

class ArtviewOnGeneratedData : public GeneratedHome {};

// Ink pixels inside a box of the sheet.
int inkIn(const ArtView& v, const GfxRect& b) {
    int n = 0;
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x) n += v.picture.at(x, y) == kInk;
    return n;
}

} // namespace

TEST_F(ArtviewOnGeneratedData, EveryFontSheetShowsItsGlyphsInTheirBoxes) {
    for (int f = 1; f <= kFontCount; ++f)
        for (const char* prefix : {"font", "hfont"}) {
            const std::string name = std::string("ROL/") + prefix + std::to_string(f) + ".rol";
            ArtView v;
            std::string error;
            ASSERT_TRUE(artviewDraw(name, "TRACKS/LAKEVIEW/sunny.pcx", v, &error)) << error;
            ASSERT_EQ(v.boxes.size(), size_t(kFontGlyphs)) << name;
            // Boxes are in character order from the space, code 32: 'A' is 65, so its box is 33,
            // and 'i' is 105, so its box is 73. The count is asserted first because these lookups
            // are not range-checked.
            const GfxRect space = v.boxes[0], a = v.boxes['A' - 32], i = v.boxes['i' - 32],
                          w = v.boxes['W' - 32];
            EXPECT_EQ(inkIn(v, space), 0) << name << ": the space is empty";
            EXPECT_GT(inkIn(v, a), 8) << name << ": 'A' has ink";
            EXPECT_GT(inkIn(v, w), inkIn(v, i)) << name << ": 'W' carries more ink than 'i'";
            const int32_t height = std::string(prefix) == "hfont" ? kFontHeightHigh : kFontHeightLow;
            EXPECT_EQ(a.bottom - a.top, height) << name;
            // Ink never leaves the glyph boxes; shadows sit next to ink.
            int outside = 0, shadows = 0;
            for (int32_t y = 0; y < v.picture.height; ++y)
                for (int32_t x = 0; x < v.picture.width; ++x) {
                    const uint8_t p = v.picture.at(x, y);
                    // Other indices are skipped, so a different colour between the boxes does not
                    // count as stray ink.
                    if (p != kInk && p != kShadow) continue;
                    shadows += p == kShadow;
                    bool in = false;
                    for (const GfxRect& b : v.boxes)
                        in = in || (x >= b.left && x < b.right && y >= b.top && y < b.bottom);
                    outside += !in;
                }
            EXPECT_EQ(outside, 0) << name;
            EXPECT_GT(shadows, 0) << name;
            // The ink colour is the palette's text colour.
            EXPECT_NE(v.picture.colours[kInk], v.picture.colours[0]) << name;
        }
}

TEST_F(ArtviewOnGeneratedData, APictureIsDrawnAsTheReaderDecodesIt) {
    ArtView v;
    std::string error;
    ASSERT_TRUE(artviewDraw("TRACKS/LAKEVIEW/MTSHOTC.PCX", "", v, &error)) << error;
    std::vector<uint8_t> pixels;
    ImageBuffer image{};
    uint8_t palette[768];
    ASSERT_EQ(pcxLoadPicture("TRACKS/LAKEVIEW/MTSHOTC.PCX", pixels, image, palette), 0);
    EXPECT_EQ(v.picture.width, image.width);
    EXPECT_EQ(v.picture.height, image.height);
    // Nine samples, three rows by three columns with the edges included, show a shifted or wrongly
    // strided copy without comparing every pixel.
    for (int32_t y : {0, image.height / 2, image.height - 1})
        for (int32_t x : {0, image.width / 3, image.width - 1})
            EXPECT_EQ(v.picture.at(x, y), pixels[size_t(y * image.width + x)]) << x << "," << y;
    // A palette entry is three bytes, so the red of colour 200 is at 3 * 200 = 600. The reader's
    // value is multiplied by 4 to match the picture's colour, where red starts at bit 16; 63
    // becomes 252.
    EXPECT_EQ(v.picture.colours[200] >> 16, uint32_t(palette[600]) * 4);
    EXPECT_NE(v.picture.at(0, 0), v.picture.at(0, image.height - 1)) << "sky above, grass below";
}

TEST_F(ArtviewOnGeneratedData, SpritesRollsAndPatchmapsAreDrawn) {
    struct Case {
        const char* name;
        size_t boxes;
    };
    const Case cases[] = {{"ROL/stamps.rol", artRaceStampRoll(false).sprites.size()},
                          {"ROL/wgstamps.rol", size_t(kStampCount)},
                          {"bg.rol", 2},
                          {"OBJS/gdcar.stp", 1},
                          {"OBJS/TREE.PMP", 4}};
    for (const Case& c : cases) {
        ArtView v;
        std::string error;
        ASSERT_TRUE(artviewDraw(c.name, "TRACKS/LAKEVIEW/sunny.pcx", v, &error)) << error;
        EXPECT_EQ(v.boxes.size(), c.boxes) << c.name;
        int drawn = 0;
        // Indices 0 and 14 are left out, so a picture filled with just these does not pass as
        // drawn.
        for (uint8_t p : v.picture.pixels) drawn += p != 0 && p != 14;
        EXPECT_GT(drawn, 20) << c.name;
    }
    ArtView v;
    std::string error;
    EXPECT_FALSE(artviewDraw("ROL/nothing.rol", "", v, &error));
    EXPECT_FALSE(artviewDraw("gameopts.cfg", "", v, &error));
    EXPECT_NE(error.find("gameopts.cfg"), std::string::npos);
    // A missing file or palette is named as missing, not as a bad picture.
    const struct {
        const char* name;
        const char* palette;
        const char* error;
    } rows[] = {
        {"ROL/nothing.rol", "", "ROL/nothing.rol: no such file in the home tree"},
        {"none.pcx", "", "none.pcx: no such file in the home tree"},
        {"TRACKS/LAKEVIEW/MTSHOTC.PCX", "none.pcx", "palette none.pcx: no such file in the home tree"},
        {"TRACKS/LAKEVIEW/MTSHOTC.PCX", "gameopts.cfg", "palette gameopts.cfg: not a picture the PCX reader takes"},
    };
    for (const auto& row : rows) {
        // The same error string serves every row, and the comparison is exact, so each failing
        // draw has to replace the old text and not add to it.
        EXPECT_FALSE(artviewDraw(row.name, row.palette, v, &error));
        EXPECT_EQ(error, row.error);
    }
}

TEST_F(ArtviewOnGeneratedData, ATreePatchmapIsMirroredInTheLastPanel) {
    ArtView v;
    std::string error;
    ASSERT_TRUE(artviewDraw("OBJS/TREE.PMP", "", v, &error)) << error;
    // Panels 2 (100 %) and 4 (mirrored at 100 %) hold the same tree mirrored.
    const int32_t panel = v.boxes[1].right - v.boxes[1].left;
    int differ = 0, drawn = 0;
    for (int32_t y = 0; y < v.picture.height; ++y)
        for (int32_t dx = -70; dx <= 70; ++dx) {
            // With panels 200 wide the centres are 300 and 700, so dx = 10 compares column 310
            // with 690. This relies on panels of one width placed side by side from column 0.
            const uint8_t a = v.picture.at(panel + panel / 2 + dx, y);
            const uint8_t b = v.picture.at(3 * panel + panel / 2 - dx, y);
            drawn += a != 0;
            differ += a != b;
        }
    // Two blank panels would match perfectly, so enough of the tree has to be there first.
    EXPECT_GT(drawn, 100);
    EXPECT_LE(differ, v.picture.height * 2) << "at most the run ends, placed on their own";
}
