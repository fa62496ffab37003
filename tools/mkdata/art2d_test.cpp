/*
 * Checks the generated art by reading it back through the game's own loaders and sprite drawing
 * instead of comparing bytes with stored files. The first test encodes pixels in memory and draws
 * them again; the others load files by relative name on top of the GeneratedHome fixture. Display,
 * fonts and track list are shared state, so the tests initialise them before loading and release
 * or reset them afterwards.
 */
#include "tools/mkdata/art2d.h"

#include "frontend/art.h"
#include "graphics/dibsprite.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/objload.h"
#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "graphics/spriteblit.h"
#include "graphics/viewport.h"
#include "presentation/stamps.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/mkdata_testing.h"
#include "tools/mkdata/palette.h"
#include "platform/win/palflags.h"
#include "sim/tracklist.h"

#include <gtest/gtest.h>

#include <random>

TEST(Art2d, SpritesDrawBackTheirPixelsAndKeepRecolourablePixelsInFills) {
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(5);
    const auto noise = [&](int n, int values) {
        std::vector<uint8_t> v(static_cast<size_t>(n));
        for (uint8_t& p : v) p = uint8_t(random() % unsigned(values));
        return v;
    };
    std::vector<uint8_t> longRuns(40 * 9, 0);
    // 130 transparent pixels, 170 sevens and 60 transparent ones: the first two stretches exceed
    // the longest skip (127) and the longest fill (63), so both must be split.
    std::fill(longRuns.begin() + 130, longRuns.begin() + 300, 7);
    // Noise of three values is rich in transparent pixels and short repeats, noise of 256 reaches
    // the recolourable range, and the last case is nothing but recolourable pixels.
    const std::vector<std::vector<uint8_t>> cases = {longRuns, noise(40 * 9, 3), noise(40 * 9, 256),
                                                     std::vector<uint8_t>(40 * 9, 49)};
    for (const auto& pixels : cases) {
        const PackedSprite s = artSprite(40, 9, pixels);
        // The runs must describe exactly 40 x 9 pixels and use up every byte, with nothing left
        // over.
        ASSERT_EQ(spriteRunLength(s.runs.data(), s.runs.size(), 40, 9), int32_t(s.runs.size()));
        std::vector<uint8_t> back(pixels.size(), 0);
        // The target starts at 0, so the comparison also proves that transparent pixels were
        // skipped and left as they were.
        gfxDrawSprite(s, {40, 9, 40, 0, back.data()}, 0, 0);
        EXPECT_EQ(back, pixels);
        // Recoloured through the text map, every 48-55 pixel changes.
        std::vector<uint8_t> mapped(pixels.size(), 0);
        gfxDrawSpriteMapped(s, {40, 9, 40, 0, mapped.data()}, 0, 0, {0, 0, 40, 9},
                            {200, 201, 202, 203, 204, 205, 206, 207});
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] >= 48 && pixels[i] <= 55) {
                // The map sends 48 to 200 and so on up to 55 to 207, a shift of 152. A
                // recolourable pixel stored as a literal would show up here.
                ASSERT_EQ(mapped[i], pixels[i] + 152) << i;
            }
    }
    spriteResetMaps();
}

class Art2dOnGeneratedData : public GeneratedHome {
  protected:
    // Runs even when an ASSERT has ended the test early, so a display or fonts left open do not
    // reach the next test. The base class is torn down last.
    void TearDown() override {
        fontReset();
        gfxResetDisplay();
        GeneratedHome::TearDown();
    }
};

TEST_F(Art2dOnGeneratedData, TheGameLoadsEveryFontAtBothResolutions) {
    for (const int32_t mode : {RACE_MODE_LOW, RACE_MODE_HIGH}) {
        ASSERT_EQ(gfxInitDisplay(mode), 0);
        EXPECT_EQ(fontLoadAll(), 0) << mode;
        EXPECT_TRUE(fontLoaded());
        fontFreeAll();
        gfxShutdownDisplay();
    }
}

TEST_F(Art2dOnGeneratedData, StampAndBackgroundRollsHoldWhatTheirReadersExpect) {
    const struct {
        const char* name;
        int32_t count, flagWidth; // flagWidth 0: no flags
    } rolls[] = {{"ROL/stamps.rol", kRaceStampCount, 22}, {"ROL/hstamps.rol", kRaceStampCount, 54},
                 {"ROL/wgstamps.rol", kStampCount, 0}};
    for (const auto& r : rolls) {
        const std::unique_ptr<SpriteRoll> roll = rollLoad(r.name);
        ASSERT_TRUE(roll) << r.name;
        // An ASSERT, because the indexes below would run past the end of a shorter roll.
        ASSERT_EQ(roll->sprites.size(), size_t(r.count)) << r.name;
        if (!r.flagWidth) continue;
        // The replay's flag stamps are flags, not the empty entries before them.
        for (int32_t k : {kStampGreenFlag, kStampYellowFlag, kStampWhiteFlag, kStampChequeredFlag})
            EXPECT_EQ(roll->sprites[size_t(k)].width, r.flagWidth) << r.name << " " << k;
        // The filler entries are one pixel wide, so a greater width shows that the real drawing is
        // in this place.
        EXPECT_GT(roll->sprites[size_t(kStampLinkIndicator)].width, 1) << r.name;
    }
    ASSERT_EQ(gfxInitDisplay(RACE_MODE_HIGH), 0);
    EXPECT_EQ(rollLoadBackgrounds(), 0);
    const std::unique_ptr<SpriteRoll> bg = rollLoad("hbg.rol");
    ASSERT_TRUE(bg);
    ASSERT_EQ(bg->sprites.size(), 2u);
    EXPECT_EQ(bg->sprites[0].width, 640);
    EXPECT_EQ(bg->sprites[1].height, 480);
    rollFreeBackgrounds();
    gfxShutdownDisplay();
}

TEST_F(Art2dOnGeneratedData, EveryCircuitCarriesTheRacePaletteAndAPicture) {
    for (const char* folder : {"TRACKS/LAKEVIEW/", "TRACKS/OVAL/"}) {
        uint8_t palette[768];
        ImageBuffer size{};
        EXPECT_EQ(pcxLoad((std::string(folder) + "sunny.pcx").c_str(), size, palette), 0) << folder;
        // 768 bytes are 256 colours of three components.
        EXPECT_TRUE(std::equal(palette, palette + 768, mkdataRacePalette().begin())) << folder;
        std::vector<uint8_t> pixels;
        ImageBuffer picture{};
        EXPECT_EQ(pcxLoadPicture((std::string(folder) + "MTSHOTC.PCX").c_str(), pixels, picture, nullptr), 0);
        EXPECT_GT(picture.width, 100);
    }
}

// The outline fills its sprite along the longer side of the lap, keeps
// within the border, and marks the start line once.
TEST_F(Art2dOnGeneratedData, EveryCircuitCarriesItsOutlineFittedToTheDiagram) {
    std::vector<std::vector<uint8_t>> outlines;
    for (const char* folder : {"TRACKS/LAKEVIEW/", "TRACKS/OVAL/"}) {
        const auto sprite = rollLoadSprite((std::string(folder) + kTrackDiagram).c_str());
        ASSERT_TRUE(sprite) << folder;
        EXPECT_EQ(sprite->width, kTrackDiagramWidth);
        EXPECT_EQ(sprite->height, kTrackDiagramHeight);
        std::vector<uint8_t> px(size_t(kTrackDiagramWidth + 3) / 4 * 4 * kTrackDiagramHeight, 0);
        // Rows of a DIB are padded to a multiple of four bytes: a width of 101 would take 104. The
        // buffer above is sized by the same rule.
        const int32_t stride = (kTrackDiagramWidth + 3) / 4 * 4;
        // The negative height marks the DIB as top-down, so row y of the buffer is row y of the
        // picture.
        gfxDrawSpriteInDib({kTrackDiagramWidth, -kTrackDiagramHeight, px.data()}, sprite.get(), 0, 0);
        // The limits start outside the picture on the wrong side, so the first painted pixel
        // replaces them all.
        int32_t minX = 999, maxX = -1, minY = 999, maxY = -1, start = 0;
        for (int32_t y = 0; y < kTrackDiagramHeight; ++y)
            for (int32_t x = 0; x < kTrackDiagramWidth; ++x) {
                const uint8_t c = px[size_t(y * stride + x)];
                if (c == kTrackDiagramStart) ++start;
                if (c == 0) continue;
                EXPECT_TRUE(c == kTrackDiagramRoad || c == kTrackDiagramStart) << folder << int(c);
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        EXPECT_GT(start, 2) << folder;
        EXPECT_GE(minX, 1) << folder;
        EXPECT_LE(maxX, kTrackDiagramWidth - 2) << folder;
        EXPECT_GE(minY, 1) << folder;
        EXPECT_LE(maxY, kTrackDiagramHeight - 2) << folder;
        // The lap keeps its proportions, so only one direction has to come within 10 pixels of the
        // full size.
        EXPECT_TRUE(maxX - minX >= kTrackDiagramWidth - 10 || maxY - minY >= kTrackDiagramHeight - 10) << folder;
        outlines.push_back(px);
    }
    EXPECT_NE(outlines[0], outlines[1]); // each from its own circuit
}

// Each overlay of the graphics-options preview draws its own detail over
// the scene: a good part of the picture for the textures of the ground, a
// patch for the rest; the grass texture only where the scene has grass.
TEST_F(Art2dOnGeneratedData, EachPreviewOverlayDrawsItsDetailOverTheScene) {
    const std::vector<uint8_t> dib = pcxLoadDib("OBJS/gdalloff.pcx");
    ASSERT_FALSE(dib.empty());
    // The pixels follow a 40-byte header and 256 palette entries of four bytes, at offset 1064.
    constexpr size_t kBits = 40 + 256 * 4;
    // Width and height sit at offsets 4 and 8, low byte first; two bytes are enough here, as 308
    // is 0x34 0x01.
    const int32_t w = int32_t(dib[4] | dib[5] << 8), h = int32_t(dib[8] | dib[9] << 8);
    // With a width divisible by 4 the rows have no padding, so every byte counted below is a
    // pixel.
    ASSERT_EQ(w % 4, 0);
    const std::vector<uint8_t> base(dib.begin() + kBits, dib.end());
    const struct {
        const char* name;
        int least; // pixels changed, at least
    } overlays[] = {{"gdgrass.stp", 5000}, {"gdasphlt.stp", 5000}, {"gdobjcts.stp", 500}, {"gdobjtxt.stp", 200},
                    {"gdgrands.stp", 1000}, {"gdwall.stp", 300},   {"gdhorizn.stp", 1000}, {"gdcar.stp", 100},
                    {"gdsmoke.stp", 200},   {"gdskids.stp", 200}};
    for (const auto& o : overlays) {
        const auto sprite = rollLoadSprite((std::string("OBJS/") + o.name).c_str());
        ASSERT_TRUE(sprite) << o.name;
        // A new copy for each overlay, so the count belongs to that overlay alone.
        std::vector<uint8_t> bits = base;
        gfxDrawSpriteInDib({w, h, bits.data()}, sprite.get(), 0, 0);
        int changed = 0, offGrass = 0;
        for (size_t i = 0; i < bits.size(); ++i) {
            // Overlay pixels that match the scene's colour do not count, so the minimum must lie
            // below the number of pixels painted.
            changed += bits[i] != base[i];
            offGrass += bits[i] != base[i] && (base[i] < ART_GRASS || base[i] >= ART_GRASS + 16);
        }
        EXPECT_GE(changed, o.least) << o.name;
        if (std::string(o.name) == "gdgrass.stp") {
            EXPECT_EQ(offGrass, 0);
        }
    }
}

TEST_F(Art2dOnGeneratedData, TheTrackPaletteBecomesTheRacePaletteWithTheWindowsColours) {
    trackListReset();
    uint8_t palette[768];
    uint32_t window[kWindowColourCount];
    // Each channel gets its own slope, so swapped channels would be noticed. The + 3 in blue shows
    // that dividing by 4 rounds down: entry 10 has 3 and becomes 0, entry 50 has 163 and becomes
    // 40.
    for (int32_t i = 0; i < kWindowColourCount; ++i)
        window[i] = uint32_t(i) << 16 | uint32_t(2 * i) << 8 | uint32_t(4 * i + 3);
    // Comes before any circuit is scanned or chosen, to pin down the error code for that state.
    EXPECT_EQ(palLoadTrackPalette(palette, window), 1017) << "no circuit chosen";
    ASSERT_GT(trackScanDirs(), 0);
    trackSetCurrent(trackFindDir("LAKEVIEW"));
    ASSERT_EQ(palLoadTrackPalette(palette, window), 0);
    const RacePalette& race = mkdataRacePalette();
    const DdColour* entries = palRaceEntries();
    // Colour 100 starts at byte 3 * 100 of the palette. Its components are multiplied by 4 to
    // reach the display's 8-bit range.
    EXPECT_EQ(entries[100].red, race[300] * 4);
    EXPECT_EQ(entries[100].flags, PC_RESERVED);
    EXPECT_EQ(entries[5].flags, 0) << "static colours keep their system values";
    // Entries 10-50 are the window's, divided by 4 into the block.
    EXPECT_EQ(palette[3 * 10 + 2], 0);
    EXPECT_EQ(palette[3 * 50 + 2], 40);
    EXPECT_EQ(entries[50].green, 80);
    // Entry 51 is the first one past the window's block, so this catches a copy that runs one too
    // far.
    EXPECT_EQ(palette[3 * 51], race[3 * 51]) << "the track colours stay the picture's";
    trackListReset();
}
