// VIEW - the view transform: transform nodes, the vertex cache, outcodes
// against the view volume, projection and the edge clips (see view.cpp).
//
// View space: depth along row 0 of a node's matrix, x along row 1 (positive
// x is drawn to the left), y along row 2 (positive y is drawn upward). The
// viewport's projection sits in its bottom node, so the view volume is always
// |x| <= depth, |y| <= depth in front of the eye.
#pragma once

#include "support/fxmath.h"

#include <cstdint>

struct ViewVertex;

// One vertex of a loaded object. `cache` is its transformed record under
// the current node, or null while untransformed.
struct ModelVertex {
    ViewVertex* cache;
    int32_t x, y, z;
    int16_t u, v;
};

// Outcode bits. The right and bottom planes count their boundary as outside.
enum : uint8_t {
    OUT_BEHIND = 0x01,  // depth < 0
    OUT_RIGHT = 0x02,   // x <= -depth
    OUT_TOP = 0x04,     // y > depth
    OUT_LEFT = 0x08,    // x > depth
    OUT_BOTTOM = 0x10,  // y <= -depth
};

// A transformed vertex. Screen x and y are valid only when the outcode is 0.
struct ViewVertex {
    ModelVertex* source;  // null for records made by clipping
    int32_t depth, x, y;
    uint8_t outcode;
    int16_t screenX, screenY;
    int16_t u, v;
};

struct ViewNode {
    FxMat3 matrix;           // model -> view, 16.16
    int32_t translation[3];  // view-space origin of the node (depth, x, y)
    int32_t eye[3];          // the eye in the node's own coordinates
    int32_t cacheMark;       // cache top when the node was taken
    ViewNode* link;          // next free node in the pool; the parent on the stack
};

// A plane {a, b, c, d}: a x + b y + c z + d.
struct ViewPlane {
    int32_t a, b, c;
    int64_t d;
};

constexpr int kViewNodeCount = 20;
constexpr int kViewCacheSize = 5000;

// Region of a vertex in the 3 x 3 grid around the window (0 top-left .. 8
// bottom-right, 4 inside) or 9 behind the eye.
using RegionClass = int;
uint8_t viewOutcode(int32_t depth, int32_t x, int32_t y);
RegionClass viewRegionClass(uint8_t outcode);

// Chains the node pool and empties the vertex cache.
void viewInitViewStack();
// Null when all nodes are in use (the soft error flag is raised).
ViewNode* viewAllocNode();
void viewFreeNode(ViewNode* node);
void viewSelectNode(ViewNode* node);
// The current node block (a copy of the node last selected).
const ViewNode& viewCurrentNode();

// Push a camera at P looking along (heading, pitch, bank), or an object
// placed at P relative to the current node. false when the pool is empty:
// nothing was pushed and the caller must not pop.
bool viewPushCamera(int32_t x, int32_t y, int32_t z, BinaryAngle heading, BinaryAngle pitch, BinaryAngle bank);
bool viewPushObject(int32_t x, int32_t y, int32_t z, BinaryAngle heading, BinaryAngle pitch, BinaryAngle bank);
// Forgets the vertices transformed under the current node, frees it and
// makes its parent current.
void viewPop();

// Transforms, classifies and projects one vertex under the current node,
// once per node. Runs the tick service first on every call. Null when the
// vertex cache is full (the soft error flag is raised).
ViewVertex* viewTransformPoint(ModelVertex* vertex);
// Records taken from the cache so far.
int viewCacheUsed();

// 0x80000000 when the current eye lies on the non-negative side of the plane.
uint32_t viewPlaneSide(const ViewPlane& plane);

// Edge clips: a new record on the plane between a (inside) and b (outside),
// projected when inside the volume. Null when the ends do not straddle the
// plane (reported as "Error in clipping", with the soft error flag) or the
// cache is full.
ViewVertex* clipLeft(const ViewVertex* a, const ViewVertex* b);
ViewVertex* clipRight(const ViewVertex* a, const ViewVertex* b);
ViewVertex* clipTop(const ViewVertex* a, const ViewVertex* b);
ViewVertex* clipBottom(const ViewVertex* a, const ViewVertex* b);
ViewVertex* clipNear(const ViewVertex* a, const ViewVertex* b);

// Move a clipped record onto a window corner, inside the volume.
void snapTopLeft(ViewVertex* v);
void snapTopRight(ViewVertex* v);
void snapBottomLeft(ViewVertex* v);
void snapBottomRight(ViewVertex* v);

// Raises the soft error flag; the rasterisers call it for outlines they
// cannot join cleanly.
void rasterError();
