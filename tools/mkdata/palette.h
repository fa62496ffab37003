// The race palette of the generated data: 256 colours as 6-bit red, green
// and blue, the one palette every generated picture, sprite and texture is
// drawn in. Each circuit's "sunny.pcx" carries it (see palette.cpp for the
// ranges).
#pragma once

#include <array>
#include <cstdint>

using RacePalette = std::array<uint8_t, 768>;

const RacePalette& mkdataRacePalette();

// Named entries the generated 2D art draws with.
enum PaletteEntryName : uint8_t {
    PAL_BLACK = 0,
    PAL_HUD_DARK = 12,  // restore colour without a background
    PAL_GREY_FIRST = 13, // 12 greys, dark to light (the grey remap's targets)
    PAL_HUD_BOX = 16,
    PAL_UI_RED = 30,
    PAL_UI_GREEN = 31,
    PAL_UI_BLUE = 32,
    PAL_UI_WHITE = 33,
    PAL_UI_ORANGE = 34,
    PAL_TEXT = 35,   // text colour of the text contexts
    PAL_SHADOW = 36, // their second colour
    PAL_PANEL = 40,  // 8 panel shades, dark to light
    PAL_METAL = 176, // 16 cockpit greys
    PAL_DIAL_RED = 192,  // 16 reds
    PAL_DIAL_BLUE = 208, // 16 blues
    PAL_DIAL_AMBER = 224, // 16 ambers
    PAL_WHITE = 255,
};
