// The pace car's green-flag window.
#include "sim/pacecar.h"

#include <gtest/gtest.h>

namespace {

TEST(PaceCar, TheGreenFlagWindowRunsFromItsDistanceAcrossTheLine) {
    constexpr int32_t kLap = 10000000;
    struct Row {
        int32_t g, distance;
        bool open;
    } const rows[] = {
        {6000000, 5999999, false}, {6000000, 6000000, true}, {6000000, 7200000, true}, {6000000, 7200001, false},
        // The window crosses the line: it still ends 1,200,000 past g.
        {9500000, 9499999, false}, {9500000, 9500000, true}, {9500000, 9999999, true}, {9500000, 0, true},
        {9500000, 700000, true},   {9500000, 700001, false}, {9500000, 5000000, false},
        {0, 0, true},              {0, 1200000, true},       {0, 1200001, false},
    };
    for (const Row& r : rows) EXPECT_EQ(paceReleaseWindow(r.distance, r.g, kLap), r.open) << r.g << " " << r.distance;
}

} // namespace
