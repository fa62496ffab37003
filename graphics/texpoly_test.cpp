/*
 * Draws polygons through polyDrawTextured into a guarded 320 x 200 frame and reads the pixels
 * back. The fixture opens a viewport and an identity node before each test, and each draw runs
 * between its own viewPushObject and viewPop. The tests then look at which pixels inside the
 * window changed, whether one outside it did, and errFlag. The texels hold their own column, so
 * one test can also check where the texture lands.
 */
#include "graphics/texpoly.h"

#include "graphics/flatpoly.h"
#include "graphics/testing_frame.h"
#include "graphics/viewport.h"
#include "support/err.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Lies above the texel values 0 to 63, so the flat colour cannot pass for a texel.
constexpr uint8_t kFlat = 100;

// 64 x 64 texels of one level, texel (u, v) = u: a painted pixel tells its
// column. Texel scale large enough for level 0 at every depth used here.
MipTexture columnTexture() {
    MipTexture t;
    t.width = t.height = 64;
    t.texelScale = 1 << 24;
    t.flatColour = kFlat;
    // The masks follow from the width of 64: 63 keeps the column bits, -128 (-2 x 64) the row bits
    // above the lowest.
    t.levels.push_back({63, -128, kMipHeaderSize + kMipLevelEntrySize});
    for (int32_t v = 0; v < 64; ++v)
        for (int32_t u = 0; u < 64; ++u) t.pixels.push_back(uint8_t(u));
    return t;
}

ModelVertex at(int32_t depth, int32_t x, int32_t y, int16_t u = 0, int16_t v = 0) {
    return ModelVertex{nullptr, depth, x, y, u, v};
}

std::vector<ModelVertex> reversed(std::vector<ModelVertex> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

// A 320x200 frame in a guard border, an inner viewport and an identity
// node: model x, y, z are view depth, x, y.
class TexPolyTest : public testing::Test {
  protected:
    GuardedFrame frame{320, 200, 120};
    MipTexture texture = columnTexture();

    void SetUp() override { useViewport(40, 30, 200, 120); }

    void useViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
        errClear();
        ASSERT_EQ(viewInitViewports(), 0);
        ASSERT_NE(viewPushViewport(x, y, w, h), nullptr);
        ASSERT_NE(selectIdentityNode(), nullptr);
        errClear();
    }

    // The draw calls take pointers to writable vertices, so they get a copy and the caller's
    // outline can be drawn again. The copy must not grow once the pointers are taken, or they
    // would dangle.
    void draw(const std::vector<ModelVertex>& outline, bool flat = false) {
        std::vector<ModelVertex> vertices = outline;
        std::vector<ModelVertex*> pointers;
        for (ModelVertex& v : vertices) pointers.push_back(&v);
        ASSERT_TRUE(viewPushObject(0, 0, 0, 0, 0, 0));
        // The last index, not the count: a quad passes 3.
        const int32_t n = static_cast<int32_t>(pointers.size()) - 1;
        if (flat) {
            polyColour = 200;
            polyDrawFlat(n, pointers.data());
        } else {
            polyDrawTextured(n, pointers.data(), texture);
        }
        viewPop();
    }

    const ViewWindow& window() { return viewWindow(); }
    int outsideWindow() {
        return frame.writtenOutside(window().left, window().top, window().right, window().bottom);
    }
    // The edges are inclusive. A pixel counts when it differs from the canary, so no texel drawn
    // here may have the canary's value.
    int paintedIn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        int n = 0;
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = left; x <= right; ++x) n += frame.at(x, y) != GuardedFrame::kCanary;
        return n;
    }
};

TEST_F(TexPolyTest, AQuadLargerThanTheWindowFillsEveryWindowPixelAndNothingElse) {
    // All four vertices outside, at one depth and tilted through depth.
    const std::vector<ModelVertex> square = {at(100, 300, 300, 0, 0), at(100, -300, 300, 63, 0),
                                             at(100, -300, -300, 63, 63),
                                             at(100, 300, -300, 0, 63)};
    const std::vector<ModelVertex> tilted = {at(60, 400, 300, 0, 0), at(60, -400, 300, 63, 0),
                                             at(900, -2000, -2000, 63, 63),
                                             at(900, 2000, -2000, 0, 63)};
    for (const auto& quad : {square, tilted}) {
        for (const auto& outline : {quad, reversed(quad)}) {
            frame.clear();
            draw(outline);
            EXPECT_EQ(paintedIn(40, 30, 239, 149), 200 * 120);
            EXPECT_EQ(outsideWindow(), 0);
            EXPECT_EQ(errFlag, 0);
        }
    }
}

TEST_F(TexPolyTest, AQuadInsideTheWindowCoversTheFlatOutlineWithItsTexels) {
    // Screen (sx, sy) at depth 300 in the 200 x 120 window at (40, 30):
    // 64 columns from x 80 to 143 carry u 0..63 left to right.
    auto screen = [](int32_t sx, int32_t sy, int16_t u, int16_t v) {
        // Inverts the projection about the window's centre (140, 90): half the width, 100 pixels,
        // spans 300 units at depth 300, so a pixel is 3 units across and 300 / 60 = 5 down. Screen
        // (80, 40) becomes x 180, y 250; larger x lies further left, larger y higher up.
        return at(300, 3 * (140 - sx), 5 * (90 - sy), u, v);
    };
    const std::vector<ModelVertex> quad = {screen(80, 40, 0, 0), screen(144, 40, 64, 0),
                                           screen(144, 100, 64, 63), screen(80, 100, 0, 63)};
    // The flat drawing gives the reference outline and has to be saved before the frame is cleared
    // for the textured one.
    draw(quad, true);
    std::vector<uint8_t> flat;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x) flat.push_back(frame.at(x, y));
    frame.clear();
    draw(quad);
    EXPECT_EQ(errFlag, 0);
    int differ = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x)
            differ +=
                (flat[size_t(y * 320 + x)] == 200) != (frame.at(x, y) != GuardedFrame::kCanary);
    EXPECT_LE(differ, 2 * 60) << "a pixel per row and side at most";
    // Leaves out two columns at each side, where the outlines may differ, and allows one texel of
    // rounding: x 100 may read 19 to 21.
    for (int32_t x = 82; x < 142; ++x) EXPECT_NEAR(frame.at(x, 70), x - 80, 1) << x;
}

TEST_F(TexPolyTest, ATriangleWithAVertexBehindTheEyeIsCutAtTheNearPlane) {
    draw({at(100, 20, 20, 0, 0), at(100, -20, 20, 63, 0), at(-50, 0, -30, 30, 63)});
    EXPECT_EQ(outsideWindow(), 0);
    EXPECT_GT(paintedIn(40, 30, 239, 149), 0);
    EXPECT_EQ(errFlag, 0);
}

// Fixed-seed random quads and triangles with random texture coordinates,
// some vertices behind the eye, in several windows: nothing is ever written
// outside the window.
TEST_F(TexPolyTest, RandomQuadsAndTrianglesNeverWriteOutsideTheWindow) {
    std::mt19937 rng(25);
    auto coord = [&](int32_t range) {
        // The cast comes before the subtraction, which would otherwise wrap as unsigned: range 64
        // gives 129 values, -64 to 64.
        return static_cast<int32_t>(rng() % (2 * range + 1)) - range;
    };
    const int32_t windows[][4] = {
        {0, 0, 320, 200}, {40, 30, 200, 120}, {1, 1, 3, 2}, {250, 150, 70, 50}};
    int painted = 0;
    for (const auto& w : windows) {
        useViewport(w[0], w[1], w[2], w[3]);
        for (int i = 0; i < 500; ++i) {
            frame.clear();
            errClear();
            const int n = 3 + static_cast<int>(rng() % 2);
            std::vector<ModelVertex> poly;
            for (int k = 0; k < n; ++k) {
                const int16_t u = int16_t(coord(i % 5 == 0 ? 30000 : 64)), v = int16_t(coord(64));
                // One polygon in ten takes raw 32-bit values for depth, x and y, far beyond the
                // ranges used below.
                if (i % 10 == 1) {
                    poly.push_back(at(int32_t(rng()), int32_t(rng()), int32_t(rng()), u, v));
                } else {
                    const int32_t depth = i % 3 == 0 ? coord(400) : 5 + int32_t(rng() % 2000);
                    poly.push_back(at(depth, coord(2500), coord(2500), u, v));
                }
            }
            draw(poly);
            ASSERT_EQ(outsideWindow(), 0) << "window " << w[0] << "," << w[1] << " polygon " << i;
            // Counts polygons that left a pixel, not pixels. More than 500 of the 2000 must, or
            // the test could pass by drawing nothing. errFlag is not checked, as a dropped polygon
            // may raise it.
            painted += paintedIn(w[0], w[1], w[0] + w[2] - 1, w[1] + w[3] - 1) > 0;
        }
    }
    EXPECT_GT(painted, 500);
}

} // namespace
