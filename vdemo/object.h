// Object images: a 3D object's piece as one memory image, a 172-byte header
// followed by the arrays it points to, stored as an archive member with each
// pointer field holding the array's offset from the image start.
//
// The image is kept exactly as loaded (one engine block); the pointer fields
// stay offsets and are resolved in the accessors below, so the image needs
// no rewriting and no 64-bit addresses in 32-bit words. The chain of pieces
// (`next`) lives in the handle, outside the image. Loading checks the image
// whole before anyone uses it: every array (its count times its element
// size from its offset) lies inside the member, 4-byte aligned and behind the
// header, and every index held in the arrays (corner -> vertex, polygon ->
// corners, normal and texture name, adjacency -> normal) is inside the array
// it points into. objEncode is the writer, from a plain description.
#pragma once

#include "vdemo/mas.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kObjHeaderBytes = 172;
inline constexpr int32_t kObjTextureNameBytes = 12;

// Header fields: byte offsets into the image.
enum ObjField : int32_t {
    kObjBoundsMin = 0,
    kObjBoundsMax = 12,
    kObjRadius = 24,
    kObjCentre = 28,
    kObjNearSq = 40,
    kObjMidSq = 44,
    kObjFarSq = 48,
    kObjDepthBias = 52,
    kObjPieceFlags = 56, // uint16
    kObjVertexCount = 60,
    kObjAdjacencyLength = 96,
    kObjNormalCount = 112,
    kObjPolygonCount = 120,
    kObjTextureNameCount = 160,
};

// The arrays: the header offset of each one's pointer field.
enum ObjArray : int32_t {
    kObjVertices = 64,       // n x {x, y, z, word}
    kObjXformVertices = 68,  // n x 32 bytes
    kObjVertexShade = 72,    // n x int32
    kObjVertexLight = 76,    // n x int32
    kObjVertexOmni = 80,     // n x int32
    kObjAdjacencyStart = 84, // n x int32
    kObjAdjacencyCount = 88, // n x int32
    kObjAdjacency = 92,      // adjacencyLength x int32 (normal indices)
    kObjCorners = 100,       // c x int32 (vertex indices)
    kObjCornerU = 104,       // c x float32
    kObjCornerV = 108,       // c x float32
    kObjNormals = 116,       // m x {x, y, z, computed}
    kObjPolyCornerCount = 124,
    kObjPolyFirstCorner = 128,
    kObjPolyNormal = 132,
    kObjPolyPlaneD = 136,
    kObjPolyState = 140,
    kObjPolyColour = 144,
    kObjPolyTexLevel = 148,
    kObjPolyAttr = 152,
    kObjPolyTexture = 156,
    kObjTextureNames = 164, // k x 12 bytes
};

struct ObjectPiece {
    uint8_t* image;
    int32_t size;
    ObjectPiece* next;
};

// Reads the object `name` (upper-cased in a copy; no "." or one with "VRL")
// from the archive: the member size, -1 for an illegal name, an allocation
// failure, a short read or a malformed image, -2 when it is not there.
int32_t ReadObjectFromMas(const char* name, ObjectPiece** out, MasArchive* archive);
// Frees the piece and the rest of its chain.
void FreeObjectPiece(ObjectPiece* piece);
// Null when the image is sound, else what is wrong with it.
const char* objCheckImage(const uint8_t* image, int32_t size);

// Header fields and array elements (element i of an array of 4-byte words;
// for vertices and normals, word j of element i with objWord4).
int32_t objInt(const ObjectPiece* piece, int32_t field);
float objFloat(const ObjectPiece* piece, int32_t field);
void objSetInt(ObjectPiece* piece, int32_t field, int32_t value);
void objSetFloat(ObjectPiece* piece, int32_t field, float value);
int32_t objCornerTotal(const ObjectPiece* piece);
int32_t objAt(const ObjectPiece* piece, ObjArray array, int32_t i);
float objAtF(const ObjectPiece* piece, ObjArray array, int32_t i);
void objSetAt(ObjectPiece* piece, ObjArray array, int32_t i, int32_t value);
void objSetAtF(ObjectPiece* piece, ObjArray array, int32_t i, float value);
float objVec(const ObjectPiece* piece, ObjArray array, int32_t i, int32_t j);
void objSetVec(ObjectPiece* piece, ObjArray array, int32_t i, int32_t j, float value);
// Texture name i (NUL-terminated inside its 12 bytes).
const char* objTextureName(const ObjectPiece* piece, int32_t i);

// The writer's description of a piece.
struct ObjPolygon {
    std::vector<int32_t> corners; // vertex indices
    std::vector<float> u, v;      // per corner
    int32_t normal = 0;
    int32_t attr = 0;
    int32_t colour = 0;
    int32_t texture = 0; // texture-name index
};
struct ObjDescription {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 3>> normals;
    std::vector<ObjPolygon> polygons;
    std::vector<std::string> textureNames; // at most 11 characters
};
// The member image, with zeroed room for the run-time arrays and each
// vertex's adjacency from the polygons around it.
std::vector<uint8_t> objEncode(const ObjDescription& object);
