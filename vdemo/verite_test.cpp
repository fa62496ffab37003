// The Verite driver on the software board: what each drawing style sends
// (from the board's command log), and texture residency in a small board
// memory.
#include "vdemo/driver.h"

#include "vdemo/render.h"
#include "vdemo/vdemo_testing.h"
#include "vdemo/view.h"

namespace {

class Verite : public VdemoTest {
protected:
    void start(VlibBoard board = {}) {
        powerOn({}, board);
        ASSERT_EQ(StartEngine(130, 0, 0, 0), kEngineOk);
        engineContext().screenPalette = palette; // textures are widened through it
        ASSERT_EQ(CreateScene(&scene), 0);
    }
    void TearDown() override {
        FreeScene(scene);
        for (int32_t i = 0; i < masTableCount(); ++i) CloseMasArchive(masTableAt(i));
        masTableClear();
        StopEngine(0);
        VdemoTest::TearDown();
    }
    // The board's log from `from` on, the commands that draw.
    static std::vector<std::string> drawing(size_t from) {
        std::vector<std::string> out;
        for (size_t i = from; i < vlibLog().size(); ++i) {
            const std::string& what = vlibLog()[i].what;
            if (what.rfind("polygon", 0) == 0 || what == "line" || what.rfind("upload", 0) == 0) out.push_back(what);
        }
        return out;
    }
    // The object, textured "T" where it asks, in the scene with a view at
    // the origin looking down -z, 90 degrees wide and high.
    void prepare(ObjDescription o) {
        o.textureNames = {"T"};
        MasArchive* archive = nullptr;
        const std::vector<MasMember> members = {{"P", objEncode(o)},
                                                {"T.BTM", pictureEncode(2, 2, {1, 2, 3, 4}, {})}};
        ASSERT_GT(OpenMasArchive(writeFile("p.mas", masEncode(members)).c_str(), &archive), 0);
        masTableAdd(archive);
        ObjectPiece* piece = nullptr;
        ASSERT_GT(ReadObjectFromMas("P", &piece, archive), 0);
        Instance* instance = SceneAddInstance(scene, piece);
        ComputePieceBounds(piece, 0, 50000, 50000);
        BakeInstance(instance);
        ComputePlanes(instance, 1);
        instance->clipPlanes = 4;
        View* view = CreateView(scene);
        view->farDist = 50000;
        ViewSetFov(1.5707963f, 1.5707963f, view);
        ViewSetWindow(640, 480, 320, 240, view);
        ViewPlace(0, 0, 0, 0, 0, 0, view);
        ASSERT_EQ(PrepareScene(scene, nullptr), 0);
    }
    Scene* scene = nullptr;
    uint8_t palette[768] = {};
};

TEST_F(Verite, EachDrawingStyleSendsItsPrimitive) {
    const struct {
        int32_t attr;
        std::vector<std::string> sent;
    } styles[] = {
        {0x01, {"polygon 1 3"}},
        {0x02, {"polygon 1 3"}},
        {0x04, {"polygon 7 3"}},
        {0x44, {"polygon 7 3"}},
        {0x800, {"polygon 7 3"}},
        {0x12, {"upload 0", "polygon 4 3"}},
        {0x14, {"upload 0", "polygon 4 3"}},
        {0x54, {"upload 0", "polygon 4 3"}},
        {0x80, {"line", "line", "line"}},
        {0x101, {"polygon 1 3", "line", "line", "line"}},
        {0x201, {"polygon 1 3"}},
        {0x2001, {"polygon 1 3", "line", "line", "line"}}, // and its edges
        {0x2000, {"line", "line", "line"}},                // only the edges
        {0x40, {}}, // draws nothing of its own
    };
    for (const auto& style : styles) {
        start();
        ObjDescription o;
        o.vertices = {{-1, -1, -5}, {1, -1, -5}, {0, 1, -5}};
        o.normals = {{0, 0, 1}};
        ObjPolygon p;
        p.corners = {0, 2, 1};
        p.attr = style.attr;
        o.polygons = {p};
        ASSERT_NO_FATAL_FAILURE(prepare(o));
        const size_t from = vlibLog().size();
        RenderScene(scene);
        EXPECT_EQ(drawing(from), style.sent) << std::hex << style.attr;
        // A texture already resident is not loaded again.
        if (style.attr & 0x10) {
            const size_t again = vlibLog().size();
            RenderScene(scene);
            EXPECT_EQ(drawing(again), std::vector<std::string>{"polygon 4 3"}) << std::hex << style.attr;
        }
        FreeScene(scene);
        scene = nullptr;
        for (int32_t i = 0; i < masTableCount(); ++i) CloseMasArchive(masTableAt(i));
        masTableClear();
        StopEngine(0);
    }
    start(); // for TearDown
}

TEST_F(Verite, AnEdgeDrawnSquareShowsItsOutlineInItsColour) {
    start();
    palette[3 * 7 + 1] = 63; // colour 7: pure green
    ObjDescription o;
    o.vertices = {{-1, -1, -4}, {1, -1, -4}, {1, 1, -4}, {-1, 1, -4}};
    o.normals = {{0, 0, 1}};
    ObjPolygon p;
    p.corners = {0, 3, 2, 1};
    p.attr = 0x2000; // edges only: nothing is filled
    p.colour = 7;
    o.polygons = {p};
    ASSERT_NO_FATAL_FAILURE(prepare(o));
    vlibClear(kVlibBack, 0);
    RenderScene(scene);
    // The green pixels are a closed rectangle one pixel wide: full top and
    // bottom rows, two pixels on every row between, nothing inside.
    int32_t left = 640, right = -1, top = 480, bottom = -1;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            if (vlibBackPixel(x, y) != 0) {
                EXPECT_EQ(vlibBackPixel(x, y), 0x07E0) << x << "," << y;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(right - left, 100); // 2 units at 4 away over a 640-pixel, 90-degree view: 160 pixels
    ASSERT_GT(bottom - top, 100);
    for (int32_t y = top; y <= bottom; ++y) {
        int32_t lit = 0;
        for (int32_t x = left; x <= right; ++x) lit += vlibBackPixel(x, y) != 0;
        EXPECT_EQ(lit, y == top || y == bottom ? right - left + 1 : 2) << y;
        EXPECT_NE(vlibBackPixel(left, y), 0) << y;
        EXPECT_NE(vlibBackPixel(right, y), 0) << y;
    }
}

TEST_F(Verite, TheMirrorFlagTurnsTheViewsWindowLeftToRight) {
    start();
    palette[3 * 7] = 63;
    ObjDescription o;
    o.vertices = {{-3, -1, -5}, {-1, -1, -5}, {-2, 2, -5}}; // off the centre, and not symmetric
    o.normals = {{0, 0, 1}};
    ObjPolygon p;
    p.corners = {0, 2, 1};
    p.attr = 0x01;
    p.colour = 7;
    o.polygons = {p};
    ASSERT_NO_FATAL_FAILURE(prepare(o));
    const auto picture = [&] {
        vlibClear(kVlibBack, 0);
        RenderScene(scene);
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) out.push_back(vlibBackPixel(x, y));
        return out;
    };
    const std::vector<uint16_t> plain = picture();
    scene->views->viewFlags = uint8_t(scene->views->viewFlags & ~kViewClear) | kViewMirror;
    const std::vector<uint16_t> mirrored = picture();
    int32_t lit = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            lit += plain[size_t(y * 640 + x)] != 0;
            ASSERT_EQ(mirrored[size_t(y * 640 + 639 - x)], plain[size_t(y * 640 + x)]) << x << "," << y;
        }
    EXPECT_GT(lit, 1000);
}

TEST_F(Verite, AFullBoardEvictsTheSameSizedTextureIdleLongest) {
    start(VlibBoard{true, 3 * 8 * 8 * 2}); // room for three 8 x 8 textures
    scene->textureCount = 4;
    scene->textures = static_cast<TextureMap*>(EngineAlloc(4 * int32_t(sizeof(TextureMap))));
    for (int32_t i = 0; i < 4; ++i) {
        TextureMap& t = scene->textures[i];
        t.log2Width = t.log2Height = 3;
        t.bitmap.width = t.bitmap.height = 8;
        t.bitmap.bits = 16;
        t.bitmap.stride = 16;
        t.bitmap.pixels = static_cast<uint8_t*>(EngineAlloc(128));
    }
    const DisplayDriver& driver = currentDriver();
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(driver.bindTexture(scene, &scene->textures[i]), 0);
    scene->textures[0].bitmap.idleTime = 1;
    scene->textures[1].bitmap.idleTime = 5;
    scene->textures[2].bitmap.idleTime = 9; // but current: never evicted
    ASSERT_EQ(driver.bindTexture(scene, &scene->textures[3]), 0);
    const int resident[4] = {1, 0, 1, 1}; // the second evicted: idle longest of the others
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(scene->textures[i].bitmap.bitmapFlags & 1, resident[i]) << i;
    // A texture larger than the whole board cannot be made resident.
    TextureMap huge{};
    huge.log2Width = huge.log2Height = 5;
    huge.bitmap.width = huge.bitmap.height = 32;
    huge.bitmap.bits = 16;
    huge.bitmap.stride = 64;
    huge.bitmap.pixels = static_cast<uint8_t*>(EngineAlloc(32 * 64));
    EXPECT_EQ(driver.bindTexture(scene, &huge), -1);
    FreeBitmapPixels(&huge.bitmap);
}

} // namespace
