// TEXEDGE - the perspective edge walker of textured polygons (see
// texedge.cpp).
#pragma once

#include "graphics/view.h"

// Walks the outline piece from a to b (both projected, a the earlier end)
// into the span tables: one record {x, u, v, depth} for every row it
// covers, in table 1 when it runs down the screen, table 2 when up. The
// texture coordinates are perspective-correct; a piece whose depth changes
// by at most a sixteenth is interpolated linearly. A horizontal piece writes
// nothing and widens the scan state's x bounds; every piece widens its rows.
// A piece reaching past the span tables' rows writes nothing and raises the
// soft error flag.
void texEdgeWalk(const ViewVertex* a, const ViewVertex* b);
