// The Verite board's chip library, in software: the board and its chip are a
// model in memory - a double-buffered 16-bit 5-6-5 video surface, the
// 256-entry output palette the surface is shown through, and a command log
// in which every call is written with the emulated PC's time ("start",
// "palette 0 256", "copy front 352 336 320 96", "flip", ...): that log is
// how tests see what the engine asked of the board. The board can be set
// absent: the chip then does not start.
//
// The library offers the chip, the display mode, the output palette,
// clearing, filling, mirroring and copying rectangles into either buffer
// (and the back buffer into the front through a run list), texture surfaces in
// the board's memory, the render states and the primitives (polygons of
// three vertex types and lines, drawn into the back buffer), and the page
// flip; a program watching the screen installs a screen hook. One thread.
//
// What the board makes of the render states:
// - a polygon is filled over the pixels whose centres lie inside it (edges
//   shared by two polygons belong to one of them: the top-left rule), in
//   16.16 screen positions;
// - the colour: the flat colour (0xRRGGBB, 8-bit components), times the
//   vertex intensity (bits 16-23 of the vertex's colour word, 255 = full)
//   for intensity and textured vertices; a texture replaces the flat colour
//   by its texel (perspective corrected with the vertex depth words);
// - with the depth switch on, the intensity is also scaled by the vertex's
//   depth level (0 to 255);
// - blend 1 writes the source as it is; blend 0 mixes it with what is there
//   by the constant colour word's bits 16-23 (255 = all source);
// - the colour key test skips texels equal to the key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VlibBoard {
    bool present = true;
    int32_t textureMemory = 4 << 20; // bytes of board memory for texture surfaces
};

struct VlibCommand {
    double seconds; // the PC's time when the call came
    std::string what;
};

enum VlibBuffer : int32_t { kVlibFront = 0, kVlibBack = 1 };

// A new board (as set) with an empty log and no screen hook.
void vlibReset(const VlibBoard& board = {});

// Starts the chip: false when there is no board.
bool vlibChipStart();
void vlibChipStop();
bool vlibChipRunning();
// The surface: mode word, width and height (16 bits a pixel), both buffers black.
void vlibSetDisplay(uint32_t modeWord, int32_t width, int32_t height);
int32_t vlibWidth();
int32_t vlibHeight();

// Output palette entries from `first`, each (r << 16) | (g << 8) | b.
void vlibSetPalette(int32_t first, int32_t count, const uint32_t* entries);
uint32_t vlibPaletteEntry(int32_t index);
void vlibClear(VlibBuffer buffer, uint16_t colour);
// Copies w x h pixels (5-6-5, rows `stride` pixels apart) to (x, y),
// skipping those equal to key (-1 for none); the caller has clipped the
// rectangle to the surface.
void vlibCopyRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, const uint16_t* pixels,
                  int32_t stride, int32_t key);
// Fills the rectangle (inside the surface) with the flat colour, through the blend.
void vlibFillRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h);
// Swaps the pixels of each row of the rectangle (inside the surface) left to right.
void vlibMirrorRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h);
// The back buffer into the front through a run list: counts of pixels,
// in screen order, alternately skipped (first) and copied.
void vlibCopyRuns(const int32_t* runs, int32_t count);
// The blend's constant colour word (the lettering's, the translucent
// fills'), or 0xFFFFFF for none.
void vlibSetBlend(uint32_t constantColour);
// The render states (see the top of this file).
void vlibSetFlatColour(uint32_t rgb);
void vlibSetDepthShading(bool on);
void vlibSetColourKey(bool test, uint16_t key);
// A texture surface of w x h 5-6-5 texels: its handle, or -1 when the
// board's memory cannot hold it.
int32_t vlibTextureCreate(int32_t w, int32_t h);
void vlibTextureLoad(int32_t texture, const uint16_t* texels, int32_t stride);
void vlibTextureFree(int32_t texture);
// The texture of the next primitives, -1 for none.
void vlibTextureSelect(int32_t texture);

enum VlibVertexType : int32_t {
    kVlibFlat = 1,      // x, y
    kVlibTextured = 4,  // x, y, colour, u, v, depth
    kVlibIntensity = 7, // x, y, colour
};
struct VlibVertex {
    int32_t x = 0, y = 0;       // 16.16 screen pixels
    uint32_t colour = 0xFF0000; // intensity in bits 16-23
    int32_t u = 0, v = 0;       // 16.16 texels
    int32_t depth = 1 << 24;    // 1/distance x 2^24, for perspective
    int32_t depthLevel = 255;   // 0 to 255, with the depth switch
};
// A convex polygon of count vertices into the back buffer.
void vlibPolygon(VlibVertexType type, int32_t count, const VlibVertex* vertices);
// A one-pixel line in the flat colour from (x0, y0) to (x1, y1), 16.16.
void vlibLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The back buffer's pixel (tests and the frame files' checks).
uint16_t vlibBackPixel(int32_t x, int32_t y);

// Shows the back buffer: the buffers swap.
void vlibFlip();
// Called whenever what the screen shows may have changed: after a flip, an
// output palette load and a copy into the front buffer.
void vlibSetScreenHook(void (*hook)());

// What the screen shows: the front buffer through the output palette, one
// 0xRRGGBB word per pixel.
std::vector<uint32_t> vlibScreen();

const std::vector<VlibCommand>& vlibLog();
