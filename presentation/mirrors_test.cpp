#include <gtest/gtest.h>

#include "presentation/mirrors.h"

#include <cmath>

namespace {

constexpr uint32_t kQuarter = 0x40000000u;

TEST(Mirrors, DistanceBands) {
    const struct {
        int32_t distance, band;
    } cases[] = {{0, 20},       {6000, 20},     {6001, 0},       {48000, 0},     {48001, 1},
                 {180000, 10},  {180001, 11},   {1536000, 19},   {1536001, 20},  {-5, 20}};
    for (const auto& c : cases) EXPECT_EQ(mirrorBand(c.distance), c.band) << c.distance;
}

TEST(Mirrors, PlaceAcrossAndDownTheMirror) {
    mirrorReset();
    MirrorPlace at{};
    // Heading 0 looks along +x; the left mirror looks back 70 degrees to
    // the left, so a car straight along its axis lands in the middle.
    const uint32_t axis = 0u - 835132529u;
    const double a = double(axis) / 4294967296.0 * 6.283185307179586;
    const int32_t dx = int32_t(-100000 * std::cos(a)), dy = int32_t(-100000 * std::sin(a));
    ASSERT_TRUE(mirrorPlace(0, dx, dy, 0, at));
    EXPECT_NEAR(at.x, 60, 1);
    EXPECT_EQ(at.band, 6);
    EXPECT_EQ(at.y, 9 * 6 / 19 + 1);
    // Ahead of the mirror (depth above 0) and too far are not drawn.
    EXPECT_FALSE(mirrorPlace(0, -dx, -dy, 0, at));
    EXPECT_FALSE(mirrorPlace(0, dx * 20, dy * 20, 0, at));
    // A car straight behind shows in both mirrors, mirrored about the middle.
    MirrorPlace left{}, right{};
    ASSERT_TRUE(mirrorPlace(0, -120000, 0, 0, left));
    ASSERT_TRUE(mirrorPlace(1, -120000, 0, 0, right));
    EXPECT_EQ(left.x + right.x, 120);
    // Turning the view turns the mirrors with it.
    MirrorPlace turned{};
    ASSERT_TRUE(mirrorPlace(0, 0, -120000, kQuarter, turned));
    EXPECT_EQ(turned.x, left.x);
}

} // namespace
