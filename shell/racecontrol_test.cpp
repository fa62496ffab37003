// Race control on the sample data: each weekend's field is seeded from the
// clock.
#include "shell/racecontrol.h"

#include "platform/win/clock.h"
#include "shell/mainwin_testing.h"
#include "support/fxmath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

uint32_t clockNow = 0;
uint32_t manualClock() { return clockNow; }

TEST_F(MainWindowTree, WeekendsStartedAtOtherTimesDrawOtherRandomNumbers) {
    if (!std::filesystem::exists(TORVA_DATA_DIR "/TRACKS")) GTEST_SKIP() << "no sample data";
    std::filesystem::copy(TORVA_DATA_DIR, host("c"), std::filesystem::copy_options::recursive);
    ASSERT_EQ(libInit(), 0);
    ASSERT_EQ(trackScanDirs(), 0);
    winSetClock(manualClock);
    // The first number drawn after each weekend's load.
    const auto drawn = [](uint32_t now) {
        clockNow = now;
        GameRaceControl race;
        EXPECT_EQ(race.loadTrack(), 0);
        const uint32_t first = fxRandom();
        race.unloadTrack();
        return first;
    };
    const uint32_t a = drawn(1000), b = drawn(1001), again = drawn(1000);
    winSetClock(nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, again);
}

} // namespace
