// Race control on the sample data: each weekend's field is seeded from the
// clock, and a race under way can be run to its end without the player.
#include "shell/racecontrol.h"

#include "platform/win/clock.h"
#include "shell/mainwin_testing.h"
#include "sim/car.h"
#include "support/fxmath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

uint32_t clockNow = 0;
uint32_t manualClock() {
    return clockNow;
}

class SampleRace : public MainWindowTree {
  protected:
    void SetUp() override {
        MainWindowTree::SetUp();
        if (!std::filesystem::exists(TORVA_DATA_DIR "/TRACKS")) GTEST_SKIP() << "no sample data";
        std::filesystem::copy(TORVA_DATA_DIR, host("c"), std::filesystem::copy_options::recursive);
        ASSERT_EQ(libInit(), 0);
        ASSERT_EQ(trackScanDirs(), 0);
    }
};

TEST_F(SampleRace, WeekendsStartedAtOtherTimesDrawOtherRandomNumbers) {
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

// Accelerate Time: the player is out of the race with its reason, and the
// field races on.
TEST_F(SampleRace, ARaceFinishedWithoutThePlayerRunsOnWithThePlayerRetired) {
    GameRaceControl race;
    ASSERT_EQ(race.loadTrack(), 0);
    race.startSession(SessionStart::race);
    race.initSession();
    ASSERT_FALSE(race.playerOut());
    const int32_t lapsToGo = raceCar(1)->lapsToGo;
    const int32_t distance = raceCar(1)->distance;
    race.finishWithoutPlayer();
    EXPECT_TRUE(race.playerOut());
    EXPECT_TRUE(race.playerOutcome().retired);
    EXPECT_TRUE(raceCar(1)->lapsToGo < lapsToGo || raceCar(1)->distance != distance);
    race.unloadTrack();
}

} // namespace
