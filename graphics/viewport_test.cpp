/*
 * Checks the viewport stack, the projection terms and the span clamp tables through their public
 * calls. Each test first builds a GuardedFrame of a chosen size and aspect, then calls
 * viewInitViewports, which reads the display geometry and pushes the full-screen viewport as entry
 * 0. The tests then push, select or pop and read the outcome back through the accessors. The
 * stack, window and clamp tables are shared by the whole process, so that first call also clears
 * what an earlier test left.
 */
#include "graphics/viewport.h"

#include "graphics/testing_frame.h"
#include "support/err.h"

#include <gtest/gtest.h>

TEST(Viewport, FullScreenProjectionTerms) {
    struct Case {
        const char* what;
        int32_t width, height, aspect;
        BinaryAngle fov;
        int32_t d, h, v, scale;
    };
    // cot 60 degrees in the table arithmetic: fxCos / fxSin of 0x2AAAAAAA.
    const int32_t c60 = fxCos(0x2AAAAAAAu), s60 = fxSin(0x2AAAAAAAu);
    // For 320x200 at aspect 120 the corrected height is 240, so s = 240 * 0x10000 / 320 = 0xC000
    // goes to d and h while v stays 0x10000. The 100x200 case takes the other branch: s = 0x8000
    // goes to d and v. The last angle halves to exactly 0x2AAAAAAA, the angle of c60 and s60, and
    // being above 45 degrees it scales h, v and the scale instead of d.
    const Case cases[] = {
        {"320x200: corrected height 240, 90 degrees leaves the terms", 320, 200, 120, 0x40000000u, 0xC000, 0xC000,
         0x10000, 0xC000},
        {"640x480: square pixels", 640, 480, 100, 0x40000000u, 0xC000, 0xC000, 0x10000, 0xC000},
        {"tall viewport: the vertical term shrinks", 100, 200, 100, 0x40000000u, 0x8000, 0x10000, 0x8000, 0x8000},
        {"120 degrees shrinks h, v and the scale by cot 60", 320, 200, 120, 0x55555554u, 0xC000,
         fxMulDiv(0xC000, c60, s60), fxMulDiv(0x10000, c60, s60), fxMulDiv(0xC000, c60, s60)},
    };
    for (const Case& c : cases) {
        GuardedFrame frame(c.width, c.height, c.aspect);
        ASSERT_EQ(viewInitViewports(), 0);
        viewSetFieldOfView(c.fov);
        const Viewport* vp = viewCurrentViewport();
        const FxMat3& m = vp->node->matrix;
        EXPECT_EQ(m.m[0], c.d) << c.what;
        EXPECT_EQ(m.m[4], c.h) << c.what;
        EXPECT_EQ(m.m[8], c.v) << c.what;
        EXPECT_EQ(vp->scale, c.scale) << c.what;
        EXPECT_EQ(m.m[3], 0) << c.what << ": centred";
        EXPECT_EQ(m.m[6], 0) << c.what << ": centred";
        EXPECT_EQ(viewCurrentNode().matrix.m[0], c.d) << c.what << ": the node is selected again";
    }
}

TEST(Viewport, CentreAtTheLeftEdgeOffsetsByTheDepthTerm) {
    GuardedFrame frame(320, 200, 120);
    ASSERT_EQ(viewInitViewports(), 0);
    viewSetCentre(0, 100);
    const FxMat3& m = viewCurrentViewport()->node->matrix;
    // The offset is d * (160 - 0) / 160, thus d itself; vertically 100 - 100 leaves zero.
    EXPECT_EQ(m.m[3], m.m[0]);
    EXPECT_EQ(m.m[6], 0);
}

TEST(Viewport, WindowAndClampTables) {
    GuardedFrame frame(320, 200, 120);
    ASSERT_EQ(viewInitViewports(), 0);
    // Odd sizes show the rounding: 101 / 2 gives 50, so the centre is 40 + 50 = 90, while the
    // inclusive right edge is 40 + 101 - 1 = 140.
    ASSERT_NE(viewPushViewport(40, 30, 101, 51), nullptr);
    const ViewWindow& w = viewWindow();
    EXPECT_EQ(w.left, 40);
    EXPECT_EQ(w.top, 30);
    EXPECT_EQ(w.right, 140);
    EXPECT_EQ(w.bottom, 80);
    EXPECT_EQ(w.minusHalfWidth, -50);
    EXPECT_EQ(w.minusHalfHeight, -25);
    EXPECT_EQ(w.centreX, 90);
    EXPECT_EQ(w.centreY, 55);
    EXPECT_EQ(viewLargerSide(), 101);
    EXPECT_EQ(viewDrawTarget().width, 101);
    // Selecting changes the target's width, height and pixels; the stride stays that of the whole
    // frame.
    EXPECT_EQ(viewDrawTarget().stride, frame.stride);

    // The tables copy the window's edges when built and don't follow later selections, so this
    // comes after the push.
    spanBuildClipTables();
    struct Case {
        int32_t x, left, right;
    };
    // A span wholly left of the window gets 40 to -1 and one wholly right gets 320 to 140, so both
    // come out empty. The outer x values are the first and last entries: 1343 + 1024 = 2367 in a
    // table of 2368.
    const Case cases[] = {{-1024, 40, -1}, {39, 40, -1}, {40, 40, 40}, {140, 140, 140},
                          {141, 320, 140}, {320 + 1023, 320, 140}};
    for (const Case& c : cases) {
        EXPECT_EQ(spanClampLeft(c.x), c.left) << c.x;
        EXPECT_EQ(spanClampRight(c.x), c.right) << c.x;
    }
}

TEST(Viewport, PushesAreBoundedAndClippedToTheDisplay) {
    GuardedFrame frame(320, 200, 120);
    ASSERT_EQ(viewInitViewports(), 0);
    // Columns 300 to 399 are cut at 320, leaving 20; rows -10 to 39 are cut at 0, leaving 40.
    const Viewport* clipped = viewPushViewport(300, -10, 100, 50);
    ASSERT_NE(clipped, nullptr);
    EXPECT_EQ(clipped->x, 300);
    EXPECT_EQ(clipped->y, 0);
    EXPECT_EQ(clipped->width, 20);
    EXPECT_EQ(clipped->height, 40);
    viewPopViewport();

    EXPECT_EQ(viewPushViewport(10, 10, 1, 50), nullptr) << "one pixel wide";
    EXPECT_EQ(viewPushViewport(10, 10, 50, 1), nullptr) << "one pixel high";
    EXPECT_EQ(viewPushViewport(400, 10, 50, 50), nullptr) << "off the display";

    // Starts at 1 because the full-screen viewport holds the first entry; the clipped one had to
    // be popped for nine more to fit.
    for (int i = 1; i < kViewportCount; ++i) ASSERT_NE(viewPushViewport(i, i, 50, 50), nullptr) << i;
    const Viewport* top = viewCurrentViewport();
    EXPECT_EQ(viewPushViewport(0, 0, 10, 10), nullptr) << "all ten in use";
    EXPECT_EQ(viewCurrentViewport(), top) << "a refused push changes nothing";
}

TEST(Viewport, PopSelectsTheOneBelowButNotBelowTheFullScreen) {
    GuardedFrame frame(320, 200, 120);
    ASSERT_EQ(viewInitViewports(), 0);
    Viewport* full = viewCurrentViewport();
    ASSERT_NE(viewPushViewport(10, 20, 30, 40), nullptr);
    viewPopViewport();
    EXPECT_EQ(viewCurrentViewport(), full);
    EXPECT_EQ(viewWindow().right, 319);

    ASSERT_NE(viewPushViewport(10, 20, 30, 40), nullptr);
    // Makes entry 0 current while another lies above it, so the pop must release both.
    viewSelectViewport(full);
    viewPopViewport();
    EXPECT_EQ(viewCurrentViewport(), nullptr) << "popping the full-screen viewport selects nothing";
    EXPECT_EQ(viewDrawTarget().width, 320) << "the drawing target keeps the last selection";
    EXPECT_NE(viewPushViewport(0, 0, 320, 200), nullptr) << "the whole stack is free again";
    // Counts the free nodes by taking them until none is left; the viewport just pushed holds the
    // one missing from the total.
    int nodes = 0;
    while (viewPushCamera(0, 0, 0, 0, 0, 0)) ++nodes;
    EXPECT_EQ(nodes, kViewNodeCount - 1) << "and the popped viewports gave their nodes back";
}
