// The 2D side of the display: copying a picture into the front or back
// buffer, filling (plain or translucent) and mirroring rectangles, the
// run-list copy and the fades in and out, through the display driver
// table on the Verite board (platform/vlib) and by the CPU in the VGA and
// VESA modes (vga.h), and the lettering's blend request on the board.
// Rectangles are cut to the screen here, so the drivers see only
// rectangles inside it.
#pragma once

#include "platform/vlib/vlib.h"
#include "vdemo/picture.h"

#include <cstdint>

// Copies w x h pixels of the source (16-bit on the board, 8-bit in the VGA
// and VESA modes) from (sx, sy) to (dx, dy) of the buffer, clipped to both:
// a negative corner on one side moves the other side's by as much.
// Pixels equal to transparent (-1 for none) are skipped. On the board, mode
// bit 3 copies every source pixel to 2 x 2 screen pixels.
void BlitBitmap(const Bitmap* source, int32_t sx, int32_t sy, VlibBuffer buffer, int32_t dx, int32_t dy, int32_t w,
                int32_t h, int32_t transparent, int32_t mode);
// Fills the rectangle (cut to the screen) with the colour index (0 to
// 256), or darkens it by a translucent value above 256: the colour in bits
// 0-7, the level (0 to 31) in bits 8-15.
void FillRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t value);
// Swaps each row of the rectangle (cut to the screen) left to right.
void MirrorRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h);
// Copies the back buffer into the front through the run list: pixel
// counts in screen order, alternately skipped (first) and copied.
void PresentRuns(const int32_t* runs, int32_t count);
// In the VGA and VESA modes, the rectangle of the back buffer into the front.
void PresentRect(int32_t x, int32_t y, int32_t w, int32_t h);
// The fades: on the board 32 steps from black to the output ramp, or back;
// in the VGA and VESA modes 32 steps of the DAC from black to the screen
// palette, or from what it shows to black.
void FadeIn();
void FadeOut();
// The lettering blend: {1, value} sets the constant colour word; any other
// request restores the default state.
void LetteringBlend(int32_t request, uint32_t value);
