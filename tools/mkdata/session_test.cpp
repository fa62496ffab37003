// A session of plain-driven cars on a generated circuit, through the race
// tick: the race clock, the cars' motion along their line, laps at the line,
// the road ring and the race order after every tick, and the drawn poses.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "sim/plainfield_testing.h"
#include "sim/raceloop.h"
#include "sim/racetick.h"
#include "sim/ringorder.h"
#include "sim/snapshots.h"
#include "support/err.h"
#include "tools/mkdata/circuit.h"
#include "tools/mkdata/circuits_testing.h"

namespace {

// Slot 1 starts in front, with the others 240000 units apart behind it, each 700 units a step
// faster than the car ahead. The gaps close during step 343, as 343 * 700 = 240100, so both tests
// run through a complete reversal of the order.
constexpr int kCars = 10;
constexpr int32_t kSpacing = 240000;
constexpr int32_t kBaseSpeed = 50000;
constexpr int32_t kSpread = 700;

// The track, lines, world and race state live outside the fixture, so TearDown must clear them for
// the next test; gtest runs it even when an assertion in SetUp fails.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(std::string(kCircuitSourceDir) + "/LAKEVIEW.txt");
        std::stringstream text;
        text << in.rdbuf();
        Circuit circuit;
        std::string error;
        ASSERT_TRUE(circuitBuild(text.str(), &circuit, &error)) << error;
        trackInstallGeometry(circuit.geometry);
        for (int line = 0; line < kLineCount; ++line) {
            auto table = std::make_unique<DrivingLineTable>();
            table->points = circuit.lines[line];
            lineInstall(line, std::move(table));
        }
        lap = trackLapLength();
        worldSetParts(&field);
        plainPlaceField(kCars, 100, kSpacing, kBaseSpeed, kSpread);
        raceLoopSyncTickPhase(0);
    }
    void TearDown() override {
        raceLoopReset();
        raceTickReset();
        carResetModule();
        worldReset();
        worldStepReset();
        lineFreeAll();
        trackFreeGeometry();
        errClear();
    }
    static int32_t speedOf(int slot) { return kBaseSpeed + (slot - 1) * kSpread; }
    // How far car k has gone from the line's first crossing, in whole units.
    int64_t travelled(int slot, int steps) const {
        // Slot k starts k * 240000 units short of the line, so its first crossing brings this to
        // one lap. The sum is left unwrapped: modulo the lap it gives the position, divided by the
        // lap the crossings.
        return static_cast<int64_t>(lap) - int64_t{slot} * kSpacing + int64_t{steps} * speedOf(slot);
    }

    PlainField field;
    int32_t lap = 0;
};

TEST_F(Session, NineHundredTicksAreThirtySecondsAndEveryCarFollowsItsLine) {
    ASSERT_GT(lap, 0);
    int steps = 0;
    for (int tick = 0; tick < 900; ++tick) {
        // The world steps only on ticks that begin with an odd counter, so the parity has to be
        // read before raceTick moves it on.
        const bool step = raceLoopTickCounter() & 1;
        const int32_t before = snapBankA(5).distance;
        raceTick(0, 1);
        ASSERT_TRUE(plainRoadRingInOrder(kCars + 1)) << "tick " << tick;
        if (!step) continue;
        ++steps;
        // The drawing poses of the step lie halfway between the two world states.
        const int32_t after = snapBankA(5).distance;
        // The difference has to be taken round the lap, because the distance wraps at the line.
        // Car 5 gains 52800 a step; step 23 takes it from lap - 38400 to 14400, with the halfway
        // pose at lap - 12000.
        EXPECT_EQ(snapBankB(5).distance, before + trackDistDiff(before, after) / 2) << "tick " << tick;
        for (int k = 1; k <= kCars; ++k) {
            const CarRecord* car = raceCar(k);
            ASSERT_EQ(car->distance, static_cast<int32_t>(travelled(k, steps) % lap)) << "car " << k;
            ASSERT_EQ(car->lateral, lineLateralAt(kLineRace, car->distance)) << "car " << k;
        }
    }
    EXPECT_EQ(steps, 450);
    // Adding a whole 33 ms a tick would reach only 29700 here, so the clock may not drop the
    // thirds.
    EXPECT_EQ(raceClockMs(), 30000);
}

TEST_F(Session, LongerRunCountsEveryCrossingAsALapAndKeepsTheRaceOrder) {
    const int steps = 8000;
    for (int tick = 0; tick < 2 * steps; ++tick) {
        raceTick(0, 1);
        ASSERT_TRUE(plainRoadRingInOrder(kCars + 1)) << "tick " << tick;
    }
    std::vector<std::pair<int64_t, int>> byDistance;
    for (int k = 1; k <= kCars; ++k) {
        const int64_t crossings = travelled(k, steps) / lap;
        ASSERT_GE(crossings, 2);
        EXPECT_EQ(field.laps[static_cast<size_t>(k)], crossings - 1) << "the first crossing only arms; car " << k;
        EXPECT_EQ(raceCar(k)->lapsToGo, 100 - (crossings - 1));
        // Negated, so that an ascending sort puts the farthest car first.
        byDistance.push_back({-travelled(k, steps), k});
    }
    std::sort(byDistance.begin(), byDistance.end());
    for (size_t place = 0; place < byDistance.size(); ++place)
        EXPECT_EQ(raceRunningOrder()[place], byDistance[place].second) << "place " << place;
}

}  // namespace
