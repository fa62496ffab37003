#include "vdemo/scene.h"

#include "vdemo/object_testing.h"
#include "vdemo/vdemo_testing.h"
#include "vdemo/view.h"

namespace {

class Scenes : public VdemoTest {
protected:
    void SetUp() override {
        VdemoTest::SetUp();
        masTableClear();
        sceneSetDataFolders(folder() + "/a", folder() + "/b", folder() + "/c");
        base = EngineAllocatedTotal();
    }
    void TearDown() override {
        for (int32_t i = 0; i < masTableCount(); ++i) CloseMasArchive(masTableAt(i));
        masTableClear();
        VdemoTest::TearDown();
    }
    MasArchive* addArchive(const std::vector<MasMember>& members) {
        MasArchive* archive = nullptr;
        EXPECT_GT(OpenMasArchive(writeFile("s" + std::to_string(masTableCount()) + ".mas", masEncode(members)).c_str(),
                                 &archive),
                  0);
        masTableAdd(archive);
        return archive;
    }
    // A piece of `polygons` triangles, each textured with `texture` when given.
    static ObjDescription triangles(int32_t polygons, const char* texture = nullptr) {
        ObjDescription o;
        o.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        o.normals = {{0, 0, 1}};
        for (int32_t i = 0; i < polygons; ++i) {
            ObjPolygon p;
            p.corners = {0, 1, 2};
            p.attr = texture ? 0x0008 : 0x0002;
            o.polygons.push_back(p);
        }
        if (texture) o.textureNames = {texture};
        return o;
    }
    Instance* add(Scene* scene, MasArchive* archive, const char* name) {
        ObjectPiece* piece;
        EXPECT_GT(ReadObjectFromMas(name, &piece, archive), 0);
        return SceneAddInstance(scene, piece);
    }
    int32_t base = 0;
};

std::vector<uint8_t> checker() {
    return pictureEncode(4, 4, std::vector<uint8_t>(16, 9), {});
}

TEST_F(Scenes, TotalsAndBufferSizes) {
    struct Case {
        const char* why;
        uint8_t flags;
        std::vector<int32_t> polygons; // per object
        int32_t polygonTotal, cornerTotal, polygonBuffer, cornerBuffer;
    } cases[] = {
        {"summed, small", 0x40, {10, 20}, 30, 180, 30, 180},
        {"1001 polygons get room for 5000", 0x40, {1001}, 1001, 6006, 5000, 10000},
        {"6000 keep their own", 0x40, {6000}, 6000, 36000, 6000, 36000},
        {"maxima with bit 7", 0x80, {10, 20}, 20, 120, 20, 120},
        {"neither bit: no totals, buffers of one", 0x00, {10, 20}, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        std::vector<MasMember> members;
        for (size_t i = 0; i < c.polygons.size(); ++i)
            members.push_back({"P" + std::to_string(i), objEncode(triangles(c.polygons[i]))});
        MasArchive* archive = addArchive(members);
        Scene* scene;
        ASSERT_EQ(CreateScene(&scene), 0);
        EXPECT_EQ(scene->sceneFlags, 0x40);
        scene->sceneFlags = c.flags;
        for (size_t i = 0; i < c.polygons.size(); ++i) add(scene, archive, ("P" + std::to_string(i)).c_str());
        ASSERT_EQ(PrepareScene(scene, nullptr), 0) << c.why;
        EXPECT_EQ(scene->objectTotal, int32_t(c.polygons.size())) << c.why;
        EXPECT_EQ(scene->polygonTotal, c.polygonTotal) << c.why;
        EXPECT_EQ(scene->cornerTotal, c.cornerTotal) << c.why;
        EXPECT_EQ(scene->polygonBuffer, c.polygonBuffer) << c.why;
        EXPECT_EQ(scene->cornerBuffer, c.cornerBuffer) << c.why;
        EXPECT_EQ(scene->textureCount, 0) << c.why;
        EXPECT_EQ(scene->textures, nullptr) << c.why;
        FreeScene(scene);
        CloseMasArchive(archive);
        masTableClear();
        EXPECT_EQ(EngineAllocatedTotal(), base) << c.why;
    }
}

TEST_F(Scenes, ATextureUsedTwiceLoadsOnceAndPolygonsGetItsIndex) {
    MasArchive* archive = addArchive({{"A", objEncode(triangles(2, "CHECKER"))},
                                      {"B", objEncode(triangles(3, "CHECKER"))},
                                      {"C", objEncode(triangles(1, "RING"))},
                                      {"CHECKER.BTM", checker()},
                                      {"RING.PCX", checker()}});
    Scene* scene;
    CreateScene(&scene);
    add(scene, archive, "A");
    Instance* b = add(scene, archive, "B");
    Instance* c = add(scene, archive, "C");
    ASSERT_EQ(PrepareScene(scene, nullptr), 0);
    EXPECT_EQ(scene->textureCount, 2);
    EXPECT_EQ(scene->textures[0].bitmap.width, 4);
    EXPECT_EQ(scene->textures[0].log2Width, 2);
    EXPECT_EQ(objAt(b->object, kObjPolyTexture, 2), 0);
    EXPECT_EQ(objAt(c->object, kObjPolyTexture, 0), 1);
    EXPECT_EQ(uint32_t(objAt(c->object, kObjPolyAttr, 0)), 0x00080008u); // the stored bits copied up
    FreeScene(scene);
}

TEST_F(Scenes, AMissingTextureIsLookedForInEveryArchiveThenInTheFolders) {
    MasArchive* first = addArchive({{"A", objEncode(triangles(1, "LOOSE"))}});
    addArchive({{"B", objEncode(triangles(1, "SECOND"))}, {"SECOND.BMP", pictureEncode(2, 2, std::vector<uint8_t>(12), {})}});
    Scene* scene;
    CreateScene(&scene);
    add(scene, first, "A");
    add(scene, masTableAt(1), "B");
    EXPECT_EQ(PrepareScene(scene, nullptr), -1); // LOOSE is nowhere
    EXPECT_STREQ(engineLastError().text, ("Could not locate texmap file " + folder() + "/c/LOOSE.\n").c_str());
    FreeScene(scene);
    std::filesystem::create_directories(folder() + "/b");
    writeFile("b/LOOSE.BTM", checker());
    CreateScene(&scene);
    add(scene, first, "A");
    add(scene, masTableAt(1), "B");
    ASSERT_EQ(PrepareScene(scene, nullptr), 0);
    EXPECT_EQ(scene->textureCount, 2);
    EXPECT_EQ(scene->textures[1].bitmap.bits, 24); // the ".BMP" member, blue-green-red
    FreeScene(scene);
}

TEST_F(Scenes, MoreThan256TextureNamesAreRefused) {
    std::vector<MasMember> members;
    for (int32_t i = 0; i < 257; ++i) {
        ObjDescription o = triangles(1, ("T" + std::to_string(i)).c_str());
        members.push_back({"O" + std::to_string(i), objEncode(o)});
    }
    MasArchive* archive = addArchive(members);
    Scene* scene;
    CreateScene(&scene);
    for (int32_t i = 0; i < 257; ++i) add(scene, archive, ("O" + std::to_string(i)).c_str());
    EXPECT_EQ(PrepareScene(scene, nullptr), -1);
    EXPECT_STREQ(engineLastError().text, "More than 256 texture names in the scene\n");
    FreeScene(scene);
}

TEST_F(Scenes, FreeSceneGivesEverythingBack) {
    MasArchive* archive = addArchive({{"A", objEncode(objTestCube())}, {"CHECKER.BTM", checker()}});
    const int32_t before = EngineAllocatedTotal();
    Scene* scene;
    CreateScene(&scene);
    add(scene, archive, "A");
    CreateView(scene);
    ASSERT_EQ(PrepareScene(scene, nullptr), 0);
    FreeScene(scene);
    EXPECT_EQ(EngineAllocatedTotal(), before);
}

} // namespace
