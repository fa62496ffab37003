// Object images (see object.h).
#include "vdemo/object.h"

#include "vdemo/bytes.h"
#include "vdemo/engine.h"

#include <cstring>

namespace {

// The values index the counts array given to countOf, so each caller lists its counts in this
// order: vertices, adjacency, corners, normals, polygons, texture names.
enum class Count { Vertices, Adjacency, Corners, Normals, Polygons, TextureNames };

// The array value doubles as the byte offset of the header field that holds the array's position
// in the image.
struct ArrayShape {
    ObjArray array;
    Count count;
    int32_t elementBytes;
};

// One table drives both directions: objCheckImage bounds each array by its row, and objEncode lays
// the arrays out in row order. The element sizes are multiples of 4, which objVec relies on when
// it turns them into words.
constexpr ArrayShape kArrays[] = {
    {kObjVertices, Count::Vertices, 16},       {kObjXformVertices, Count::Vertices, 32},
    {kObjVertexShade, Count::Vertices, 4},     {kObjVertexLight, Count::Vertices, 4},
    {kObjVertexOmni, Count::Vertices, 4},      {kObjAdjacencyStart, Count::Vertices, 4},
    {kObjAdjacencyCount, Count::Vertices, 4},  {kObjAdjacency, Count::Adjacency, 4},
    {kObjCorners, Count::Corners, 4},          {kObjCornerU, Count::Corners, 4},
    {kObjCornerV, Count::Corners, 4},          {kObjNormals, Count::Normals, 16},
    {kObjPolyCornerCount, Count::Polygons, 4}, {kObjPolyFirstCorner, Count::Polygons, 4},
    {kObjPolyNormal, Count::Polygons, 4},      {kObjPolyPlaneD, Count::Polygons, 4},
    {kObjPolyState, Count::Polygons, 4},       {kObjPolyColour, Count::Polygons, 4},
    {kObjPolyTexLevel, Count::Polygons, 4},    {kObjPolyAttr, Count::Polygons, 4},
    {kObjPolyTexture, Count::Polygons, 4},     {kObjTextureNames, Count::TextureNames, 12},
};

// The element count of an array of this kind, from the counts in the order
// of Count.
int64_t countOf(Count kind, const std::array<int64_t, 6>& counts) {
    return counts[static_cast<size_t>(kind)];
}

// An array without a row gets the first row's shape, so a new ObjArray needs a row here for its
// stride and bounds to be right.
const ArrayShape& shapeOf(ObjArray array) {
    for (const ArrayShape& shape : kArrays)
        if (shape.array == array) return shape;
    return kArrays[0];
}

int32_t get32(const uint8_t* image, int64_t at) {
    return leGet32(image + at);
}

void set32(uint8_t* image, int64_t at, int32_t value) {
    leSet32(image + at, value);
}

// The corner total of a sound image's polygons.
int64_t cornerSum(const uint8_t* image) {
    const int32_t p = get32(image, kObjPolygonCount);
    const int32_t at = get32(image, kObjPolyCornerCount);
    int64_t c = 0;
    for (int32_t i = 0; i < p; ++i) c += get32(image, at + 4 * int64_t(i));
    return c;
}

// The index counts 4-byte words, not elements. For wider elements the caller scales it first, as
// objVec does. Nothing is range-checked.
int64_t wordAt(const ObjectPiece* piece, ObjArray array, int64_t index) {
    return int64_t(get32(piece->image, array)) + 4 * index;
}

} // namespace

// Returns null for a sound image, otherwise the reason for refusing it. The order matters: counts
// come first, then array bounds, then the indexes stored in the arrays, so each step reads only
// through positions already proven. The accessors below do no checks of their own and depend on
// this having passed.
const char* objCheckImage(const uint8_t* image, int32_t size) {
    if (size < kObjHeaderBytes) return "shorter than its header";
    const int32_t n = get32(image, kObjVertexCount);
    const int32_t adjacency = get32(image, kObjAdjacencyLength);
    const int32_t m = get32(image, kObjNormalCount);
    const int32_t p = get32(image, kObjPolygonCount);
    const int32_t k = get32(image, kObjTextureNameCount);
    if (n < 0 || adjacency < 0 || m < 0 || p < 0 || k < 0) return "a negative count";
    // An empty array passes whatever its position, because no element of it is read. The
    // arithmetic is 64-bit, so a large count cannot wrap: three 16-byte vertices need at + 48 to
    // be within size.
    const auto inside = [&](ObjArray array, int64_t count) {
        if (count == 0) return true;
        const int64_t at = get32(image, array);
        return at >= kObjHeaderBytes && at % 4 == 0 && at + count * shapeOf(array).elementBytes <= size;
    };
    // The polygons' arrays first: the corner total is their sum.
    for (const ArrayShape& shape : kArrays)
        if (shape.count == Count::Polygons && !inside(shape.array, p)) return "a polygon array outside the image";
    const int32_t countAt = get32(image, kObjPolyCornerCount);
    const int32_t firstAt = get32(image, kObjPolyFirstCorner);
    int64_t c = 0;
    for (int32_t i = 0; i < p; ++i) {
        const int32_t count = get32(image, countAt + 4 * int64_t(i));
        if (count < 1) return "a polygon without corners";
        c += count;
        // Each corner takes 4 bytes in each of three arrays, so a total above the image size can
        // never fit. Stopping here also keeps the sum small.
        if (c > size) return "more corners than the image holds";
    }
    // The corner total is known only now, so this pass can bound the corner arrays along with the
    // rest.
    for (const ArrayShape& shape : kArrays) {
        if (!inside(shape.array, countOf(shape.count, {n, adjacency, c, m, p, k}))) return "an array outside the image";
    }
    // Usable only below the bounds checks, since it follows the array position in the header
    // without testing it.
    const auto word = [&](ObjArray array, int64_t i) { return get32(image, get32(image, array) + 4 * i); };
    for (int64_t i = 0; i < c; ++i)
        if (word(kObjCorners, i) < 0 || word(kObjCorners, i) >= n) return "a corner outside the vertices";
    for (int32_t i = 0; i < p; ++i) {
        // A polygon's corners are a run of the shared corner arrays, and the whole run must lie
        // within the total. With 7 corners, first 3 and count 4 is accepted, first 4 and count 4
        // is not. Runs may overlap or come in any order.
        const int64_t first = get32(image, firstAt + 4 * int64_t(i));
        if (first < 0 || first + word(kObjPolyCornerCount, i) > c) return "a polygon outside the corners";
        if (word(kObjPolyNormal, i) < 0 || word(kObjPolyNormal, i) >= m) return "a polygon normal outside the normals";
        const int32_t texture = word(kObjPolyTexture, i);
        // The texture index matters only when either bit of 0x18 is set in the attribute; other
        // polygons may hold any value there, even -1.
        if ((word(kObjPolyAttr, i) & 0x18) && (texture < 0 || texture >= k))
            return "a polygon texture outside the names";
    }
    // A vertex with count 0 may start right at the end of the adjacency array.
    for (int64_t i = 0; i < n; ++i) {
        const int64_t start = word(kObjAdjacencyStart, i), count = word(kObjAdjacencyCount, i);
        if (start < 0 || count < 0 || start + count > adjacency) return "a vertex's adjacency outside its array";
    }
    // Adjacency values are indexes into the normals, not into the polygons or vertices.
    for (int64_t i = 0; i < adjacency; ++i)
        if (word(kObjAdjacency, i) < 0 || word(kObjAdjacency, i) >= m) return "an adjacency outside the normals";
    const int32_t namesAt = get32(image, kObjTextureNames);
    // objTextureName hands out these bytes as a C string, so each needs a NUL within its own slot.
    for (int64_t i = 0; i < k; ++i)
        if (!std::memchr(image + namesAt + kObjTextureNameBytes * i, 0, kObjTextureNameBytes))
            return "a texture name without its end";
    return nullptr;
}

// Returns the image size on success, -2 when the member is not found and -1 for other failures. On
// success the caller owns the piece and gives it back through FreeObjectPiece. A null archive ends
// as not found, because MasFind returns null for it.
int32_t ReadObjectFromMas(const char* name, ObjectPiece** out, MasArchive* archive) {
    *out = nullptr;
    char upper[kMasNameBytes];
    const bool fits = masUpperName(name, upper);
    // A name may have no dot at all, but with one it must contain VRL somewhere. The test runs on
    // the upper-cased copy, so "car.vrl" passes and "car.txt" does not. The fits test has to come
    // first, as upper is not filled when the name is refused.
    if (!fits || (std::strchr(upper, '.') && !std::strstr(upper, "VRL"))) {
        SetLastError(3, "Illegal object file name %s\n", name);
        return -1;
    }
    const MasEntry* entry = MasFind(archive, upper);
    if (!entry) {
        SetLastError(3, "File %s not found in MAS file\n", upper);
        return -2;
    }
    auto* piece = static_cast<ObjectPiece*>(EngineAlloc(sizeof(ObjectPiece)));
    auto* image = static_cast<uint8_t*>(EngineAlloc(entry->size));
    // Either allocation can fail alone, so both pointers are released.
    if (!piece || !image) {
        EngineFree(piece);
        EngineFree(image);
        SetLastError(3, "Error allocating memory for object file %s.\n", upper);
        return -1;
    }
    if (!masRead(archive, entry, 0, image, entry->size)) {
        EngineFree(piece);
        EngineFree(image);
        SetLastError(3, "Error reading object file %s.\n", upper);
        return -1;
    }
    // The image is checked before the piece reaches the caller, since every accessor follows its
    // counts and positions blindly. A member of size 0 is caught here as shorter than the header.
    if (const char* why = objCheckImage(image, entry->size)) {
        EngineFree(piece);
        EngineFree(image);
        SetLastError(3, "Bad object file %s: %s.\n", upper, why);
        return -1;
    }
    // From here the piece owns the image. It starts as a chain of one.
    piece->image = image;
    piece->size = entry->size;
    piece->next = nullptr;
    *out = piece;
    return entry->size;
}

// Frees the whole chain from this piece on, not just one piece; null is an empty chain. The link
// is read before its piece is freed. Images must come from EngineAlloc, unlike the borrowed one in
// objEncode.
void FreeObjectPiece(ObjectPiece* piece) {
    while (piece) {
        ObjectPiece* next = piece->next;
        EngineFree(piece->image);
        EngineFree(piece);
        piece = next;
    }
}

// The field is a byte offset into the image, not an index.
int32_t objInt(const ObjectPiece* piece, int32_t field) {
    return get32(piece->image, field);
}

float objFloat(const ObjectPiece* piece, int32_t field) {
    float value;
    // The copy avoids reading a byte buffer through a float pointer, which the aliasing and
    // alignment rules forbid. It takes the bytes in host order, while the integers are decoded as
    // little-endian.
    std::memcpy(&value, piece->image + field, 4);
    return value;
}

// Writing a count or an array position this way changes what the other accessors follow, and
// objCheckImage is not run again.
void objSetInt(ObjectPiece* piece, int32_t field, int32_t value) {
    set32(piece->image, field, value);
}

void objSetFloat(ObjectPiece* piece, int32_t field, float value) {
    std::memcpy(piece->image + field, &value, 4);
}

// Adds up the polygons on each call, so a loop should keep the result. The narrowing is sound for
// a checked image, whose total cannot exceed its size.
int32_t objCornerTotal(const ObjectPiece* piece) {
    return static_cast<int32_t>(cornerSum(piece->image));
}

// For arrays with elements wider than 4 bytes, i counts words, so vertex 2 begins at i = 8 in
// kObjVertices.
int32_t objAt(const ObjectPiece* piece, ObjArray array, int32_t i) {
    return get32(piece->image, wordAt(piece, array, i));
}

float objAtF(const ObjectPiece* piece, ObjArray array, int32_t i) {
    float value;
    std::memcpy(&value, piece->image + wordAt(piece, array, i), 4);
    return value;
}

void objSetAt(ObjectPiece* piece, ObjArray array, int32_t i, int32_t value) {
    set32(piece->image, wordAt(piece, array, i), value);
}

void objSetAtF(ObjectPiece* piece, ObjArray array, int32_t i, float value) {
    std::memcpy(piece->image + wordAt(piece, array, i), &value, 4);
}

// Component j of element i, with the stride taken from the shape table. Element 2, component 1 is
// word 2 * 4 + 1 = 9 of the 16-byte normals, but word 2 * 8 + 1 = 17 of the 32-byte transformed
// vertices.
float objVec(const ObjectPiece* piece, ObjArray array, int32_t i, int32_t j) {
    return objAtF(piece, array, i * (shapeOf(array).elementBytes / 4) + j);
}

void objSetVec(ObjectPiece* piece, ObjArray array, int32_t i, int32_t j, float value) {
    objSetAtF(piece, array, i * (shapeOf(array).elementBytes / 4) + j, value);
}

// Points into the image, so it lives only as long as the piece.
const char* objTextureName(const ObjectPiece* piece, int32_t i) {
    return reinterpret_cast<const char*>(piece->image + get32(piece->image, kObjTextureNames) +
                                         int64_t(kObjTextureNameBytes) * i);
}

// Sizes everything first, lays out the arrays, then fills them through the same accessors the
// readers use. Polygon indexes are stored as given, so a description with a corner outside the
// vertices yields an image that objCheckImage refuses.
std::vector<uint8_t> objEncode(const ObjDescription& object) {
    const int32_t n = static_cast<int32_t>(object.vertices.size());
    const int32_t m = static_cast<int32_t>(object.normals.size());
    const int32_t p = static_cast<int32_t>(object.polygons.size());
    const int32_t k = static_cast<int32_t>(object.textureNames.size());
    int32_t c = 0;
    for (const ObjPolygon& polygon : object.polygons) c += static_cast<int32_t>(polygon.corners.size());
    // Each vertex's adjacency: the normals of the polygons that use it.
    std::vector<std::vector<int32_t>> around(static_cast<size_t>(n));
    // A normal is added once per use, so polygons sharing a normal put it in a vertex's list
    // repeatedly. Corners outside the vertices are skipped, as they have no list.
    for (const ObjPolygon& polygon : object.polygons)
        for (int32_t v : polygon.corners)
            if (v >= 0 && v < n) around[size_t(v)].push_back(polygon.normal);
    int32_t adjacency = 0;
    for (const auto& list : around) adjacency += static_cast<int32_t>(list.size());

    std::vector<uint8_t> image(kObjHeaderBytes);
    // The position is recorded before the image grows, so it is the new array's first byte.
    // Growing fills with zeros, which is the final content of arrays not written below, such as
    // the transformed vertices and plane distances. It can also move the buffer, hence the fresh
    // image.data() each time.
    const auto place = [&](ObjArray array, int64_t count) {
        set32(image.data(), array, static_cast<int32_t>(image.size()));
        image.resize(image.size() + size_t(count * shapeOf(array).elementBytes));
    };
    for (const ArrayShape& shape : kArrays) {
        place(shape.array, countOf(shape.count, {n, adjacency, c, m, p, k}));
    }
    set32(image.data(), kObjVertexCount, n);
    set32(image.data(), kObjAdjacencyLength, adjacency);
    set32(image.data(), kObjNormalCount, m);
    set32(image.data(), kObjPolygonCount, p);
    set32(image.data(), kObjTextureNameCount, k);
    // A borrowed view that lets the setters work on the vector. It must come after the last
    // resize, which could leave its pointer dangling, and must not go to FreeObjectPiece.
    ObjectPiece piece{image.data(), static_cast<int32_t>(image.size()), nullptr};
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < 3; ++j) objSetVec(&piece, kObjVertices, i, j, object.vertices[size_t(i)][size_t(j)]);
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < 3; ++j) objSetVec(&piece, kObjNormals, i, j, object.normals[size_t(i)][size_t(j)]);
    // Runs on across vertices, so each start is the sum of the earlier lists: lengths 2 and 3 give
    // starts 0 and 2.
    int32_t entry = 0;
    for (int32_t i = 0; i < n; ++i) {
        objSetAt(&piece, kObjAdjacencyStart, i, entry);
        objSetAt(&piece, kObjAdjacencyCount, i, static_cast<int32_t>(around[size_t(i)].size()));
        for (int32_t normal : around[size_t(i)]) objSetAt(&piece, kObjAdjacency, entry++, normal);
    }
    // Likewise runs on across polygons: a triangle and then a quad get first corners 0 and 3, and
    // the total is 7.
    int32_t corner = 0;
    for (int32_t i = 0; i < p; ++i) {
        const ObjPolygon& polygon = object.polygons[size_t(i)];
        objSetAt(&piece, kObjPolyCornerCount, i, static_cast<int32_t>(polygon.corners.size()));
        objSetAt(&piece, kObjPolyFirstCorner, i, corner);
        objSetAt(&piece, kObjPolyNormal, i, polygon.normal);
        objSetAt(&piece, kObjPolyColour, i, polygon.colour);
        objSetAt(&piece, kObjPolyAttr, i, polygon.attr);
        objSetAt(&piece, kObjPolyTexture, i, polygon.texture);
        for (size_t j = 0; j < polygon.corners.size(); ++j, ++corner) {
            objSetAt(&piece, kObjCorners, corner, polygon.corners[j]);
            // A polygon may give fewer texture coordinates than corners, or none; the rest become
            // 0.
            objSetAtF(&piece, kObjCornerU, corner, j < polygon.u.size() ? polygon.u[j] : 0.0f);
            objSetAtF(&piece, kObjCornerV, corner, j < polygon.v.size() ? polygon.v[j] : 0.0f);
        }
    }
    const int32_t namesAt = get32(image.data(), kObjTextureNames);
    for (int32_t i = 0; i < k; ++i) {
        const std::string& name = object.textureNames[size_t(i)];
        // A longer name is cut one byte short of its slot, so the zero already there ends it and
        // the image passes the name check.
        std::memcpy(image.data() + namesAt + kObjTextureNameBytes * i, name.data(),
                    name.size() < size_t(kObjTextureNameBytes) ? name.size() : size_t(kObjTextureNameBytes - 1));
    }
    return image;
}
