// PRESENT - the race display: the display back-end word, the race window,
// and the presentation of each finished frame full screen (page flipping,
// or an off-screen surface blitted to the back buffer) or in a window, with
// the frame-rate measurement that feeds the automatic detail (see
// present.cpp).
#pragma once

#include <cstdint>

// The display back-end word (option 49). 1 is the shell's value around its
// scenes; every value but 0 presents in a window.
enum : int32_t { DISPLAY_FULL_SCREEN = 0, DISPLAY_SCENE_WINDOW = 1, DISPLAY_WINDOW = 2 };
int32_t gfxGetDisplayMode();
// Stores 0, 1 or 2 (anything else becomes 2) and returns what was stored.
int32_t gfxSetDisplayMode(int32_t value);

// Creates "my.log" anew in the home folder, where lock and flip errors are
// written; gfxInitDisplay calls it.
void gfxOpenDisplayLog();

// 0 when the full-screen library can be loaded; it is released again.
int32_t gfxProbeDirectDraw();
// 0 when the full-screen device was created, 1 when the library is missing,
// else the device's error.
int32_t gfxLoadDirectDraw();
void gfxReleaseDirectDraw();

// Opens the race window and presentation for the geometry of the last
// gfxInitDisplay: full screen when the back-end word is 0 and every set-up
// step works, else a window. 1 on success, 0 when no window could be made
// (string 1022). The window stays hidden until gfxShowRaceWindow.
int32_t gfxOpenRaceDisplay();
void gfxShowRaceWindow();
void gfxCloseRaceDisplay();

enum PresentResult : int32_t {
    PRESENT_SHOWN = 0,  // the frame is on the screen, the next one has a surface
    PRESENT_LOCKED = 1, // a surface was locked, nothing shown (first present)
    // The frame was not shown (the flip or the window's copy failed), or no
    // surface could be locked and the next frame goes to the scratch frame.
    PRESENT_FAILED = 2,
};
// Shows the finished frame and hands out the next frame buffer. While no
// surface is locked the frame pixels are a private scratch frame, so a
// failed lock is never drawn through; the next present tries the lock again.
PresentResult gfxPresentFrame();

// 1 while the full-screen device exists.
int32_t gfxFullScreenActive();
int32_t gfxBlitMode();
// The last measured frame rate as text ("5" full screen, "05" in a window).
const char* gfxFrameRateText();
// Display buffers that static overlay art must be drawn into (2).
int32_t gfxDisplayBuffers();
// Called when the buffers lost the static overlay art (the first lock, a
// restored surface), so that the frame draws it into every buffer again; the
// start-up connects it to the race frame's redraw counter. Kept over
// gfxResetPresent; nullptr for none.
void gfxSetStaticArtLost(void (*handler)());

// The race palette as 768 bytes of 6-bit red, green and blue, shown at once.
void gfxSetRacePalette(const uint8_t* rgb6);
// The same as 256 colours 0x00RRGGBB (the fades' steps), and the colours
// shown now.
void gfxShowRaceColours(const uint32_t* rgb);
const uint32_t* gfxRaceColours();

// Closes what is open and forgets every setting (tests).
void gfxResetPresent();
