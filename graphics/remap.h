// REMAP - colour matching on the game palette and the 256-byte remap tables
// built from it: a grey table (panels behind the pit board and the heads-up
// boxes) and a shade table (darkened shapes over the cockpit view), and
// applying a table to the frame.
#pragma once

#include "graphics/fbprim.h"

#include <array>
#include <cstdint>

using RemapTable = std::array<uint8_t, 256>;

// Both rebuilt from the session's palette before each race.
extern RemapTable remapGreyTable;
extern RemapTable remapShadeTable;

// Hue on a circle of 384 steps: red 0, green 128, blue 256; 320 for greys.
int16_t palHue(int32_t r, int32_t g, int32_t b);
// The shorter way round the hue circle.
int16_t palHueDistance(int16_t h1, int16_t h2);

// palette: 256 x (red, green, blue) in one component scale. Entries first ..
// first + count - 1 map to the target of nearest brightness (max of r, g,
// b), the first one on ties; everything else is the identity. At most 64
// targets.
void palBuildGreyRemap(RemapTable& table, const uint8_t* palette, int32_t first, int32_t count,
                       int32_t targetFirst, int32_t targetCount);
// Entries first .. first + count - 1 map to the cheapest darker entry (10 ..
// 245) of like hue and chroma near percent of their brightness, where one
// passes the tests; else the identity.
void palBuildShadeRemap(RemapTable& table, const uint8_t* palette, int32_t first, int32_t count,
                        int32_t percent);

// Translates n bytes in place.
void gfxRemapRun(const RemapTable& table, uint8_t* pixels, int32_t n);
// Translates the rectangle of the frame, clamped to the frame.
void gfxRemapRect(const GfxRect& rect, const RemapTable& table);
