// PALETTE - the race palette built around the desktop's static colours, the
// track palette from the circuit's "sunny.pcx", and the screen fades to black
// and back on the full-screen palette (see palette.cpp).
#pragma once

#include "platform/display/ddraw.h"

#include <cstdint>

// One 6-bit red, green, blue colour as the race shows it, 0xRRGGBB: each
// component's top bits repeated below its six.
inline uint32_t palWidenRgb6(const uint8_t* rgb6) {
    const auto widen = [](uint8_t c) { return uint32_t((c & 63) << 2 | (c & 63) >> 4); };
    return widen(rgb6[0]) << 16 | widen(rgb6[1]) << 8 | widen(rgb6[2]);
}

// Entries of the race palette for n game colours (6-bit RGB) from first on:
// with static colours (staticCount at each end, 0 for none) they keep their
// system values and flags 0 and the game colours in between are reserved;
// without, entry 0 is black and 255 white.
void palBuildRaceEntries(int32_t first, int32_t n, const uint8_t* colours6,
                         const ScreenColours& system, int32_t staticCount, DdColour* out);
// Builds the race entries on the desktop's colours, keeps them as the
// full-screen entry table and shows them. Callers pass 0, 256.
void palSetEntries(int32_t first, int32_t n, const uint8_t* colours6);
const DdColour* palRaceEntries();

// Reads the palette of the current circuit's "sunny.pcx" into palette (768
// bytes, 6-bit), writes the window's colours (41 colours 0x00RRGGBB, the main
// window palette's entries 10-50) over entries 10-50 and makes the race
// palette of it. 0, 1017 when the circuit's folder cannot be entered, 1016
// when the palette cannot be read.
int32_t palLoadTrackPalette(uint8_t* palette, const uint32_t* windowColours);
constexpr int32_t kWindowColourFirst = 10;
constexpr int32_t kWindowColourCount = 41;
// The window's colours over entries 10-50 of a track palette, as the race
// palette takes them.
void palSetWindowColours(uint8_t* palette, const uint32_t* windowColours);

// The screen fade device: its own full-screen device and primary surface with
// a palette of the system colours. While fades are off a fade sets its end
// colours at once.
void palSetDirectDrawFades(bool on);
// 0 when made (or fades are off), 1 in the window back end or on failure.
int32_t palInitDirectDraw();
void palReleaseDirectDraw();
// The palette the fades step (tests); null without the device.
DdPalette* palFadePalette();

constexpr int32_t kFadeSteps = 64;
constexpr int32_t kFadeTickMs = 14;

// The fades step the fade device's palette, or without it (the window back
// end, or full screen before the device is made) the race window's colours.
// 63 steps of x 0.96 on every component, then black; 0.
int32_t palFadeOut();
// From an all-black screen, 64 steps up to target; 0. Otherwise the target
// is set at once and 1 returned.
int32_t palFadeIn(const DdColour* target);
// All 256 colours of the screen black; the race entries stay for palFadeIn.
void palSetBlack();
// palFadeIn to the race palette as the last palSetEntries showed it.
int32_t palFadeInRace();

// The fade's clock: 14 ms steps, on a periodic thread for the fade device's
// palette and on the calling thread for the race window's colours (whose
// window belongs to it); or (tests) ticks run at once on the calling thread.
// Each shown set of entries is handed to the observer.
void palSetManualFadeClock(bool manual, void (*observer)(const DdColour* entries));

// Releases the device and forgets every setting (tests).
void palReset();
