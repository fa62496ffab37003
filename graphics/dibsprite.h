// DIBSPRITE - a packed sprite drawn straight into the bits of an 8-bit
// device-independent bitmap, clipped to it, for either row order (see
// dibsprite.cpp). No state; any thread, one bitmap at a time.
#pragma once

#include "graphics/assetfile.h"

#include <cstdint>

// The bitmap's bits: rows of the width rounded up to 4 bytes; a negative
// height means the rows run top down, else the first row in memory is the
// bottom one.
struct DibBits {
    int32_t width;
    int32_t height;
    uint8_t* bits;
};

// Draws the sprite with its hot spot at (x, y): its skip runs leave the
// bitmap as it is, fill and literal runs write their colours; what falls
// outside the bitmap is left out. Nothing for no sprite.
void gfxDrawSpriteInDib(const DibBits& dib, const PackedSprite* sprite, int32_t x, int32_t y);
