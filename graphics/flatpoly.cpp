// FLATPOLY - flat polygons.
//
// The walk hands each edge, by the region classes of its two ends, to the
// edge cases below. They clip the edge against the view volume, trace its
// visible piece into the span tables and, where the outline runs outside
// the window to the left or right, fill the window's own left or right
// column between crossing rows remembered from edge to edge (the side
// records). No clipped polygon is built. The fill then paints every row
// between its two table entries. The textured walk (texpoly.cpp) runs the
// same edge cases with its own outputs (polyWalkEdge with a sink).
//
// State: polyColour and the scan state (bounds, the pending near point,
// pending side rows and join counts), reset for every polygon, plus the x
// range a row may hold: the window for the walk, the display for polyFill2D.
// A row holding anything else (an entry left by an earlier polygon, for an
// outline that did not close) stops the fill with the soft error flag.
//
// Main thread only; not re-entrant.
#include "graphics/flatpoly.h"

#include "graphics/display.h"
#include "graphics/viewport.h"
#include "support/err.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

int32_t polyColour = 0;

namespace {

PolyScanState scan{};
int32_t fillLo = 0, fillHi = -1;

enum Pass { kThrough, kAbove, kBelow };

// Regions: column 0 left, 1 middle, 2 right; band 0 top, 1 middle, 2 bottom.
int column(RegionClass c) { return c % 3; }
int band(RegionClass c) { return c / 3; }
bool inSideColumn(RegionClass c) { return column(c) != 1; }

void resetBounds() {
    scan.minRow = viewWindow().bottom;
    scan.maxRow = 0;
    scan.minX = viewWindow().right;
    scan.maxX = 0;
}

void widenRows(int32_t row) {
    scan.minRow = std::min(scan.minRow, row);
    scan.maxRow = std::max(scan.maxRow, row);
}

void fillBorder(int32_t x, int32_t from, int32_t to) {
    if (from == to) return;
    SpanRecord* table = to > from ? spanTable1() : spanTable2();
    const int32_t lo = std::min(from, to), hi = std::max(from, to);
    for (int32_t row = lo; row <= hi; ++row) table[row].x = x;
    widenRows(lo);
    widenRows(hi);
}

// A side record for an end in the side column `col`; an entry when made
// for the edge's earlier end.
void sideRecord(RegionClass end, int32_t row, bool entry) {
    if (!inSideColumn(end)) return;
    const bool left = column(end) == 0;
    int32_t& pending = left ? scan.pendingLeftRow : scan.pendingRightRow;
    int16_t& joins = left ? scan.leftJoins : scan.rightJoins;
    const int32_t previous = pending;
    pending = row;
    if (previous == -1) return;
    if (++joins > 1) rasterError();
    const int32_t x = left ? viewWindow().left : viewWindow().right;
    if (entry)
        fillBorder(x, previous, row);
    else
        fillBorder(x, row, previous);
}

void trace(const ViewVertex* p, const ViewVertex* q) { polyTraceEdge(p->screenX, p->screenY, q->screenX, q->screenY); }

const PolyEdgeSink flatSink{trace, sideRecord, nullptr};

// The clip of an edge region's plane (1 top, 3 left, 5 right, 7 bottom).
ViewVertex* clipAt(RegionClass plane, const ViewVertex* inside, const ViewVertex* outside) {
    switch (plane) {
        case 1: return clipTop(inside, outside);
        case 3: return clipLeft(inside, outside);
        case 5: return clipRight(inside, outside);
        default: return clipBottom(inside, outside);
    }
}

// Moves a crossing on an edge region's plane that rounded off the window
// to the corner its outcode names.
void snapOnPlane(RegionClass plane, ViewVertex* c) {
    if (c->outcode == 0) return;
    const bool top = c->outcode & OUT_TOP, right = c->outcode & OUT_RIGHT;
    switch (plane) {
        case 1: right ? snapTopRight(c) : snapTopLeft(c); break;
        case 3: top ? snapTopLeft(c) : snapBottomLeft(c); break;
        case 5: top ? snapTopRight(c) : snapBottomRight(c); break;
        default: right ? snapBottomRight(c) : snapBottomLeft(c); break;
    }
}

void snapCorner(RegionClass corner, ViewVertex* c) {
    switch (corner) {
        case 0: snapTopLeft(c); break;
        case 2: snapTopRight(c); break;
        case 6: snapBottomLeft(c); break;
        default: snapBottomRight(c); break;
    }
}

RegionClass sidePlane(RegionClass corner) { return column(corner) == 0 ? 3 : 5; }
RegionClass rowPlane(RegionClass corner) { return band(corner) == 0 ? 1 : 7; }
bool isCorner(RegionClass c) { return c != 4 && column(c) != 1 && band(c) != 1; }

// The crossing of the piece from an inside point to an end o in region oc,
// always inside the window (snapped when rounding put it outside).
ViewVertex* crossing(const ViewVertex* inside, const ViewVertex* o, RegionClass oc) {
    if (!isCorner(oc)) {
        ViewVertex* c = clipAt(oc, inside, o);
        if (c) snapOnPlane(oc, c);
        return c;
    }
    ViewVertex* c = clipAt(sidePlane(oc), inside, o);
    if (!c || c->outcode == 0) return c;
    c = clipAt(rowPlane(oc), inside, o);
    if (c && c->outcode != 0) snapCorner(oc, c);
    return c;
}

// Where an edge with both ends outside first meets the window: F is the end
// in the upper band (or the left one), O the other. Sets *pass when the
// edge passes above or below instead.
ViewVertex* passingCrossing(const ViewVertex* f, RegionClass fc, const ViewVertex* o, RegionClass oc, Pass* pass) {
    *pass = kThrough;
    if (!isCorner(fc)) {
        ViewVertex* c = clipAt(fc, o, f);
        if (!c || c->outcode == 0) return c;
        const bool sidePlaneOfF = fc == 3 || fc == 5;
        if (sidePlaneOfF ? band(oc) == 1 : column(oc) == 1) {
            snapOnPlane(fc, c);
            return c;
        }
        if (fc == 1)
            *pass = kAbove;
        else if (fc == 7)
            *pass = kBelow;
        else
            *pass = (c->outcode & OUT_TOP) ? kAbove : kBelow;
        return c;
    }
    // A top corner: the far side is right of the window for the top-left.
    const uint8_t farBit = column(fc) == 0 ? OUT_RIGHT : OUT_LEFT;
    const int farColumn = column(fc) == 0 ? 2 : 0;
    if (band(oc) == 1) {
        ViewVertex* c = clipTop(o, f);
        if (!c || c->outcode == 0) return c;
        if (c->outcode & farBit) {
            *pass = kAbove;
            return c;
        }
        c = clipAt(sidePlane(fc), o, f);
        if (c && c->outcode != 0) snapCorner(fc, c);
        return c;
    }
    ViewVertex* c = clipAt(sidePlane(fc), o, f);
    if (!c || c->outcode == 0) return c;
    if (c->outcode & OUT_BOTTOM) {
        *pass = kBelow;
        return c;
    }
    c = clipTop(o, f);
    if (!c || c->outcode == 0) return c;
    if ((c->outcode & farBit) && column(oc) == farColumn) {
        *pass = kAbove;
        return c;
    }
    snapCorner(fc, c);
    return c;
}

// The side records of an edge that passes above or below the window at `row`.
void passRecords(const PolyEdgeSink& sink, RegionClass ac, RegionClass bc, int32_t row) {
    sink.side(ac, row, true);
    sink.side(bc, row, false);
}

void fillRow(int32_t row, int32_t from, int32_t to) {
    const DisplayGeometry& g = gfxDisplay();
    std::memset(g.framePixels + static_cast<std::ptrdiff_t>(row) * g.stride + from, polyColour & 0xFF,
                static_cast<std::size_t>(to - from + 1));
}

}  // namespace

bool polyWalkEdge(const PolyEdgeSink& sink, ViewVertex* a, ViewVertex* b) {
    const RegionClass ac = viewRegionClass(a->outcode), bc = viewRegionClass(b->outcode);
    if (ac == 9 && bc == 9) return true;
    if (ac == 9 || bc == 9) {
        // Cut at the near plane; the outline between two near crossings
        // runs along the plane and is an edge of its own.
        const bool aBehind = ac == 9;
        ViewVertex* c = aBehind ? clipNear(b, a) : clipNear(a, b);
        if (!c) return false;
        if (!(aBehind ? polyWalkEdge(sink, c, b) : polyWalkEdge(sink, a, c))) return false;
        if (!scan.pendingNear) {
            scan.pendingNear = c;
            return true;
        }
        return aBehind ? polyWalkEdge(sink, scan.pendingNear, c) : polyWalkEdge(sink, c, scan.pendingNear);
    }
    if (sink.sides && !sink.sides(a, b)) return false;
    if (inSideColumn(ac) && column(ac) == column(bc)) return true;
    if (band(ac) == band(bc) && band(ac) != 1) {
        if (column(ac) != column(bc)) passRecords(sink, ac, bc, band(ac) == 0 ? viewWindow().top : viewWindow().bottom);
        return true;
    }
    if (ac == 4 && bc == 4) {
        sink.trace(a, b);
        return true;
    }
    if (ac == 4) {
        ViewVertex* x = crossing(a, b, bc);
        if (!x) return false;
        sink.trace(a, x);
        sink.side(bc, x->screenY, false);
        return true;
    }
    if (bc == 4) {
        ViewVertex* e = crossing(b, a, ac);
        if (!e) return false;
        sink.side(ac, e->screenY, true);
        sink.trace(e, b);
        return true;
    }
    const bool fIsA = band(ac) < band(bc) || (band(ac) == band(bc) && column(ac) < column(bc));
    Pass pass;
    ViewVertex* first =
        fIsA ? passingCrossing(a, ac, b, bc, &pass) : passingCrossing(b, bc, a, ac, &pass);
    if (!first) return false;
    if (pass != kThrough) {
        passRecords(sink, ac, bc, pass == kAbove ? viewWindow().top : viewWindow().bottom);
        return true;
    }
    if (fIsA) {
        sink.side(ac, first->screenY, true);
        ViewVertex* x = crossing(first, b, bc);
        if (!x) return false;
        sink.trace(first, x);
        sink.side(bc, x->screenY, false);
    } else {
        sink.side(bc, first->screenY, false);
        ViewVertex* e = crossing(first, a, ac);
        if (!e) return false;
        sink.side(ac, e->screenY, true);
        sink.trace(e, first);
    }
    return true;
}


const PolyScanState& polyScan() { return scan; }

void polyWidenRows(int32_t row) { widenRows(row); }

void polyResetScan() {
    resetBounds();
    fillLo = viewWindow().left;
    fillHi = viewWindow().right;
    scan.pendingNear = nullptr;
    scan.pendingLeftRow = scan.pendingRightRow = -1;
    scan.leftJoins = scan.rightJoins = 0;
}

void polyTraceEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (y1 == y2) {
        widenRows(y1);
        scan.minX = std::min({scan.minX, x1, x2});
        scan.maxX = std::max({scan.maxX, x1, x2});
        return;
    }
    SpanRecord* table = spanTable1();
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        table = spanTable2();
    }
    widenRows(y1);
    widenRows(y2);
    const int32_t dy = y2 - y1, dx = x2 - x1;
    const int32_t step = dx < 0 ? -1 : 1, a = dx < 0 ? -dx : dx;
    table[y2].x = x2;
    int32_t x = x1;
    table[y1].x = x1;
    if (a == 0) {
        for (int32_t row = y1; row <= y2; ++row) table[row].x = x1;
    } else if (a <= dy) {  // steep: one error step per row
        int32_t error = dy;
        for (int32_t row = y1 + 1; row <= y2; ++row) {
            error -= a;
            if (error < 0) {
                x += step;
                error += dy;
            }
            table[row].x = x;
        }
    } else if (a < 10) {  // shallow and short: one error step per pixel
        int32_t error = a, row = y1;
        for (int32_t i = 0; i < a; ++i) {
            x += step;
            error -= dy;
            if (error < 0) {
                table[++row].x = x;
                error += a;
            }
        }
    } else {  // shallow and long: whole pixels per row, the rest by error
        const uint32_t q = static_cast<uint32_t>(a) / static_cast<uint32_t>(dy);
        const int32_t r = static_cast<int32_t>(static_cast<uint32_t>(a) % static_cast<uint32_t>(dy));
        int32_t error = dy;
        for (int32_t row = y1 + 1; row < y2; ++row) {
            error -= r;
            if (error < 0) {
                x += step;
                error += dy;
            }
            x += step * static_cast<int32_t>(q);
            table[row].x = x;
        }
    }
}

void polyFillBorderLeft(int32_t from, int32_t to) { fillBorder(viewWindow().left, from, to); }
void polyFillBorderRight(int32_t from, int32_t to) { fillBorder(viewWindow().right, from, to); }

void polyFillFlat() {
    if (scan.maxRow < scan.minRow) return;
    if (scan.minRow < 0 || scan.maxRow >= gfxDisplay().height) {
        errFlag = 1;
        return;
    }
    if (scan.maxRow == scan.minRow) {
        if (scan.minX > scan.maxX) return;
        if (scan.minX < fillLo || scan.maxX > fillHi) {
            errFlag = 1;
            return;
        }
        fillRow(scan.minRow, scan.minX, scan.maxX);
        return;
    }
    const SpanRecord* t1 = spanTable1();
    const SpanRecord* t2 = spanTable2();
    for (int32_t row = scan.minRow; row <= scan.maxRow; ++row) {
        const int32_t a = t1[row].x, b = t2[row].x;
        if (a < fillLo || a > fillHi || b < fillLo || b > fillHi) {
            errFlag = 1;
            return;
        }
        fillRow(row, std::min(a, b), std::max(a, b));
    }
}

void polyDrawFlat(int32_t n, ModelVertex* const* vertices) {
    polyResetScan();
    ViewVertex* first = viewTransformPoint(vertices[0]);
    if (!first) return;
    ViewVertex* previous = first;
    for (int32_t i = 1; i <= n; ++i) {
        ViewVertex* v = viewTransformPoint(vertices[i]);
        if (!v || !polyWalkEdge(flatSink, previous, v)) return;
        previous = v;
    }
    if (!polyWalkEdge(flatSink, previous, first)) return;
    polyFillFlat();
}

void polyFill2D(int32_t count, const ScreenPoint* points) {
    const DisplayGeometry& g = gfxDisplay();
    bool onDisplay = count >= 3;
    for (int32_t i = 0; onDisplay && i < count; ++i)
        onDisplay = points[i].x >= 0 && points[i].x < g.width && points[i].y >= 0 && points[i].y < g.height;
    if (!onDisplay) {
        errFlag = 1;
        return;
    }
    resetBounds();
    fillLo = 0;
    fillHi = g.width - 1;
    for (int32_t i = 0; i < count; ++i) {
        const ScreenPoint& p = points[i];
        const ScreenPoint& q = points[(i + 1) % count];
        polyTraceEdge(p.x, p.y, q.x, q.y);
    }
    polyFillFlat();
}
