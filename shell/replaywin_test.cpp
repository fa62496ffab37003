#include "shell/replaywin.h"

#include <gtest/gtest.h>

namespace {

TEST(ReplayWindow, SliderMapsPositionsAndFramesBothWays) {
    const struct {
        int32_t begin, end, frame, position;
    } cases[] = {
        {0, 100, 0, 0},
        {0, 100, 100, kReplaySliderMax},
        {1000, 1100, 1050, kReplaySliderMax / 2},
        {5, 5, 5, 0},                             // no range
        {0, 2000000, 2000000, kReplaySliderMax},  // 37 hours: past the int32 products
        {0, 2000000, 1000000, kReplaySliderMax / 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replaySliderPosition(c.frame, c.begin, c.end), c.position) << c.frame;
        EXPECT_NEAR(replaySliderFrame(c.position, c.begin, c.end), c.frame, (c.end - c.begin) / kReplaySliderMax + 1)
            << c.frame;
    }
    EXPECT_EQ(replaySliderFrame(kReplaySliderMax, 7, 3), 7);
}

TEST(ReplayWindow, TimeTextsAtFifteenFramesASecond) {
    EXPECT_EQ(replayTimeText(0), "0:00:00.00");
    EXPECT_EQ(replayTimeText(14), "0:00:00.14");
    EXPECT_EQ(replayTimeText(899), "0:00:59.14");
    EXPECT_EQ(replayTimeText(54000), "1:00:00.00");
}

// Without a second cut list "TV 2" is not offered: the second place is the
// rear wing camera.
TEST(ReplayWindow, CameraListLeavesOutTheMissingSecondTelevisionList) {
    const std::vector<int32_t> one = replayListedCameras(1), two = replayListedCameras(2);
    ASSERT_EQ(one.size(), 10u);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(one[1], 2);
    ASSERT_EQ(two.size(), 11u);
    EXPECT_EQ(two[1], 1);
    EXPECT_EQ(two.back(), 10);
}

}  // namespace
