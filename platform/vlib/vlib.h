// The Verite board's chip library, in software: the board and its chip are a
// model in memory - a double-buffered 16-bit 5-6-5 video surface, the
// 256-entry output palette the surface is shown through, and a command log
// in which every call is written with the emulated PC's time ("start",
// "palette 0 256", "copy front 352 336 320 96", "flip", ...): that log is
// how tests see what the engine asked of the board. The board can be set
// absent: the chip then does not start.
//
// So far the library offers what the demo's start-up, shut-down and
// timeline need: the chip, the display mode, the output palette, clearing
// and copying rectangles into either buffer, the lettering's blend state and
// the page flip; a program watching the screen installs a screen hook. The
// render states and primitives of the 3D pipeline are not here yet. One
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VlibBoard {
    bool present = true;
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
void vlibClear(VlibBuffer buffer, uint16_t colour);
// Copies w x h pixels (5-6-5, rows `stride` pixels apart) to (x, y); the
// caller has clipped the rectangle to the surface.
void vlibCopyRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, const uint16_t* pixels,
                  int32_t stride);
// The constant colour word of the lettering's blend, or 0xFFFFFF for none.
void vlibSetBlend(uint32_t constantColour);
// Shows the back buffer: the buffers swap.
void vlibFlip();
// Called whenever what the screen shows may have changed: after a flip, an
// output palette load and a copy into the front buffer.
void vlibSetScreenHook(void (*hook)());

// What the screen shows: the front buffer through the output palette, one
// 0xRRGGBB word per pixel.
std::vector<uint32_t> vlibScreen();

const std::vector<VlibCommand>& vlibLog();
