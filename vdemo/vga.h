// The display in the VGA and VESA modes (19: 320 x 200; 256 and 257: 640 x
// 400 and 640 x 480; 8 bits a pixel), where the CPU does the 2D work: the
// back buffer is a block of memory, the front buffer the adapter's display
// memory behind the window at 0xA0000 - one 64 KB bank at a time in the
// VESA modes, switched through the VESA BIOS (the window the mode
// information names writable for writes, readable for reads) whenever a
// row crosses a bank's end.
//
// State: the mode's VESA window figures (read once by the mode check), the
// back buffer, the banks the windows show, and the cached shade table of
// the translucent fills (table number and block). Set up by StartEngine in
// these modes and released by StopEngine. One thread.
#pragma once

#include "platform/vlib/vlib.h"
#include "vdemo/picture.h"

#include <cstdint>

// Whether the mode is one of these (19, 256, 257).
bool vgaMode(int32_t mode);
// Sets the mode: BIOS mode 19, or a VESA mode after checking it with the
// VESA BIOS ("Video mode %xh not supported.\n" and -1 when it refuses);
// then the back buffer. 0 or -1.
int32_t vgaSetMode(int32_t mode);
// Frees the back buffer and the cached shade table.
void vgaRelease();

// The operations, on rectangles already cut to the screen and the source.
void vgaCopy(const Bitmap* source, int32_t sx, int32_t sy, VlibBuffer buffer, int32_t dx, int32_t dy, int32_t w,
             int32_t h, int32_t transparent);
// A colour index, or a translucent value above 256: shade table (value AND
// 0xFF) of "zeph.pal" at level value >> 8 applied to every pixel.
void vgaFill(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t value);
void vgaMirror(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h);
// The rectangle of the back buffer into the front.
void vgaPresent(int32_t x, int32_t y, int32_t w, int32_t h);
// The back buffer into the front through the run list (skip, copy, ...).
void vgaCopyRuns(const int32_t* runs, int32_t count);
// The DAC from black up to the screen palette, or from what it shows down to black.
void vgaFadeIn();
void vgaFadeOut();
// A pixel of either buffer (0 outside the screen).
uint8_t vgaPixel(VlibBuffer buffer, int32_t x, int32_t y);
