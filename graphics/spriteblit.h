// SPRITEBLIT - packed-sprite run blits: the visible window of a sprite decoded
// straight into 8-bit pixels, plain, recoloured through translation tables or
// pair lists, mirrored, or darkening what lies under it through a remap
// table; and the draws that clip a sprite to a picture first.
#pragma once

#include "graphics/assetfile.h"
#include "graphics/fbprim.h"
#include "graphics/imagebuf.h"

#include <array>
#include <cstdint>

// The part of a sprite to draw and where: dest is where the window's top-left
// pixel goes. skipTop rows and skipLeft columns of the sprite lie before the
// window and cutRight columns after it; skipLeft + visibleWidth + cutRight is
// the sprite's width.
struct SpriteWindow {
    const PackedSprite* sprite;
    uint8_t* dest;
    int32_t stride;
    int32_t visibleWidth, visibleHeight;
    int32_t skipTop, skipLeft, cutRight;
};

// Pixel value of the first recolourable colour in sprite art.
constexpr uint8_t kSpriteFirstColour = 48;

// A pair list as the car sets store it: {int32 unused, int32 count, count x
// {int32 pixel value, int32 palette index}}; words holds wordCount int32.
struct PairList {
    const int32_t* words;
    int32_t wordCount;
};

void gfxBlitRuns(const SpriteWindow& w);
// Fill pixels of value 48 + i (i < n) in colours[i]; the table is the
// identity again afterwards.
void gfxBlitRunsColoured(const SpriteWindow& w, const uint8_t* colours, int32_t n);
// Fill pixels of value 48 + i (i < 8) in colours[i]; the entries stay.
void gfxBlitRunsMapped(const SpriteWindow& w, const std::array<uint8_t, 8>& colours);
// Applies pairs first .. first + n - 1 (as substitution [value] = index),
// then draws with fill pixels substituted. Entries stay for later draws.
void gfxBlitRunsPairs(const SpriteWindow& w, int32_t first, int32_t n, const PairList& list);
// Applies every pair as substitution [base - 1 + value] = index and draws;
// the mirrored form puts sprite column c on column width - 1 - c.
void gfxDrawSpriteSubst(const SpriteWindow& w, int32_t base, const PairList& list);
void gfxDrawSpriteSubstMirrored(const SpriteWindow& w, int32_t base, const PairList& list);
// Replaces every destination pixel under an opaque sprite pixel by
// table[pixel]; the sprite's colours are not used.
void gfxBlitRunsRemap(const SpriteWindow& w, const std::array<uint8_t, 256>& table);

// The window of the sprite placed with its offset point at (x, y) that lies
// inside clip and the image; false when nothing is visible.
bool spriteClip(const PackedSprite& sprite, const ImageBuffer& image, int32_t x, int32_t y,
                const GfxRect& clip, SpriteWindow& out);
void gfxDrawSprite(const PackedSprite& sprite, const ImageBuffer& image, int32_t x, int32_t y);
void gfxDrawSpriteClipped(const PackedSprite& sprite, const ImageBuffer& image, int32_t x,
                          int32_t y, const GfxRect& clip);
void gfxDrawSpriteMapped(const PackedSprite& sprite, const ImageBuffer& image, int32_t x,
                         int32_t y, const GfxRect& clip, const std::array<uint8_t, 8>& colours);
void gfxDrawSpriteColoured(const PackedSprite& sprite, const ImageBuffer& image, int32_t x,
                           int32_t y, const uint8_t* colours, int32_t n);
void gfxDrawSpriteRemapped(const PackedSprite& sprite, const ImageBuffer& image, int32_t x,
                           int32_t y, const std::array<uint8_t, 256>& table);

// The translation tables (tests), and their reset to the identity.
const std::array<uint8_t, 256>& spriteSubstMap();
const std::array<uint8_t, 256>& spriteTextMap();
const std::array<uint8_t, 256>& spriteColourMap();
void spriteResetMaps();
