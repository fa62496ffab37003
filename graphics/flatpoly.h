// FLATPOLY - one-colour polygons: the flat polygon walk with its edge cases,
// the edge tracer, the border fills and the flat fill (see flatpoly.cpp).
#pragma once

#include "graphics/view.h"

#include <cstdint>

// Palette index (low byte) of the polygon being drawn flat.
extern int32_t polyColour;

// Per-polygon scan state, shared with the textured walk.
struct PolyScanState {
    int32_t minRow, maxRow;  // rows touched by traces and border fills
    int32_t minX, maxX;      // widened by horizontal edges only
    ViewVertex* pendingNear;  // first near-plane crossing not yet joined
    int32_t pendingLeftRow, pendingRightRow;  // -1 = none
    int16_t leftJoins, rightJoins;
};

const PolyScanState& polyScan();
// Widens the scan state's row bounds to take `row`.
void polyWidenRows(int32_t row);
// Resets the bounds and the corner-tracking fields for a new polygon.
void polyResetScan();

// Draws a polygon of n + 1 model vertices in outline order; there is no
// back-face test, both windings are filled. A polygon
// the view transform cannot finish (vertex cache full, a failed clip) is
// dropped with the soft error flag raised.
void polyDrawFlat(int32_t n, ModelVertex* const* vertices);

// What the edge cases of a polygon walk produce. The flat walk traces
// screen segments and fills the window's side columns between the rows its
// side records remember; the textured walk walks the pieces with their
// texture coordinates and makes its own border pieces from the side-plane
// crossings it is shown first.
struct PolyEdgeSink {
    // The visible piece of an edge, in outline order; both ends inside.
    void (*trace)(const ViewVertex* a, const ViewVertex* b);
    // An end in the left or right column whose edge meets the window side,
    // or passes it, at `row`; `entry` when it is the edge's earlier end.
    void (*side)(RegionClass end, int32_t row, bool entry);
    // Optional: shown every edge with both ends in front before its cases
    // run; false drops the polygon.
    bool (*sides)(ViewVertex* a, ViewVertex* b);
};
// One edge from a to b (outline order) by the region classes of its ends,
// clipped against the view volume; the near-plane pieces join through the
// scan state's pending near point. false when a clip failed or the cache
// ran out: the polygon is then dropped.
bool polyWalkEdge(const PolyEdgeSink& sink, ViewVertex* a, ViewVertex* b);

struct ScreenPoint {
    int16_t x, y;
};
// Fills a polygon of count >= 3 screen points without clipping. Points off
// the display are refused with the soft error flag raised.
void polyFill2D(int32_t count, const ScreenPoint* points);

// Traces the screen segment P-Q into the span tables: table 1 when it runs
// down the screen, table 2 when up; a horizontal one widens the x bounds.
void polyTraceEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Writes the window's left (right) x into every row from `from` to `to`.
void polyFillBorderLeft(int32_t from, int32_t to);
void polyFillBorderRight(int32_t from, int32_t to);
// Paints the rows of the scan state in polyColour.
void polyFillFlat();
