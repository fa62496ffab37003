// The render pipeline (see render.h).
#include "vdemo/render.h"

#include "vdemo/display.h"
#include "vdemo/driver.h"
#include "vdemo/engine.h"
#include "vdemo/vga.h"
#include "vdemo/view.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Words of a transformed vertex: the world position, a spare word, the
// camera position and the lighting flags word.
constexpr int32_t kWorld = 0, kSpare = 3, kCamera = 4, kLitFlags = 7;
// Piece flags the visibility test sets, and the extent bit it reads.
constexpr int32_t kPieceTestBits = 0x1 | 0x2 | 0x4 | 0x200;
// Screen positions are kept within this many pixels of the origin.
constexpr float kScreenLimit = 8192.0f;

// a x b, 4x4 row-major.
void multiply(const float* a, const float* b, float* out) {
    // The output must not be either input, since a and b are still read while out is being filled.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
            out[4 * r + c] = sum;
        }
}

// The view's camera transform as a 4x4 matrix.
void viewMatrix4(const View* view, float* m) {
    // The translation goes into the fourth row, so points are row vectors and a product world x
    // view applies the world matrix first. Element 15 is set last and replaces the fourth
    // translation word.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m[4 * r + c] = view->viewMatrix[r][c];
    for (int c = 0; c < 4; ++c) m[12 + c] = view->viewTranslation[c];
    m[15] = 1.0f;
}

// What one view's traversal and list building share; RenderScene makes a new one for each active
// view.
struct Pass {
    Scene* scene;
    View* view;
    int32_t maximum; // the shade maximum
    float viewM[16];
    bool firstView; // animations step only then
};

// The light level is kept apart from the shade, which adds the omni level and is clamped: level 20
// with omni 15 and maximum 31 stores light 20 and shade 31. The flag word records which kind of
// lighting, 2 or 4, wrote the vertex last.
void setShade(ObjectPiece* piece, int32_t v, int32_t level, int32_t maximum, int32_t flag) {
    objSetAt(piece, kObjVertexLight, v, level);
    objSetAt(piece, kObjVertexShade, v, std::clamp(level + objAt(piece, kObjVertexOmni, v), 0, maximum));
    objSetVec(piece, kObjXformVertices, v, kLitFlags, float(flag));
}

// Polygons with attribute 0x2 get one level from their own normal, those with 0x4 one level per
// corner from the normals around the vertex. Results are stored per vertex, so where polygons
// share a vertex the last one handled decides its shade.
void relight(const Pass& pass, ObjectPiece* piece) {
    const int32_t polygons = objInt(piece, kObjPolygonCount);
    for (int32_t i = 0; i < polygons; ++i) {
        const int32_t attr = objAt(piece, kObjPolyAttr, i);
        const int32_t first = objAt(piece, kObjPolyFirstCorner, i), corners = objAt(piece, kObjPolyCornerCount, i);
        if (attr & 0x2) {
            const int32_t normal = objAt(piece, kObjPolyNormal, i);
            const float n[3] = {objVec(piece, kObjNormals, normal, 0), objVec(piece, kObjNormals, normal, 1),
                                objVec(piece, kObjNormals, normal, 2)};
            const int32_t level = ViewLightLevel(pass.view, n, pass.maximum);
            const uint32_t colour = uint32_t(objAt(piece, kObjPolyColour, i));
            // The level replaces bits 16 to 23 of the colour word and leaves the other bits alone.
            objSetAt(piece, kObjPolyColour, i, int32_t((colour & 0xFF00FFFFu) | uint32_t(level) << 16));
            for (int32_t c = 0; c < corners; ++c)
                setShade(piece, objAt(piece, kObjCorners, first + c), level, pass.maximum, 2);
        } else if (attr & 0x4) {
            for (int32_t c = 0; c < corners; ++c) {
                const int32_t v = objAt(piece, kObjCorners, first + c);
                const int32_t start = objAt(piece, kObjAdjacencyStart, v), count = objAt(piece, kObjAdjacencyCount, v);
                float n[3] = {0, 0, 0};
                // The adjacency list names the normals to be averaged: (1, 0, 0) and (0, 1, 0) sum
                // to (1, 1, 0) and scale to about (0.71, 0.71, 0).
                for (int32_t k = 0; k < count; ++k) {
                    const int32_t normal = objAt(piece, kObjAdjacency, start + k);
                    for (int j = 0; j < 3; ++j) n[j] += objVec(piece, kObjNormals, normal, j);
                }
                const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // With no adjacent normals, or with normals that cancel out, the sum has no
                // length; it stays a zero vector instead of being divided by 0.
                if (length > 0)
                    for (float& e : n) e /= length;
                setShade(piece, v, ViewLightLevel(pass.view, n, pass.maximum), pass.maximum, 4);
            }
        }
    }
}

// Takes the piece's model vertices through w into the world words, which buildList and the plane
// tests of refine read later. The lighting flags word is left as it was.
void worldVertices(Instance* instance, ObjectPiece* piece, const float* w) {
    const int32_t n = objInt(piece, kObjVertexCount);
    for (int32_t i = 0; i < n; ++i) {
        const float p[3] = {objVec(piece, kObjVertices, i, 0), objVec(piece, kObjVertices, i, 1),
                            objVec(piece, kObjVertices, i, 2)};
        float out[3];
        MatrixPoint(w, p, out);
        for (int j = 0; j < 3; ++j) objSetVec(piece, kObjXformVertices, i, kWorld + j, out[j]);
        objSetVec(piece, kObjXformVertices, i, kSpare, 0);
    }
    const int32_t normals = objInt(piece, kObjNormalCount);
    for (int32_t i = 0; i < normals; ++i) objSetVec(piece, kObjNormals, i, 3, 0);
    // New world positions make the old shades stale; process sees this flag in the same call and
    // relights the piece.
    instance->instFlags |= kInstRelight;
}

// Brings one instance up to date and queues its visible pieces in objectSort. The order matters:
// world positions first, then lighting, then the visibility test with the combined matrix p.
void process(Pass& pass, Instance* instance, const float* w) {
    float p[16];
    if (instance->instFlags & kInstOwnMatrix) {
        multiply(w, pass.viewM, p);
        // This stands before the not-drawn test because kInstMoved is cleared at the end either
        // way; an undrawn instance would otherwise lose its move.
        if (instance->instFlags & kInstMoved) {
            for (ObjectPiece* piece = instance->object; piece; piece = piece->next) worldVertices(instance, piece, w);
            ComputePlanes(instance, 0);
        }
    } else {
        // Without a matrix of its own the instance is tested with the view transform alone, and
        // its world words are not rewritten here.
        std::copy_n(pass.viewM, 16, p);
    }
    if (!(instance->instFlags & kInstNotDrawn)) {
        const bool lit = (pass.view->viewFlags & kViewLightsChanged) || (instance->instFlags & (kInstRelight | kInstMoved));
        Scene* scene = pass.scene;
        for (ObjectPiece* piece = instance->object; piece; piece = piece->next) {
            if (lit) relight(pass, piece);
            // Stepping comes before the visibility test, so a piece found to be out of sight still
            // advances its animation. Piece flag 0x40 spares the other pieces the scan over their
            // polygons.
            if (pass.firstView && (objInt(piece, kObjPieceFlags) & 0x40)) {
                const int32_t polygons = objInt(piece, kObjPolygonCount);
                for (int32_t i = 0; i < polygons; ++i)
                    if (objAt(piece, kObjPolyAttr, i) & 0x400) AnimFrameTexture(scene, instance, piece, i, true);
            }
            float distance = 0;
            const int32_t code = PieceVisibility(pass.view, piece, p, &distance, 6);
            // The old result bits are removed first; otherwise the answer for an earlier view
            // would mix with this one.
            objSetInt(piece, kObjPieceFlags, (objInt(piece, kObjPieceFlags) & ~kPieceTestBits) | code);
            // When the object buffer is full, further pieces are left out of this view.
            if ((code & (kPieceInside | kPieceCrossing)) && scene->objectCount < scene->objectBuffer)
                scene->objectSort[scene->objectCount++] = {instance, piece, distance};
        }
    }
    // A later view that reaches the instance uses the stored positions and shades again, unless
    // that view's own lights changed.
    instance->instFlags &= uint16_t(~(kInstRelight | kInstMoved));
}

// Children first, then siblings, then the instance itself.
void traverse(Pass& pass, Instance* instance, const float* m, bool level) {
    // A child's world matrix is its own times its parent's. For the root, m already is its matrix,
    // so with level false the product goes unused and m is passed on. The root's siblings are not
    // followed here because traverseList walks them; following them too would process them more
    // than once.
    float own[16];
    multiply(instance->matrix, m, own);
    if (instance->firstChild) traverse(pass, instance->firstChild, level ? own : m, true);
    if (level && instance->nextSibling) traverse(pass, instance->nextSibling, m, true);
    process(pass, instance, level ? own : m);
}

// A list of instances: each one not hidden turned toward the view when it
// asks (0x100 without not-drawn), then traversed with its own matrix.
void traverseList(Pass& pass, Instance* list) {
    for (Instance* instance = list; instance; instance = instance->nextSibling) {
        // Hidden skips the whole subtree. kInstNotDrawn is weaker: the instance is still
        // traversed, and so are its children.
        if (instance->instFlags & kInstHidden) continue;
        if ((instance->instFlags & (kInstFacesView | kInstNotDrawn)) == kInstFacesView) FaceView(instance, pass.view);
        traverse(pass, instance, instance->matrix, false);
    }
}

// The plane's test value of a clip vertex (left and right use x and z, top
// and bottom y and z, near and far z).
float planeValue(const float* plane, int32_t index, const ClipVertex& v) {
    // Only the coefficients that matter for the index are read, so a plane must be passed with its
    // own index. clipAgainst counts a value up to plane[3] as inside.
    switch (index) {
    case kPlaneLeft:
    case kPlaneRight: return v.x * plane[0] + v.z * plane[2];
    case kPlaneTop:
    case kPlaneBottom: return v.y * plane[1] + v.z * plane[2];
    default: return v.z * plane[2];
    }
}

// a + (b - a) t in 16.16 fixed point, as the chip's shading counts.
int32_t lerpFixed(int32_t a, int32_t b, float t) {
    // The added 0x8000 rounds to the nearest integer: from 0 to 31 at t = 0.5, f is 32768, the
    // product 1015808 plus 32768 is 1048576, and the shift gives 16.
    const int64_t f = std::llround(double(t) * 65536.0);
    return a + int32_t((int64_t(b - a) * f + 0x8000) >> 16);
}

// All values use the same t in camera space, before the perspective division, where they vary
// linearly along the edge.
ClipVertex intersect(const ClipVertex& a, const ClipVertex& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            lerpFixed(a.shade, b.shade, t), lerpFixed(a.depthLevel, b.depthLevel, t),
            a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// One Sutherland-Hodgman step: the vertices of `in` inside the plane into `out`.
int32_t clipAgainst(const float* plane, int32_t index, const ClipVertex* in, int32_t n, ClipVertex* out) {
    // Walks the edges in order, the last one back to the first vertex. An inside start vertex is
    // kept and a crossing edge adds its cut point, so a triangle with one corner outside becomes
    // four corners. Returns -1 when kClipVertices would be exceeded, which ClipPolygon turns into
    // an empty polygon.
    int32_t m = 0;
    const float d = plane[3];
    for (int32_t i = 0; i < n; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % n];
        const float va = planeValue(plane, index, a), vb = planeValue(plane, index, b);
        const bool aIn = va <= d, bIn = vb <= d;
        if (aIn) {
            if (m == kClipVertices) return -1;
            out[m++] = a;
        }
        if (aIn != bIn) {
            if (m == kClipVertices) return -1;
            // One value is at most d and the other above it, so they differ and the division has
            // no zero below it. With d = -1, va = -3 and vb = 1, t is 2 / 4 = 0.5.
            out[m++] = intersect(a, b, (d - va) / (vb - va));
        }
    }
    return m;
}

// The scene texture of the index, null for none.
const TextureMap* sceneTexture(const Scene* scene, int32_t index) {
    return index >= 0 && index < scene->textureCount ? &scene->textures[index] : nullptr;
}

// The shift rounds down, not toward zero: -0.5 falls into pixel -1. The limit in screenFixed keeps
// the result within 16 bits.
int16_t pixelOf(int32_t fixed) {
    return int16_t(fixed >> 16);
}

// The clamp keeps the conversion in range: 8192 x 65536 is 2^29, which fits an int32.
int32_t screenFixed(float p) {
    return int32_t(std::lround(std::clamp(p, -kScreenLimit, kScreenLimit) * 65536.0f));
}

// Turns the queued pieces into projected polygons: camera positions, facing test, rejection, depth
// shading, clipping, projection. Corners go into projVertices as one run per polygon, projFirst
// and projIndex hold a run's start and length, and polySort gets the entry to be sorted. The
// counters restart at 0, so the lists hold one view at a time.
void buildList(Pass& pass) {
    Scene* scene = pass.scene;
    const View* view = pass.view;
    scene->sortedCount = 0;
    scene->projCount = 0;
    for (int32_t e = 0; e < scene->objectCount; ++e) {
        const ObjectSortEntry& entry = scene->objectSort[e];
        ObjectPiece* piece = entry.sortPiece;
        const int32_t vertices = objInt(piece, kObjVertexCount);
        for (int32_t i = 0; i < vertices; ++i) {
            const float p[3] = {objVec(piece, kObjXformVertices, i, kWorld), objVec(piece, kObjXformVertices, i, kWorld + 1),
                                objVec(piece, kObjXformVertices, i, kWorld + 2)};
            float c[3];
            ViewToCamera(view, p, c);
            for (int j = 0; j < 3; ++j) objSetVec(piece, kObjXformVertices, i, kCamera + j, c[j]);
        }
        const auto camera = [&](int32_t v, int32_t j) { return objVec(piece, kObjXformVertices, v, kCamera + j); };
        const int32_t polygons = objInt(piece, kObjPolygonCount);
        const bool crossing = objInt(piece, kObjPieceFlags) & kPieceCrossing;
        const float depthBias = objFloat(piece, kObjDepthBias);
        for (int32_t i = 0; i < polygons; ++i) {
            const int32_t attr = objAt(piece, kObjPolyAttr, i);
            const int32_t first = objAt(piece, kObjPolyFirstCorner, i), corners = objAt(piece, kObjPolyCornerCount, i);
            // Bit 0, facing the camera, is worked out afresh for this view; the other state bits
            // carry over.
            int32_t state = objAt(piece, kObjPolyState, i) & ~1;
            if (corners >= 3) {
                float q[3][3];
                for (int c = 0; c < 3; ++c)
                    for (int j = 0; j < 3; ++j) q[c][j] = camera(objAt(piece, kObjCorners, first + c), j);
                // The triple product of the first three corners tells on which side of their plane
                // the camera lies, without a normal. Corners (0,0,-1), (1,0,-1), (0,1,-1) give -1
                // and are dropped; with the last two swapped the result is +1 and the polygon
                // stays. Attribute word 0x80 passes with either sign.
                const float triple = q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) +
                                     q[0][1] * (q[1][2] * q[2][0] - q[1][0] * q[2][2]) +
                                     q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
                if ((attr & 0xFFFF) == 0x80 || triple >= 0) state |= 1;
            }
            objSetAt(piece, kObjPolyState, i, state);
            // Only bit 0 set with bit 2 clear goes on. Bit 2 works as a skip for one pass: it is
            // cleared here, so the polygon can be drawn the next time its piece is built.
            if ((state & 5) != 1) {
                objSetAt(piece, kObjPolyState, i, state & ~4);
                continue;
            }
            if (corners > kClipVertices) continue;
            // Trivial rejection: wholly behind the camera or beyond the far plane.
            bool behind = true, beyond = true;
            for (int32_t c = 0; c < corners; ++c) {
                const float z = camera(objAt(piece, kObjCorners, first + c), 2);
                // Visible points have negative z. Every corner must fail the same test for the
                // polygon to go; one with corners on both sides is left to the clipper.
                behind = behind && z > -view->nearDist;
                beyond = beyond && -z > view->farDist;
            }
            if (behind || beyond) continue;
            ClipVertex* list = scene->clipListA;
            for (int32_t c = 0; c < corners; ++c) {
                const int32_t v = objAt(piece, kObjCorners, first + c);
                list[c] = {camera(v, 0), camera(v, 1), camera(v, 2), objAt(piece, kObjVertexShade, v), 0,
                           objAtF(piece, kObjCornerU, first + c), objAtF(piece, kObjCornerV, first + c)};
            }
            int32_t n = corners;
            int32_t planes = entry.sortInstance->clipPlanes;
            if (attr & 0x40) {
                bool allDark = true, allBehind = true;
                for (int32_t c = 0; c < n; ++c) {
                    // The level falls with distance: maximum 31, depthScale 0.125, depthNear -1
                    // and z = -5 give 31 x (1 - 0.5) = 15.5, stored as 16. With a maximum of 31
                    // negative levels are kept, otherwise they are raised to 0.
                    const float level = float(pass.maximum) * (1 - view->depthScale * (view->depthNear - list[c].z));
                    list[c].depthLevel = std::clamp(int32_t(std::lround(level)), pass.maximum == 31 ? INT32_MIN : 0,
                                                    pass.maximum);
                    allDark = allDark && level < 0;
                    allBehind = allBehind && list[c].z >= 0;
                }
                // The polygon goes only when the whole of it is too dark or behind the camera; a
                // single corner that is not keeps it.
                if (allDark || allBehind) continue;
                planes = 4;
            }
            if (crossing || attr & 0x40) {
                // The result may lie in either buffer, so list must be taken from the return value
                // and n read again.
                list = ClipPolygon(view, planes, list, scene->clipListB, &n);
                if (n == 0) {
                    objSetAt(piece, kObjPolyState, i, state & ~1);
                    continue;
                }
            } else {
                // A piece wholly inside may still touch the camera's plane.
                list = ClipPolygon(view, 0, list, scene->clipListB, &n);
                if (n == 0) continue;
            }
            // A polygon that does not fit is skipped as a whole, while a later one with fewer
            // corners may still find room. The 0x7FFF bound keeps the run number positive in the
            // upper half of sortPoly, so that shifting right by 16 gives it back.
            if (scene->projCount + n > scene->cornerBuffer || scene->sortedCount == scene->polygonBuffer ||
                scene->sortedCount > 0x7FFF)
                continue;
            // The texture and its size for the texture coordinates.
            float su = 1, sv = 1;
            if (attr & 0x18) {
                const TextureMap* texture =
                    attr & 0x400 ? AnimFrameTexture(scene, entry.sortInstance, piece, i, false)
                                 : sceneTexture(scene, objAt(piece, kObjPolyTexture, i));
                objSetAt(piece, kObjPolyTexLevel, i, sceneTextureLevel(scene, texture));
                if (texture) {
                    // Texture coordinates are scaled to texels: on a width of 64, u = 0.5 becomes
                    // 32. Without a texture the scale stays 1.
                    su = float(1 << texture->log2Width);
                    sv = float(1 << texture->log2Height);
                }
            }
            const int32_t run = scene->projCount, number = scene->sortedCount;
            // sortPoly packs the polygon index below and the run number above: polygon 5 in run 2
            // is 0x20005. Sorting moves the entries but not projFirst and projIndex, so the number
            // has to travel with the entry.
            PolySortEntry s{entry.sortInstance, piece, i | number << 16, 0, INT16_MAX, INT16_MIN, INT16_MAX, INT16_MIN,
                            1e30f, -1e30f};
            for (int32_t c = 0; c < n; ++c) {
                const ClipVertex& v = list[c];
                // ClipPolygon has left z at or below -kNearLimit, so the division is defined. w is
                // negative and grows with distance: z = -2 gives -0.5, z = -10 gives -0.1.
                const float w = 1.0f / v.z;
                ProjVertex& out = scene->projVertices[run + c];
                out = {screenFixed(view->centreX + view->scaleX * v.x * w),
                       screenFixed(view->centreY + view->scaleY * v.y * w),
                       v.shade, v.depthLevel, w, v.u * su, v.v * sv, v.z};
                s.boxMinX = std::min(s.boxMinX, pixelOf(out.sx));
                s.boxMaxX = std::max(s.boxMaxX, pixelOf(out.sx));
                s.boxMinY = std::min(s.boxMinY, pixelOf(out.sy));
                s.boxMaxY = std::max(s.boxMaxY, pixelOf(out.sy));
                s.depthMin = std::min(s.depthMin, w + depthBias);
                s.depthMax = std::max(s.depthMax, w + depthBias);
            }
            // As w grows with distance, depthMax belongs to the farthest corner, and depthMin to
            // the nearest. Sorting by falling key therefore puts far polygons first.
            s.sortKey = s.depthMax;
            scene->projIndex[scene->sortedCount] = n;
            scene->projFirst[scene->sortedCount] = run;
            scene->polySort[scene->sortedCount++] = s;
            scene->projCount += n;
        }
    }
}

// Far to near: the largest key first. Each entry keeps its run's number
// (bits 16-31 of sortPoly) into projFirst and projIndex.
void sortList(Scene* scene) {
    // The sort is stable, so polygons with equal keys keep the order in which they were built.
    std::stable_sort(scene->polySort, scene->polySort + scene->sortedCount,
                     [](const PolySortEntry& a, const PolySortEntry& b) { return a.sortKey > b.sortKey; });
}

struct Point {
    double x, y;
};

// The polygon's projected outline.
std::vector<Point>& outline(const Scene* scene, const PolySortEntry& e, std::vector<Point>& out) {
    // The run number, not the entry's place in the list, leads to the corners, so this works after
    // sorting and moving.
    const int32_t run = e.sortPoly >> 16;
    out.clear();
    for (int32_t i = 0; i < scene->projIndex[run]; ++i) {
        const ProjVertex& v = scene->projVertices[scene->projFirst[run] + i];
        out.push_back({v.sx / 65536.0, v.sy / 65536.0});
    }
    return out;
}

double cross(Point o, Point a, Point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counts the edges to the right of p; an odd number means inside. A horizontal edge fails the
// first comparison, so the division never meets b.y equal to a.y.
bool inside(const std::vector<Point>& polygon, Point p) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// An edge of one crosses an edge of the other, or a vertex of one lies inside the other.
bool outlinesIntersect(const std::vector<Point>& a, const std::vector<Point>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) {
            const Point p = a[i], q = a[(i + 1) % a.size()], r = b[j], s = b[(j + 1) % b.size()];
            // Each segment must have its ends strictly on opposite sides of the other, so edges
            // that only touch or run along each other do not count.
            const double d1 = cross(r, s, p), d2 = cross(r, s, q), d3 = cross(p, q, r), d4 = cross(p, q, s);
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
        }
    // When no edges cross, one outline is either wholly inside the other or apart from it, so one
    // vertex of each is enough.
    return (!a.empty() && inside(b, a[0])) || (!b.empty() && inside(a, b[0]));
}

// Whether a corner of `of` lies on the given side (sign +1 in front, -1
// behind) of the plane of `plane`'s polygon, past the tolerance.
bool cornerOnSide(const PolySortEntry& of, const PolySortEntry& plane, int sign) {
    const ObjectPiece* pp = plane.sortPiece;
    const int32_t pi = plane.sortPoly & 0xFFFF, normal = objAt(pp, kObjPolyNormal, pi);
    const float n[3] = {objVec(pp, kObjNormals, normal, 0), objVec(pp, kObjNormals, normal, 1),
                        objVec(pp, kObjNormals, normal, 2)};
    const float d = objAtF(pp, kObjPolyPlaneD, pi);
    const ObjectPiece* op = of.sortPiece;
    const int32_t oi = of.sortPoly & 0xFFFF, first = objAt(op, kObjPolyFirstCorner, oi);
    // All the polygon's corners are tested in world space, including those the clipper cut away.
    for (int32_t c = 0; c < objAt(op, kObjPolyCornerCount, oi); ++c) {
        const int32_t v = objAt(op, kObjCorners, first + c);
        const float side = n[0] * objVec(op, kObjXformVertices, v, kWorld) +
                           n[1] * objVec(op, kObjXformVertices, v, kWorld + 1) +
                           n[2] * objVec(op, kObjXformVertices, v, kWorld + 2) + d;
        // Within 0.01 of the plane a corner is on neither side, so neighbours that share an edge
        // or a plane are not counted as cutting each other.
        if (sign > 0 ? side > 0.01f : side < -0.01f) return true;
    }
    return false;
}

// The refinement after sorting: of two polygons whose depth ranges and
// screen boxes overlap, that cut each other's planes and whose outlines
// intersect, the later is moved in front of the earlier when it should be
// drawn first. Each reference entry is moved at most n times.
void refine(Scene* scene) {
    const int32_t n = scene->sortedCount;
    PolySortEntry* e = scene->polySort;
    static std::vector<Point> a, b; // kept from frame to frame: no allocation once grown
    for (int32_t p = 0; p + 1 < n; ++p) {
        int32_t moves = 0;
        // The limit on moves ends the scan where polygons overlap in a ring and would go on
        // displacing one another.
        for (int32_t q = p + 1; q < n && moves <= n; ++q) {
            const PolySortEntry &P = e[p], &Q = e[q];
            // Ends the scan for this reference instead of skipping one entry: in sorted order the
            // entries behind Q have no larger depthMax, so P's range lies clear of theirs as well.
            if (P.depthMax < Q.depthMin || P.depthMin > Q.depthMax) break;
            if (!(Q.boxMinX < P.boxMaxX && Q.boxMaxX > P.boxMinX && Q.boxMinY < P.boxMaxY && Q.boxMaxY > P.boxMinY))
                continue;
            // Outlines are built only for pairs that passed the box and plane tests, as they
            // compare every edge with every other.
            if (!cornerOnSide(P, Q, -1) || !cornerOnSide(Q, P, +1)) continue;
            if (!outlinesIntersect(outline(scene, P, a), outline(scene, Q, b))) continue;
            const bool movable = (P.sortInstance->instFlags | Q.sortInstance->instFlags) & kInstOwnMatrix;
            // If neither instance has its own matrix, the depth decides: P from -0.5 to -0.1 sorts
            // before Q from -0.3 to -0.2 but also reaches nearer, so Q goes first. Otherwise Q
            // stays only if it has a corner behind P's plane while P has one in front of Q's.
            const bool move = movable ? !(cornerOnSide(Q, P, -1) && cornerOnSide(P, Q, +1)) : P.depthMin < Q.depthMin;
            if (!move) continue;
            // Q lands at p and the entries from p to q - 1 shift back by one, keeping their order.
            // P and Q now refer to other entries and must not be read after this.
            std::rotate(e + p, e + q, e + q + 1);
            ++moves;
            q = p; // the moved entry is the reference now; scan again after it
        }
    }
}

} // namespace

// Clips against the first planes of the view, then against the near limit where needed. The two
// buffers swap roles after each plane, so the input is overwritten from the second one on; they
// must be distinct and hold kClipVertices each.
ClipVertex* ClipPolygon(const View* view, int32_t planes, ClipVertex* in, ClipVertex* spare, int32_t* count) {
    ClipVertex* from = in;
    ClipVertex* to = spare;
    int32_t n = *count;
    for (int32_t k = 0; k < planes && k < 6 && n > 0; ++k) {
        n = clipAgainst(view->planes[k], k, from, n, to);
        std::swap(from, to);
    }
    bool nearCamera = false;
    // This check runs even with planes at 0, since the projection divides by z. Written as a
    // negated comparison, it also catches a z that is not a number.
    for (int32_t i = 0; i < n; ++i) nearCamera = nearCamera || !(from[i].z <= -kNearLimit);
    if (n > 0 && nearCamera) {
        const float plane[4] = {0, 0, 1, -kNearLimit};
        n = clipAgainst(plane, kPlaneNear, from, n, to);
        std::swap(from, to);
    }
    *count = n < 3 ? 0 : n;
    // Fewer than three corners and the -1 of a full list both reach the caller as a count of 0.
    return from;
}

namespace {

// The omni lights' levels afresh: every lit piece's from 0, then each light that is on.
void applyOmniLights(Scene* scene) {
    // All levels are cleared before any light is applied. Clearing within the second loop would
    // wipe what an earlier light left on an instance that two lights share. Lights that are off
    // are cleared as well, so their old share disappears.
    for (int32_t i = 0; i < scene->omniCount; ++i) {
        const OmniLight& light = scene->omniLights[i];
        for (int32_t k = 0; k < light.instanceCount; ++k)
            for (ObjectPiece* piece = light.instances[k]->object; piece; piece = piece->next)
                for (int32_t v = 0; v < objInt(piece, kObjVertexCount); ++v) objSetAt(piece, kObjVertexOmni, v, 0);
    }
    for (int32_t i = 0; i < scene->omniCount; ++i)
        if (scene->omniLights[i].omniFlags & 1) OmniLightApply(&scene->omniLights[i]);
}

} // namespace

// Draws each active view in list order and returns the clock reading handed to the animations, or
// 0 when there are none. The omni lights come first because relighting adds their levels to the
// shades.
float RenderScene(Scene* scene) {
    const EngineContext& c = engineContext();
    if (scene->omniCount > 0) applyOmniLights(scene);
    bool firstView = true;
    for (View* view = scene->views; view; view = view->nextView) {
        if (!(view->viewFlags & kViewActive)) continue;
        Pass pass{scene, view, c.shadeMax > 0 ? c.shadeMax : 255, {}, firstView};
        firstView = false;
        viewMatrix4(view, pass.viewM);
        scene->objectCount = 0;
        // After a change of light the groups out of sight are traversed too: the flag is cleared
        // below, and their pieces would otherwise keep old shades when they come into view.
        const bool everyGroup = view->viewFlags & (kViewLightsChanged | kViewAllGroups);
        for (InstanceGroup* group = scene->groups; group; group = group->nextGroup) {
            const int32_t code = GroupVisibility(view, group, pass.viewM, 6);
            if (!everyGroup && (code == kPieceOutside || code == kPieceBeyond)) continue;
            traverseList(pass, group->instances);
        }
        traverseList(pass, scene->freeInstances);
        // Cleared only after both traversals, because process reads the light flag for every
        // instance.
        view->viewFlags &= uint8_t(~(kViewLightsChanged | kViewAllGroups));
        if (view->viewFlags & kViewClear)
            FillRect(kVlibBack, view->windowLeft, view->windowTop, view->windowWidth, view->windowHeight,
                     view->background);
        buildList(pass);
        // Without scene flag 0x40 the lists are still built, but nothing is sorted or drawn.
        // Drawing has to happen within the loop, as the next view refills the same lists.
        if (scene->sceneFlags & 0x40) {
            sortList(scene);
            refine(scene);
            currentDriver().drawPolygons(scene);
        }
        if (view->viewFlags & kViewMirror)
            MirrorRect(kVlibBack, view->windowLeft, view->windowTop, view->windowWidth, view->windowHeight);
    }
    // Only animations need the renderer's clock: without them no timer is read.
    if (scene->animCount == 0) return 0;
    const float seconds = GetTimerSeconds(-1);
    // The clock advances after the last view, so the views of one call show the same animation
    // time.
    AnimAdvance(scene, seconds);
    return seconds;
}

// Outside the VGA modes the driver flips the whole page. In a VGA mode only the window of the
// first active view is copied, and nothing when no view is active.
void PresentScene(Scene* scene) {
    if (!vgaMode(engineContext().currentMode)) {
        currentDriver().pageFlip();
        return;
    }
    for (const View* view = scene->views; view; view = view->nextView)
        if (view->viewFlags & kViewActive) {
            PresentRect(view->windowLeft, view->windowTop, view->windowWidth, view->windowHeight);
            return;
        }
}
