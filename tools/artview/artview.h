// ARTVIEW - draws a piece of the game's 2D art through the game's own 2D
// code into a picture: a PCX picture, a packed sprite, a patchmap (at three
// scales and mirrored), a sprite roll (its sprites in a grid) or a font roll
// (all glyphs as a sheet).
#pragma once

#include "graphics/fbprim.h"
#include "platform/display/screen.h"

#include <string>
#include <vector>

struct ArtView {
    ScreenPicture picture;
    // Where each sprite, glyph or patchmap panel was placed.
    std::vector<GfxRect> boxes;
};

// Draws the file `name` of the home tree the file layers are set on, in the
// palette of the PCX file `paletteName` (a grey ramp when empty; a PCX
// picture uses its own); kind by extension: .pcx, .stp, .pmp, .rol. false
// with the reason: a missing file, or one its reader refuses, is named.
// The home tree or its archive holds the file.
bool artviewHas(const std::string& name);
bool artviewDraw(const std::string& name, const std::string& paletteName, ArtView& out,
                 std::string* error);
