/*
 * Checks the display-list walk by building tiny node trees, binding them to object records and
 * comparing what reaches the rasteriser with an expected list. The four record functions stand in
 * for the real drawing routines and append one string per call to a list shared by the whole file.
 * SetUp installs them after the view and walker state are ready, and draw() empties the list
 * before each walk, so a result holds one walk's events. The last test installs the default
 * rasteriser instead and looks at pixels.
 */
#include "graphics/dlrender.h"

#include "graphics/dlbuild.h"
#include "graphics/flatpoly.h"
#include "graphics/testing_frame.h"
#include "graphics/viewport.h"
#include "support/err.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the walk handed on, in order: "flat 3" (colour), "tex 40" (the
// texture's mean colour), "B3 400 x=.." (patchmap family, routine, percent),
// "objects 7".
std::vector<std::string> events;

// The colour is not an argument: it is read from the global polyColour at the moment of the call.
// Only the low byte is recorded, so 0x107 shows up as 7.
void recordFlat(int32_t, ModelVertex* const*) {
    events.push_back("flat " + std::to_string(polyColour & 0xFF));
}
void recordTextured(int32_t, ModelVertex* const*, const MipTexture& t) {
    events.push_back("tex " + std::to_string(t.flatColour));
}
void recordPatchmap(char family, int routine, int32_t x, int32_t, const Patchmap&,
                    int32_t percent) {
    events.push_back(std::string(1, family) + std::to_string(routine) + " " +
                     std::to_string(percent) + " x=" + std::to_string(x));
}
// A plain function pointer, so a test can only assign a lambda without captures; whatever that
// lambda uses must have static storage.
void (*objectsHook)(int32_t) = nullptr;
void recordObjects(int32_t from, int32_t, int32_t, int32_t) {
    events.push_back("objects " + std::to_string(from));
    // Runs after the event is stored, so anything the hook draws is listed behind its "objects"
    // entry.
    if (objectsHook) objectsHook(from);
}

// A 320x200 display, the full-screen viewport and an identity node on top,
// so model x, y, z are view depth, x, y and the eye sits at the origin.
class DlRender : public testing::Test {
  protected:
    GuardedFrame frame{320, 200, 120};
    MipTexture texture;
    Patchmap patchmap;
    // Owns the records bind() returns. Holding them by pointer keeps their addresses valid when a
    // later bind() makes the vector grow.
    std::vector<std::unique_ptr<ObjectRecord>> objects;

    void SetUp() override {
        ASSERT_EQ(viewInitViewports(), 0);
        ASSERT_NE(selectIdentityNode(), nullptr);
        dlReset();
        dlSetRasteriser({recordFlat, recordTextured, recordPatchmap, recordObjects});
        events.clear();
        // The hook and the event list outlive a fixture, so a hook left by an earlier test would
        // otherwise draw an object that is already destroyed.
        objectsHook = nullptr;
        texture.width = texture.height = 1;
        texture.flatColour = 40;
        texture.levels = {{0, 0, kMipHeaderSize + kMipLevelEntrySize}};
        texture.pixels = {40};
        patchmap.b0 = 3;
        patchmap.b1 = 4;
        patchmap.data = {0, 0};
    }
    void TearDown() override { dlReset(); }

    // Every texture slot gets the fixture's one texture and every patchmap slot its one patchmap.
    // A failed binding fails the test but still returns the record.
    ObjectRecord* bind(const DlBuilder& b, int32_t root, int textures = 0, int patchmaps = 0) {
        objects.push_back(std::make_unique<ObjectRecord>());
        const ObjectFile file = b.file(root, std::vector<std::string>(size_t(textures), "T"),
                                       std::vector<std::string>(size_t(patchmaps), "P"));
        EXPECT_TRUE(objBind(file, std::vector<MipTexture*>(size_t(textures), &texture),
                            std::vector<Patchmap*>(size_t(patchmaps), &patchmap), {},
                            *objects.back()));
        return objects.back().get();
    }
    // Returns a copy, so one result can be kept and compared with a later draw. A hook must call
    // dlDrawObject instead, since this would erase the events of the outer walk.
    std::vector<std::string> draw(ObjectRecord* object) {
        events.clear();
        dlDrawObject(object);
        return events;
    }
};

using Events = std::vector<std::string>;

} // namespace

TEST_F(DlRender, PlaneNodesOrderTheirChildrenBySide) {
    // Expected events for d = 0 and for d = -1. Child i is a polygon of colour i, so "flat 2"
    // means the second child was visited.
    struct Case {
        int32_t kind;
        Events front, back;
    };
    const Case cases[] = {
        {DL_FRONT_ONLY, {"flat 1"}, {}},
        {DL_SIDE, {"flat 1"}, {"flat 2"}},
        {DL_BSP_FRONTFACE, {"flat 2", "flat 3", "flat 1"}, {"flat 1", "flat 2"}},
        {DL_BSP_ONPLANE, {"flat 2", "flat 3", "flat 1"}, {"flat 1", "flat 3", "flat 2"}},
        {DL_BSP_TWOFACE, {"flat 2", "flat 3", "flat 1"}, {"flat 1", "flat 4", "flat 2"}},
        {DL_BSP, {"flat 2", "flat 1"}, {"flat 1", "flat 2"}},
    };
    for (const Case& c : cases) {
        // The eye is at the origin, so the side is d: 0 counts as front.
        for (const int64_t d : {int64_t(0), int64_t(-1)}) {
            DlBuilder b;
            const int32_t v = b.vertex(100, 0, 0);
            std::vector<int32_t> children;
            // The number of children depends on the kind. Repeating one vertex is enough for a
            // polygon here because the recorders never look at the vertices.
            for (int i = 1; i <= dlPlaneChildCount(uint32_t(c.kind)); ++i)
                children.push_back(b.poly(i, {v, v}));
            ObjectRecord* object = bind(b, b.plane(c.kind, {5, 6, 7, d}, children));
            EXPECT_EQ(draw(object), d == 0 ? c.front : c.back)
                << "kind " << c.kind << (d == 0 ? " front" : " back");
        }
    }
}

TEST_F(DlRender, PlaneDistanceIsSixtyFourBitsLowWordFirst) {
    DlBuilder b;
    const int32_t v = b.vertex(100, 0, 0);
    // d = 2^32: only the high word is set; a 32-bit d would read 0 and be front too,
    // so check the sign with a negative high word and a positive low word.
    const int32_t root = b.plane(DL_SIDE, {0, 0, 0, -(int64_t(1) << 32) + 5},
                                 {b.poly(1, {v, v}), b.poly(2, {v, v})});
    EXPECT_EQ(draw(bind(b, root)), (Events{"flat 2"}));
}

TEST_F(DlRender, LevelOfDetailPicksTheFirstThresholdBelowTheEstimate) {
    DlBuilder b;
    const int32_t reference = b.vertex(1000, -3000, 200); // estimate 3000 + 250 + 50 = 3300
    const int32_t v = b.vertex(100, 0, 0);
    // The estimate equals the second threshold exactly, so this also pins down that equality
    // counts: 5000 is passed over, 3300 is taken, and an estimate one lower would reach the third
    // child.
    const int32_t root = b.lod(
        reference, {{5000, b.poly(1, {v, v})}, {3300, b.poly(2, {v, v})}, {0, b.poly(3, {v, v})}});
    EXPECT_EQ(draw(bind(b, root)), (Events{"flat 2"}));
}

TEST_F(DlRender, RecolourAppliesPairsInOrderAndRestoresTheMap) {
    DlBuilder b;
    const int32_t v = b.vertex(100, 0, 0);
    const int32_t leaf = b.group({b.poly(5, {v, v}), b.poly(6, {v, v})});
    // Colour 5 has two pairs and the later one wins, giving 12. The last polygon lies outside the
    // recolour node, so its 5 shows that the map is restored during the walk, not just at its end.
    const int32_t root =
        b.group({b.recolour({{5, 9}, {5, 12}, {6, 0x107}}, leaf), b.poly(5, {v, v})});
    EXPECT_EQ(draw(bind(b, root)), (Events{"flat 12", "flat 7", "flat 5"}));
    EXPECT_EQ(dlColourMap(5), 5);
    EXPECT_EQ(dlColourMap(6), 6);
}

TEST_F(DlRender, TexturedPolygonsFallBackToFlatColours) {
    DlBuilder b;
    const int32_t v = b.vertex(100, 0, 0);
    const int32_t carBit = 1 << 4;
    // Three cases under one texture: a polygon on the car bit with colour 7, one on bit 0 without
    // a colour of its own (-1), and one on bit 0 with colour 7.
    const int32_t inside =
        b.group({b.texPoly(carBit, 7, {v, v}), b.texPoly(1, -1, {v, v}), b.texPoly(1, 7, {v, v})});
    const int32_t root =
        b.group({b.texPoly(1, -1, {v, v}), b.recolour({{7, 8}}, b.texture(0, 33, inside))});
    ObjectRecord* object = bind(b, root, 1);
    EXPECT_EQ(draw(object), (Events{"flat 0", "tex 40", "tex 40", "tex 40"}))
        << "-1 outside a texture is colour 0; every detail bit is set at start";
    // Clears bit 4 alone, so the two polygons on bit 0 stay textured while the first becomes 7,
    // mapped to 8.
    dlSetDetailWord(~uint32_t(carBit));
    EXPECT_EQ(draw(object), (Events{"flat 0", "flat 8", "tex 40", "tex 40"}))
        << "a car polygon with car textures off is flat through the map";
    dlSetDetailWord(0);
    EXPECT_EQ(draw(object), (Events{"flat 0", "flat 8", "flat 33", "flat 8"}))
        << "-1 inside a texture takes its default colour, unmapped";
}

TEST_F(DlRender, PatchmapsChooseTheirBlitByScale) {
    struct Case {
        const char* why;
        int32_t kind, depth, x, size;
        const char* event; // null: nothing drawn
    };
    // With depth 150 the percent is (scale x size >> 16) x 100 / 150.
    const int32_t scale = viewWindow().scale;
    // Inverts the formula above: 450 percent at depth 150 is 675 pixels, which is shifted up 16
    // bits and divided by the scale to give the size.
    const auto sizeFor = [&](int32_t percent) {
        return int32_t((int64_t(percent) * 150 / 100 << 16) / scale);
    };
    // At depth 160 one model unit covers one pixel and positive x goes left, so 260 lands at 160 -
    // 260 = -100 and 289 at -129. The limit lies between those two.
    const Case cases[] = {
        {"450 is drawn by the third routine at 400", DL_PATCHMAP, 150, 0, sizeFor(450),
         "B3 400 x=160"},
        {"-50 is drawn by the fourth routine at 50", DL_PATCHMAP, 150, 0, sizeFor(-50),
         "B4 50 x=160"},
        {"the second family is A", DL_PATCHMAP2, 150, 0, sizeFor(150), "A2 150 x=160"},
        {"an anchor 100 pixels left of the window is still drawn", DL_PATCHMAP, 160, 260, 0,
         "B1 0 x=-100"},
        {"at 129 pixels it is skipped", DL_PATCHMAP, 160, 289, 0, nullptr},
        {"an anchor behind the eye is skipped", DL_PATCHMAP, -10, 0, 100, nullptr},
    };
    for (const Case& c : cases) {
        DlBuilder b;
        const int32_t anchor = b.vertex(c.depth, c.x, 0);
        const int32_t node = b.patchmap(c.kind, anchor, 0, 0);
        ObjectRecord* object = bind(b, node, 0, 1);
        // Builder offsets count bytes while nodes in a body are addressed by 32-bit word, hence
        // the division by 4. Resizing after the binding replaces the zero size the node was built
        // with.
        objResizePatchmap({object, node / 4}, c.size);
        EXPECT_EQ(draw(object), c.event ? Events{c.event} : Events{}) << c.why;
    }
}

// A patchmap's size is normalised at its binding by its own pair alone, so
// one bound while a 2x2 view was current draws as one bound under the
// display's; drawn, it takes the scale of the view in use (a smaller view
// draws it smaller, a view of the display's size as before).
TEST_F(DlRender, APatchmapTakesItsSizeFromTheViewItIsDrawnInNotTheOneAtItsBinding) {
    DlBuilder b;
    const int32_t node = b.patchmap(DL_PATCHMAP, b.vertex(150, 0, 0), 5, 0);
    ObjectRecord* forTheDisplay = bind(b, node, 0, 1);
    ASSERT_NE(viewPushViewport(0, 0, 2, 2), nullptr);
    ObjectRecord* atATinyView = bind(b, node, 0, 1);
    viewPopViewport();
    EXPECT_EQ(forTheDisplay->body[size_t(node / 4 + DlPatchmapNode::kSize)], 320);
    // Compares the whole body, so no other word may depend on the view that was current at the
    // binding either.
    EXPECT_EQ(atATinyView->body, forTheDisplay->body);
    const Events full = draw(forTheDisplay);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(draw(atATinyView), full);
    // Skips the family letter, the routine digit and the space, then reads up to the next space:
    // "B3 400 x=160" gives 400. This relies on one-digit routine numbers. Nothing drawn gives -1.
    const auto percent = [](const Events& e) { return e.empty() ? -1 : std::stoi(e[0].substr(3)); };
    ASSERT_NE(viewPushViewport(0, 0, 160, 100), nullptr);
    const Events half = draw(atATinyView);
    EXPECT_EQ(draw(forTheDisplay), half);
    viewPopViewport();
    EXPECT_GT(percent(full), 0) << full[0];
    EXPECT_LT(percent(half), percent(full)) << half[0] << " / " << full[0];
    // Drawing the same record again after the smaller view shows that a draw leaves no scale
    // behind in it.
    EXPECT_EQ(draw(atATinyView), full) << "the display's view again";
}

TEST_F(DlRender, ObjectsDrawnInsideAWalkStartFromTheTopLevelAndTheWalkResumesIntact) {
    DlBuilder carBuilder;
    const int32_t cv = carBuilder.vertex(100, 0, 0);
    // Static so that the captureless hook can name it. It is assigned separately because a static
    // initialiser runs once, while each run of the test binds a new record that dies with its
    // fixture.
    static ObjectRecord* car;
    car =
        bind(carBuilder,
             carBuilder.group({carBuilder.texPoly(1, -1, {cv, cv}), carBuilder.poly(5, {cv, cv})}));

    DlBuilder b;
    const int32_t v = b.vertex(100, 0, 0);
    const int32_t inner =
        b.group({b.objects(7, 0, 0, 0), b.texPoly(1, 9, {v, v}), b.poly(5, {v, v})});
    ObjectRecord* track = bind(b, b.recolour({{5, 50}}, b.texture(0, 33, inner)), 1);
    objectsHook = [](int32_t) { dlDrawObject(car); };
    // The car's polygons give 0 and 5, not a texture and 50, so it inherits neither the track's
    // texture nor its colour map. The track's own two then give 40 and 50, so both are back after
    // the hook.
    EXPECT_EQ(draw(track), (Events{"objects 7", "flat 0", "flat 5", "tex 40", "flat 50"}));
    EXPECT_EQ(dlColourMap(5), 5);
}

TEST_F(DlRender, MarkBitsOfTheKindWordAreIgnoredAndPlacementsPopWhatTheyPush) {
    DlBuilder b;
    const int32_t v = b.vertex(100, 0, 0);
    const int32_t poly = b.poly(3, {v, v});
    const int32_t root = b.items(b.group({b.place(10, 0, 0, 0, 0, 0, poly), poly}), {});
    ObjectRecord* object = bind(b, root);
    // Sets the top two bits of the polygon's first word, the one that holds its kind. Both uses
    // share this node, so both draws have to ignore them.
    object->body[size_t(poly / 4)] |= int32_t(0xC0000000u);
    // A copy, because the placement changes the current node during the walk and the old values
    // are needed afterwards.
    const ViewNode before = viewCurrentNode();
    EXPECT_EQ(draw(object), (Events{"flat 3", "flat 3"}));
    EXPECT_EQ(viewCurrentNode().cacheMark, before.cacheMark);
    EXPECT_EQ(viewCurrentNode().eye[0], before.eye[0]);
}

TEST_F(DlRender, DefaultRasteriserFillsFlatAndTexturedPolygons) {
    dlSetRasteriser(dlDefaultRasteriser());
    DlBuilder b;
    const int32_t a = b.vertex(100, 50, 50), c = b.vertex(100, -50, 50),
                  d = b.vertex(100, -50, -50), e = b.vertex(100, 50, -50);
    // The texture's default colour and the polygon's own are both 0, so a 40 in the frame can only
    // come from the texture.
    ObjectRecord* object = bind(b, b.texture(0, 0, b.texPoly(1, 0, {a, c, d, e})), 1);
    dlDrawObject(object);
    // The corners lie 50 units either side of the axis at depth 100, which is 80 pixels, so the
    // quad spans columns 80 to 240 around this centre pixel.
    EXPECT_EQ(frame.at(160, 100), 40)
        << "a textured polygon is filled in its texture's mean colour";
    EXPECT_EQ(frame.writtenOutside(0, 0, 319, 199), 0);
    EXPECT_EQ(errFlag, 0);
}
