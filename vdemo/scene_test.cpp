/*
 * Builds small scenes from objects and pictures encoded in memory, prepares them and reads back
 * what preparation or rendering left in the scene and its pieces. The usual path is to write an
 * archive into the test's folder, open it into the archive table, read pieces from it into a
 * scene, call PrepareScene and free the scene. The archive table and the data folders are shared
 * by all scenes, so the fixture resets both around every test. Two tests also compare the engine's
 * allocated total before and after to show that nothing is left behind.
 */
#include "vdemo/scene.h"

#include "vdemo/object_testing.h"
#include "vdemo/render.h"
#include "vdemo/vdemo_testing.h"
#include "vdemo/view.h"

namespace {

// Each test begins with an empty archive table and three data folders under its own folder. Those
// folders are only named here, not created, so a loose file is found only once a test writes it.
class Scenes : public VdemoTest {
protected:
    void SetUp() override {
        VdemoTest::SetUp();
        // Slot numbers have to begin at 0, as addArchive names its files by them and some tests
        // ask for slot 1 directly.
        masTableClear();
        sceneSetDataFolders(folder() + "/a", folder() + "/b", folder() + "/c");
        // Taken before any archive is opened, so it can be compared only after a test has closed
        // its own.
        base = EngineAllocatedTotal();
    }
    void TearDown() override {
        // Closes whatever is still in the table. A test that closes an archive itself must clear
        // the table too, or the archive would be closed twice.
        for (int32_t i = 0; i < masTableCount(); ++i) CloseMasArchive(masTableAt(i));
        masTableClear();
        VdemoTest::TearDown();
    }
    MasArchive* addArchive(const std::vector<MasMember>& members) {
        MasArchive* archive = nullptr;
        // The file is named after the slot the archive will get, s0.mas then s1.mas, so archives
        // open at the same time do not overwrite each other.
        EXPECT_GT(OpenMasArchive(writeFile("s" + std::to_string(masTableCount()) + ".mas", masEncode(members)).c_str(),
                                 &archive),
                  0);
        masTableAdd(archive);
        return archive;
    }
    // A piece of `polygons` triangles, each textured with `texture` when given.
    static ObjDescription triangles(int32_t polygons, const char* texture = nullptr) {
        // All the triangles share three vertices, so the polygon count can be large while the
        // piece stays small.
        ObjDescription o;
        o.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        o.normals = {{0, 0, 1}};
        for (int32_t i = 0; i < polygons; ++i) {
            ObjPolygon p;
            p.corners = {0, 1, 2};
            // Bit 3 is one of the two that make PrepareScene resolve a texture name; bit 1 alone
            // makes it pass the polygon over.
            p.attr = texture ? 0x0008 : 0x0002;
            o.polygons.push_back(p);
        }
        if (texture) o.textureNames = {texture};
        return o;
    }
    Instance* add(Scene* scene, MasArchive* archive, const char* name) {
        ObjectPiece* piece;
        // The piece belongs to the scene from here on and is freed with it, so a test that builds
        // a second scene has to read its pieces again.
        EXPECT_GT(ReadObjectFromMas(name, &piece, archive), 0);
        return SceneAddInstance(scene, piece);
    }
    int32_t base = 0;
};

std::vector<uint8_t> checker() {
    // Sixteen bytes for 4 x 4 pixels, all alike: the tests look at the picture's size and where it
    // was found, not at what it shows.
    return pictureEncode(4, 4, std::vector<uint8_t>(16, 9), {});
}

TEST_F(Scenes, TotalsAndBufferSizes) {
    // The corner figures are polygons x 3 x 2. For 1001 triangles that is 6006, past the 5000
    // limit and so raised to 10000; for 6000 it is 36000, already above 10000 and kept.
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
        // Replaces the default summing bit, and has to happen before preparation, which reads the
        // flags once.
        scene->sceneFlags = c.flags;
        for (size_t i = 0; i < c.polygons.size(); ++i) add(scene, archive, ("P" + std::to_string(i)).c_str());
        ASSERT_EQ(PrepareScene(scene, nullptr), 0) << c.why;
        EXPECT_EQ(scene->objectTotal, int32_t(c.polygons.size())) << c.why;
        EXPECT_EQ(scene->polygonTotal, c.polygonTotal) << c.why;
        EXPECT_EQ(scene->cornerTotal, c.cornerTotal) << c.why;
        EXPECT_EQ(scene->polygonBuffer, c.polygonBuffer) << c.why;
        EXPECT_EQ(scene->cornerBuffer, c.cornerBuffer) << c.why;
        EXPECT_EQ(scene->textureCount, 0) << c.why;
        // The texture array is allocated only when there is a name to load, so untextured pieces
        // leave it null.
        EXPECT_EQ(scene->textures, nullptr) << c.why;
        FreeScene(scene);
        // The archive was opened after base was taken, so it must be closed before the totals are
        // compared. Clearing the table also lets the next case start at slot 0 again.
        CloseMasArchive(archive);
        masTableClear();
        EXPECT_EQ(EngineAllocatedTotal(), base) << c.why;
    }
}

TEST_F(Scenes, ATextureUsedTwiceLoadsOnceAndPolygonsGetItsIndex) {
    // Pieces A and B each carry their own name list with the same entry. The pictures are stored
    // under names with different endings, while the pieces give the name without one.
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
    // CHECKER is met first and becomes 0, RING becomes 1. Piece C's polygon held 0, the place in
    // its own list, so reading 1 shows that the index was translated.
    EXPECT_EQ(objAt(b->object, kObjPolyTexture, 2), 0);
    EXPECT_EQ(objAt(c->object, kObjPolyTexture, 0), 1);
    EXPECT_EQ(uint32_t(objAt(c->object, kObjPolyAttr, 0)), 0x00080008u); // the stored bits copied up
    FreeScene(scene);
}

TEST_F(Scenes, AMissingTextureIsLookedForInEveryArchiveThenInTheFolders) {
    // LOOSE is in neither archive and SECOND only in the second one, so one scene needs both the
    // step to a later archive and the step to the folders.
    MasArchive* first = addArchive({{"A", objEncode(triangles(1, "LOOSE"))}});
    addArchive({{"B", objEncode(triangles(1, "SECOND"))}, {"SECOND.BMP", pictureEncode(2, 2, std::vector<uint8_t>(12), {})}});
    Scene* scene;
    CreateScene(&scene);
    add(scene, first, "A");
    add(scene, masTableAt(1), "B");
    EXPECT_EQ(PrepareScene(scene, nullptr), -1); // LOOSE is nowhere
    // The folders are tried in order and each failure sets the message anew, so the one that
    // remains names the last folder, c.
    EXPECT_STREQ(engineLastError().text, ("Could not locate texmap file " + folder() + "/c/LOOSE.\n").c_str());
    // Freeing after a failed preparation must work: the first name failed, so the texture count is
    // 0 though the array was allocated.
    FreeScene(scene);
    // The middle folder is used, so the search has to get past a missing file in the first.
    std::filesystem::create_directories(folder() + "/b");
    writeFile("b/LOOSE.BTM", checker());
    CreateScene(&scene);
    add(scene, first, "A");
    add(scene, masTableAt(1), "B");
    ASSERT_EQ(PrepareScene(scene, nullptr), 0);
    EXPECT_EQ(scene->textureCount, 2);
    // SECOND is index 1 because its piece was added second. Its 12 bytes for 2 x 2 pixels are 3 a
    // pixel, hence 24 bits.
    EXPECT_EQ(scene->textures[1].bitmap.bits, 24); // the ".BMP" member, blue-green-red
    FreeScene(scene);
}

TEST_F(Scenes, MoreThan256TextureNamesAreRefused) {
    std::vector<MasMember> members;
    // T0 to T256 are 257 different names, one more than the limit. The archive holds no pictures
    // for them, as the count is refused before any loading begins.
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

// Two triangles on z = 0 over the same three points with their own
// vertices: the first facing -z, the second +z; both textured "WAVE".
ObjDescription twoFaced() {
    ObjDescription o;
    o.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    o.normals = {{0, 0, 1}, {0, 0, -1}};
    // With vertices of its own, each triangle can have its own light levels. The second lists its
    // corners in the opposite order, which turns it to face the other way.
    const std::vector<int32_t> corners[2] = {{0, 1, 2}, {3, 5, 4}};
    for (int32_t i = 0; i < 2; ++i) {
        ObjPolygon p;
        p.corners = corners[i];
        p.u = {0, 1, 0};
        p.v = {0, 0, 1};
        p.normal = i;
        p.attr = 0x0008;
        o.polygons.push_back(p);
    }
    o.textureNames = {"WAVE"};
    return o;
}

std::vector<MasMember> waveMembers() {
    // The frames are named by the base "W" and two digits, as SceneAddAnimTexture is given "W" for
    // its base.
    return {{"P", objEncode(twoFaced())},
            {"W00.BTM", checker()},
            {"W01.BTM", checker()},
            {"W02.BTM", checker()},
            {"WAVE.BTM", checker()}}; // for scenes without the animation
}

// The frame the polygon shows, as its number among the animation's frames.
int32_t frameShown(Scene* scene, Instance* instance, int32_t polygon, bool step) {
    // The difference of the two pointers is the frame number, so this works for the scene's first
    // animation only. With `step` true, a due animation moves on after its current frame has been
    // returned.
    const TextureMap* t = AnimFrameTexture(scene, instance, instance->object, polygon, step);
    return t ? int32_t(t - scene->anims[0].frames) : -1;
}

TEST_F(Scenes, AnimatedTexturesStepByTheirType) {
    const int32_t table[3] = {2, 0, 1}; // steps 0, 1, 2 show frames 2, 0, 1
    // The expected lists also fix what step -1 shows: frame 0, whatever the table says. So the
    // type that hides at the end shows 0 first, then the table's 2, 0, 1.
    const struct {
        int32_t type;
        std::vector<int32_t> frames; // shown before each step
        bool hidden;                 // after them
    } cases[] = {
        {kAnimHold, {2, 0, 1, 1, 1, 1}, false},
        {kAnimBackAndForth, {2, 0, 1, 0, 2, 0, 1, 0}, false}, // steps 0 1 2 -1 0 1 2 -1
        {kAnimOnceThenHide, {0, 2, 0, 1}, true},              // starts at step -1
        {0, {2, 0, 1, 2, 0, 1, 2}, false},
    };
    // One archive serves all the cases, since each scene reads its own piece and frames from it
    // and frees only those.
    MasArchive* archive = addArchive(waveMembers());
    for (const auto& c : cases) {
        Scene* scene;
        CreateScene(&scene);
        Instance* instance = add(scene, archive, "P");
        ASSERT_EQ(SceneAddAnimTexture(scene, "WAVE", "W", 3, table, 3, c.type, 0.0f), 0); // always due
        ASSERT_EQ(PrepareScene(scene, nullptr), 0);
        EXPECT_EQ(scene->textureCount, 0); // the name is the animation's, not a texture's
        EXPECT_EQ(objAt(instance->object, kObjPolyAttr, 0) & 0x400, 0x400);
        EXPECT_EQ(objInt(instance->object, kObjPieceFlags) & 0x40, 0x40);
        std::vector<int32_t> shown;
        // One call for each expected frame. In the hold case the step stops at 2, so frame 1
        // repeats to the end.
        for (size_t i = 0; i < c.frames.size(); ++i) shown.push_back(frameShown(scene, instance, 0, true));
        EXPECT_EQ(shown, c.frames) << c.type;
        // Hiding shows in two places, the instance's flag and bit 2 of the polygon's state; for
        // the other types both must stay clear.
        EXPECT_EQ((instance->instFlags & kInstHidden) != 0, c.hidden) << c.type;
        EXPECT_EQ((objAt(instance->object, kObjPolyState, 0) & 4) != 0, c.hidden) << c.type;
        // Looking without stepping moves nothing.
        const int32_t now = frameShown(scene, instance, 1, false);
        EXPECT_EQ(frameShown(scene, instance, 1, false), now);
        FreeScene(scene);
    }
}

TEST_F(Scenes, AStepIsDueOnceItsTimeHasPassedAndTheRendererTakesIt) {
    MasArchive* archive = addArchive(waveMembers());
    Scene* scene;
    CreateScene(&scene);
    Instance* instance = add(scene, archive, "P");
    const int32_t table[3] = {0, 1, 2};
    ASSERT_EQ(SceneAddAnimTexture(scene, "WAVE", "W", 3, table, 3, 0, 0.5f), 0);
    ASSERT_EQ(PrepareScene(scene, nullptr), 0);
    // No time has passed, so although stepping is allowed the polygon stays at frame 0, which the
    // next line confirms.
    EXPECT_EQ(frameShown(scene, instance, 0, true), 0);
    EXPECT_EQ(frameShown(scene, instance, 0, false), 0); // not due yet
    // Three times 0.2 s make 0.6 s, past the 0.5 s of a step.
    for (int i = 0; i < 3; ++i) AnimAdvance(scene, 0.2f);
    // The step is taken by this call but seen by the next: it still returns 0, the frame before
    // the step.
    EXPECT_EQ(frameShown(scene, instance, 0, true), 0);
    EXPECT_EQ(frameShown(scene, instance, 0, false), 1); // 0.6 s: stepped
    AnimAdvance(scene, 0.2f);                             // the next interval starts at 0.1 s
    // What is left is the excess of 0.6 s over 0.5 s; the 0.2 s of this last call are not part of
    // it.
    EXPECT_FLOAT_EQ(scene->anims[0].elapsed, 0.1f);
    // At 0.1 s no step is due, so asking for one changes nothing.
    EXPECT_EQ(frameShown(scene, instance, 0, true), 1);
    EXPECT_EQ(frameShown(scene, instance, 0, false), 1);

    // A frame of the renderer steps a due animation once, in its first
    // view, and names the frame in the polygon's texture level.
    View* view = CreateView(scene);
    view->farDist = 50000;
    ViewSetFov(1.5707963f, 1.5707963f, view);
    ViewSetWindow(640, 480, 320, 240, view);
    ViewPlace(-0.3f, -0.3f, -5, 0, 0, 0, view); // the camera at (0.3, 0.3, 5), facing the second triangle
    View* second = CreateView(scene); // a second active view steps nothing
    *second = *view;
    // Copying the whole view also copied its link to the next one; clearing it makes this view the
    // end of the list.
    second->nextView = nullptr;
    // Set by hand to exactly one step time, which makes the animation due for the next rendered
    // frame.
    scene->anims[0].elapsed = 0.5f;
    RenderScene(scene);
    // Polygon 1 keeps its own step and was never stepped above, so it starts from frame 0. Had the
    // second view stepped as well, it would show 2.
    EXPECT_EQ(frameShown(scene, instance, 1, false), 1);
    EXPECT_EQ(objAt(instance->object, kObjPolyTexLevel, 1), 1); // no textures: the frames' levels from 0
    FreeScene(scene);
}

TEST_F(Scenes, AnOmniLightsThePolygonsFacingItByDistance) {
    // The figures follow 255 x (1 - h / 100), where 100 is outer minus inner: 20 gives 204, 60
    // gives 102, and 99 gives 2.55, rounded to 3. At the inner radius or closer, and from 100 on,
    // the level is 0.
    const struct {
        float h;
        int32_t level; // inner 10, outer 110, maximum 255
    } falloff[] = {{5, 0}, {10, 0}, {20, 204}, {60, 102}, {99, 3}, {100, 0}, {105, 0}, {110, 0}, {200, 0}};
    OmniLight light{1, 10, 110, {0, 0, 0}, 0, nullptr};
    for (const auto& f : falloff) EXPECT_EQ(OmniLightLevel(&light, f.h, 255), f.level) << f.h;

    // The expected vertex levels below are worked out for a full level of 255.
    engineContext().shadeMax = 255;
    MasArchive* archive = addArchive(waveMembers());
    Scene* scene;
    CreateScene(&scene);
    Instance* instance = add(scene, archive, "P");
    BakeInstance(instance); // the world positions the light is measured in
    // Both calls have to come before PrepareScene, because the light is applied to the instance
    // there.
    ComputePlanes(instance, 1);
    const float at[3] = {0, 0, -10};
    ASSERT_EQ(SceneAddOmniLight(scene, at, 0, 20, &instance, 1), 0);
    // Refused before the scene's list is touched, so the count checked next is still 1.
    EXPECT_EQ(SceneAddOmniLight(scene, at, 20, 20, &instance, 1), -1); // no falloff
    ASSERT_EQ(scene->omniCount, 1);
    ASSERT_EQ(PrepareScene(scene, nullptr), 0);
    // 10 from the light: 255 x (1 - 10 / 20); sqrt(101) away: 127. Only the
    // first triangle has the light on its side.
    const int32_t expected[6] = {128, 127, 127, 0, 0, 0};
    // Checks the omni level and the final shade against the same numbers, as this light is the
    // only thing adding to the shade here.
    const auto check = [&](const char* when) {
        for (int32_t v = 0; v < 6; ++v) {
            EXPECT_EQ(objAt(instance->object, kObjVertexOmni, v), expected[v]) << when << " " << v;
            EXPECT_EQ(objAt(instance->object, kObjVertexShade, v), expected[v]) << when << " " << v;
        }
    };
    check("prepared");
    // Each frame lights afresh: the levels do not pile up.
    CreateView(scene);
    RenderScene(scene);
    RenderScene(scene);
    check("rendered");
    FreeScene(scene);
}

TEST_F(Scenes, FreeSceneGivesEverythingBack) {
    MasArchive* archive = addArchive({{"A", objEncode(objTestCube())}, {"CHECKER.BTM", checker()}});
    addArchive(waveMembers());
    // Taken with both archives open and no scene yet, so unlike base it can be compared while the
    // archives stay open.
    const int32_t before = EngineAllocatedTotal();
    Scene* scene;
    CreateScene(&scene);
    Instance* instance = add(scene, archive, "A");
    add(scene, masTableAt(1), "P");
    CreateView(scene);
    // Two steps over two frames; the third picture in the archive is not used.
    const int32_t table[2] = {0, 1};
    ASSERT_EQ(SceneAddAnimTexture(scene, "WAVE", "W", 2, table, 2, 0, 0.1f), 0);
    const float at[3] = {0, 0, 0};
    ASSERT_EQ(SceneAddOmniLight(scene, at, 0, 5, &instance, 1), 0);
    ASSERT_EQ(PrepareScene(scene, nullptr), 0);
    // By now the scene owns a view, two instances, a still texture, an animation with frames, a
    // light with its list and all the work buffers, so a block missed by FreeScene would show in
    // the total.
    FreeScene(scene);
    EXPECT_EQ(EngineAllocatedTotal(), before);
}

} // namespace
