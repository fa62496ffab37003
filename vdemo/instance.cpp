// Instances (see instance.h).
#include "vdemo/instance.h"

#include "vdemo/engine.h"
#include "vdemo/view.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexes 0, 5, 10 and 15 are the multiples of 5 below 16, which is the diagonal of the 4x4
// matrix.
void identity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// The piece's vertices through the matrix, into the world slots of the
// transformed vertices and back into the vertices.
void transformPiece(ObjectPiece* piece, const float* m) {
    const int32_t n = objInt(piece, kObjVertexCount);
    for (int32_t i = 0; i < n; ++i) {
        // All three coordinates are read before the inner loop writes, since it overwrites the
        // same vertex. Read inside the loop, y and z would be computed from an x already
        // transformed.
        const float x = objVec(piece, kObjVertices, i, 0), y = objVec(piece, kObjVertices, i, 1),
                    z = objVec(piece, kObjVertices, i, 2);
        for (int32_t j = 0; j < 3; ++j) {
            const float w = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
            objSetVec(piece, kObjXformVertices, i, j, w);
            objSetVec(piece, kObjVertices, i, j, w);
        }
    }
}

} // namespace

Instance* NewInstance(ObjectPiece* object) {
    auto* instance = static_cast<Instance*>(EngineAlloc(sizeof(Instance)));
    if (!instance) {
        SetLastError(3, "Could not allocate for instance\n");
        return nullptr;
    }
    identity(instance->matrix);
    instance->object = object;
    // The instance starts with this one piece. Pieces chained behind it are cut off here, not
    // freed, so a longer chain has to be linked on afterwards.
    if (object) object->next = nullptr;
    return instance;
}

// Siblings are handled by the loop and children by recursion, so stack depth grows with the depth
// of the tree and not with the length of a sibling chain. Nothing is unlinked from a parent: the
// caller must drop its own pointer to the instance.
void FreeInstanceTree(Instance* instance) {
    while (instance) {
        // Read before the instance is freed, because the link lives inside it.
        Instance* next = instance->nextSibling;
        FreeInstanceTree(instance->firstChild);
        FreeObjectPiece(instance->object);
        EngineFree(instance);
        instance = next;
    }
}

int32_t SetPosition(float x, float y, float z, Instance* instance) {
    if (!instance) return 0;
    instance->matrix[12] = x;
    instance->matrix[13] = y;
    instance->matrix[14] = z;
    // The attached view gets the negated position, whereas SetAngles hands its angles on
    // unchanged.
    if (instance->attachedView) ViewSetPosition(-x, -y, -z, instance->attachedView);
    MarkMoved(instance);
    return 0;
}

int32_t SetAngles(float a, float b, float c, Instance* instance) {
    if (!instance) return 0;
    instance->angles[0] = a;
    instance->angles[1] = b;
    instance->angles[2] = c;
    // Only the rotation rows are rewritten, so position and angles can be set in either order
    // without disturbing each other.
    RotationRows(a, b, c, instance->matrix);
    if (instance->attachedView) ViewSetAngles(a, b, c, instance->attachedView);
    MarkMoved(instance);
    return 0;
}

// The matrix is rebuilt from the summed angles instead of being multiplied by a small rotation, so
// repeated calls do not gradually skew it. The sums are not wrapped to one turn.
int32_t AddAngles(float da, float db, float dc, Instance* instance) {
    if (!instance) return 0;
    return SetAngles(instance->angles[0] + da, instance->angles[1] + db, instance->angles[2] + dc, instance);
}

// Angles are in radians. With points as row vectors, the product turns a point about z by c, then
// about x by a, then about y by b. For a = b = 0 and c a quarter turn the rows are (0, 1, 0), (-1,
// 0, 0), (0, 0, 1), so the point (1, 0, 0) goes to (0, 1, 0).
void RotationRows(float a, float b, float c, float* m) {
    const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c),
                cc = std::cos(c);
    const float rows[3][3] = {{cb * cc + sa * sb * sc, ca * sc, sa * cb * sc - sb * cc},
                              {sa * sb * cc - cb * sc, ca * cc, sb * sc + sa * cb * cc},
                              {ca * sb, -sa, ca * cb}};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) m[4 * r + k] = rows[r][k];
        m[4 * r + 3] = 0;
    }
}

// out must not overlap p, whose three values are still read after out[0] is written.
void MatrixPoint(const float* m, const float* p, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
}

namespace {

// The box's eight corners through m.
void boxCorners(const float* lo, const float* hi, const float* m, float (&corners)[8][3]) {
    // Bits 0, 1 and 2 of i choose the high or low side in x, y and z: i = 5 gives high x, low y,
    // high z.
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]};
        MatrixPoint(m, p, corners[i]);
    }
}

// Where the box's corners lie against the view's first planes.
int32_t againstPlanes(const View* view, const float (&corners)[8][3], int32_t planeCount) {
    // A corner is marked when it lies strictly beyond the plane; one exactly on it counts as
    // inside. The first plane with a marked corner settles the answer and later planes are not
    // tested, so a crossing result does not promise that part of the box is in view. With a
    // planeCount of 0 the result is inside.
    for (int32_t k = 0; k < planeCount && k < 6; ++k) {
        const float* plane = view->planes[k];
        int marked = 0;
        for (const auto& q : corners)
            if (plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] > plane[3]) ++marked;
        if (marked == 8) return kPieceOutside;
        if (marked > 0) return kPieceCrossing;
    }
    return kPieceInside;
}

} // namespace

int32_t PieceVisibility(const View* view, const ObjectPiece* piece, const float* m, float* distance,
                        int32_t planeCount) {
    // ComputePieceBounds sets this flag only for a box with extent on all three axes. A flat piece
    // is therefore reported as crossing before any distance or plane test.
    if (!(objInt(piece, kObjPieceFlags) & 0x8)) return kPieceCrossing;
    const float centre[3] = {objFloat(piece, kObjCentre), objFloat(piece, kObjCentre + 4),
                             objFloat(piece, kObjCentre + 8)};
    float c[3];
    MatrixPoint(m, centre, c);
    const float d2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    *distance = objFloat(piece, kObjDepthBias) + d2;
    // The nearest point of the bounding sphere is compared, which needs the real root. With the
    // centre 130 away, radius 20 and a far distance of 100, 110 > 100 gives beyond.
    if (std::sqrt(d2) - objFloat(piece, kObjRadius) > std::fabs(view->farDist)) return kPieceBeyond;
    // The piece's own limits look at the centre alone and are stored squared, so no root is
    // needed. Both ends are exclusive: with a near limit of 0, a piece centred exactly on the
    // camera is outside.
    if (d2 >= objFloat(piece, kObjFarSq) || d2 <= objFloat(piece, kObjNearSq)) return kPieceOutside;
    float lo[3], hi[3];
    for (int j = 0; j < 3; ++j) {
        lo[j] = objFloat(piece, kObjBoundsMin + 4 * j);
        hi[j] = objFloat(piece, kObjBoundsMax + 4 * j);
    }
    float corners[8][3];
    boxCorners(lo, hi, m, corners);
    return againstPlanes(view, corners, planeCount);
}

int32_t GroupVisibility(const View* view, const InstanceGroup* group, const float* m, int32_t planeCount) {
    if (group->groupFlags & 2) return kPieceOutside;
    float c[3];
    MatrixPoint(m, group->centre, c);
    // The view's far distance still applies to a group; only the near and far limits held by each
    // piece have no counterpart here.
    if (std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) - group->radius > std::fabs(view->farDist))
        return kPieceBeyond;
    float corners[8][3];
    boxCorners(group->boundsMin, group->boundsMax, m, corners);
    return againstPlanes(view, corners, planeCount);
}

// Uses the bounds stored in the pieces, so ComputePieceBounds must have run on them. Children are
// included, each through its own matrix alone. The setters for position and angles do not refresh
// the result, so it has to be computed again after an instance moves.
void ComputeGroupBounds(InstanceGroup* group) {
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    forEachInstance(group->instances, [&](Instance* instance) {
        for (ObjectPiece* piece = instance->object; piece; piece = piece->next) {
            float a[3], b[3];
            for (int j = 0; j < 3; ++j) {
                a[j] = objFloat(piece, kObjBoundsMin + 4 * j);
                b[j] = objFloat(piece, kObjBoundsMax + 4 * j);
            }
            float corners[8][3];
            // After a rotation the low and high corners need not be the extremes any more, so all
            // eight are taken.
            boxCorners(a, b, instance->matrix, corners);
            for (const auto& q : corners)
                for (int j = 0; j < 3; ++j) lo[j] = std::min(lo[j], q[j]), hi[j] = std::max(hi[j], q[j]);
        }
    });
    if (lo[0] > hi[0]) std::fill_n(lo, 3, 0.0f), std::fill_n(hi, 3, 0.0f); // no pieces: a point
    float r2 = 0;
    for (int j = 0; j < 3; ++j) {
        group->boundsMin[j] = lo[j];
        group->boundsMax[j] = hi[j];
        group->centre[j] = (lo[j] + hi[j]) / 2;
        // Sums the squared half edges: a 2 x 4 x 4 box gives 1 + 4 + 4 = 9, hence radius 3.
        r2 += (hi[j] - lo[j]) * (hi[j] - lo[j]) / 4;
    }
    group->radius = std::sqrt(r2);
}

// The position row and the stored angles stay as they were, so a later AddAngles continues from
// the stored angles and not from the view's.
void FaceView(Instance* instance, const View* view) {
    RotationRows(view->viewAngles[0], view->viewAngles[1], view->viewAngles[2], instance->matrix);
    MarkMoved(instance);
}

void MarkMoved(Instance* instance) {
    instance->instFlags |= kInstMoved;
    // The walk starts at the first child because forEachInstance also follows siblings; started at
    // the instance itself it would mark its neighbours too.
    forEachInstance(instance->firstChild, [](Instance* i) { i->instFlags |= kInstMoved; });
}

void SetInstanceVisibility(Instance* instance, int32_t show, int32_t draw) {
    const auto apply = [&](Instance* i) {
        if (show) i->instFlags &= ~kInstHidden;
        else i->instFlags |= kInstHidden | kInstNotDrawn;
        // Runs after the show step and has the last word on kInstNotDrawn: show 0 with draw 1
        // leaves the instance hidden but without the not-drawn bit.
        if (draw) i->instFlags &= ~kInstNotDrawn;
        else i->instFlags |= kInstNotDrawn;
    };
    apply(instance);
    forEachInstance(instance->firstChild, apply);
}

void SetPolyAttributes(Instance* instance, int32_t set, int32_t clear) {
    const auto apply = [&](Instance* i) {
        for (ObjectPiece* piece = i->object; piece; piece = piece->next) {
            const int32_t p = objInt(piece, kObjPolygonCount);
            for (int32_t k = 0; k < p; ++k) {
                // Clearing comes first, so a bit present in both masks ends up set.
                int32_t attr = (objAt(piece, kObjPolyAttr, k) & ~clear) | set;
                // With set 0x12 and clear 0x865, an attribute of 0x800 becomes 0x12 and is then
                // cut to 0x02, while 0x80800 becomes 0x80012 and keeps its 0x10.
                if ((attr & 0x180000) == 0) attr &= ~0x18;
                objSetAt(piece, kObjPolyAttr, k, attr);
            }
        }
        i->instFlags |= kInstRelight; // a style that lights is lit at the next frame
    };
    apply(instance);
    forEachInstance(instance->firstChild, apply);
}

int32_t SetPolyColour(Instance* instance, int32_t pieceIndex, int32_t value) {
    ObjectPiece* piece = instance ? instance->object : nullptr;
    // An index of zero or below selects the first piece; one past the end leaves piece null.
    for (int32_t i = 0; piece && i < pieceIndex; ++i) piece = piece->next;
    if (!piece) return 0;
    const int32_t p = objInt(piece, kObjPolygonCount);
    // The upper half of each word is kept and the upper half of value is ignored: 0x00120007 with
    // value 0x0328 becomes 0x00120328.
    for (int32_t k = 0; k < p; ++k)
        objSetAt(piece, kObjPolyColour, k,
                 static_cast<int32_t>((uint32_t(objAt(piece, kObjPolyColour, k)) & 0xFFFF0000u) |
                                      (uint32_t(value) & 0xFFFFu)));
    return p;
}

void ComputePieceBounds(ObjectPiece* piece, float nearDistance, float middle, float farDistance) {
    float lo[3] = {1e38f, 1e38f, 1e38f}, hi[3] = {-1e38f, -1e38f, -1e38f};
    const int32_t n = objInt(piece, kObjVertexCount);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < 3; ++j) {
            const float v = objVec(piece, kObjVertices, i, j);
            // fmin and fmax return the other operand when one is NaN, so a NaN coordinate does not
            // spoil the bounds.
            lo[j] = std::fmin(lo[j], v);
            hi[j] = std::fmax(hi[j], v);
        }
    bool extent = true;
    float r2 = 0;
    for (int32_t j = 0; j < 3; ++j) {
        objSetFloat(piece, kObjBoundsMin + 4 * j, lo[j]);
        objSetFloat(piece, kObjBoundsMax + 4 * j, hi[j]);
        objSetFloat(piece, kObjCentre + 4 * j, (lo[j] + hi[j]) * 0.5f);
        extent = extent && lo[j] != hi[j];
        // Without vertices lo and hi keep their inverted starting values, whose squared half
        // difference would overflow a float; the radius is made 0 instead.
        const float half = n ? (hi[j] - lo[j]) * 0.5f : 0.0f;
        r2 += half * half;
    }
    objSetFloat(piece, kObjRadius, std::sqrt(r2));
    const int32_t flags = objInt(piece, kObjPieceFlags);
    // The vertex count is tested as well, because the inverted bounds of an empty piece differ on
    // every axis and would pass as extent.
    objSetInt(piece, kObjPieceFlags, extent && n ? (flags | 0x8) : (flags & ~0x8));
    objSetFloat(piece, kObjNearSq, nearDistance * nearDistance);
    objSetFloat(piece, kObjMidSq, middle * middle);
    objSetFloat(piece, kObjFarSq, farDistance * farDistance);
}

// The matrix is reset only after the last piece, since all pieces go through it. Normals are not
// turned and the stored angles remain. ComputePlanes reads the transformed slots filled here,
// which is why LoadAnimObject bakes first and then computes planes with force.
void BakeInstance(Instance* instance) {
    for (ObjectPiece* piece = instance->object; piece; piece = piece->next) transformPiece(piece, instance->matrix);
    identity(instance->matrix);
}

void ComputePlanes(Instance* instance, int32_t force) {
    for (ObjectPiece* piece = instance->object; piece; piece = piece->next) {
        const int32_t p = objInt(piece, kObjPolygonCount);
        for (int32_t k = 0; k < p; ++k) {
            const int32_t normal = objAt(piece, kObjPolyNormal, k);
            if (objAt(piece, kObjPolyCornerCount, k) < 3) continue;
            const int32_t first = objAt(piece, kObjPolyFirstCorner, k);
            float q[3][3];
            for (int32_t c = 0; c < 3; ++c)
                for (int32_t j = 0; j < 3; ++j)
                    q[c][j] = objVec(piece, kObjXformVertices, objAt(piece, kObjCorners, first + c), j);
            float n[3];
            // The fourth component of a normal marks it as computed. Without force, polygons
            // sharing a normal index reuse the stored normal and only work out their own plane
            // distance.
            if (force || objVec(piece, kObjNormals, normal, 3) == 0.0f) {
                const float u[3] = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
                const float v[3] = {q[2][0] - q[1][0], q[2][1] - q[1][1], q[2][2] - q[1][2]};
                // Cross product of the first two edges, so the corner order decides which way the
                // normal points: (0,0,0), (1,0,0), (1,1,0) gives (0,0,1).
                n[0] = u[1] * v[2] - u[2] * v[1];
                n[1] = u[2] * v[0] - u[0] * v[2];
                n[2] = u[0] * v[1] - u[1] * v[0];
                const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // Corners in one line give a zero length; the factor 1 then avoids a division by
                // zero and leaves the normal zero.
                const float f = length > 0 ? 1.0f / length : 1.0f;
                for (int32_t j = 0; j < 3; ++j) objSetVec(piece, kObjNormals, normal, j, n[j] * f);
                objSetVec(piece, kObjNormals, normal, 3, 1.0f); // computed
            }
            for (int32_t j = 0; j < 3; ++j) n[j] = objVec(piece, kObjNormals, normal, j);
            // Chosen so that n·p + D = 0 for points on the plane: normal (0,0,1) through z = 5
            // gives D = -5.
            objSetAtF(piece, kObjPolyPlaneD, k, -(n[0] * q[0][0] + n[1] * q[0][1] + n[2] * q[0][2]));
        }
    }
}
