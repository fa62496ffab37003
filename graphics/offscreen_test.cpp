// The turntable's values from control positions, with the 32-bit wrap-around
// the views rely on, and the camera's place for a distance and a tilt.
#include "graphics/offscreen.h"

#include <gtest/gtest.h>

namespace {

TEST(Turntable, ValuesFromControlPositions) {
    struct Heading {
        uint32_t pos, range, want;
    } headings[] = {
        {180, 360, 0xFFFFFF80u}, {0, 360, 0x80000000u}, {90, 360, 0xBFFFFFC0u}, {1, 2, 0},
        // One step of 100 is 42949672: 50 is 48 short of zero, 100 half a turn less 96.
        {0, 100, 0x80000000u},   {1, 100, 0x80000000u + 42949672u}, {50, 100, uint32_t(-48)},
        {100, 100, 0x80000000u - 96u}, {99, 100, 0x80000000u - 96u - 42949672u},
    };
    for (const Heading& c : headings)
        EXPECT_EQ(turntableHeading(c.pos, c.range), c.want) << c.pos << " of " << c.range;
    struct Tilt {
        int32_t pos, range, want;
    } tilts[] = {{25, 90, -298261600}, {0, 90, 0}, {90, 90, -1073741760}, {0, 100, 0},
                 {15, 100, -161061270}, {100, 100, -1073741800}};
    for (const Tilt& c : tilts) EXPECT_EQ(turntableTilt(c.pos, c.range), c.want) << c.pos << " of " << c.range;
    struct Zoom {
        int32_t base, pos, range, want;
    } zooms[] = {{90000, 7, 100, 95958}, {90000, 0, 100, 90000}, {90000, 1, 100, 90000}, {90000, 2, 100, 91996},
                 {41000, 0, 200, 41000}, {41000, 20, 200, 80600}, {41000, 200, 200, 401000},
                 {41000, 199, 200, 397598}};
    for (const Zoom& c : zooms)
        EXPECT_EQ(turntableDistance(c.base, c.pos, c.range), c.want) << c.pos << " of " << c.range;
}

TEST(Turntable, TheCameraRisesWithTheTilt) {
    struct Case {
        int32_t distance, tilt;
        TurntableCamera want;
    } cases[] = {
        {41000, 0, {41000, 0}},
        // A quarter turn down (the largest tilt, 100 of 100) looks from above.
        {41000, turntableTilt(100, 100), {0, 41000}},
        // An eighth: both at distance / sqrt 2.
        {80600, int32_t(0xE0000000u), {56992, 56992}},
    };
    for (const Case& c : cases) {
        const TurntableCamera at = turntableCamera(c.distance, c.tilt);
        EXPECT_NEAR(at.x, c.want.x, 2) << c.tilt;
        EXPECT_NEAR(at.z, c.want.z, 2) << c.tilt;
    }
}

} // namespace
