// The 2D side of the display: copying a picture into the front or back
// buffer and the fades in and out, through the display driver table, and
// the lettering's blend request on the Verite board (platform/vlib). The
// VGA modes' CPU paths, fills, mirrors and the translucency table are not
// here yet.
#pragma once

#include "platform/vlib/vlib.h"
#include "vdemo/picture.h"

#include <cstdint>

// Copies w x h pixels of the 16-bit source from (sx, sy) to (dx, dy) of the
// buffer, clipped to both: a negative corner on one side moves the other
// side's by as much. transparent (-1 for none) and mode are the copy's.
void BlitBitmap(const Bitmap* source, int32_t sx, int32_t sy, VlibBuffer buffer, int32_t dx, int32_t dy, int32_t w,
                int32_t h, int32_t transparent, int32_t mode);
// The board's fades: 32 steps from black to the output ramp, or back.
void FadeIn();
void FadeOut();
// The lettering blend: {1, value} sets the constant colour word; any other
// request restores the default state.
void LetteringBlend(int32_t request, uint32_t value);
