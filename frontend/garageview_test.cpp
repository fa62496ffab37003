// The gauges the garage view stamps over its picture for each overlay
// viewpoint: the image of the roll and where it goes.
#include "frontend/garageview.h"

#include <gtest/gtest.h>

namespace {

using Stamps = std::vector<GarageStamp>;

TEST(GarageOverlay, EachViewpointGetsItsGauge) {
    struct Case {
        int32_t viewpoint;
        std::array<int32_t, 4> cambers;
        int32_t lock;
        Stamps want;
    };
    const Case cases[] = {
        {1, {}, 10, {{0, 0, 0}}},  // fuel
        {7, {}, 10, {{1, 0, 0}}},  // shocks by corner
        {10, {}, 10, {{4, 0, 0}}},
        // Cambers: the gauge mirrored on the right front and left rear.
        {13, {-300, 0, 0, 0}, 10, {{35, 97, 50}, {5, 117, 46}, {6, 205, 46}}},
        {13, {300, 0, 0, 0}, 10, {{7, 97, 50}, {5, 117, 46}, {6, 205, 46}}},
        {13, {0, 0, 0, 0}, 10, {{21, 97, 50}, {5, 117, 46}, {6, 205, 46}}},
        {14, {300, -300, 300, 300}, 10, {{7, 104, 51}, {5, 212, 47}, {6, 124, 47}}},
        {15, {0, 0, -300, 0}, 10, {{35, 131, 51}, {5, 151, 47}, {6, 239, 47}}},
        {16, {0, 0, 0, 300}, 10, {{35, 96, 48}, {5, 204, 44}, {6, 116, 44}}},
        // The steering lock from its least to its most.
        {18, {}, 5, {{36, 0, 0}}},
        {18, {}, 30, {{60, 0, 0}}},
        {18, {}, 10, {{41, 0, 0}}},
        // No gauge while flying, nor on the viewpoints without one.
        {-1, {-300, 0, 0, 0}, 30, {}},
        {0, {}, 10, {}},
        {2, {}, 10, {}},
        {17, {}, 10, {}},
        {19, {}, 10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(garageOverlayStamps(c.viewpoint, c.cambers, c.lock), c.want) << "viewpoint " << c.viewpoint;
}

TEST(GarageOverlay, ADragAcrossTheViewIsHalfATurn) {
    struct Case {
        int32_t dx, w;
        uint32_t want;
    } cases[] = {
        {0, 240, 0},           {240, 240, 0x80000000u}, {120, 240, 0x40000000u}, {-120, 240, 0xC0000000u},
        {480, 240, 0},         {-240, 240, 0x80000000u}, {1, 2, 0x40000000u},    {60, 0, 0},
        {-1, 0x7FFFFFFF, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(garageDragTurn(c.dx, c.w), c.want) << c.dx << " of " << c.w;
}

} // namespace
