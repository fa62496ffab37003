// CARSHEET - the car's paint sheet and the car's texture. The sheet is the
// 420 x 420 picture the paint program edits, the car's body parts laid out
// on it side by side; the texture is the 128 x 256 picture of 7 levels the
// car wears in the game, the same parts packed tightly, some turned or
// mirrored. This module owns the 21 body polygons that tie the two
// together (their row spans on the sheet, region, first body colour, place
// and orientation in the texture, twin), the 18 body panels' region codes
// (the ids of a car's colour table), the copy of the sheet into the texture
// and back, and the rebuild of the smaller levels. The game, the paint
// program and the data generator share it, so a car painted in one is the
// car of the other. Plain data and pure functions; no state.
#pragma once

#include "graphics/assetfile.h"

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int32_t kSheetSide = 420;
inline constexpr int32_t kSheetPixels = kSheetSide * kSheetSide;

// The car's texture: 7 levels, 128 x 256 down to 2 x 4.
inline constexpr int32_t kCarTextureWidth = 128;
inline constexpr int32_t kCarTextureHeight = 256;
inline constexpr int32_t kCarTextureLevels = 7;

// The paint program's paintable colours.
inline constexpr int kFirstPaintable = 25;
inline constexpr int kLastPaintable = 175;
inline constexpr int kDefaultBodyColour = 35;

struct CarSpan {
    int32_t left, right; // inclusive sheet columns
};

// One body part of the sheet. Sheet pixel (first row + i, c), c within span
// i, lands on one texture pixel by the orientation: 0 as on the sheet, 1
// upside down, 2 mirrored, 3 turned half a turn, 4 a quarter turn clockwise,
// 5 a quarter turn anticlockwise.
struct PScrunchedPolygon {
    int32_t firstRow = 0;
    std::vector<CarSpan> spans;
    int32_t boxLeft = 0, boxRight = 0;
    int32_t region = 0;
    int32_t colour = 0; // the first body colour
    int32_t destX = 0, destY = 0;
    int32_t orientation = 0;
    int32_t twin = -1; // index of the mirror part, or -1

    int32_t lastRow() const { return firstRow + int32_t(spans.size()) - 1; }
    bool Contains(int32_t x, int32_t y) const;
    // The texture pixel of sheet pixel (x, y) inside the polygon.
    void TexelOf(int32_t x, int32_t y, int32_t& tx, int32_t& ty) const;
};

// The 21 polygons in their order; where two land on one texture pixel the
// later one wins.
const std::vector<PScrunchedPolygon>& carPolygonTable();
// The first polygon holding sheet pixel (x, y), or -1.
int carPolygonAt(int32_t x, int32_t y);

// The region codes of the 18 body panels in panel order: the ids of a car's
// colour table.
const std::array<int32_t, 18>& carPanelRegions();

// Every polygon pixel of the sheet (stride kSheetSide) into level 0 of the
// texture, and back (sheet pixels outside the polygons are not written).
// A texture that does not fit (carTextureFits) is left alone.
void carCopyAllToTexture(const uint8_t* sheet, MipTexture& texture);
void carCopyAllFromTexture(const MipTexture& texture, uint8_t* sheet);

// A car texture of the game's size, every pixel `colour`.
MipTexture carNewTexture(uint8_t colour);
// True when the texture has the car texture's size and levels.
bool carTextureFits(const MipTexture& texture);
// Levels 1 and up from level 0: each texel is the colour of first..last
// nearest (squared RGB distance, the lowest index on a tie) to the mean of
// the level-0 block it covers. palette: 0xRRGGBB per index. Levels that do
// not lie inside the pixels leave the texture as it was.
void BuildMipLevels(MipTexture& texture, const std::array<uint32_t, 256>& palette, int first, int last);
