// The render pipeline: the camera and its planes, the visibility of a
// piece, clipping (the clip table), and whole frames handed to a recording
// driver.
#include "vdemo/render.h"

#include "vdemo/driver.h"
#include "vdemo/object_testing.h"
#include "vdemo/vdemo_testing.h"
#include "vdemo/view.h"

#include <cmath>

namespace {

constexpr float kQuarter = 1.5707963f; // a 90-degree field of view

// What the recording driver was handed: per drawn polygon its attribute and
// its projected vertices.
struct Drawn {
    int32_t attr;
    std::vector<ProjVertex> vertices;
};
std::vector<Drawn> drawn;
int drawCalls = 0;

void record(Scene* scene) {
    ++drawCalls;
    for (int32_t k = 0; k < scene->sortedCount; ++k) {
        const PolySortEntry& s = scene->polySort[k];
        const int32_t run = s.sortPoly >> 16;
        Drawn d{objAt(s.sortPiece, kObjPolyAttr, s.sortPoly & 0xFFFF), {}};
        for (int32_t i = 0; i < scene->projIndex[run]; ++i)
            d.vertices.push_back(scene->projVertices[scene->projFirst[run] + i]);
        drawn.push_back(d);
    }
}

class Render : public VdemoTest {
protected:
    void SetUp() override {
        VdemoTest::SetUp();
        EngineContext& c = engineContext();
        c.screenWidth = 640;
        c.screenHeight = 480;
        c.shadeMax = 255;
        masTableClear();
        RemoveDriver(); // a table that does nothing, but for recording what it is to draw
        DisplayDriver recording = currentDriver();
        recording.drawPolygons = record;
        InstallDriver(recording);
        newScene();
    }
    // A scene with one view at the origin looking down -z, 90 degrees wide and high.
    void newScene() {
        FreeScene(scene);
        ASSERT_EQ(CreateScene(&scene), 0);
        view = CreateView(scene);
        view->farDist = 50000;
        ViewSetFov(kQuarter, kQuarter, view);
        ViewSetWindow(640, 480, 320, 240, view);
        ViewPlace(0, 0, 0, 0, 0, 0, view);
        drawn.clear();
        drawCalls = 0;
    }
    void TearDown() override {
        FreeScene(scene);
        for (int32_t i = 0; i < masTableCount(); ++i) CloseMasArchive(masTableAt(i));
        masTableClear();
        RemoveDriver();
        VdemoTest::TearDown();
    }
    // The description as an instance of the scene (of the group when one is
    // given), baked at the origin.
    Instance* add(const ObjDescription& object, InstanceGroup* group = nullptr) {
        const std::string name = "P" + std::to_string(pieces++);
        ObjectPiece* piece = nullptr;
        MasArchive* archive = nullptr;
        const std::vector<MasMember> members = {{name, objEncode(object)},
                                                {"CHECKER.BTM", pictureEncode(2, 2, {1, 2, 3, 4}, {})}};
        EXPECT_GT(OpenMasArchive(writeFile(name + ".mas", masEncode(members)).c_str(), &archive), 0);
        masTableAdd(archive);
        EXPECT_GT(ReadObjectFromMas(name.c_str(), &piece, archive), 0);
        Instance* instance = group ? GroupAddInstance(group, piece) : SceneAddInstance(scene, piece);
        ComputePieceBounds(piece, 0, 50000, 50000);
        BakeInstance(instance);
        ComputePlanes(instance, 1);
        instance->clipPlanes = 4;
        return instance;
    }
    void render() {
        ASSERT_EQ(PrepareScene(scene, nullptr), 0);
        RenderScene(scene);
    }
    Scene* scene = nullptr;
    View* view = nullptr;
    int pieces = 0;
};

ClipVertex at(float x, float y, float z) {
    return {x, y, z, 0, 0, 0, 0};
}

float planeValue(const View* view, int32_t k, const ClipVertex& v) {
    const float* p = view->planes[k];
    return p[0] * v.x + p[1] * v.y + p[2] * v.z - p[3];
}

TEST_F(Render, TheClipTable) {
    struct Case {
        const char* what;
        std::vector<ClipVertex> polygon;
        int32_t planes;
        int32_t count;
        int32_t onLeft; // vertices on the left plane
    };
    // 64 corners zigzagging across the left plane: each corner outside
    // becomes two on the plane, more than a clip list holds.
    std::vector<ClipVertex> zigzag;
    for (int i = 0; i < kClipVertices; ++i) zigzag.push_back(at(i % 2 ? -2.0f : 0.5f, -0.9f + 1.8f * float(i) / 64, -1));
    const Case cases[] = {
        {"inside", {at(0, 0, -5), at(1, 0, -5), at(0, 1, -5)}, 4, 3, 0},
        {"across the left plane", {at(-8, 0, -5), at(1, 0, -5), at(1, 1, -5)}, 4, 4, 2},
        {"a triangle by four planes", {at(-1.5f, -0.5f, -1), at(0.5f, 1.5f, -1), at(1.6f, -1.4f, -1)}, 4, 7, 2},
        {"wholly left", {at(-8, 0, -5), at(-7, 0, -5), at(-7, 1, -5)}, 4, 0, 0},
        {"a corner at the camera", {at(0, 0, 0), at(-0.5f, 0.2f, -1), at(0.5f, 0.2f, -1)}, 4, 4, 0},
        {"behind the camera", {at(0, 0, 1), at(1, 0, 1), at(0, 1, 1)}, 0, 0, 0},
        {"too many vertices", zigzag, 4, 0, 0},
    };
    for (const Case& c : cases) {
        ClipVertex a[kClipVertices], b[kClipVertices];
        std::copy(c.polygon.begin(), c.polygon.end(), a);
        int32_t n = int32_t(c.polygon.size());
        const ClipVertex* out = ClipPolygon(view, c.planes, a, b, &n);
        ASSERT_EQ(n, c.count) << c.what;
        int32_t onLeft = 0;
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t k = 0; k < c.planes; ++k) EXPECT_LE(planeValue(view, k, out[i]), 1e-5f) << c.what;
            EXPECT_LE(out[i].z, -kNearLimit * 0.999f) << c.what; // never at or behind the camera
            onLeft += std::fabs(planeValue(view, kPlaneLeft, out[i])) < 1e-5f;
        }
        EXPECT_EQ(onLeft, c.onLeft) << c.what;
    }
}

TEST_F(Render, ClippingInterpolatesTheShadeInFixedPoint) {
    ClipVertex a[kClipVertices] = {at(-3, 0, -1), at(1, 0, -1), at(1, 0.5f, -1)}, b[kClipVertices];
    a[0].shade = 0;
    a[1].shade = 200;
    a[0].u = 0;
    a[1].u = 4;
    int32_t n = 3;
    const ClipVertex* out = ClipPolygon(view, 1, a, b, &n);
    ASSERT_EQ(n, 4);
    // The left plane cuts the first edge at x = -1: half way.
    bool found = false;
    for (int32_t i = 0; i < n; ++i)
        if (std::fabs(out[i].x + 1) < 1e-5f && out[i].y == 0) {
            EXPECT_EQ(out[i].shade, 100);
            EXPECT_FLOAT_EQ(out[i].u, 2);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(Render, ACubeSeenFromACornerListsThreeFacesInOneDrawCall) {
    add(objTestCube());
    // From (3, 4, 5) at the cube's centre (both given negated).
    ViewPlace(-3, -4, -5, 0, 0, 0, view);
    ViewAimAt(-0.5f, -0.5f, -0.5f, view);
    render();
    EXPECT_EQ(drawCalls, 1);
    EXPECT_EQ(drawn.size(), 3u);
    for (const Drawn& d : drawn)
        for (const ProjVertex& v : d.vertices) {
            EXPECT_GE(v.sx >> 16, 0);
            EXPECT_LT(v.sx >> 16, 640);
            EXPECT_LT(v.z, 0);
        }
}

// Two flat-coloured polygons over the vertices.
ObjDescription twoPolygons(std::vector<std::array<float, 3>> vertices, std::vector<int32_t> first,
                           std::vector<int32_t> second) {
    ObjDescription o;
    o.vertices = std::move(vertices);
    o.normals = {{0, 0, 1}};
    o.polygons.resize(2);
    o.polygons[0].corners = std::move(first);
    o.polygons[1].corners = std::move(second);
    o.polygons[0].attr = o.polygons[1].attr = 0x01;
    return o;
}

TEST_F(Render, BackFacesAreDroppedUnlessOutlineOnly) {
    // Seen from the camera, the corners of a front face turn clockwise.
    const ObjDescription o = twoPolygons({{-1, -1, -5}, {1, -1, -5}, {0, 1, -5}}, {0, 2, 1}, {0, 1, 2});
    add(o);
    ObjDescription both = o;
    both.polygons[0].attr = both.polygons[1].attr = 0x80;
    add(both);
    render();
    ASSERT_EQ(drawn.size(), 3u); // one of the flat pair, both outline-only ones
    int outlines = 0;
    for (const Drawn& d : drawn) outlines += (d.attr & 0xFFFF) == 0x80;
    EXPECT_EQ(outlines, 2);
}

TEST_F(Render, TheListIsSortedFarToNearAndNothingIsDrawnWithoutTheSortFlag) {
    ObjDescription o;
    o.normals = {{0, 0, 1}};
    for (float z : {-5.0f, -50.0f, -20.0f}) {
        const int32_t first = int32_t(o.vertices.size());
        o.vertices.insert(o.vertices.end(), {{-1, -1, z}, {1, -1, z}, {0, 1, z}});
        ObjPolygon p;
        p.corners = {first, first + 2, first + 1};
        p.attr = 0x01;
        o.polygons.push_back(p);
    }
    add(o);
    render();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].z, -50);
    EXPECT_FLOAT_EQ(drawn[1].vertices[0].z, -20);
    EXPECT_FLOAT_EQ(drawn[2].vertices[0].z, -5);

    drawn.clear();
    drawCalls = 0;
    scene->sceneFlags &= uint8_t(~0x40);
    RenderScene(scene);
    EXPECT_EQ(drawCalls, 0);
}

TEST_F(Render, PolygonsCuttingEachOtherAreReorderedOnlyWhenTheFirstReachesNearer) {
    // Two quads crossing like an X seen from above, both at the same far
    // end (-14): the list keeps their order of building, and the second is
    // moved in front of the first only when the first comes nearer.
    struct Case {
        float firstNear, secondNear;
        bool swapped;
    };
    for (const Case c : {Case{-9, -10, true}, Case{-10, -9, false}}) {
        newScene();
        const auto quad = [](float leftZ, float rightZ, int32_t colour) {
            ObjDescription o;
            o.vertices = {{-2, -1, leftZ}, {2, -1, rightZ}, {2, 1, rightZ}, {-2, 1, leftZ}};
            o.normals = {{0, 0, 1}};
            ObjPolygon p;
            p.corners = {0, 1, 2, 3};
            p.attr = 0x80; // both sides
            p.colour = colour;
            o.polygons = {p};
            return o;
        };
        add(quad(c.firstNear, -14, 1));
        add(quad(-14, c.secondNear, 2));
        render();
        ASSERT_EQ(drawn.size(), 2u);
        const float firstDrawnLeft = drawn[0].vertices[0].z;
        EXPECT_FLOAT_EQ(firstDrawnLeft, c.swapped ? -14 : c.firstNear) << c.firstNear;
    }
}

TEST_F(Render, APolygonClippedAwayLosesItsFrontFaceMark) {
    // Front-facing but wholly left of the view; the piece crosses the view
    // through its second polygon.
    Instance* instance = add(twoPolygons(
        {{-90, -1, -5}, {-80, -1, -5}, {-85, 1, -5}, {-1, -1, -5}, {1, -1, -5}, {0, 1, -5}}, {0, 2, 1}, {3, 5, 4}));
    render();
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EQ(objAt(instance->object, kObjPolyState, 0) & 1, 0);
    EXPECT_EQ(objAt(instance->object, kObjPolyState, 1) & 1, 1);
}

TEST_F(Render, AimingTurnsTheTargetToTheCentreAndAtTheTargetKeepsTheAngles) {
    const float targets[][3] = {{0, 0, -10}, {10, 3, -7}, {-4, -9, 2}, {0, 30, 0.5f}};
    ViewPlace(1, 2, 3, 0, 0, 0.3f, view); // the camera at (-1, -2, -3), rolled
    for (const auto& t : targets) {
        // The point is given as the position is: negated.
        ViewAimAt(-t[0], -t[1], -t[2], view);
        float c[3];
        ViewToCamera(view, t, c);
        EXPECT_NEAR(c[0] / c[2], 0, 1e-4f);
        EXPECT_NEAR(c[1] / c[2], 0, 1e-4f);
        EXPECT_LT(c[2], 0);
        EXPECT_FLOAT_EQ(view->viewAngles[2], -0.3f); // the roll is kept
        EXPECT_FLOAT_EQ(view->fovXDeg, kQuarter * 57.29577951f);
    }
    const float before[3] = {view->viewAngles[0], view->viewAngles[1], view->viewAngles[2]};
    ViewAimAt(view->position[0], view->position[1], view->position[2], view);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->viewAngles[i], before[i]);
}

TEST_F(Render, TheViewsSettersClampAndTheLightLevels) {
    for (const auto& [value, stored] : {std::pair{1.5f, 1.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}, {0.25f, 0.25f}}) {
        view->viewFlags = 0;
        ViewSetAmbient(scene, view, value);
        EXPECT_EQ(view->ambient, stored) << value;
        EXPECT_TRUE(view->viewFlags & kViewLightsChanged);
        ViewSetDirectional(scene, view, value);
        EXPECT_EQ(view->directional, stored) << value;
    }
    // A window larger than the screen: the size clamped, the centre, left and top as asked.
    ViewSetWindow(1000, 600, 300, 200, view);
    EXPECT_EQ(view->windowWidth, 640);
    EXPECT_EQ(view->windowHeight, 480);
    EXPECT_EQ(view->windowLeft, 300 - 500);
    EXPECT_EQ(view->windowTop, 200 - 300);
    EXPECT_FLOAT_EQ(view->centreX, 299.5f);
    EXPECT_FLOAT_EQ(view->scaleX, 320); // 90 degrees: half the width
    // Levels: ambient alone facing away, ambient + directional x cosine toward the light.
    ViewSetAmbient(scene, view, 0.5f);
    ViewSetDirectional(scene, view, 0.4f);
    ViewSetLightDir(0, 0, 2, view);
    const float away[3] = {0, 0, -1}, toward[3] = {0, 0, 1}, slanted[3] = {0, 0.6f, 0.8f};
    EXPECT_EQ(ViewLightLevel(view, away, 255), 128);
    EXPECT_EQ(ViewLightLevel(view, toward, 255), 230);
    EXPECT_EQ(ViewLightLevel(view, slanted, 31), 25); // 31 x (0.5 + 0.4 x 0.8) = 25.4
}

TEST_F(Render, TheRotationRowsAreOrthonormal) {
    const float angles[][3] = {{0, 0, 0}, {0.3f, -1.2f, 2.5f}, {1.5f, 0.1f, -0.7f}, {-3, 3, 0.01f}};
    for (const auto& a : angles) {
        float m[16] = {};
        RotationRows(a[0], a[1], a[2], m);
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 3; ++s) {
                const float dot = m[4 * r] * m[4 * s] + m[4 * r + 1] * m[4 * s + 1] + m[4 * r + 2] * m[4 * s + 2];
                EXPECT_NEAR(dot, r == s ? 1 : 0, 1e-5f);
            }
    }
    float m[16] = {};
    RotationRows(0, 0.5f, 0, m); // b alone turns about y
    EXPECT_NEAR(m[0], std::cos(0.5f), 1e-6f);
    EXPECT_NEAR(m[2], -std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(m[8], std::sin(0.5f), 1e-6f);
}

TEST_F(Render, ThePieceVisibilityTable) {
    struct Case {
        const char* what;
        std::vector<std::array<float, 3>> vertices;
        float farDistance;
        int32_t expected;
    };
    const Case cases[] = {
        {"inside", {{-1, -1, -10}, {1, 1, -12}}, 50000, kPieceInside},
        {"flat: no extent", {{-1, -1, -10}, {1, 1, -10}}, 50000, kPieceCrossing},
        {"crossing the left plane", {{-20, -1, -10}, {1, 1, -12}}, 50000, kPieceCrossing},
        {"wholly right", {{30, -1, -10}, {40, 1, -12}}, 50000, kPieceOutside},
        {"crossing left, also outside the top", {{-20, 30, -10}, {1, 40, -12}}, 50000, kPieceCrossing},
        {"beyond the piece's far distance", {{-1, -1, -100}, {1, 1, -102}}, 50, kPieceOutside},
    };
    for (const Case& c : cases) {
        ObjDescription o;
        o.vertices = c.vertices;
        ObjectPiece* piece = nullptr;
        const std::string name = "V" + std::to_string(pieces++);
        MasArchive* a = nullptr;
        ASSERT_GT(OpenMasArchive(writeFile(name + ".mas", masEncode({{name, objEncode(o)}})).c_str(), &a), 0);
        ASSERT_GT(ReadObjectFromMas(name.c_str(), &piece, a), 0);
        CloseMasArchive(a);
        ComputePieceBounds(piece, 0, c.farDistance, c.farDistance);
        float m[16] = {};
        RotationRows(0, 0, 0, m);
        m[15] = 1;
        float distance = -1;
        EXPECT_EQ(PieceVisibility(view, piece, m, &distance, 6), c.expected) << c.what;
        FreeObjectPiece(piece);
    }
    // Past the view's far distance altogether.
    view->farDist = 10;
    ObjDescription o;
    o.vertices = {{-1, -1, -100}, {1, 1, -102}};
    ObjectPiece* piece = nullptr;
    MasArchive* a = nullptr;
    ASSERT_GT(OpenMasArchive(writeFile("far.mas", masEncode({{"FAR", objEncode(o)}})).c_str(), &a), 0);
    ASSERT_GT(ReadObjectFromMas("FAR", &piece, a), 0);
    CloseMasArchive(a);
    ComputePieceBounds(piece, 0, 50000, 50000);
    float m[16] = {};
    RotationRows(0, 0, 0, m);
    m[15] = 1;
    float distance = 0;
    EXPECT_EQ(PieceVisibility(view, piece, m, &distance, 6), kPieceBeyond);
    EXPECT_FLOAT_EQ(distance, 101 * 101);
    FreeObjectPiece(piece);
}

TEST_F(Render, AnInstanceAskingToFaceTheViewTakesTheViewsAngles) {
    Instance* turned = add(objTestCube());
    Instance* notDrawn = add(objTestCube());
    turned->instFlags |= kInstFacesView | kInstOwnMatrix;
    notDrawn->instFlags |= kInstFacesView | kInstOwnMatrix | kInstNotDrawn;
    ViewSetAngles(0.3f, -0.4f, 0.1f, view);
    render();
    float rows[16] = {};
    RotationRows(view->viewAngles[0], view->viewAngles[1], view->viewAngles[2], rows);
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(turned->matrix[i], rows[i]) << i;
        EXPECT_FLOAT_EQ(notDrawn->matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i; // left alone
    }
}

TEST_F(Render, AGroupOutOfViewIsSkippedWholeUnlessTheViewAsksForEveryGroup) {
    // A cube ahead in one group, one behind the camera in another, one ahead that is never visible.
    ObjDescription ahead = objTestCube(), behind = objTestCube();
    for (auto& v : ahead.vertices) v[2] -= 5;
    for (auto& v : behind.vertices) v[2] += 5;
    InstanceGroup* seen = SceneAddGroup(scene);
    InstanceGroup* unseen = SceneAddGroup(scene);
    InstanceGroup* never = SceneAddGroup(scene);
    Instance* a = add(ahead, seen);
    Instance* b = add(behind, unseen);
    Instance* n = add(ahead, never);
    never->groupFlags = 2;
    render();
    EXPECT_EQ(never->boundsMin[2], -5);
    EXPECT_EQ(unseen->boundsMax[2], 6);
    const auto listed = [&](Instance* instance) {
        int32_t count = 0;
        for (int32_t e = 0; e < scene->objectCount; ++e) count += scene->objectSort[e].sortInstance == instance;
        return count;
    };
    EXPECT_EQ(listed(a), 1);
    EXPECT_EQ(listed(b), 0);
    EXPECT_EQ(listed(n), 0);
    float m[16] = {}; // the view at the origin: camera space is world space
    RotationRows(0, 0, 0, m);
    m[15] = 1;
    EXPECT_EQ(GroupVisibility(view, unseen, m, 6), kPieceOutside);
    EXPECT_EQ(GroupVisibility(view, seen, m, 6), kPieceInside);
    // Every group once: their instances are tested one by one (the one behind still fails its own test).
    view->viewFlags |= kViewAllGroups;
    RenderScene(scene);
    EXPECT_EQ(listed(n), 1);
    EXPECT_EQ(listed(b), 0);
    EXPECT_EQ(view->viewFlags & kViewAllGroups, 0); // for one pass
    RenderScene(scene);
    EXPECT_EQ(listed(n), 0);
}

} // namespace
