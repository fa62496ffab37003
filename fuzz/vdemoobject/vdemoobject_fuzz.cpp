// The logo demo's object image check on arbitrary members: every element of
// every array of an image it passes is read, through the accessors, by the
// indices the arrays hold, so anything the check let through that points
// outside the image is found by the sanitizers.
#include "vdemo/object.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    // The member's own block, exactly its size, as the reader allocates it.
    std::vector<uint8_t> image(data, data + size);
    if (objCheckImage(image.data(), int32_t(size))) return 0;
    ObjectPiece piece{image.data(), int32_t(size), nullptr};
    const int32_t p = objInt(&piece, kObjPolygonCount);
    const int32_t k = objInt(&piece, kObjTextureNameCount);
    float sum = 0;
    for (int32_t i = 0; i < p; ++i) {
        const int32_t first = objAt(&piece, kObjPolyFirstCorner, i);
        for (int32_t j = 0; j < objAt(&piece, kObjPolyCornerCount, i); ++j) {
            const int32_t v = objAt(&piece, kObjCorners, first + j);
            sum += objVec(&piece, kObjVertices, v, 0) + objAtF(&piece, kObjCornerU, first + j) +
                   objAtF(&piece, kObjCornerV, first + j);
            objSetVec(&piece, kObjXformVertices, v, 7, 0);
            objSetAt(&piece, kObjVertexShade, v, 0);
            const int32_t start = objAt(&piece, kObjAdjacencyStart, v);
            for (int32_t a = 0; a < objAt(&piece, kObjAdjacencyCount, v); ++a)
                sum += objVec(&piece, kObjNormals, objAt(&piece, kObjAdjacency, start + a), 2);
        }
        sum += objVec(&piece, kObjNormals, objAt(&piece, kObjPolyNormal, i), 3);
        for (ObjArray a : {kObjPolyPlaneD, kObjPolyState, kObjPolyColour, kObjPolyTexLevel, kObjPolyAttr})
            objSetAt(&piece, a, i, objAt(&piece, a, i));
        if (objAt(&piece, kObjPolyAttr, i) & 0x18) {
            const int32_t t = objAt(&piece, kObjPolyTexture, i);
            if (t < 0 || t >= k || std::strlen(objTextureName(&piece, t)) >= size_t(kObjTextureNameBytes)) std::abort();
        }
    }
    volatile float sink = sum;
    (void)sink;
    return 0;
}
