// The display driver table: the operations of the engine that depend on
// the display hardware, for the current mode family. The Verite driver
// (verite.cpp) draws on the software board (platform/vlib); a test installs
// its own table to see what the renderer hands over. Installing a table
// replaces the whole of it; removing it leaves operations that do nothing.
#pragma once

#include "platform/vlib/vlib.h"

#include <cstdint>

struct Scene;
struct TextureMap;

struct DisplayDriver {
    void (*pageFlip)();
    void (*freeTexture)(TextureMap* texture);
    // Draws the scene's sorted polygon list.
    void (*drawPolygons)(Scene* scene);
    // Makes the texture current: 0, or -1 when it cannot be made resident.
    int32_t (*bindTexture)(Scene* scene, TextureMap* texture);
    // Fills the whole back buffer with the palette colour.
    void (*clearBuffer)(int32_t colour);
    // Loads count entries of the 768-byte table from first into the display.
    void (*setPalette)(int32_t first, int32_t count, const uint8_t* table);
    // Copies w x h 5-6-5 pixels (rows stride apart) to (x, y) of the buffer,
    // the rectangle inside the screen, skipping pixels equal to key (-1 for none).
    void (*copyRect)(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, const uint16_t* pixels,
                     int32_t stride, int32_t key);
    // The screen from black to the output ramp, or back.
    void (*fadeIn)();
    void (*fadeOut)();
    // The rectangle (inside the screen) in the palette colour.
    void (*fillRect)(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);
    // The rectangle darkened toward the colour of bits 0-7 by the level of bits 8-15.
    void (*translucentFill)(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t value);
    // Each row of the rectangle (inside the screen) swapped left to right.
    void (*mirrorRect)(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h);
    // The back buffer into the front through a run list (skip and copy counts).
    void (*copyRuns)(const int32_t* runs, int32_t count);
};

void InstallDriver(const DisplayDriver& driver);
void RemoveDriver();
const DisplayDriver& currentDriver();

// The Verite board's table.
const DisplayDriver& veriteDriver();
