// Fonts and background rolls. A glyph's ink is fill runs of pixel value 48
// (the text colour) and 49 (the second colour), drawn through the mapped
// sprite draw; literal pixels are drawn as stored. Characters are unsigned:
// everything outside 32 .. 134 is drawn and measured as the space.
#include "graphics/font.h"

#include "graphics/display.h"
#include "graphics/objload.h"
#include "graphics/spriteblit.h"
#include "graphics/viewport.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Indexed by resolution (0 low, 1 for 640x480), font and glyph, where the glyph is the character
// code minus 32. 'A' (65) is entry 33: 15 pixels in low font 0 and 28 in high font 0. Entries are
// signed because '@' in low font 1 is -2 and moves the pen back.
const FontAdvances kAdvances[2][kFontCount] = {
{
    // low resolution font 0
    {{
        5, 9, 9, 17, 14, 17, 17, 6, 12, 10, 10, 15, 11, 12, 10, 15, 13, 10, 13, 13, 13, 13, 13, 13,
        13, 13, 8, 11, 14, 13, 14, 13, 0, 15, 13, 11, 14, 11, 11, 14, 14, 8, 11, 15, 12, 18, 16,
        14, 14, 16, 14, 13, 11, 13, 15, 18, 16, 13, 14, 11, 9, 11, 13, 20, 7, 15, 13, 11, 14, 11,
        11, 14, 14, 8, 11, 15, 12, 18, 16, 14, 14, 16, 14, 13, 11, 13, 15, 18, 16, 13, 14, 8, 5, 8,
        10, 12, 13, 12, 13, 7, 10, 9, 9,
    }},
    // low resolution font 1
    {{
        5, 7, 7, 15, 12, 15, 15, 4, 10, 8, 8, 13, 9, 10, 8, 13, 11, 8, 11, 11, 11, 11, 11, 11, 11,
        11, 6, 9, 12, 11, 12, 11, -2, 13, 11, 9, 12, 9, 9, 12, 12, 6, 9, 12, 9, 16, 13, 12, 12, 14,
        12, 11, 9, 11, 11, 16, 13, 11, 12, 9, 7, 9, 11, 18, 5, 13, 11, 9, 12, 9, 9, 12, 12, 6, 9,
        12, 9, 16, 13, 12, 12, 14, 12, 11, 9, 11, 11, 16, 13, 11, 12, 6, 3, 6, 8, 14, 11, 14, 11,
        5, 8, 7, 7,
    }},
    // low resolution font 2
    {{
        4, 3, 6, 9, 7, 9, 8, 3, 5, 5, 6, 6, 3, 6, 3, 10, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 3, 3, 5, 7,
        5, 7, 9, 8, 7, 8, 8, 6, 6, 9, 8, 3, 7, 8, 6, 10, 8, 9, 7, 10, 7, 7, 7, 9, 8, 12, 10, 7, 7,
        4, 9, 4, 12, 11, 4, 7, 7, 7, 7, 7, 6, 7, 7, 3, 7, 7, 3, 9, 7, 7, 7, 9, 6, 6, 7, 7, 6, 9, 8,
        7, 6, 7, 3, 7, 6, 13, 12, 13, 12, 5, 10, 9, 9,
    }},
    // low resolution font 3
    {{
        4, 5, 6, 6, 6, 6, 7, 4, 5, 5, 5, 6, 4, 6, 3, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 4, 6, 6,
        6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 5, 6, 6, 6, 8, 6, 6, 6, 6, 6, 6, 5, 6, 6, 8, 6, 6, 6, 5,
        6, 5, 6, 7, 4, 6, 6, 6, 6, 6, 6, 6, 6, 3, 5, 6, 4, 8, 6, 6, 6, 6, 6, 6, 5, 6, 6, 8, 6, 6,
        6, 6, 3, 6, 6, 10, 11, 10, 11, 3, 10, 9, 9,
    }},
    // low resolution font 4
    {{
        5, 6, 11, 10, 10, 12, 14, 6, 7, 7, 10, 8, 6, 9, 6, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,
        11, 6, 6, 8, 8, 8, 11, 11, 13, 12, 12, 12, 11, 11, 12, 12, 5, 10, 12, 11, 13, 12, 14, 12,
        13, 12, 11, 11, 12, 15, 17, 13, 15, 11, 8, 9, 8, 10, 10, 7, 11, 12, 11, 12, 11, 9, 12, 12,
        5, 8, 11, 5, 15, 12, 12, 12, 12, 10, 10, 8, 12, 13, 17, 12, 13, 11, 8, 5, 8, 10, 12, 13,
        12, 13, 7, 10, 9, 9,
    }},
},
{
    // 640x480 font 0
    {{
        19, 13, 13, 26, 25, 29, 30, 8, 17, 17, 15, 22, 17, 19, 12, 21, 23, 16, 24, 22, 23, 23, 22,
        21, 21, 22, 13, 16, 22, 23, 22, 21, 0, 28, 22, 20, 23, 20, 19, 24, 24, 13, 17, 27, 18, 33,
        26, 25, 22, 27, 25, 21, 17, 23, 21, 29, 28, 20, 26, 17, 14, 17, 22, 36, 0, 28, 22, 20, 23,
        20, 19, 24, 24, 13, 17, 27, 18, 33, 26, 25, 22, 27, 25, 21, 17, 23, 21, 29, 28, 20, 26, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    }},
    // 640x480 font 1
    {{
        10, 13, 11, 24, 20, 22, 23, 6, 14, 14, 12, 17, 14, 16, 10, 19, 19, 13, 20, 18, 19, 19, 18,
        18, 18, 19, 11, 14, 17, 18, 17, 17, 0, 22, 19, 17, 20, 15, 15, 21, 20, 10, 15, 21, 16, 27,
        21, 20, 18, 22, 19, 17, 14, 20, 19, 24, 22, 18, 20, 16, 12, 16, 17, 28, 12, 22, 19, 17, 20,
        15, 15, 21, 20, 10, 15, 21, 16, 27, 21, 20, 18, 22, 19, 17, 14, 20, 19, 24, 22, 18, 20, 14,
        8, 14, 18, 23, 24, 22, 25, 12, 15, 16, 16,
    }},
    // 640x480 font 2
    {{
        7, 7, 14, 21, 13, 19, 17, 8, 11, 11, 13, 13, 7, 13, 7, 21, 15, 15, 15, 15, 15, 15, 15, 15,
        15, 15, 7, 7, 11, 15, 11, 15, 19, 17, 15, 17, 17, 13, 13, 19, 17, 7, 15, 17, 13, 21, 17,
        19, 15, 19, 15, 15, 15, 19, 17, 27, 21, 15, 15, 9, 21, 9, 13, 23, 9, 15, 15, 15, 15, 15,
        13, 15, 15, 7, 15, 15, 7, 19, 15, 15, 15, 19, 13, 13, 15, 15, 13, 19, 17, 15, 13, 15, 7,
        15, 13, 29, 27, 29, 27, 11, 12, 11, 11,
    }},
    // 640x480 font 3
    {{
        9, 9, 11, 11, 11, 11, 13, 7, 9, 9, 9, 11, 7, 11, 5, 11, 12, 12, 12, 12, 12, 12, 12, 12, 12,
        12, 5, 6, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 9, 11, 11, 11, 16, 11, 11,
        11, 11, 11, 11, 9, 11, 11, 15, 11, 11, 11, 9, 11, 9, 11, 13, 7, 11, 11, 11, 11, 11, 11, 12,
        11, 5, 9, 11, 7, 15, 11, 11, 11, 11, 11, 11, 9, 11, 11, 15, 11, 11, 11, 11, 5, 11, 11, 19,
        21, 19, 21, 6, 12, 11, 11,
    }},
    // 640x480 font 4
    {{
        10, 10, 20, 18, 18, 24, 26, 10, 12, 12, 18, 14, 10, 16, 10, 20, 22, 22, 22, 22, 22, 22, 22,
        22, 22, 22, 10, 10, 14, 14, 14, 20, 20, 24, 22, 22, 22, 20, 20, 22, 22, 8, 18, 20, 20, 24,
        22, 24, 22, 24, 22, 20, 20, 22, 28, 32, 24, 28, 20, 14, 16, 14, 18, 18, 12, 20, 21, 19, 21,
        20, 16, 22, 22, 8, 14, 20, 8, 28, 22, 22, 22, 22, 18, 18, 13, 22, 23, 32, 22, 24, 20, 14,
        8, 14, 18, 23, 24, 22, 25, 12, 15, 16, 16,
    }},
},
};

// What the fonts and the background share between calls. Fonts and background load and free
// separately; only fontReset clears both.
struct Fonts {
    std::unique_ptr<SpriteRoll> rolls[kFontCount];
    // Points into kAdvances, so nothing is owned here. The pointers outlive fontFreeAll, so text
    // can still be measured when no roll is loaded.
    const FontAdvances* advances[kFontCount] = {};
    int32_t height = kFontHeightLow;
    // Entry 0 replaces pixel value 48 and entry 1 replaces 49; the functions here leave the rest
    // at 0.
    std::array<uint8_t, 8> colours{};
    GfxRect clip{0, 0, 0, 0};
    std::unique_ptr<SpriteRoll> background;
    int32_t backgroundKind = 0;
};
Fonts state;

// The cast matters for codes 128 to 134: with a signed char they would be negative and turn into
// spaces. The result stays within 0 to 102, so it can index both the advance tables and the rolls:
// 134 gives 102, while 135 gives 0.
int32_t glyphOf(char c) {
    const int32_t code = static_cast<unsigned char>(c);
    return code >= kFontFirstChar && code < kFontFirstChar + kFontGlyphs ? code - kFontFirstChar : 0;
}

// Callers pass flags & 0xF, which can be 5 to 15, so the range is tested before the array is
// indexed.
bool usable(int32_t font) {
    return font >= 0 && font < kFontCount && state.rolls[font];
}

// The font must be in range with its advance table set. usable() implies both, because fontLoadAll
// sets all the tables before it stores the first roll.
int32_t advance(int32_t font, char c) {
    return (*state.advances[font])[static_cast<size_t>(glyphOf(c))];
}

// The text, cut to the longest drawn, copied while simulation steps are
// held back so that a text the simulation is changing is drawn whole.
void copyText(const char* text, char (&out)[kFontMaxText + 1]) {
    // The hold must be paired with the release below, so no return may come between them.
    timerHoldSteps();
    std::strncpy(out, text, kFontMaxText);
    timerRunHeldSteps();
    // strncpy writes no terminator when the text has 255 or more characters, so the last of the
    // 256 bytes is set here.
    out[kFontMaxText] = 0;
}

// Draws up to maxChars glyphs (0 = all) while x + advance stays within right
// (when right is set); returns the glyphs drawn.
int32_t drawGlyphs(const char* text, int32_t x, int32_t y, int32_t font,
                   const std::array<uint8_t, 8>& colours, const int32_t* right, int32_t maxChars) {
    if (!text || !usable(font)) return 0;
    char copy[kFontMaxText + 1];
    copyText(text, copy);
    const ImageBuffer& target = viewDrawTarget();
    int32_t drawn = 0;
    for (const char* p = copy; *p; ++p) {
        if (maxChars > 0 && drawn >= maxChars) break;
        const int32_t w = advance(font, *p);
        // Compares the advance, not the sprite's width, with the limit. With right = 20 and x = 0,
        // the first 'A' of font 0 ends at 15 and is drawn; the second would end at 30 and stops
        // the text. Later, narrower glyphs are not tried.
        if (right && x + w > *right) break;
        // The index needs no check: fontParseRoll refuses rolls of fewer than 103 sprites.
        const PackedSprite& glyph = state.rolls[font]->sprites[static_cast<size_t>(glyphOf(*p))];
        gfxDrawSpriteMapped(glyph, target, x, y, state.clip, colours);
        x += w;
        ++drawn;
    }
    return drawn;
}

// Goes to the home folder first so that the relative "ROL" is found from wherever the program
// stands. The working directory stays changed afterwards, and fontLoadAll relies on that to open
// its rolls by bare name.
bool toRolFolder() {
    return fileChdir(libHomeDir()) == 0 && fileChdir("ROL") == 0;
}

} // namespace

// Needs no loaded fonts. A font number out of range is clamped, so -1 gives font 0 and 9 gives
// font 4.
const FontAdvances& fontAdvanceTable(bool high, int32_t font) {
    return kAdvances[high ? 1 : 0][std::clamp(font, 0, kFontCount - 1)];
}

// Sprites beyond the 103rd are accepted but never drawn by the text functions. out may already be
// filled when a short roll is refused, so only the result tells whether it can be used.
bool fontParseRoll(const uint8_t* data, size_t size, SpriteRoll& out) {
    return rolParse(data, size, out) && out.sprites.size() >= static_cast<size_t>(kFontGlyphs);
}

// The display must be set up first, since its size and the race mode decide the clip rectangle,
// tables and file names. Loading is all or nothing. Success does not clear errFlag, so an error
// raised earlier is returned as well.
int32_t fontLoadAll() {
    fontFreeAll();
    const DisplayGeometry& g = gfxDisplay();
    state.clip = {0, 0, g.width, g.height};
    const bool high = gfxRaceScreenMode() == RACE_MODE_HIGH;
    state.height = high ? kFontHeightHigh : kFontHeightLow;
    for (int32_t f = 0; f < kFontCount; ++f) state.advances[f] = &fontAdvanceTable(high, f);
    // The result is kept rather than acted on here, so a missing folder takes the same path as a
    // bad file and is reported for font1.
    const bool inFolder = toRolFolder();
    for (int32_t f = 0; f < kFontCount; ++f) {
        char name[16];
        // File names count from 1: font 0 is font1.rol or hfont1.rol.
        std::snprintf(name, sizeof name, high ? "hfont%d.rol" : "font%d.rol", int(f + 1));
        std::vector<uint8_t> bytes;
        auto roll = std::make_unique<SpriteRoll>();
        if (!inFolder || !assetReadFile(name, bytes) ||
            !fontParseRoll(bytes.data(), bytes.size(), *roll)) {
            char message[32];
            std::snprintf(message, sizeof message, "Can't load font%d roll.", int(f + 1));
            errorBox(message);
            fontFreeAll();
            errFlag = 1;
            return errFlag;
        }
        // Stored only once it has parsed, so drawing never meets a half-read roll.
        state.rolls[f] = std::move(roll);
    }
    return errFlag;
}

// Frees the rolls only; advances, height, clip rectangle, colours and background keep their
// values.
void fontFreeAll() {
    for (int32_t f = kFontCount - 1; f >= 0; --f) state.rolls[f].reset();
}

// Font 0 can speak for all five, because a failed load frees every roll.
bool fontLoaded() {
    return usable(0);
}

// Measures at most 255 characters, the same cut that drawing makes.
int32_t fontTextWidth(const char* text, int32_t font) {
    return fontTextWidthN(text, font, kFontMaxText);
}

// Adds the advances of the first n characters or up to the terminator; n is tested first, so
// text[n] is never read. The sum can be negative: "@" in low font 1 measures -2. An n of 0 or less
// gives 0.
int32_t fontTextWidthN(const char* text, int32_t font, int32_t n) {
    if (!text || font < 0 || font >= kFontCount || !state.advances[font]) return 0;
    int32_t width = 0;
    for (int32_t i = 0; i < n && text[i]; ++i) width += advance(font, text[i]);
    return width;
}

// The argument is ignored because the five fonts share one height per resolution, 18 until a load
// in the 640x480 mode makes it 36.
int32_t fontHeight(int32_t) {
    return state.height;
}

// Stays in force for later fontDrawText and fontDrawTextFit calls; contexts carry their own
// colours.
void fontSetSecondColour(uint8_t colour) {
    state.colours[1] = colour;
}

int32_t fontDrawText(const char* text, int32_t x, int32_t y, uint8_t colour, int32_t flags) {
    state.colours[0] = colour;
    drawGlyphs(text, x, y, flags & 0xF, state.colours, nullptr, 0);
    return 0;
}

int32_t fontDrawTextFit(const char* text, int32_t x, int32_t y, uint8_t colour, int32_t flags,
                        int32_t right) {
    // The limit is passed by address, so a right of 0 is a real limit here, unlike in a context
    // where it means none.
    state.colours[0] = colour;
    return drawGlyphs(text, x, y, flags & 0xF, state.colours, &right, 0);
}

// The font number is not checked: an unknown one gets colours 35 and 36, but drawGlyphs then draws
// nothing.
FontContext fontInitContext(int32_t font) {
    FontContext c{font, {}, 0, 0};
    if (font != 0 && font != 1) {
        c.colours[0] = 35;
        c.colours[1] = 36;
    }
    return c;
}

// rightLimit is a screen x, not a width, and a negative one counts as none, like 0. The shared
// colours are neither used nor changed.
int32_t fontDrawContextText(const char* text, int32_t x, int32_t y, const FontContext& context) {
    return drawGlyphs(text, x, y, context.font, context.colours,
                      context.rightLimit > 0 ? &context.rightLimit : nullptr, context.maxChars);
}

int32_t rollLoadBackgrounds() {
    rollFreeBackgrounds();
    const char* name = gfxRaceScreenMode() == RACE_MODE_HIGH ? "hbg.rol" : "bg.rol";
    // Returns to the home folder because loading the fonts leaves the program in ROL. An empty
    // roll is refused since hudRestoreRect takes sprite 0 without checking.
    if (fileChdir(libHomeDir()) != 0 || !(state.background = rollLoad(name)) ||
        state.background->sprites.empty()) {
        state.background.reset();
        errFlag = 1;
        return 1;
    }
    state.backgroundKind = 6;
    return 0;
}

void rollFreeBackgrounds() {
    state.background.reset();
}

int32_t rollSelectBackground(int32_t kind) {
    state.backgroundKind = kind;
    return errFlag;
}

int32_t rollBackgroundKind() {
    return state.backgroundKind;
}

// The picture is drawn from the screen origin and cut to the rectangle, so the restored pixels
// line up with the rest of it. Right and bottom are exclusive: 5, 6, 3, 2 covers columns 5 to 7
// and rows 6 to 7.
void hudRestoreRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    const GfxRect clip{x, y, x + w, y + h};
    if (state.background) {
        gfxDrawSpriteClipped(state.background->sprites[0], viewDrawTarget(), 0, 0, clip);
        return;
    }
    GfxRect fill = clip;
    gfxFillRect(fill, 12);
}

void hudEraseRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    hudRestoreRect(x, y, w, h);
}

void hudFillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (state.background && state.background->sprites.size() > 1) return;
    GfxRect fill{x, y, x + w, y + h};
    gfxFillRect(fill, 16);
}

// Destroys the rolls and the background and clears the advance pointers, so text measures 0 until
// the next load. errFlag is left alone.
void fontReset() {
    state = Fonts{};
}
