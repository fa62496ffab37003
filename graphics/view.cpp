// VIEW - transform nodes, the vertex cache, outcodes, projection and clips.
//
// State: a pool of 20 transform nodes (a free list while unused; a stack
// through their parent links while pushed), the current-node block that the
// transform reads, and the vertex cache of 5,000 records with its top. A
// model vertex points at its record while transformed; viewPop walks the
// cache back down to the popped node's mark and clears those pointers. Both
// the pool and the cache are checked: running out raises the soft error flag
// and hands back null, so the caller drops the object or polygon instead of
// writing past the storage.
//
// Lifecycle: viewInitViewStack (from viewInitViewports) resets everything;
// the viewports hold their bottom nodes, scenes push and pop camera and
// object nodes within a frame.
//
// Threads: main thread only. The tick service runs from inside the vertex
// transform, so simulation steps happen between two vertices of a frame;
// they never draw.
//
// A clip whose ends do not straddle its plane means an edge case and the
// clips disagree: "Error in clipping" is reported through the error layer
// (soft error flag and debug console, never a box in the middle of a frame)
// and the caller drops the polygon.
#include "graphics/view.h"

#include "graphics/viewport.h"
#include "support/err.h"
#include "support/timer.h"
#include "support/wrap.h"

namespace {

ViewNode pool[kViewNodeCount];
ViewNode* freeList = nullptr;
ViewNode* currentPtr = nullptr;
ViewNode current{};

ViewVertex cache[kViewCacheSize];
int cacheTop = 0;

void clipError() {
    errReport("Error in clipping", "VIEW", __LINE__, 1);
    dbgPrintf("Error in clipping\n");
}

ViewVertex* takeRecord() {
    if (cacheTop == kViewCacheSize) {
        errReport("vertex cache full", "VIEW", __LINE__, 1);
        return nullptr;
    }
    return &cache[cacheTop++];
}

// Row r of m applied to v: a 64-bit sum of three products, bits 16..47.
int32_t rowDot(const FxMat3& m, int r, const int32_t v[3]) {
    const int64_t sum = static_cast<int64_t>(m.m[r * 3]) * v[0] + static_cast<int64_t>(m.m[r * 3 + 1]) * v[1] +
                        static_cast<int64_t>(m.m[r * 3 + 2]) * v[2];
    return static_cast<int32_t>(sum >> 16);
}

int16_t projectX(int32_t x, int32_t depth) {
    const ViewWindow& w = viewWindow();
    return static_cast<int16_t>(static_cast<int64_t>(x) * w.minusHalfWidth / depth + w.centreX);
}

int16_t projectY(int32_t y, int32_t depth) {
    const ViewWindow& w = viewWindow();
    return static_cast<int16_t>(static_cast<int64_t>(y) * w.minusHalfHeight / depth + w.centreY);
}

// The planes a clip works on: the signed distance (positive inside), what
// C's fixed coordinate becomes, and the screen edge C takes when projected.
enum class Plane { Left, Right, Top, Bottom, Near };

int32_t planeDistance(Plane p, const ViewVertex* v) {
    switch (p) {
        case Plane::Left: return wrapSub(v->depth, v->x);
        case Plane::Right: return wrapAdd(v->depth, v->x);
        case Plane::Top: return wrapSub(v->depth, v->y);
        case Plane::Bottom: return wrapAdd(v->depth, v->y);
        case Plane::Near: break;
    }
    return v->depth;
}

int32_t lerp31(int32_t a, int32_t b, uint32_t h) {
    return wrapAdd(a, static_cast<int32_t>((static_cast<int64_t>(wrapSub(b, a)) * h) >> 31));
}

int16_t lerp31u16(int16_t a, int16_t b, uint32_t h) {
    const int16_t diff = static_cast<int16_t>(b - a);
    return static_cast<int16_t>(a + static_cast<int16_t>((static_cast<int64_t>(diff) * h) >> 31));
}

ViewVertex* clipPlane(Plane plane, const ViewVertex* a, const ViewVertex* b) {
    // A must be inside (distance >= 0) and B outside or on the plane
    // (distance <= 0); then D = dist(A) - dist(B) fits 32 unsigned bits and
    // the fraction dist(A) / D lies in 0..1.
    const int32_t signedA = planeDistance(plane, a), signedB = planeDistance(plane, b);
    if (signedA < 0 || signedB > 0) {
        clipError();
        return nullptr;
    }
    const uint32_t distA = static_cast<uint32_t>(signedA);
    const uint32_t d = distA - static_cast<uint32_t>(signedB);
    ViewVertex* c = takeRecord();
    if (!c) return nullptr;
    const uint32_t t = d == distA ? 0xFFFFFFFFu : static_cast<uint32_t>((static_cast<uint64_t>(distA) << 32) / d);
    const uint32_t h = t >> 1;

    c->source = nullptr;
    c->u = lerp31u16(a->u, b->u, h);
    c->v = lerp31u16(a->v, b->v, h);
    const ViewWindow& w = viewWindow();
    switch (plane) {
        case Plane::Left:
            c->depth = lerp31(a->depth, b->depth, h);
            c->y = lerp31(a->y, b->y, h);
            c->x = c->depth;
            break;
        case Plane::Right:
            c->depth = lerp31(a->depth, b->depth, h);
            c->y = lerp31(a->y, b->y, h);
            c->x = wrapNeg(c->depth);
            c->depth = wrapAdd(c->depth, 1);
            break;
        case Plane::Top:
            c->depth = lerp31(a->depth, b->depth, h);
            c->x = lerp31(a->x, b->x, h);
            c->y = c->depth;
            break;
        case Plane::Bottom:
            c->depth = lerp31(a->depth, b->depth, h);
            c->x = lerp31(a->x, b->x, h);
            c->y = wrapNeg(c->depth);
            c->depth = wrapAdd(c->depth, 1);
            break;
        case Plane::Near:
            c->x = lerp31(a->x, b->x, h);
            c->y = lerp31(a->y, b->y, h);
            c->depth = 0;
            break;
    }
    c->outcode = viewOutcode(c->depth, c->x, c->y);
    if (c->outcode == 0) {
        c->screenX = plane == Plane::Left    ? static_cast<int16_t>(w.left)
                     : plane == Plane::Right ? static_cast<int16_t>(w.right)
                                             : projectX(c->x, c->depth);
        c->screenY = plane == Plane::Top      ? static_cast<int16_t>(w.top)
                     : plane == Plane::Bottom ? static_cast<int16_t>(w.bottom)
                                              : projectY(c->y, c->depth);
    }
    return c;
}

void snap(ViewVertex* v, int32_t depth, int32_t x, int32_t y, int32_t screenX, int32_t screenY) {
    v->depth = depth;
    v->x = x;
    v->y = y;
    v->outcode = 0;
    v->screenX = static_cast<int16_t>(screenX);
    v->screenY = static_cast<int16_t>(screenY);
}

int32_t snapDepth(const ViewVertex* v) { return v->depth > 0 ? v->depth : 1; }

}  // namespace

uint8_t viewOutcode(int32_t depth, int32_t x, int32_t y) {
    const int64_t d = depth;
    uint8_t code = 0;
    if (d < 0) code |= OUT_BEHIND;
    if (x <= -d) code |= OUT_RIGHT;
    if (y > d) code |= OUT_TOP;
    if (x > d) code |= OUT_LEFT;
    if (y <= -d) code |= OUT_BOTTOM;
    return code;
}

RegionClass viewRegionClass(uint8_t outcode) {
    switch (outcode) {
        case OUT_TOP | OUT_LEFT: return 0;
        case OUT_TOP: return 1;
        case OUT_TOP | OUT_RIGHT: return 2;
        case OUT_LEFT: return 3;
        case 0: return 4;
        case OUT_RIGHT: return 5;
        case OUT_BOTTOM | OUT_LEFT: return 6;
        case OUT_BOTTOM: return 7;
        case OUT_BOTTOM | OUT_RIGHT: return 8;
        default: return 9;
    }
}

void viewInitViewStack() {
    freeList = nullptr;
    for (ViewNode& node : pool) {  // the last node ends up first
        node.link = freeList;
        freeList = &node;
    }
    cacheTop = 0;
    currentPtr = nullptr;
    current = ViewNode{};
}

ViewNode* viewAllocNode() {
    ViewNode* node = freeList;
    if (!node) {
        errReport("view node pool empty", "VIEW", __LINE__, 1);
        return nullptr;
    }
    freeList = node->link;
    node->link = nullptr;
    node->cacheMark = cacheTop;
    return node;
}

void viewFreeNode(ViewNode* node) {
    node->link = freeList;
    freeList = node;
}

void viewSelectNode(ViewNode* node) {
    currentPtr = node;
    current = *node;
}

const ViewNode& viewCurrentNode() { return current; }

bool viewPushCamera(int32_t x, int32_t y, int32_t z, BinaryAngle heading, BinaryAngle pitch, BinaryAngle bank) {
    ViewNode* node = viewAllocNode();
    if (!node) return false;
    const ViewNode& parent = current;
    FxMat3 r;
    fxMatFromAngles(heading, pitch, bank, r);
    node->eye[0] = x;
    node->eye[1] = y;
    node->eye[2] = z;
    const int32_t minusP[3] = {wrapNeg(x), wrapNeg(y), wrapNeg(z)};
    const int32_t t[3] = {rowDot(r, 0, minusP), rowDot(r, 1, minusP), rowDot(r, 2, minusP)};
    for (int i = 0; i < 3; ++i) node->translation[i] = wrapAdd(rowDot(parent.matrix, i, t), parent.translation[i]);
    fxMatMul(parent.matrix, r);
    node->matrix = r;
    node->link = currentPtr;
    viewSelectNode(node);
    return true;
}

bool viewPushObject(int32_t x, int32_t y, int32_t z, BinaryAngle heading, BinaryAngle pitch, BinaryAngle bank) {
    ViewNode* node = viewAllocNode();
    if (!node) return false;
    const ViewNode& parent = current;
    FxMat3 rt;
    fxMatFromAnglesT(rt, heading, pitch, bank);
    const int32_t p[3] = {x, y, z};
    const int32_t rel[3] = {wrapSub(parent.eye[0], x), wrapSub(parent.eye[1], y), wrapSub(parent.eye[2], z)};
    for (int r = 0; r < 3; ++r) {  // row r of R is column r of Rt
        const int64_t sum = static_cast<int64_t>(rt.m[r]) * rel[0] + static_cast<int64_t>(rt.m[3 + r]) * rel[1] +
                            static_cast<int64_t>(rt.m[6 + r]) * rel[2];
        node->eye[r] = static_cast<int32_t>(sum >> 16);
    }
    for (int i = 0; i < 3; ++i) node->translation[i] = wrapAdd(rowDot(parent.matrix, i, p), parent.translation[i]);
    fxMatMul(parent.matrix, rt);
    node->matrix = rt;
    node->link = currentPtr;
    viewSelectNode(node);
    return true;
}

void viewPop() {
    ERR_ASSERT(currentPtr && currentPtr->link, "VIEW");
    const int mark = current.cacheMark;
    for (int i = cacheTop - 1; i >= mark; --i)
        if (cache[i].source) cache[i].source->cache = nullptr;
    cacheTop = mark;
    ViewNode* parent = currentPtr->link;
    viewFreeNode(currentPtr);
    viewSelectNode(parent);
}

ViewVertex* viewTransformPoint(ModelVertex* vertex) {
    timerTickService();
    if (vertex->cache) return vertex->cache;
    ViewVertex* r = takeRecord();
    if (!r) return nullptr;
    r->source = vertex;
    vertex->cache = r;
    r->u = vertex->u;
    r->v = vertex->v;
    const int32_t p[3] = {vertex->x, vertex->y, vertex->z};
    r->depth = wrapAdd(rowDot(current.matrix, 0, p), current.translation[0]);
    r->x = wrapAdd(rowDot(current.matrix, 1, p), current.translation[1]);
    r->y = wrapAdd(rowDot(current.matrix, 2, p), current.translation[2]);
    r->outcode = viewOutcode(r->depth, r->x, r->y);
    if (r->outcode == 0) {
        r->screenX = projectX(r->x, r->depth);
        r->screenY = projectY(r->y, r->depth);
    }
    return r;
}

int viewCacheUsed() { return cacheTop; }

uint32_t viewPlaneSide(const ViewPlane& plane) {
    // Wrapping sum: the eye and the plane come from our own data and stay far
    // from the 64-bit limits.
    const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(plane.a) * current.eye[0]) +
                         static_cast<uint64_t>(static_cast<int64_t>(plane.b) * current.eye[1]) +
                         static_cast<uint64_t>(static_cast<int64_t>(plane.c) * current.eye[2]) +
                         static_cast<uint64_t>(plane.d);
    return static_cast<int64_t>(sum) >= 0 ? 0x80000000u : 0;
}

ViewVertex* clipLeft(const ViewVertex* a, const ViewVertex* b) { return clipPlane(Plane::Left, a, b); }
ViewVertex* clipRight(const ViewVertex* a, const ViewVertex* b) { return clipPlane(Plane::Right, a, b); }
ViewVertex* clipTop(const ViewVertex* a, const ViewVertex* b) { return clipPlane(Plane::Top, a, b); }
ViewVertex* clipBottom(const ViewVertex* a, const ViewVertex* b) { return clipPlane(Plane::Bottom, a, b); }
ViewVertex* clipNear(const ViewVertex* a, const ViewVertex* b) { return clipPlane(Plane::Near, a, b); }

void snapTopLeft(ViewVertex* v) {
    const int32_t d = snapDepth(v);
    snap(v, d, d, d, viewWindow().left, viewWindow().top);
}

void snapTopRight(ViewVertex* v) {
    const int32_t d = snapDepth(v);
    snap(v, wrapAdd(d, 1), -d, wrapAdd(d, 1), viewWindow().right, viewWindow().top);
}

void snapBottomLeft(ViewVertex* v) {
    const int32_t d = snapDepth(v);
    snap(v, wrapAdd(d, 1), wrapAdd(d, 1), -d, viewWindow().left, viewWindow().bottom);
}

void snapBottomRight(ViewVertex* v) {
    const int32_t d = snapDepth(v);
    snap(v, wrapAdd(d, 1), -d, -d, viewWindow().right, viewWindow().bottom);
}

void rasterError() { errFlag = 1; }
