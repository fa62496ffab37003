#include "presentation/clockpanel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ClockPanel, ClockTexts) {
    const struct {
        int32_t clock;
        const char* text;
    } cases[] = {
        {0, "00:00"},           {29, "00:00"},          {30, "00:01"},          {30 * 65, "01:05"},
        {30 * 3599, "59:59"},   {30 * 3600, "1:00:00"}, {30 * 3661, "1:01:01"}, {30 * 36000, "10:00:00"},
        {-5, "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(standClockText(c.clock), c.text) << c.clock;
}

// The indicator's visibility frame by frame after some blinks: each blink
// flips it for three frames; a count above 4 is cut back to 3 at its first
// step.
TEST(ClockPanel, TheIndicatorBlinksThreeFramesAPhase) {
    const ClockPanelLink link{false, 0, true, 0};
    const struct {
        int blinks;
        std::vector<bool> frames; // visibility after each frame's step
    } cases[] = {
        {0, {true, true, true}},
        {1, {false, false, true, true, true}},
        {2, {true, true, false, false, false, true, true}},
        {6, {true, true, false, false, false, true, true, true, false, false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blinks);
        standResetClockPanel();
        for (int k = 0; k < c.blinks; ++k) standBlinkIndicator();
        std::vector<bool> seen;
        for (size_t k = 0; k < c.frames.size(); ++k) {
            standDrawClockPanel(kClockPanelKeep, link);
            seen.push_back(standIndicatorVisible());
        }
        EXPECT_EQ(seen, c.frames);
    }
    standResetClockPanel();
}

} // namespace
