// TEXSPAN - the perspective textured span filler with MIP levels (see
// texspan.cpp).
#pragma once

#include "graphics/assetfile.h"
#include "graphics/flatpoly.h"

// Paints the rows scan.minRow..scan.maxRow between their two span-table
// records with the texture's texels, each span from its near end, the level
// chosen from the near depth and coarsened inside the span; where even the
// last level is too dense, in the flat colour. A polygon one row high is
// filled in the flat colour from scan.minX to scan.maxX. Rows off the
// display end the fill, rows whose x lie outside the window are skipped;
// both raise the soft error flag.
void texSpanFill(const MipTexture& texture, const PolyScanState& scan);
