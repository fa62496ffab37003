// PATCHBLIT - the scaled patchmap blits of the display-list renderer: a
// patchmap (rows of runs around its centre code 128) drawn at a projected
// anchor, scaled and optionally mirrored, clipped to the view window.
#pragma once

#include "graphics/assetfile.h"

#include <cstdint>

// family 'A' draws each run's colour through dlColourMap, 'B' as stored;
// routine 1-3 unmirrored for percents 0-100, 101-200 and 201-400, 4-6 the
// same mirrored left to right. The shape of DlRasteriser::patchmap.
void gfxDrawPatchmap(char family, int routine, int32_t x, int32_t y, const Patchmap& patchmap,
                     int32_t percent);
