/*
 * Runs object images through the writer, the checker and the loader. objEncode turns the test cube
 * into a member, the fixture's open wraps it in an archive on disk, ReadObjectFromMas loads it,
 * and the accessors read it back for comparison with the description. The refusal test starts from
 * one good image and patches a single word per case, so each failure has one cause.
 * EngineAllocatedTotal, taken once the archive is open, shows that a freed piece and a refused
 * load both leave no block behind.
 */
#include "vdemo/object.h"

#include "vdemo/object_testing.h"
#include "vdemo/vdemo_testing.h"

#include <cstring>

namespace {

class Objects : public VdemoTest {
protected:
    // An archive of these members, opened.
    MasArchive* open(const std::vector<MasMember>& members) {
        // Starts as null, so a failed open returns null. EXPECT_GT is used because a fatal ASSERT
        // cannot stand in a function that returns a value. The caller closes the archive.
        MasArchive* archive = nullptr;
        EXPECT_GT(OpenMasArchive(writeFile("o.mas", masEncode(members)).c_str(), &archive), 0);
        return archive;
    }
};

// Copies bytes, so `at` need not be aligned. Nothing checks the range: `at` may be at most the
// image size less 4.
void put32(std::vector<uint8_t>& image, int64_t at, int32_t value) {
    std::memcpy(image.data() + at, &value, 4);
}
int32_t get32(const std::vector<uint8_t>& image, int64_t at) {
    int32_t value;
    std::memcpy(&value, image.data() + at, 4);
    return value;
}

TEST_F(Objects, ACubeRoundTrips) {
    const ObjDescription cube = objTestCube();
    const std::vector<uint8_t> image = objEncode(cube);
    MasArchive* archive = open({{"CUBE", image}});
    // Taken after the archive is open, so the difference at the end counts the piece alone.
    const int32_t base = EngineAllocatedTotal();
    ObjectPiece* piece;
    // The lower-case name must find the member CUBE. This is an ASSERT because `piece` is not set
    // beforehand and everything below reads through it.
    ASSERT_EQ(ReadObjectFromMas("cube", &piece, archive), int32_t(image.size()));
    EXPECT_EQ(piece->next, nullptr);
    EXPECT_EQ(objInt(piece, kObjVertexCount), 8);
    EXPECT_EQ(objInt(piece, kObjPolygonCount), 6);
    EXPECT_EQ(objCornerTotal(piece), 24);
    // Six faces of four corners give 24 adjacency entries, the same as three faces at each of the
    // eight vertices.
    EXPECT_EQ(objInt(piece, kObjAdjacencyLength), 24);
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(objVec(piece, kObjVertices, i, j), cube.vertices[i][j]);
    // Polygons share one corner array: corner j of polygon f is element first + j, and the u
    // values are indexed the same way.
    for (int32_t f = 0; f < 6; ++f) {
        const int32_t first = objAt(piece, kObjPolyFirstCorner, f);
        EXPECT_EQ(objAt(piece, kObjPolyCornerCount, f), 4);
        for (int32_t j = 0; j < 4; ++j) {
            EXPECT_EQ(objAt(piece, kObjCorners, first + j), cube.polygons[f].corners[j]);
            EXPECT_EQ(objAtF(piece, kObjCornerU, first + j), cube.polygons[f].u[j]);
        }
        EXPECT_EQ(objAt(piece, kObjPolyNormal, f), f);
        EXPECT_EQ(objAt(piece, kObjPolyAttr, f), cube.polygons[f].attr);
        EXPECT_EQ(objAt(piece, kObjPolyColour, f), 10 + f);
        EXPECT_EQ(objVec(piece, kObjNormals, f, 0), cube.normals[f][0]);
    }
    // Every corner of the cube has three faces around it.
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(objAt(piece, kObjAdjacencyCount, i), 3);
    EXPECT_STREQ(objTextureName(piece, 0), "CHECKER");
    FreeObjectPiece(piece);
    EXPECT_EQ(EngineAllocatedTotal(), base);
    CloseMasArchive(archive);
}

TEST_F(Objects, NamesAreCheckedBeforeTheSearch) {
    MasArchive* archive = open({{"CUBE", objEncode(objTestCube())}, {"CUBE.VRL", objEncode(objTestCube())}});
    struct Case {
        const char* name;
        // A 0 here stands for success; the loader itself returns the member's size, so the loop
        // tests for a value above 0.
        int32_t result;
    } cases[] = {{"CUBE", 0}, {"cube.vrl", 0}, {"CUBE.OBJ", -1}, {"", -1}, {"SPHERE", -2},
                 {"A.NAME.LONGER.THAN.15", -1}};
    for (const Case& c : cases) {
        ObjectPiece* piece = nullptr;
        const int32_t result = ReadObjectFromMas(c.name, &piece, archive);
        if (c.result == 0) {
            EXPECT_GT(result, 0) << c.name;
        } else {
            EXPECT_EQ(result, c.result) << c.name;
            EXPECT_EQ(piece, nullptr) << c.name;
            EXPECT_EQ(engineLastError().level, 3) << c.name;
        }
        FreeObjectPiece(piece);
    }
    ObjectPiece* piece;
    // The two messages quote different strings: an illegal name appears as the caller wrote it, a
    // missing one in its upper-case copy. Both reads fail, so there is no piece to free.
    ReadObjectFromMas("cube.obj", &piece, archive);
    EXPECT_STREQ(engineLastError().text, "Illegal object file name cube.obj\n");
    ReadObjectFromMas("sphere", &piece, archive);
    EXPECT_STREQ(engineLastError().text, "File SPHERE not found in MAS file\n");
    CloseMasArchive(archive);
}

TEST_F(Objects, OffsetsAndIndicesOutsideTheImageAreRefused) {
    const std::vector<uint8_t> good = objEncode(objTestCube());
    // The header's pointer fields hold offsets from the image start, so corners + 4 * 5 below is
    // the byte position of corner element 5.
    const int32_t corners = get32(good, kObjCorners);
    const int32_t polyFirst = get32(good, kObjPolyFirstCorner);
    const int32_t polyCount = get32(good, kObjPolyCornerCount);
    const int32_t polyNormal = get32(good, kObjPolyNormal);
    const int32_t polyTexture = get32(good, kObjPolyTexture);
    const int32_t adjacency = get32(good, kObjAdjacency);
    const int32_t names = get32(good, kObjTextureNames);
    // Each case overwrites one 32-bit word. The values sit just outside a limit where they can:
    // vertex index 8 with vertices 0 to 7, or a polygon starting at corner 22, whose four corners
    // would end at 26 of 24. Offset size - 16 leaves room for one 16-byte vertex, not eight. The
    // huge counts try the size arithmetic.
    struct Case {
        const char* why;
        int64_t at;
        int32_t value;
    } cases[] = {
        {"vertices past the end", kObjVertices, int32_t(good.size()) - 16},
        {"vertices inside the header", kObjVertices, 8},
        {"an unaligned array", kObjNormals, get32(good, kObjNormals) + 2},
        {"a negative offset", kObjPolyAttr, -64},
        {"a huge vertex count", kObjVertexCount, 0x7FFFFFF},
        {"a negative polygon count", kObjPolygonCount, -1},
        {"a corner past the vertices", corners + 4 * 5, 8},
        {"a negative corner", corners, -1},
        {"a polygon past the corners", polyFirst + 4 * 5, 22},
        {"a polygon without corners", polyCount + 4 * 2, 0},
        {"a huge corner count", polyCount, 0x7FFFFFF0},
        {"a normal past the normals", polyNormal + 4, 6},
        {"a texture past the names", polyTexture + 4 * 3, 1},
        {"an adjacency past the normals", adjacency + 4 * 7, 99},
        {"a vertex's adjacency past its array", get32(good, kObjAdjacencyStart) + 4 * 7, 23},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = good;
        put32(image, c.at, c.value);
        // The checker is asked directly first, then the same bytes go through the loader, which
        // must also return -1, leave `piece` null and give its block back.
        EXPECT_NE(objCheckImage(image.data(), int32_t(image.size())), nullptr) << c.why;
        MasArchive* archive = open({{"BAD", image}});
        const int32_t base = EngineAllocatedTotal();
        ObjectPiece* piece = nullptr;
        EXPECT_EQ(ReadObjectFromMas("BAD", &piece, archive), -1) << c.why;
        EXPECT_EQ(piece, nullptr) << c.why;
        EXPECT_EQ(EngineAllocatedTotal(), base) << c.why;
        CloseMasArchive(archive);
    }
    // Fills all 12 bytes of the name, so no NUL is left inside them. It stands apart from the
    // table because it changes more than one word.
    std::vector<uint8_t> unended = good;
    std::memset(unended.data() + names, 'A', kObjTextureNameBytes);
    EXPECT_STREQ(objCheckImage(unended.data(), int32_t(unended.size())), "a texture name without its end");
    // Only the size passed is cut here while the bytes stay whole, so the checker has to go by the
    // size it is given.
    EXPECT_NE(objCheckImage(good.data(), kObjHeaderBytes - 1), nullptr);
    EXPECT_NE(objCheckImage(good.data(), int32_t(good.size()) - 1), nullptr);
}

// Zero polygons are legal although a polygon with zero corners is not. The corner, normal and
// texture-name arrays are empty too, and the one vertex has no adjacency.
TEST_F(Objects, APieceWithoutPolygonsLoads) {
    ObjDescription empty;
    empty.vertices = {{0, 0, 0}};
    MasArchive* archive = open({{"EMPTY", objEncode(empty)}});
    ObjectPiece* piece;
    ASSERT_GT(ReadObjectFromMas("EMPTY", &piece, archive), 0);
    EXPECT_EQ(objInt(piece, kObjPolygonCount), 0);
    EXPECT_EQ(objCornerTotal(piece), 0);
    FreeObjectPiece(piece);
    CloseMasArchive(archive);
}

} // namespace
