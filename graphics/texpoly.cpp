// TEXPOLY - the textured polygon walk.
//
// The edges go through the same edge cases as the flat walk (flatpoly.h),
// whose visible pieces the perspective edge walker (texedge.h) traces with
// their texture coordinates. Where the outline runs outside the window to
// the left or right, the window's side is traced too: every edge crossing
// the left (right) plane leaves its crossing point pending, and the next
// crossing joins it by a border piece on that plane, in outline order (from
// where the outline left the window side to where it comes back), clipped to
// the window rows and snapped onto its corners. The span filler (texspan.h)
// then paints the rows.
//
// State: the pending left and right crossings of the polygon being drawn,
// reset for every polygon. Main thread only; not re-entrant.
#include "graphics/texpoly.h"

#include "graphics/flatpoly.h"
#include "graphics/texedge.h"
#include "graphics/texspan.h"

namespace {

ViewVertex* pendingLeft = nullptr;
ViewVertex* pendingRight = nullptr;

// A piece with an end off the window (a border crossing that only rounding
// could put there, at the eye itself) has no screen position to walk.
void walk(const ViewVertex* a, const ViewVertex* b) {
    if (a->outcode | b->outcode) {
        rasterError();
        return;
    }
    texEdgeWalk(a, b);
}

// The border piece from p to q on the left (right) plane, cut to the
// window rows. false when a clip failed.
bool border(bool left, ViewVertex* p, ViewVertex* q) {
    const auto vertical = [](const ViewVertex* v) { return v->outcode & (OUT_TOP | OUT_BOTTOM); };
    const auto toRow = [&](uint8_t bit, ViewVertex* inside, ViewVertex* outside) {
        ViewVertex* d = bit == OUT_TOP ? clipTop(inside, outside) : clipBottom(inside, outside);
        if (!d) return d;
        if (bit == OUT_TOP)
            left ? snapTopLeft(d) : snapTopRight(d);
        else
            left ? snapBottomLeft(d) : snapBottomRight(d);
        return d;
    };
    const uint8_t vp = vertical(p), vq = vertical(q);
    if (vp == vq) {
        if (vp == 0) walk(p, q);
        return true; // both above or both below: nothing
    }
    if (vp == 0) {
        ViewVertex* d = toRow(vq, p, q);
        if (d) walk(p, d);
        return d != nullptr;
    }
    if (vq == 0) {
        ViewVertex* d = toRow(vp, q, p);
        if (d) walk(d, q);
        return d != nullptr;
    }
    // From above to below or back: the whole window side.
    ViewVertex* d1 = toRow(vp, q, p);
    if (!d1) return false;
    ViewVertex* d2 = toRow(vq, d1, q);
    if (!d2) return false;
    walk(d1, d2);
    return true;
}

// The crossing of edge a-b with the left (right) plane when exactly one end
// lies beyond it, joined to the pending crossing of that plane.
bool sideCrossing(bool left, ViewVertex* a, ViewVertex* b) {
    const uint8_t bit = left ? OUT_LEFT : OUT_RIGHT;
    const bool aOut = a->outcode & bit, bOut = b->outcode & bit;
    if (aOut == bOut) return true;
    ViewVertex* inside = aOut ? b : a;
    ViewVertex* outside = aOut ? a : b;
    ViewVertex* c = left ? clipLeft(inside, outside) : clipRight(inside, outside);
    if (!c) return false;
    ViewVertex*& pending = left ? pendingLeft : pendingRight;
    ViewVertex* p = pending;
    pending = c;
    if (!p) return true;
    return aOut ? border(left, p, c) : border(left, c, p);
}

bool sides(ViewVertex* a, ViewVertex* b) {
    return sideCrossing(true, a, b) && sideCrossing(false, a, b);
}

void noSideRecord(RegionClass, int32_t, bool) {}

const PolyEdgeSink texturedSink{walk, noSideRecord, sides};

} // namespace

void polyDrawTextured(int32_t n, ModelVertex* const* vertices, const MipTexture& texture) {
    polyResetScan();
    pendingLeft = pendingRight = nullptr;
    ViewVertex* first = viewTransformPoint(vertices[0]);
    if (!first) return;
    ViewVertex* previous = first;
    for (int32_t i = 1; i <= n; ++i) {
        ViewVertex* v = viewTransformPoint(vertices[i]);
        if (!v || !polyWalkEdge(texturedSink, previous, v)) return;
        previous = v;
    }
    if (!polyWalkEdge(texturedSink, previous, first)) return;
    texSpanFill(texture, polyScan());
}
