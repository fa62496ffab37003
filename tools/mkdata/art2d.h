// The generated 2D art: the five fonts in both resolutions (rendered from the
// DejaVu faces through Qt), the background rolls, the stamp rolls, the
// circuits' pictures and the graphics-options preview art (see art2d.cpp).
#pragma once

#include "tools/mkdata/mkdata.h"

#include "graphics/assetfile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A sprite of w x h pixels, row after row; pixels of value 0 are
// transparent, repeats become fill runs and the rest literal runs.
PackedSprite artSprite(int32_t w, int32_t h, const std::vector<uint8_t>& pixels);

// Font f (0-4) as a roll of 103 glyphs for the characters 32-134, each as
// high as the resolution's line height and as wide as its advance (at least
// its ink); ink is pixel value 48, its shadow 49.
SpriteRoll artFontRoll(int32_t font, bool high);

// "bg.rol": sprite 0 the full-screen background picture, sprite 1 its
// overlay (a frame around the screen).
SpriteRoll artBackgroundRoll(bool high);
// The stamps, at scale 1 or 2: 0 fuel gauge, 1-4 shock gauges, 5-6 camber
// gauge parts, 7-35 camber gauge positions, 36-60 steering-lock positions.
constexpr int32_t kStampCount = 61;
SpriteRoll artStampRoll(int32_t scale);

// Writes ROL/ (fonts, stamps), bg.rol and hbg.rol, every circuit's
// "sunny.pcx" and "MTSHOTC.PCX", and OBJS/ (the preview picture, its
// overlay sprites and a patchmap). 0, or 1 after reporting on err.
int mkdataArt2d(const MkdataPaths& paths, std::FILE* err);
