// DLRENDER - the display-list interpreter: walks a bound object for the
// current view and hands its polygons, patchmaps and moving-object windows
// to the rasterisers (see dlrender.cpp).
#pragma once

#include "graphics/objload.h"

#include <cstdint>

// Where the walk's output goes. The default sends flat polygons to
// polyDrawFlat, textured ones to polyDrawTextured and patchmaps to
// gfxDrawPatchmap; it has no moving objects (null entries are skipped).
struct DlRasteriser {
    // polyColour holds the colour.
    void (*flat)(int32_t n, ModelVertex* const* vertices);
    void (*textured)(int32_t n, ModelVertex* const* vertices, const MipTexture& texture);
    // family 'A' (through dlColourMap) or 'B'; routine 1-6; percent 0-400.
    void (*patchmap)(char family, int routine, int32_t x, int32_t y, const Patchmap& patchmap,
                     int32_t percent);
    // The track window of a DL_OBJECTS node. It may draw objects itself
    // (a nested walk) and must leave the view stack as it found it.
    void (*objects)(int32_t distanceFrom, int32_t distanceTo, int32_t lateralFrom,
                    int32_t lateralTo);
};
DlRasteriser dlDefaultRasteriser();
void dlSetRasteriser(const DlRasteriser& rasteriser);

// Draws the root of an object, the node a slot names, or a node.
void dlDrawObject(ObjectRecord* object);
void dlDrawObject(ObjSlot slot);
void dlDrawNode(DlNode node);

// Colour index -> palette index for polygons and family-A patchmaps;
// the identity whenever no walk is running.
uint8_t dlColourMap(int32_t index);
// The detail word of the detail control (detail.h): a DL_TEXPOLY is
// textured only while one of its bits is set.
void dlSetDetailWord(uint32_t word);
uint32_t dlDetailWord();

// The identity map, all detail bits, no texture, the default rasteriser.
void dlReset();
