// DISPLAY - the race screen mode and the geometry of the one frame buffer the
// renderer draws into: its pixels, size, row pitch, pixel aspect and scale,
// and the rasterisers' span tables (see display.cpp). Presentation of the
// frame is in present.h.
#pragma once

#include <cstdint>

// The race screen mode word.
enum : int32_t {
    RACE_MODE_LOW = 19,     // 320x200
    RACE_MODE_DOUBLED = 38, // 320x200 shown at twice the size
    RACE_MODE_HIGH = 257,   // 640x480
};

struct DisplayGeometry {
    uint8_t* framePixels; // top row first
    // The application's buffer while the race display replaces it; in the
    // full-screen back end also the mark that the first lock was taken.
    uint8_t* savedPixels;
    int32_t width;
    int32_t height;
    int32_t stride;                    // bytes from one row to the next (at least width)
    int32_t aspectPercent;             // 120 in the 320x200 modes, 100 in 640x480
    int32_t pixelScale;                // 2 in the doubled mode, else 1
    int32_t clientWidth, clientHeight; // the race window's client area
    bool tallDesktop;                  // the desktop is more than 480 rows high
    int32_t pixelCount;                // rows x width of the span tables' frame
    int32_t dwordCount;
};

// The race screen mode: 19 until a display is set up, then the last mode
// given to gfxInitDisplay (it stays after shutdown).
int32_t gfxRaceScreenMode();

// Stores the mode and sets the geometry for it (19, 38, 257; any other mode
// keeps the previous geometry), sizes the span tables and sets up the
// viewports. 0 on success.
int32_t gfxInitDisplay(int32_t mode);
// Frees the span tables and pops the full-screen viewport.
void gfxShutdownDisplay();

// Span tables and counts for rendering rows x width into an off-screen
// picture; one level only. 1, changing nothing, when a level is already
// pushed or the size is not positive. The caller sets the frame pixels and
// viewport itself.
int32_t gfxPushRenderSize(int32_t rows, int32_t width);
void gfxPopRenderSize();

// Installs a frame of the given size as the display (tests and off-screen
// pictures); sizes the span tables to its rows. The pixels stay the caller's.
void gfxSetFrame(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                 int32_t aspectPercent);
// Points the display at other pixels of the same size (a locked surface).
void gfxSetFramePixels(uint8_t* pixels, int32_t stride);
void gfxSetSavedPixels(uint8_t* pixels);
void gfxSetClientSize(int32_t width, int32_t height, bool tallDesktop);
const DisplayGeometry& gfxDisplay();

// One record per frame row and table: where the polygon's outline crosses
// the row, with the texture coordinates (level 0 texels) and depth of that
// point; the flat rasteriser uses x only. Table 1 receives outline pieces
// that run down the screen, table 2 those that run up.
struct SpanRecord {
    int32_t x, u, v, depth;
};
SpanRecord* spanTable1();
SpanRecord* spanTable2();
int32_t spanTableRows();

// Mode 19, no frame, no span tables.
void gfxResetDisplay();
