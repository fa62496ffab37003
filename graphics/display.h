// DISPLAY - the frame that the renderer draws into: its pixels, size, row
// pitch and pixel aspect, and the two per-row span tables of the rasterisers
// (see display.cpp).
#pragma once

#include <cstdint>

// One frame buffer of 8-bit palette indices, top row first.
struct DisplayGeometry {
    uint8_t* framePixels;
    int32_t width;
    int32_t height;
    int32_t stride;         // bytes from one row to the next (at least width)
    int32_t aspectPercent;  // 120 in the 320x200 modes, 100 in 640x480
};

// Installs a frame; sizes the span tables to its rows. The pixels stay the
// caller's and must outlive their use.
void gfxSetFrame(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t aspectPercent);
const DisplayGeometry& gfxDisplay();

// One int32 screen x per frame row: table 1 receives outline pieces that run
// down the screen, table 2 those that run up.
int32_t* spanTable1();
int32_t* spanTable2();
