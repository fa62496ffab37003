// FBPRIM - frame-buffer primitives: clearing the frame, filling a rectangle
// and restoring a rectangle from the backdrop picture (the dashboard picture
// behind the instruments and the frame-rate text).
#pragma once

#include "graphics/imagebuf.h"

#include <cstdint>

// {left, top, right, bottom}; right and bottom are exclusive.
struct GfxRect {
    int32_t left, top, right, bottom;
};

// Fills every row of the frame with polyColour, row by row with the stride.
void gfxClearScreen();
// Clamps the rectangle in place to the frame (left and top at least 0, right
// at most the stride, bottom at most the height) and fills what is left.
void gfxFillRect(GfxRect& rect, uint8_t colour);

// The backdrop: a picture shown with its top row at screen row topRow. The
// picture stays the caller's; null forgets it.
void gfxSetBackdrop(const ImageBuffer* picture, int32_t topRow);
// Copies the rectangle from the backdrop to the same place on the frame.
// Nothing unless the rectangle lies inside the frame (no clamping); of that,
// only the part the backdrop covers is copied.
void gfxCopyBackdropRect(const GfxRect& rect);
