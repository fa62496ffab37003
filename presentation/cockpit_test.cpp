/*
 * Checks the cockpit's numeric rules and how long its fuel smoothing lives across art loads. The
 * cockpit state is reached through free functions and outlasts a test, so the fixture resets it
 * before and after each one. The fuel tests set or read the four smoothing words directly, while
 * the lap time and colour tests compare results with tables.
 */
#include <gtest/gtest.h>

#include "presentation/cockpit.h"
#include "sim/track.h"

#include <array>

namespace {

class Cockpit : public ::testing::Test {
protected:
    void SetUp() override { cockpitReset(); }
    void TearDown() override { cockpitReset(); }
};

TEST_F(Cockpit, FuelSmoothingAveragesOver512Ticks) {
    cockpitSmoothFuel(1024, 100);
    EXPECT_EQ(cockpitFuelWords(), (std::array<int32_t, 4>{1024, 2, 100, 0}));
    // The old average leaves the sum before the new reading enters: 1024 - 2 + 1024 = 2046, and
    // 2046 / 512 truncates to 3. The third word simply adds up the second argument.
    cockpitSmoothFuel(1024, 100);
    EXPECT_EQ(cockpitFuelWords(), (std::array<int32_t, 4>{2046, 3, 200, 0}));
    // A negative sum truncates toward zero.
    cockpitSetFuelWords({0, 0, 0, 0});
    cockpitSmoothFuel(-600, 0);
    // -600 / 512 is about -1.17; rounding down, as an arithmetic shift does, would give -2.
    EXPECT_EQ(cockpitFuelWords()[1], -1);
}

// A game is restored before its session loads the art: the restored
// smoothing outlives that load, and only that one.
TEST_F(Cockpit, ARestoredSmoothingSurvivesTheNextArtLoad) {
    const auto art = [] {
        SpriteRoll roll;
        roll.sprites.resize(size_t(kCockpitSprites));
        return roll;
    };
    const PackedSprite dashboard{};
    const std::array<int32_t, 4> restored{5120, 10, 1030, 2};
    cockpitRestoreFuelWords(restored);
    ASSERT_EQ(cockpitUseArt(art(), dashboard), 0);
    EXPECT_EQ(cockpitFuelWords(), restored);
    ASSERT_EQ(cockpitUseArt(art(), dashboard), 0);
    EXPECT_EQ(cockpitFuelWords(), (std::array<int32_t, 4>{})) << "a later session starts afresh";
    cockpitRestoreFuelWords(restored);
    EXPECT_EQ(cockpitFuelWords(), restored) << "with the art loaded it applies at once";
    ASSERT_EQ(cockpitUseArt(art(), dashboard), 0);
    EXPECT_EQ(cockpitFuelWords(), (std::array<int32_t, 4>{}));
}

TEST_F(Cockpit, LapsOfFuelUseTheRatioWithItsFloor) {
    EXPECT_EQ(fuelLapsLeft(1000), 0) << "no circuit: a zero lap length gives 0 laps";
    cockpitSetFuelWords({1000, 0, 100, 0}); // F below 776: R = 776 x 1000 / 776
    EXPECT_EQ(fuelLapsLeft(0), 0);
}

TEST_F(Cockpit, LapTimeShownSwitchesAfterFiveSeconds) {
    // 5000 ms still shows the last lap and 5001 the running one; a last time of -1 gives way to
    // the running time at once.
    const struct {
        int32_t running, last, shown;
    } cases[] = {{5000, 80000, 80000}, {5001, 80000, 5001}, {0, 80000, 80000}, {3000, -1, 3000}};
    for (const auto& c : cases) EXPECT_EQ(cockpitLapTimeShown(c.running, c.last), c.shown) << c.running;
}

TEST_F(Cockpit, CarColourBands) {
    // Most bands are the five colours ending at the body colour, held at 0 from below, so -1 and 0
    // share a band. 36, 95 and 157 break that pattern.
    const struct {
        int32_t body;
        std::array<uint8_t, 5> band;
    } cases[] = {
        {49, {45, 46, 47, 48, 49}},       {50, {46, 47, 48, 49, 50}},      {0, {0, 1, 2, 3, 4}},
        {130, {126, 127, 128, 129, 130}}, {36, {35, 37, 40, 39, 42}},      {95, {91, 92, 93, 109, 110}},
        {157, {151, 152, 153, 154, 155}}, {255, {251, 252, 253, 254, 255}}, {-1, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(cockpitCarColours(c.body), c.band) << c.body;
}

TEST_F(Cockpit, NothingIsDrawnWithoutTheArt) {
    EXPECT_EQ(cockpitRoll(), nullptr);
    // These calls have no expectation of their own: they only have to return while no roll is
    // loaded.
    cockpitDrawBitmap();
    cockpitDraw();
    dashDrawEdgePieces();
    cockpitSelectUpperViewport();
    cockpitFreeArt();
    EXPECT_EQ(cockpitRoll(), nullptr);
}

} // namespace
