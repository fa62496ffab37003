// FONT - the five bitmap fonts of the race screen (rolls of 103 glyph sprites
// for the characters 32 to 134) with their advance widths and line heights,
// text measuring and drawing, and the background roll that restores screen
// areas the overlays leave behind.
#pragma once

#include "graphics/assetfile.h"
#include "graphics/fbprim.h"

#include <array>
#include <cstdint>

constexpr int32_t kFontCount = 5;
constexpr int32_t kFontGlyphs = 103; // characters 32 .. 134
constexpr int32_t kFontFirstChar = 32;
constexpr int32_t kFontHeightLow = 18;
constexpr int32_t kFontHeightHigh = 36;
// Longest text drawn; longer ones are cut.
constexpr int32_t kFontMaxText = 255;

// Advance widths of the glyphs of font 0-4 at either resolution (glyph 0 is
// the space); some are 0 or negative.
using FontAdvances = std::array<int8_t, kFontGlyphs>;
const FontAdvances& fontAdvanceTable(bool high, int32_t font);

// A font roll as read from its file: at least 103 sprites. The fonts' reader,
// shared with the tools.
bool fontParseRoll(const uint8_t* data, size_t size, SpriteRoll& out);

// Loads "ROL/font1.rol" .. "font5.rol" ("hfont%d.rol" in the 640x480 mode)
// from the home folder with the widths and heights of the resolution, and
// sets the clip rectangle to the display. A roll that fails shows "Can't load
// fontN roll.", frees those already loaded and raises the soft error flag;
// returns the flag.
int32_t fontLoadAll();
void fontFreeAll();
bool fontLoaded();

int32_t fontTextWidth(const char* text, int32_t font);
int32_t fontTextWidthN(const char* text, int32_t font, int32_t n);
int32_t fontHeight(int32_t font);
void fontSetSecondColour(uint8_t colour);
// Draws with font flags & 0xF in colour into the current drawing target,
// clipped to the clip rectangle; returns 0.
int32_t fontDrawText(const char* text, int32_t x, int32_t y, uint8_t colour, int32_t flags);
// Stops before the first glyph that would pass right; returns the count drawn.
int32_t fontDrawTextFit(const char* text, int32_t x, int32_t y, uint8_t colour, int32_t flags,
                        int32_t right);

// A text context: font, colours, right limit (0 none), character limit (0
// none).
struct FontContext {
    int32_t font;
    std::array<uint8_t, 8> colours;
    int32_t rightLimit;
    int32_t maxChars;
};
// Fonts 2-4 draw in 35 with 36 as the second colour; fonts 0 and 1 in 0.
FontContext fontInitContext(int32_t font);
int32_t fontDrawContextText(const char* text, int32_t x, int32_t y, const FontContext& context);

// The background roll "bg.rol" ("hbg.rol" in 640x480) of the home folder:
// sprite 0 the picture, sprite 1 its overlay. 0, or 1 with the soft error
// flag raised.
int32_t rollLoadBackgrounds();
void rollFreeBackgrounds();
// Records the requested kind (6 after loading); the pictures stay sprites 0
// and 1. Returns the soft error flag.
int32_t rollSelectBackground(int32_t kind);
int32_t rollBackgroundKind();

// Restores the rectangle from the background picture, or fills it with
// colour 12 without one.
void hudRestoreRect(int32_t x, int32_t y, int32_t w, int32_t h);
void hudEraseRect(int32_t x, int32_t y, int32_t w, int32_t h);
// Fills the rectangle with colour 16 unless the background has an overlay.
void hudFillRect(int32_t x, int32_t y, int32_t w, int32_t h);

// Frees everything and forgets the colours (tests).
void fontReset();
