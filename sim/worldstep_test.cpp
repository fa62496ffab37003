/*
 * Drives the world step, the race clock and the view-pose copies directly, without a scheduler,
 * and checks their numbers. The state under test is global, so a fixture lays down a lap and a
 * field of cars and resets that state around each test. Within a test the calls build on each
 * other: a pose written through viewLive reaches the previous, drawn and frame copies only through
 * the copy calls, and each raceFrameStep moves on both the clock and its three-step cycle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sim/plainfield_testing.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/packing.h"

namespace {

constexpr int32_t kLap = 1000000;

// worldStepReset leaves a clock of 0, zeroed poses, a countdown of 3 and the default parts, so the
// first step of a test lasts 67 ms and no pit stub carries over.
class WorldStep : public ::testing::Test {
protected:
    void SetUp() override {
        TrackGeometry g;
        g.lapLength = kLap;
        trackInstallGeometry(std::move(g));
        carResetModule();
        worldReset();
        worldStepReset();
        errClear();
        worldSetParts(&field);
        plainPlaceField(2, 5, 1000, 20000, 0);
    }
    void TearDown() override {
        carResetModule();
        worldReset();
        worldStepReset();
        trackFreeGeometry();
        errClear();
    }
    PlainField field;
};

TEST_F(WorldStep, StepsLast67_67_66SoFifteenStepsAreOneSecond) {
    const int32_t expected[] = {67, 67, 66, 67, 67, 66};
    for (int32_t length : expected) EXPECT_EQ(raceFrameStep(0), length);
    // Six steps end on a cycle boundary with the countdown back at 3; the reset is needed to take
    // the clock from 400 ms to 0.
    raceClockReset();
    for (int i = 0; i < 3; ++i) raceFrameStep(0);
    EXPECT_EQ(raceClockMs(), 200);
    for (int i = 3; i < 15; ++i) raceFrameStep(0);
    EXPECT_EQ(raceClockMs(), 1000);
    for (int i = 15; i < 450; ++i) raceFrameStep(0);
    EXPECT_EQ(raceClockMs(), 30000);
}

TEST_F(WorldStep, HalfwayPoseTakesTheShortWayAcrossTheLine) {
    struct Row {
        const char* why;
        int32_t previous, live, halfway;
    };
    // First row: from 999000 to 2000 the short way is +3000, half of it gives 1000500, and taking
    // off one lap leaves 500. A plain average would land at 500500, half a lap away.
    const Row rows[] = {
        {"across the line forwards", kLap - 1000, 2000, 500},
        {"across the line backwards", 2000, kLap - 1000, 500},
        {"landing just below the line", kLap - 3000, 1000, kLap - 1000},
        {"mid-lap", 1000, 5000, 3000},
    };
    for (const Row& row : rows) {
        ViewState previous{}, live{};
        previous.distance = row.previous;
        live.distance = row.live;
        EXPECT_EQ(viewHalfway(previous, live, kLap).distance, row.halfway) << row.why;
    }
    ViewState previous{}, live{};
    previous.x = -7;
    live.x = 8;
    // The two headings are 0x200 apart across the sign change, so halfway is 0x7FFFFF00 + 0x100.
    // Averaging them as signed numbers would give 0, the opposite direction.
    previous.heading = static_cast<int32_t>(0x7FFFFF00);
    live.heading = static_cast<int32_t>(0x80000100u);  // wraps through half a turn
    previous.speedReading = 10;
    live.speedReading = 90;
    const ViewState mid = viewHalfway(previous, live, kLap);
    EXPECT_EQ(mid.x, 0);  // (8 - -7) / 2 truncates towards zero
    EXPECT_EQ(static_cast<uint32_t>(mid.heading), 0x80000000u);
    EXPECT_EQ(mid.speedReading, 10);
}

TEST_F(WorldStep, OddTickDrawsHalfwayAndTheInterpolationTickDrawsTheNewState) {
    viewLive().x = 100;
    viewLive().speedReading = 5;
    raceSessionReset(0);
    viewLive().x = 300;
    viewLive().speedReading = 7;
    // The halfway pose must be formed before raceCopyViewState: afterwards previous equals live,
    // and x would come out as 300 instead of 200.
    raceHalfwayPose(0);
    EXPECT_EQ(viewDrawn().x, 200);
    EXPECT_EQ(viewDrawn().speedReading, 5);  // not formed halfway: kept
    raceCopyViewState(0);
    EXPECT_EQ(viewPrevious().x, 300);
    raceDrawnPoseUpdate(0);
    EXPECT_EQ(viewDrawn().x, 300);
    EXPECT_EQ(viewDrawn().speedReading, 7);
    raceFrameCopy(0, false);
    EXPECT_EQ(viewFrame().x, 300);
}

TEST_F(WorldStep, RaceClockModuleRoundTripsAndRefusesValuesOutsideTheCycle) {
    raceFrameStep(0);
    raceFrameStep(0);  // the next step is the short one
    uint8_t saved[kRaceClockBytes];
    EXPECT_EQ(saveModuleRaceClock(0, 100, saved), 0);
    EXPECT_EQ(packGetI32(saved), 134);
    EXPECT_EQ(packGetI32(saved + 4), 67);
    EXPECT_EQ(packGetI32(saved + 8), 1);
    // Clears the clock and countdown so that the 134 ms and the short step below can only come
    // from the restored bytes.
    raceClockReset();
    EXPECT_EQ(saveModuleRaceClock(1, 100, saved), 0);
    EXPECT_EQ(raceClockMs(), 134);
    EXPECT_EQ(raceFrameStep(0), 66);

    struct Row {
        const char* why;
        int32_t length, countdown;
    };
    const Row rows[] = {
        {"a countdown of 0 would never come round to 66 ms", 67, 0},
        {"a countdown above 3", 67, 4},
        {"a negative countdown", 67, -5},
        {"a step length other than 66 or 67", 68, 2},
    };
    for (const Row& row : rows) {
        uint8_t bad[kRaceClockBytes];
        packPutI32(bad, 5000);
        packPutI32(bad + 4, row.length);
        packPutI32(bad + 8, row.countdown);
        // The module returns the shared errFlag even on success, so a flag left by the row before
        // would hide a row that was wrongly accepted.
        errClear();
        EXPECT_EQ(saveModuleRaceClock(1, 100, bad), 1) << row.why;
        // Still 134 + 66 from the step above; 5000 would mean the clock was stored before the
        // other fields were checked.
        EXPECT_EQ(raceClockMs(), 200) << row.why;
    }
    errClear();
    EXPECT_EQ(saveModuleRaceClock(1, 99, saved), 0);  // another version reads nothing
    EXPECT_EQ(raceClockMs(), 200);
}

// The pit-stop start: every condition must hold, and once asked the request
// stays until the stop is done.
TEST_F(WorldStep, PitStopIsAskedOnlyWhenStoppedBrakingInTheBoxAndHeadedAlongTheTrack) {
    struct Pit : WorldStepParts {
        int32_t brake = 1000;
        bool inBox = true;
        int32_t requested = 0;
        int asked = 0;
        void pitRearmCheck(int32_t& rearmed) override { rearmed = 1; }
        bool pitInBoxWindow(const ViewState&) override { return inBox; }
        int32_t brakeInput() override { return brake; }
        int32_t pitRequested() override { return requested; }
        void pitSetRequest(int32_t value) override {
            // Counts only a change from no request to 1, since each step of a running stop writes
            // the request back through this same call.
            asked += value == 1 && requested == 0;
            requested = value;
        }
        int32_t stepPitStop() override { return requested; }
    };
    struct Row {
        const char* why;
        int32_t brake;
        bool inBox;
        int32_t speed;
        uint32_t trackHeading;
        int asked;
    };
    const Row rows[] = {
        {"all conditions", 1000, true, 0, 0x20000000u, 1},
        {"brake at 500 is not enough", 500, true, 0, 0, 0},
        {"outside the box", 1000, false, 0, 0, 0},
        {"still moving", 1000, true, 100, 0, 0},
        {"turned more than 45 degrees", 1000, true, 0, 0x20000001u, 0},
        {"45 degrees the other way", 1000, true, 0, 0xE0000000u, 1},
    };
    for (const Row& row : rows) {
        Pit pit;
        pit.brake = row.brake;
        pit.inBox = row.inBox;
        worldStepSetParts(&pit);
        raceCar(1)->targetSpeed = row.speed;
        raceCar(1)->distStep = row.speed;
        viewLive().trackHeading = static_cast<int32_t>(row.trackHeading);
        raceFrameStep(0);
        raceFrameStep(0);
        EXPECT_EQ(pit.asked, row.asked) << row.why;
        // The stub lives only for this pass of the loop, so the defaults go back in before it is
        // destroyed.
        worldStepSetParts(nullptr);
    }
}

}  // namespace
