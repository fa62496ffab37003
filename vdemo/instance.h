// Instances: a placed object (its chain of pieces) in the scene's tree of
// children and siblings, with its matrix, angles, flags and name; and the
// setters the demo uses on whole subtrees: visibility, polygon attributes,
// polygon colours, bounds, baking the matrix into the vertices and the
// polygons' planes; the rotation from the angles and the test of a piece
// against a view.
//
// Instances and their pieces come from EngineAlloc and are freed with their
// subtree (FreeInstanceTree), which the scene does at its end.
#pragma once

#include "vdemo/object.h"

#include <cstdint>

enum InstanceFlag : uint16_t {
    kInstRelight = 0x0001,
    kInstHidden = 0x0002,
    kInstNotDrawn = 0x0004,
    kInstOwnMatrix = 0x0008,
    kInstMoved = 0x0010,
    kInstFacesView = 0x0100,
};

struct View;
struct InstanceGroup;

struct Instance {
    float matrix[16]; // rows 0-2 rotation, row 3 position (x, y, z, 1)
    int32_t clipPlanes;
    float angles[3];
    uint16_t instFlags;
    char instName[12];
    View* attachedView;
    InstanceGroup* group;
    ObjectPiece* object;
    Instance* firstChild;
    Instance* nextSibling;
};

// A new instance of the object (null, with the last error, when memory is short).
Instance* NewInstance(ObjectPiece* object);
// Frees the instance, its children and siblings below it, and their pieces.
void FreeInstanceTree(Instance* instance);

int32_t SetPosition(float x, float y, float z, Instance* instance);
int32_t SetAngles(float a, float b, float c, Instance* instance);
int32_t AddAngles(float da, float db, float dc, Instance* instance);
// The three rotation rows of m (a 4x4 row-major matrix) from angles a, b, c.
void RotationRows(float a, float b, float c, float* m);
// p x m (the row form: x row0 + y row1 + z row2 + row3).
void MatrixPoint(const float* m, const float* p, float* out);

enum PieceVisibilityCode : int32_t {
    kPieceInside = 1,
    kPieceOutside = 2,
    kPieceCrossing = 4,
    kPieceBeyond = 512,
};
// Where the piece (through m into camera space) lies against the view's
// first planeCount planes; *distance gets its centre's squared distance
// plus its depth bias (left alone for a piece without extent).
int32_t PieceVisibility(const View* view, const ObjectPiece* piece, const float* m, float* distance,
                        int32_t planeCount);

// Instances kept together: their bounds (min, max, radius, centre, in
// world space) let the renderer skip them all when the box is out of view.
struct InstanceGroup {
    float boundsMin[3], boundsMax[3];
    float radius;
    float centre[3];
    uint8_t groupFlags; // bit 1 never visible
    Instance* instances; // chained through nextSibling
    InstanceGroup* nextGroup;
};

// The group's bounds from its instances' pieces through their matrices.
void ComputeGroupBounds(InstanceGroup* group);
// PieceVisibility's test on the group's box without the near and far
// distances; 2 at once for a group that is never visible.
int32_t GroupVisibility(const View* view, const InstanceGroup* group, const float* m, int32_t planeCount);

// The instance's rotation rows from the view's angles (a sprite turned to
// the camera); marks it moved.
void FaceView(Instance* instance, const View* view);
// Bit 4 on the instance and all its descendants.
void MarkMoved(Instance* instance);
// show clears bit 1 (hide sets bits 1 and 2); draw clears bit 2, else sets it.
void SetInstanceVisibility(Instance* instance, int32_t show, int32_t draw);
// attribute = (attribute & ~clear) | set on every polygon below the instance;
// texture bits stay off where the file had none. The instances are relit
// at the next frame.
void SetPolyAttributes(Instance* instance, int32_t set, int32_t clear);
// Bits 0-15 of the colour word of every polygon of piece `pieceIndex`; the
// polygon count, 0 beyond the chain.
int32_t SetPolyColour(Instance* instance, int32_t pieceIndex, int32_t value);
// Bounds, centre, radius and the squared distances of the piece.
void ComputePieceBounds(ObjectPiece* piece, float nearDistance, float middle, float farDistance);
// Every piece's vertices through the matrix (written back), the matrix then identity.
void BakeInstance(Instance* instance);
// Every polygon's plane from the world positions of its first three corners.
void ComputePlanes(Instance* instance, int32_t force);

// Calls visit on the instance, then its children, then its siblings.
template <typename Visit>
void forEachInstance(Instance* instance, Visit&& visit) {
    for (; instance; instance = instance->nextSibling) {
        visit(instance);
        forEachInstance(instance->firstChild, visit);
    }
}
