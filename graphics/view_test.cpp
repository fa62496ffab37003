/*
 * Checks the view transform from model vertex to screen position against hand-worked numbers:
 * outcodes, projection, the node stack, the vertex cache, clips and corner snaps. The outcode test
 * needs no set-up; the others run on a fixture that initialises the viewports and selects an
 * identity node, so a model x, y, z can be read directly as view depth, x, y. Node pool, vertex
 * cache and error flag are state shared with the code under test, so a test that pushes nodes pops
 * them again, and one that checks the flag a second time clears it first. Points go through the
 * cache, while clip and snap inputs are mostly loose records built by hand.
 */
#include "graphics/view.h"

#include "graphics/testing_frame.h"
#include "graphics/viewport.h"
#include "platform/pacer/pacer.h"
#include "platform/win/console.h"
#include "platform/win/msgbox.h"
#include "support/err.h"
#include "support/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A 320x200 display with the full-screen viewport, and an identity node on
// top so that model x, y, z are view depth, x, y.
class ViewTest : public testing::Test {
protected:
    // A member is constructed before SetUp runs, so the frame already exists when the viewports
    // are initialised.
    GuardedFrame frame{320, 200, 120};

    // Initialising the viewports also resets the view stack, so each test starts with an empty
    // cache and a full pool, less the nodes taken here. The fatal assertions keep a test body from
    // running without a current node.
    void SetUp() override {
        ASSERT_EQ(viewInitViewports(), 0);
        ASSERT_NE(selectIdentityNode(), nullptr);
    }

    // Builds a record outside the vertex cache, so clip inputs use up no cache space. The outcode
    // is real, but source stays null and u, v and the screen position stay 0; a test that needs
    // texture coordinates sets them itself.
    ViewVertex record(int32_t depth, int32_t x, int32_t y) {
        ViewVertex v{};
        v.depth = depth;
        v.x = x;
        v.y = y;
        v.outcode = viewOutcode(depth, x, y);
        return v;
    }
};

}  // namespace

TEST(ViewOutcode, BoundariesAndRegions) {
    struct Case {
        const char* why;
        int32_t depth, x, y;
        uint8_t outcode;
        RegionClass region;
    };
    // At depth 0 the tests x <= -depth and y <= -depth both hold for 0, which gives the right and
    // bottom bits. At depth -5 the planes cross over: x = 0 is both <= 5 and > -5, so left and
    // right are set together, and likewise top and bottom. Any code with the behind bit falls to
    // the default region, 9.
    const Case cases[] = {
        {"x = depth is inside (left plane counts its boundary in)", 100, 100, 0, 0, 4},
        {"x = -depth is outside on the right", 100, -100, 0, OUT_RIGHT, 5},
        {"y = depth is inside at the top", 100, 0, 100, 0, 4},
        {"y = -depth is outside at the bottom", 100, 0, -100, OUT_BOTTOM, 7},
        {"the eye itself is right and bottom", 0, 0, 0, OUT_RIGHT | OUT_BOTTOM, 8},
        {"top-left corner", 10, 11, 11, OUT_TOP | OUT_LEFT, 0},
        {"top-right corner", 10, -10, 11, OUT_TOP | OUT_RIGHT, 2},
        {"bottom-left corner", 10, 11, -10, OUT_BOTTOM | OUT_LEFT, 6},
        {"behind the eye: every bit", -5, 0, 0, 0x1F, 9},
        {"behind with side bits", -5, 100, -100, OUT_BEHIND | OUT_LEFT | OUT_BOTTOM, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(viewOutcode(c.depth, c.x, c.y), c.outcode) << c.why;
        EXPECT_EQ(viewRegionClass(viewOutcode(c.depth, c.x, c.y)), c.region) << c.why;
    }
}

TEST_F(ViewTest, ProjectsOntoTheWindowEdges) {
    // With centre 160 and half width 160, x = depth = 100 projects to 160 - 160 = 0. The opposite
    // edge, x = -100, would give 320, one past the last column 319, which is why that boundary
    // counts as outside.
    ModelVertex left{nullptr, 100, 100, 0, 0, 0};
    ModelVertex right{nullptr, 100, -100, 0, 0, 0};
    ModelVertex axis{nullptr, 100, 0, 0, 0, 0};
    ModelVertex top{nullptr, 100, 0, 100, 0, 0};
    const ViewVertex* l = viewTransformPoint(&left);
    ASSERT_EQ(l->outcode, 0);
    EXPECT_EQ(l->screenX, 0) << "x = depth lands on the window's left column";
    EXPECT_EQ(viewTransformPoint(&right)->outcode, OUT_RIGHT) << "and x = -depth is not projected";
    const ViewVertex* c = viewTransformPoint(&axis);
    EXPECT_EQ(c->screenX, 160);
    EXPECT_EQ(c->screenY, 100);
    EXPECT_EQ(viewTransformPoint(&top)->screenY, 0);
}

TEST_F(ViewTest, CacheKeepsRecordsUntilTheirNodeIsPopped) {
    ModelVertex before{nullptr, 100, 0, 0, 0, 0};
    ModelVertex under{nullptr, 50, 0, 0, 0, 0};
    ViewVertex* kept = viewTransformPoint(&before);
    EXPECT_EQ(viewTransformPoint(&before), kept) << "a second transform under the same node is the cached record";

    // Zero angles leave the axes alone, so the push only adds 10 to the depth. The new node's
    // cache mark is 1, just above the record held by the first vertex.
    ASSERT_TRUE(viewPushObject(10, 0, 0, 0, 0, 0));
    ViewVertex* moved = viewTransformPoint(&under);
    EXPECT_EQ(moved->depth, 60) << "the object's offset is applied";
    // The cache pointer is tested without regard to the current node, so this vertex keeps its
    // depth of 100 from the parent instead of getting 110.
    EXPECT_EQ(viewTransformPoint(&before), kept) << "transformed before the push: still cached";
    // Popping walks the cache from its top down to the mark of 1, so it clears only the pointer of
    // the vertex transformed under the object.
    viewPop();
    EXPECT_EQ(under.cache, nullptr);
    EXPECT_EQ(before.cache, kept);
    EXPECT_EQ(viewTransformPoint(&under)->depth, 50) << "transformed again under the parent";
}

TEST_F(ViewTest, EveryTransformRunsTheTicksThatFellDueEvenWhenCached) {
    timerReset();
    pacerReset();
    // With a manual clock, ticks fall due only when the test advances it, so the pending count is
    // exact.
    pacerUseManualClock(true);
    ASSERT_EQ(timerBegin(nullptr), 1);
    ModelVertex v{nullptr, 100, 0, 0, 0, 0};
    // Fills the cache, so that the later call is a hit and shows the tick service running before
    // the cache check.
    viewTransformPoint(&v);
    pacerAdvance(2);
    ASSERT_EQ(timerPendingTicks(), 2);
    viewTransformPoint(&v);
    EXPECT_EQ(timerPendingTicks(), 0) << "a cache hit still works off the owed ticks";
    timerReset();
    pacerReset();
}

TEST_F(ViewTest, CameraLooksAlongItsHeading) {
    // A quarter turn of heading looks along +y: a point ahead of the camera
    // is on the view axis at its distance.
    ASSERT_TRUE(viewPushCamera(1000, 2000, 300, 1u << 30, 0, 0));
    // Less the camera position this is (0, 500, 0), which the quarter turn brings onto the depth
    // axis. The tolerance of 1 leaves room for fixed-point rounding.
    ModelVertex ahead{nullptr, 1000, 2500, 300, 0, 0};
    const ViewVertex* v = viewTransformPoint(&ahead);
    EXPECT_NEAR(v->depth, 500, 1);
    EXPECT_NEAR(v->x, 0, 1);
    EXPECT_NEAR(v->y, 0, 1);
    viewPop();
}

// An object placed at P with a heading: its origin lands where P does under
// the parent, its local x axis along the heading, and its eye is the
// parent's eye in the object's own coordinates.
TEST_F(ViewTest, ObjectNodeComposesWithTheCamera) {
    ASSERT_TRUE(viewPushCamera(10, 20, 30, 0x10000000u, 0, 0));
    // Both points are transformed under the camera alone, as the reference for the same two places
    // reached through the object node.
    ModelVertex p{nullptr, 4, 8, 0, 0, 0};
    ModelVertex ahead{nullptr, 4, 1008, 0, 0, 0};  // P + 1000 along a quarter turn
    const ViewVertex expectOrigin = *viewTransformPoint(&p);
    const ViewVertex expectAhead = *viewTransformPoint(&ahead);

    ASSERT_TRUE(viewPushObject(4, 8, 0, 1u << 30, 0, 0));
    // This refers to the current-node block, not to the pooled node, so its contents change with
    // the next push or pop; the eye must be read before then.
    const ViewNode& node = viewCurrentNode();
    EXPECT_NEAR(node.eye[0], 20 - 8, 1) << "row 0 of a quarter turn reads the parent's y";
    // The parent's eye less P is (6, 12, 30). Row 0 picks out the 12, and the other two components
    // must keep the length of (6, 30) whatever their order or sign.
    EXPECT_NEAR(std::hypot(node.eye[1], node.eye[2]), std::hypot(10 - 4, 30), 1.5);
    ModelVertex origin{nullptr, 0, 0, 0, 0, 0};
    ModelVertex localX{nullptr, 1000, 0, 0, 0, 0};
    const ViewVertex* o = viewTransformPoint(&origin);
    const ViewVertex* l = viewTransformPoint(&localX);
    // Exact equality holds because the push computes the object's translation with the same row
    // products and sum as the transform of P. The point along local x goes through the multiplied
    // matrix, whose rounding needs the tolerance of 2.
    EXPECT_EQ(o->depth, expectOrigin.depth);
    EXPECT_EQ(o->x, expectOrigin.x);
    EXPECT_EQ(o->y, expectOrigin.y);
    EXPECT_NEAR(l->depth, expectAhead.depth, 2);
    EXPECT_NEAR(l->x, expectAhead.x, 2);
    EXPECT_NEAR(l->y, expectAhead.y, 2);
    viewPop();
    viewPop();
}

TEST_F(ViewTest, PoolAndCacheRunOutWithAnErrorNotAnOverflow) {
    // Two nodes are held: the full-screen viewport's and the fixture's.
    int pushed = 0;
    while (viewPushObject(0, 0, 0, 0, 0, 0)) ++pushed;
    EXPECT_EQ(pushed, kViewNodeCount - 2);
    EXPECT_EQ(errFlag, 1);
    // The failed push left nothing on the stack, so the pops must match the successful pushes
    // only.
    for (int i = 0; i < pushed; ++i) viewPop();

    errClear();
    // Each vertex needs its own null cache pointer; transforming one vertex repeatedly would hit
    // the cache and take no further records.
    std::vector<ModelVertex> many(kViewCacheSize + 1, ModelVertex{nullptr, 100, 0, 0, 0, 0});
    for (int i = 0; i < kViewCacheSize; ++i) ASSERT_NE(viewTransformPoint(&many[i]), nullptr);
    EXPECT_EQ(viewTransformPoint(&many.back()), nullptr);
    EXPECT_EQ(errFlag, 1);
    // The distances to the right plane are 100 and -100, so the ends straddle it and the null can
    // only come from the full cache.
    ViewVertex a = record(100, 0, 0), b = record(100, -200, 0);
    EXPECT_EQ(clipRight(&a, &b), nullptr) << "clips take from the same cache";
}

TEST_F(ViewTest, ClipsLandOnTheirPlaneInsideTheVolume) {
    struct Case {
        const char* what;
        ViewVertex* (*clip)(const ViewVertex*, const ViewVertex*);
        int32_t a[3], b[3];  // depth, x, y
        int32_t c[3];
        int16_t screenX, screenY;
    };
    // Halfway on the left: distances 100 and -100 give x = 0 + 200 / 2 = 100. On the right, x =
    // -100 at depth 100 would still be outside, so the depth becomes 101. Column 319 is taken from
    // the window edge; projecting would give 16000 / 101 + 160 = 318. An end on the plane has
    // distance 0, where the fraction would be 2^32 and is held at 0xFFFFFFFF to fit 32 bits.
    const Case cases[] = {
        {"left: halfway", clipLeft, {100, 0, 0}, {100, 200, 0}, {100, 100, 0}, 0, 100},
        {"right: depth raised by one", clipRight, {100, 0, 0}, {100, -200, 0}, {101, -100, 0}, 319, 100},
        {"top", clipTop, {100, 0, 0}, {100, 0, 200}, {100, 0, 100}, 160, 0},
        {"bottom: depth raised by one", clipBottom, {100, 0, 0}, {100, 0, -200}, {101, 0, -100}, 160, 199},
        {"right: end exactly on the plane", clipRight, {100, 0, 0}, {100, -100, 0}, {101, -100, 0}, 319, 100},
    };
    for (const Case& k : cases) {
        ViewVertex a = record(k.a[0], k.a[1], k.a[2]), b = record(k.b[0], k.b[1], k.b[2]);
        const ViewVertex* c = k.clip(&a, &b);
        ASSERT_NE(c, nullptr) << k.what;
        EXPECT_EQ(c->depth, k.c[0]) << k.what;
        EXPECT_EQ(c->x, k.c[1]) << k.what;
        EXPECT_EQ(c->y, k.c[2]) << k.what;
        EXPECT_EQ(c->outcode, 0) << k.what;
        EXPECT_EQ(c->screenX, k.screenX) << k.what;
        EXPECT_EQ(c->screenY, k.screenY) << k.what;
    }
    // The near clip never projects: depth 0 always has side bits.
    ViewVertex a = record(100, 10, 10), b = record(-100, 30, -10);
    // Distances 100 and -100 again meet halfway: x = 10 + 10 = 20 and y = 10 - 10 = 0.
    const ViewVertex* n = clipNear(&a, &b);
    EXPECT_EQ(n->depth, 0);
    EXPECT_EQ(n->x, 20);
    EXPECT_EQ(n->y, 0);
    EXPECT_EQ(viewRegionClass(n->outcode), 6) << "x > 0 = depth is left, y = 0 is on the bottom boundary";
}

// C = A + ((B - A) x h) >> 31 with h = t / 2 and t = dist(A) x 2^32 / D:
// the shift rounds toward minus infinity, u and v wrap at 16 bits.
TEST_F(ViewTest, ClipInterpolationRoundsAsTheFixedPointFormula) {
    struct Case {
        const char* what;
        ViewVertex* (*clip)(const ViewVertex*, const ViewVertex*);
        int32_t a[5], b[5];  // depth, x, y, u, v
        int32_t c[5];
    };
    // At a quarter, 30 gives 7.5 and becomes 7, while -30 gives -7.5 and becomes -8. For the wrap,
    // -32000 - 32000 = -64000 is 1536 in 16 bits, and a quarter of that, 384, added to 32000 gives
    // 32384. At a third the fraction is slightly low, yet -90 still yields -30, because the shift
    // rounds -29.99... down.
    const Case cases[] = {
        // dist 100 and -300: t = 2^30, a quarter of the way.
        {"a quarter: positive pieces truncate", clipLeft, {100, 0, 0, 0, 0}, {400, 700, 30, 0, 0}, {175, 175, 7, 0, 0}},
        {"a quarter: negative pieces round down", clipLeft, {100, 0, 0, 0, 0}, {400, 700, -30, -10, 6},
         {175, 175, -8, -3, 1}},
        {"u and v wrap at 16 bits", clipLeft, {100, 0, 0, 32000, -32000}, {400, 700, 0, -32000, 32000},
         {175, 175, 0, 32384, -32384}},
        // dist 100 and -200: t = 2^32 / 3 rounded down.
        {"a third", clipTop, {100, 30, 0, 0, 0}, {100, -60, 300, 0, 0}, {100, 0, 100, 0, 0}},
        {"near plane: x and y, depth 0", clipNear, {100, 30, 9, 0, 0}, {-200, -60, -3, 0, 0}, {0, 0, 5, 0, 0}},
    };
    for (const Case& k : cases) {
        ViewVertex a = record(k.a[0], k.a[1], k.a[2]), b = record(k.b[0], k.b[1], k.b[2]);
        a.u = static_cast<int16_t>(k.a[3]);
        a.v = static_cast<int16_t>(k.a[4]);
        b.u = static_cast<int16_t>(k.b[3]);
        b.v = static_cast<int16_t>(k.b[4]);
        const ViewVertex* c = k.clip(&a, &b);
        ASSERT_NE(c, nullptr) << k.what;
        EXPECT_EQ(c->depth, k.c[0]) << k.what;
        EXPECT_EQ(c->x, k.c[1]) << k.what;
        EXPECT_EQ(c->y, k.c[2]) << k.what;
        EXPECT_EQ(c->u, k.c[3]) << k.what;
        EXPECT_EQ(c->v, k.c[4]) << k.what;
        EXPECT_EQ(c->source, nullptr) << k.what;
    }
}

TEST_F(ViewTest, ClipOfEndsThatDoNotStraddleIsReportedWithoutABoxAndGivesNothing) {
    // Distances to the left plane are 100, 50 and -200. The first clip fails because its second
    // end is inside at 100, the other because its first end is outside at -200.
    ViewVertex a = record(100, 0, 0), b = record(100, 50, 0), far = record(100, 300, 0);
    errClear();
    winResetMessageBoxes();
    const int used = viewCacheUsed();
    EXPECT_EQ(clipLeft(&b, &a), nullptr) << "b is not beyond the left plane";
    EXPECT_EQ(errFlag, 1);
    // Emptied between the two clips so that the line found below belongs to the second; the error
    // flag is already up and could not tell them apart.
    winResetConsole();
    EXPECT_EQ(clipLeft(&far, &a), nullptr) << "the inside end given second";
    ASSERT_FALSE(winConsoleRecent().empty());
    EXPECT_EQ(winConsoleRecent().back(), "Error in clipping\n");
    // The straddle check comes before a record is taken, so a rejected clip leaves the cache top
    // where it was.
    EXPECT_EQ(viewCacheUsed(), used);
    EXPECT_TRUE(winMessageBoxLog().empty()) << "no box in the middle of a frame";
}

TEST_F(ViewTest, CornerSnapsSitJustInside) {
    struct Case {
        void (*snap)(ViewVertex*);
        int32_t depth, x, y;
        int16_t screenX, screenY;
    };
    // At depth 50, x = -50 or y = -50 would lie on an outside boundary, so the corners touching
    // the right or bottom edge get depth 51. The top right also raises y to 51, keeping it exactly
    // on the top plane, which counts as inside.
    const Case cases[] = {
        {snapTopLeft, 50, 50, 50, 0, 0},
        {snapTopRight, 51, -50, 51, 319, 0},
        {snapBottomLeft, 51, 51, -50, 0, 199},
        {snapBottomRight, 51, -50, -50, 319, 199},
    };
    for (const Case& c : cases) {
        // The wild x and y show that only the depth of the incoming record matters to a snap.
        ViewVertex v = record(50, 999, -999);
        c.snap(&v);
        EXPECT_EQ(v.depth, c.depth);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(viewOutcode(v.depth, v.x, v.y), 0) << "the snapped point is inside the volume";
        EXPECT_EQ(v.screenX, c.screenX);
        EXPECT_EQ(v.screenY, c.screenY);
    }
    // With depth 0 the corner would be (0, 0, 0), which has the right and bottom bits set; depth 1
    // gives (1, 1, 1), which is inside.
    ViewVertex atEye = record(0, 0, 0);
    snapTopLeft(&atEye);
    EXPECT_EQ(atEye.depth, 1) << "a depth of 0 is raised to 1";
}

TEST_F(ViewTest, PlaneSideOfTheEye) {
    ASSERT_TRUE(viewPushCamera(10, 0, 0, 0, 0, 0));
    // The camera's eye is its position, so the sum is 1 x 10 - 10 = 0 here and -1 for the next
    // plane.
    EXPECT_EQ(viewPlaneSide({1, 0, 0, -10}), 0x80000000u) << "on the plane counts as the non-negative side";
    EXPECT_EQ(viewPlaneSide({1, 0, 0, -11}), 0u);
    viewPop();
}
