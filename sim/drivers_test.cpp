// The computer drivers' set-up, the pit-lane limits, line changes, the
// slipstream and the speed factor words, on small hand-made fixtures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/cardyn.h"
#include "sim/caution.h"
#include "sim/drivers.h"
#include "sim/flags.h"
#include "sim/lanes.h"
#include "sim/lines.h"
#include "sim/pacecar.h"
#include "sim/pacequeue.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/fxmath.h"

namespace {

constexpr int32_t kLap = 20000000;

// A lap of straights of the given lengths; every straight has radius 0.
TrackGeometry straights(std::initializer_list<int32_t> lengths) {
    TrackGeometry g;
    int32_t at = 0;
    for (int32_t length : lengths) {
        TrackSection s{};
        s.kind = kTrackStraight;
        s.start = at;
        s.length = length;
        g.sections.push_back(s);
        at += length;
    }
    g.lapLength = at;
    return g;
}

void installLine(int line, int32_t speed, int32_t lateral) {
    auto table = std::make_unique<DrivingLineTable>();
    table->points.assign(static_cast<size_t>(linePointCount(trackLapLength())),
                         {speed, 0, lateral});
    lineInstall(line, std::move(table));
}

class Drivers : public ::testing::Test {
  protected:
    void SetUp() override {
        carResetModule();
        trackListReset();
        trackInfoDefaults();
        trackInstallGeometry(straights({kLap}));
        cardynReset();
        lanesReset();
        driversReset();
        fxRandomSeed(1);
    }
    void TearDown() override {
        lineFreeAll();
        trackFreeGeometry();
        carResetModule();
        errClear();
    }
};

TEST_F(Drivers, NeutralAbilityRangesGiveTheNominalDriver) {
    driversTrackLoad();
    ASSERT_LE(driversSpeedPercent(), 100);
    CarRecord* car = raceCar(3);
    car->index = 3;
    setupComputerDriver(car);
    EXPECT_EQ(car->driverParam[1], 1353);
    EXPECT_EQ(car->speedFactor[0], 4096) << "form";
    EXPECT_EQ(car->skillBias, 0);
    EXPECT_EQ(car->driverParam[2], 6824);
    EXPECT_EQ(car->driverParam[3], 46650178);
    EXPECT_EQ(car->followGap[0], 62800);
    EXPECT_EQ(car->targetSpeed, -1);
}

TEST_F(Drivers, AbilityDrawsStayInTheirRangeAndAnEmptyRangeGivesItsLow) {
    struct Row {
        int32_t low, high;
        const char* why;
    } const rows[] = {
        {499, 500, "the neutral range has one value"},
        {600, 600, "low = high would divide by zero"},
        {700, 300, "low above high"},
        {-5, 5, "a range across zero"},
    };
    for (const Row& r : rows) {
        for (int i = 0; i < 50; ++i) {
            const int32_t v = driverAbilityDraw(r.low, r.high);
            if (r.high <= r.low) {
                EXPECT_EQ(v, r.low) << r.why;
            } else {
                EXPECT_GE(v, r.low) << r.why;
                EXPECT_LT(v, r.high) << r.why;
            }
        }
    }
}

TEST_F(Drivers, SpeedTrimFollowsTheStintAndIsCappedAtHalfThePower) {
    CarRecord* car = raceCar(1);
    car->driverParam[1] = 1353;
    const struct {
        int32_t fraction, trim;
    } rows[] = {{0, -26}, {2048, -13}, {4096, 0}, {5000, 0}, {-100, -26}};
    for (const auto& r : rows) {
        setSpeedTrim(car, r.fraction);
        EXPECT_EQ(car->speedTrim, r.trim) << r.fraction;
    }
    car->driverParam[1] = 100; // a weak engine: -81/4096 of it rounds to 0
    setSpeedTrim(car, 0);
    EXPECT_EQ(car->speedTrim, -1);
}

// Damage slows a computer car: each damaged part of the front and the rear
// wing costs trim (40 a part, 80 badly damaged), up to half the power, and
// while the car needs a stop for repairs its speed factor is 819 lower.
TEST_F(Drivers, DamageCostsTrimAndARepairNeedCostsSpeedFactor) {
    CarRecord* car = raceCar(1);
    car->index = 1;
    car->driverParam[1] = 1353;
    const struct {
        uint32_t damage;
        int32_t trim;
    } rows[] = {
        {0, 0},
        {1u << (2 * 6), -40},                     // the nose damaged
        {2u << (2 * 12), -80},                    // the rear wing badly damaged
        {(1u << (2 * 4)) | (2u << (2 * 7)), -120}, // a wing half and a suspension
        {1u << (2 * 0), 0},                       // a wheel costs no trim
        {0x02AAAA00u, -560},                      // parts 4 to 12 badly damaged
    };
    for (const auto& r : rows) {
        car->damage = r.damage;
        setSpeedTrim(car, 4096);
        EXPECT_EQ(car->speedTrim, r.trim) << std::hex << r.damage;
    }
    car->driverParam[1] = 400;
    setSpeedTrim(car, 4096);
    EXPECT_EQ(car->speedTrim, -200) << "at most half the power";
    car->driverParam[1] = 1353;

    car->damage = 0;
    setFormFactor(car, 4096);
    resetSpeedFactorExtras(car);
    const int32_t sound = speedFactor(car);
    car->damage = 1u << (2 * 6); // a damaged nose wants a stop
    repairNeedFactor(car);
    EXPECT_EQ(speedFactor(car), sound - 819);
    car->damage = 0; // repaired
    repairNeedFactor(car);
    EXPECT_EQ(speedFactor(car), sound);
}

// The pit-lane limits on both sides of the road. The pit-wall line runs along
// the boxes beyond the pit line, the lane edge between the pit line and the
// track; committing to the box lets the car reach the wall line.
TEST_F(Drivers, PitLaneLimitsOnBothPitSides) {
    struct Row {
        int side; // -1: the pit lane at negative laterals
        bool committed;
        int32_t clearance;
        int32_t entry, low, high;
    } const rows[] = {
        {-1, false, 62800, -7575, -298875, -108000},  {-1, true, 62800, -7575, -249812, -108000},
        {-1, false, 20000, -50375, -298875, -108000}, {1, false, 62800, 7575, 108000, 298875},
        {1, true, 62800, 7575, 108000, 249812},       {1, false, 20000, 50375, 108000, 298875},
    };
    for (const Row& r : rows) {
        const int32_t wall = 240000 * r.side;
        const int32_t lane = 150000 * r.side;
        const int32_t edge = 108000 * r.side;
        const std::string pit = "PIT   " + std::to_string(wall) +
                                " 1000000 2000000 4000000 2100000 3900000 " + std::to_string(lane) +
                                " 10 5000000 " + std::to_string(edge) + " 0";
        trackInfoLine(pit.c_str());
        installLine(kLineRace, 60000, 0);
        installLine(kLinePit, 40000, lane);
        ASSERT_EQ(driversPitSideNegative(), r.side < 0);
        CarRecord* car = raceCar(2);
        car->distance = 3000000;
        car->followGap[0] = r.clearance;
        car->driverFlags = r.committed ? uint32_t{kDrvCommitted} : 0u;
        const PitLaneLimits lim = pitLaneLimits(car);
        EXPECT_EQ(lim.entryOffset, r.entry) << r.side << " " << r.committed;
        EXPECT_EQ(lim.low, r.low) << r.side << " " << r.committed;
        EXPECT_EQ(lim.high, r.high) << r.side << " " << r.committed;
        EXPECT_LT(lim.low, lane + lim.entryOffset);
        EXPECT_GT(lim.high, lane + lim.entryOffset);
        EXPECT_LE(lim.low, wall);
        EXPECT_GE(lim.high, wall) << "only the far limit may lie beyond the wall line";
    }
}

TEST_F(Drivers, LineChangeLengths) {
    struct Row {
        int32_t distance;
        bool pace;
        int32_t ticks;
        const char* why;
    } const rows[] = {
        {0, false, 15, "no distance: the short change"},
        {39249, false, 15, "the longest short change"},
        {39250, false, 13, "long changes run by distance from 10 ticks"},
        {kLaneWidth, false, 15, "one lane"},
        {1000000000, false, 52, "at most 52 ticks"},
        {39249, true, 1, "the pace car moves within a short change at once"},
        {kLaneWidth, true, 5, "the pace car's long change has no 10 ticks more"},
    };
    for (const Row& r : rows) {
        CarRecord* car = raceCar(r.pace ? kPaceCarSlot : 4);
        car->index = r.pace ? kPaceCarSlot : 4;
        setCarState(car, r.pace ? kStatePaceCar : kStateComputer, kSubGreen);
        car->lateral = r.distance;
        car->driverFlags = 0;
        startLineChange(car, kLinePass1, 0, 0, -1);
        EXPECT_EQ(car->lineChangeTicks, r.ticks) << r.why;
        EXPECT_EQ(car->lineChange[0], 4096 / r.ticks) << r.why;
        EXPECT_EQ(car->lineChange[4], r.distance) << r.why;
        EXPECT_TRUE(car->driverFlags & kDrvLineChange) << r.why;
    }
}

TEST_F(Drivers, ArcTermsOnStraightsCurvesAndBeyondTheCentre) {
    EXPECT_EQ(arcTerms(5000, 100, 0).scale, 4096);
    const ArcTerms left = arcTerms(100000, 0, 1000000); // towards the centre of a left-hand arc
    EXPECT_EQ(left.scale, 1000000LL * 4096 / 900000);
    EXPECT_EQ(left.inverse, 900000LL * 4096 / 1000000);
    const ArcTerms right = arcTerms(100000, 0, -1000000); // the outside of a right-hand arc
    EXPECT_EQ(right.scale, 1000000LL * 4096 / 1100000);
    for (int32_t lateral : {1000000, 1500000, 800000}) { // at, beyond and near the centre
        const ArcTerms t = arcTerms(lateral, 500, 1000000);
        EXPECT_EQ(t.scale, 0x4000) << lateral;
        EXPECT_EQ(t.inverse, 1024) << lateral;
        EXPECT_EQ(t.centripetal, 0) << lateral;
    }
}

// A step across one or two section boundaries covers what one section does.
TEST_F(Drivers, DistanceStepAcrossSectionBoundariesLosesNothing) {
    CarRecord car{};
    car.speed = 90000;
    car.speedStep = 300;
    car.distance = 1000000 - 30000;
    trackInstallGeometry(straights({kLap}));
    driversTrackLoad();
    const int32_t whole = carDistanceStep(car, car.speed);
    trackInstallGeometry(straights({1000000, 40000, kLap - 1040000}));
    driversTrackLoad();
    EXPECT_NEAR(carDistanceStep(car, car.speed), whole, 2) << "two boundaries";
    trackInstallGeometry(straights({1000000, kLap - 1000000}));
    driversTrackLoad();
    EXPECT_NEAR(carDistanceStep(car, car.speed), whole, 2) << "one boundary";
    EXPECT_EQ(whole, 90000 + 150);
}

// Cars X (behind) and Y (ahead) on the active ring, `gap` apart.
void pairOnRing(int32_t gap, int32_t lateralDiff) {
    CarRecord* x = raceCar(1);
    CarRecord* y = raceCar(2);
    x->index = 1;
    y->index = 2;
    x->activeAhead = x->activeBehind = y;
    y->activeAhead = y->activeBehind = x;
    raceRoots().activeAnchor = y;
    x->draftGap = gap;
    y->draftGap = kLap - gap;
    x->lateral = 0;
    y->lateral = lateralDiff;
    x->distStep = y->distStep = 100000;
}

// X at 90000 closing on Y at 60000 200000 ahead, with the green follow
// distance and clearance.
void closingOnRing(int32_t lateralDiff) {
    pairOnRing(200000, lateralDiff);
    CarRecord* x = raceCar(1);
    CarRecord* y = raceCar(2);
    x->distance = 1000000;
    y->distance = 1200000;
    x->speed = 90000;
    y->speed = 60000;
    x->followGap[0] = 62800;
    x->followGap[2] = 147250;
}

TEST_F(Drivers, DraftingBetweenTwoCarsByDistance) {
    pairOnRing(60000, 30000);
    applyDrafting();
    EXPECT_GT(raceCar(1)->draftDragFactor, 0) << "the car behind has less drag";
    EXPECT_GT(raceCar(1)->draftDrag, 0);
    EXPECT_GT(raceCar(2)->draftPushFactor, 0) << "the car ahead is pushed";
    EXPECT_GT(raceCar(2)->draftPush, 0);

    pairOnRing(40000, 0);
    applyDrafting();
    EXPECT_EQ(raceCar(1)->draftDragFactor, 0);
    EXPECT_EQ(raceCar(2)->draftPushFactor, 0);

    pairOnRing(60000, 39250);
    applyDrafting();
    EXPECT_EQ(raceCar(1)->draftDragFactor, 0) << "the lateral factor has run out";
    pairOnRing(60000, 39251);
    applyDrafting();
    EXPECT_EQ(raceCar(1)->draftDragFactor, 0) << "too far to the side";
}

TEST_F(Drivers, DraftingFactorsStayCappedInALongLine) {
    constexpr int kLine = 10;
    for (int i = 0; i < kLine; ++i) {
        CarRecord* car = raceCar(i + 1);
        car->index = i + 1;
        car->activeAhead = raceCar((i + 1) % kLine + 1);
        car->activeBehind = raceCar((i + kLine - 1) % kLine + 1);
        car->draftGap = i == kLine - 1 ? kLap : 50000;
        car->lateral = 0;
        car->distStep = 150000;
    }
    raceRoots().activeAnchor = raceCar(kLine);
    applyDrafting();
    for (int i = 1; i <= kLine; ++i) {
        EXPECT_LE(raceCar(i)->draftDragFactor, 4915) << i;
        EXPECT_LE(raceCar(i)->draftPushFactor, 614) << i;
    }
    EXPECT_EQ(raceCar(1)->draftDragFactor, 4915) << "the last car of the line gets the full tow";
}

TEST_F(Drivers, FuelLoadFactorOverTheStint) {
    const struct {
        int32_t countdown, stint, fuel;
        const char* why;
    } rows[] = {
        {0, 40, 241, "an empty tank"},
        {40, 40, 0, "a full tank"},
        {36, 40, 0, "b = 3686: 410 left, just above the full-load band"},
        {10, 40, (3687 - 1024) * 241 / 3687, "a quarter of the stint"},
        {5, 0, (3687 - 1024) * 241 / 3687, "no speedway line: a stint of 20"},
    };
    for (const auto& r : rows) {
        const std::string spdwy = "SPDWY 0 30 " + std::to_string(r.stint);
        trackInfoLine(spdwy.c_str());
        CarRecord* car = raceCar(5);
        car->index = 5;
        car->pitCountdown = r.countdown;
        fuelLoadFactor(car);
        EXPECT_EQ(fuelLoadWord(car), r.fuel) << r.why;
    }
}

TEST_F(Drivers, FollowSpeedChangeHoldsTheGap) {
    // Level speeds at exactly the follow distance plus the reaction term: no change.
    EXPECT_EQ(followSpeedChange(2000000, 1000000, 1000000, 50000, 50000, 5), 0);
    EXPECT_GT(followSpeedChange(3000000, 1000000, 1000000, 50000, 50000, 5), 0);
    EXPECT_LT(followSpeedChange(1500000, 1000000, 1000000, 50000, 50000, 1), 0);
    // The car ahead past the line is a lap further on.
    EXPECT_EQ(followSpeedChange(1000000, kLap - 1000000, 1000000, 50000, 50000, 5),
              followSpeedChange(kLap + 1000000, kLap - 1000000, 1000000, 50000, 50000, 5));
}

} // namespace

namespace {

// A car alone on a straight with three parallel lines.
// A car closing fast on a slower one brakes for it while the two overlap by
// a car's width, whatever lane it aims for; beside it, it does not.
TEST_F(Drivers, ACarBrakesForTheCarAheadInItsPath) {
    const struct {
        int32_t lateral;
        bool capped;
    } cases[] = {{0, true}, {-30000, true}, {40000, true}, {kLaneWidth, false}, {-kLaneWidth, false}};
    for (const auto& c : cases) {
        closingOnRing(c.lateral);
        CarRecord* x = raceCar(1);
        CarRecord* y = raceCar(2);
        const int32_t cap = laneInPathCap(x);
        if (c.capped) {
            EXPECT_LT(cap, 0) << c.lateral;
            EXPECT_EQ(cap, followSpeedChange(y->distance, x->distance, 147250, 60000, 90000, 5)) << c.lateral;
        } else {
            EXPECT_EQ(cap, kLaneNoCap) << c.lateral;
        }
    }
}

// A passing line beside a slower car that closes on it further on, as one
// does where the racing line swings out to the edge of a turn: the car
// closing from behind counts the slower car in that lane when it would draw
// level with it there, so it does not pass into it; a passing line that
// stays clear leaves its lane empty.
TEST_F(Drivers, APassingLaneThatClosesOnTheCarAheadCountsIt) {
    const struct {
        int32_t closesTo; // the passing line's lateral from 1500000 on
        int cars;         // cars counted in its lane
    } cases[] = {{12000, 1}, {76000, 0}};
    for (const auto& c : cases) {
        installLine(kLineRace, 90000, 0);
        auto table = std::make_unique<DrivingLineTable>();
        table->points.resize(static_cast<size_t>(linePointCount(trackLapLength())));
        for (size_t i = 0; i < table->points.size(); ++i)
            table->points[i] = {88000, 0, (int64_t{1} << 16) * static_cast<int64_t>(i) < 1500000 ? 76000 : c.closesTo};
        lineInstall(kLinePass1, std::move(table));
        driversLinesLoaded();
        closingOnRing(0);
        CarRecord* x = raceCar(1);
        CarRecord* y = raceCar(2);
        const int lines[2] = {kLineRace, kLinePass1};
        const int32_t offsets[2] = {0, 0};
        laneSetLimits(x, -300000, 300000);
        laneReset(0, 2);
        laneScanTraffic(x, 0, 2, lines, offsets);
        EXPECT_EQ(laneSlot(0).carCount, 1) << c.closesTo;
        EXPECT_EQ(laneSlot(1).carCount, c.cars) << c.closesTo;
        if (c.cars > 0) {
            EXPECT_EQ(laneSlot(1).limitingCar, y) << c.closesTo;
        }
    }
}

// A car ahead in the middle of the road, not alongside, narrows the side
// that leaves the more room, and keeps narrowing that side from one call to
// the next until the other side leaves more than a lane's width more room.
TEST_F(Drivers, ACarAheadMidRoadNarrowsOneSideUntilTheOtherIsClearlyWider) {
    installLine(kLineRace, 90000, 0);
    driversLinesLoaded();
    pairOnRing(120000, 0);
    CarRecord* x = raceCar(1);
    CarRecord* y = raceCar(2);
    x->distance = 1000000;
    y->distance = 1120000;
    x->speed = y->speed = 60000;
    x->followGap[0] = 62800;
    x->followGap[2] = 147250;
    const int lines[1] = {kLineRace};
    const int32_t offsets[1] = {0};
    const struct {
        int32_t low, high;
        bool narrowsHigh;
    } calls[] = {{-300000, 300000, true},
                 {-290000, 300000, true},
                 {-300000, 290000, true},
                 {-300000 + kLaneWidth, 300000, true},
                 {-300000 + kLaneWidth + 1, 300000, false},
                 {-300000, 300000, false},
                 {-300000, 300000 - kLaneWidth - 1, true}};
    for (const auto& c : calls) {
        laneSetLimits(x, c.low, c.high);
        laneReset(0, 1);
        laneScanTraffic(x, 0, 1, lines, offsets);
        EXPECT_EQ(laneRoom().safeHighCar == y, c.narrowsHigh) << c.low << ".." << c.high;
        EXPECT_EQ(laneRoom().safeLowCar == y, !c.narrowsHigh) << c.low << ".." << c.high;
    }
}

class AloneOnAStraight : public Drivers {
  protected:
    void SetUp() override {
        Drivers::SetUp();
        installLine(kLineRace, 60000, 0);
        installLine(kLinePass1, 59000, kLaneWidth);
        installLine(kLinePass2, 65000, -kLaneWidth);
        installLine(kLineMinPanic, 60000, -300000);
        installLine(kLineMaxPanic, 60000, 300000);
        driversTrackLoad();
        driversLinesLoaded();
        car = raceCar(1);
        car->index = 1;
        setupComputerDriver(car);
        setCarState(car, kStateComputer, kSubGreen);
        car->activeAhead = car->activeBehind = car;
        raceRoots().activeAnchor = car;
        car->distance = 1000000;
        car->speed = 60000;
        car->speedRatio = 4096;
        car->accelLimit = 500;
        car->traction = 1500;
        car->groundSpeed = 60000;
    }
    CarRecord* car = nullptr;
    const int lines[3] = {kLineRace, kLinePass1, kLinePass2};
    const int32_t offsets[3] = {0, 0, 0};
};

TEST_F(AloneOnAStraight, EmptyLanesPickTheFastestLineForItsChangeCost) {
    laneSetLimits(car, -300000, 300000);
    laneReset(0, 3);
    car->lateral = 0;
    laneScanTraffic(car, 0, 3, lines, offsets);
    EXPECT_EQ(laneBest(car, true, 3, lines), 2) << "the fastest line, a lane away";
    EXPECT_EQ(laneSlot(0).changeCost, 0) << "the car's own line costs nothing";
    EXPECT_EQ(laneSlot(2).changeCost, kLaneWidth / 16);

    car->lineMode = kLinePass1;
    car->lateral = kLaneWidth;
    laneReset(0, 3);
    laneScanTraffic(car, 0, 3, lines, offsets);
    EXPECT_EQ(laneBest(car, true, 3, lines), 1)
        << "two lanes across cost more than the speed gives";

    laneSetLimits(car, -300000, 30000);
    laneReset(0, 3);
    laneScanTraffic(car, 0, 3, lines, offsets);
    EXPECT_NE(laneBest(car, true, 3, lines), 1) << "a lane outside the safe range is not taken";
}

TEST_F(AloneOnAStraight, AbsentLinesAreNeverChosen) {
    lineInstall(kLinePass2, nullptr); // the default line
    auto table = std::make_unique<DrivingLineTable>();
    table->points.assign(static_cast<size_t>(linePointCount(trackLapLength())), kLineDefaultPoint);
    lineInstall(kLinePass2, std::move(table));
    driversLinesLoaded();
    EXPECT_FALSE(linePresent(kLinePass2));
    EXPECT_TRUE(linePresent(kLineRace));
    laneSetLimits(car, -300000, 300000);
    laneReset(0, 3);
    laneScanTraffic(car, 0, 3, lines, offsets);
    EXPECT_NE(laneBest(car, true, 3, lines), 2);
}

TEST_F(AloneOnAStraight, TheFollowerNeverReversesTheCar) {
    for (int32_t speed : {0, 300, 5000}) {
        car->speed = car->groundSpeed = speed;
        car->targetSpeed = 0;
        car->driveSpeedAccel = -2000; // a strong pull backwards
        car->laneSpeedCap = -50000;
        followDrivingLine(car);
        EXPECT_GE(car->speed + car->speedStep, 0) << speed;
    }
}

// A car that has taken the flag runs at a quarter of its power; on a
// speedway the losses that do not shrink with the power would leave it
// none from a standstill. It still pulls away.
TEST_F(AloneOnAStraight, AFinishedCarPullsAwayFromAStandstill) {
    trackInfoLine("SPDWY 1 10 40");
    ASSERT_NE(trackInfo().speedway, 0);
    setupComputerDriver(car);
    car->driverParam[1] /= 4;
    car->finished = 1;
    car->speed = car->groundSpeed = 0;
    for (int tick = 0; tick < 15 * 15; ++tick) {
        updateComputerCarDynamics();
        followDrivingLine(car);
        car->speed += car->speedStep;
    }
    EXPECT_GT(car->speed, 11740) << "past 20 mph in 15 seconds";
}

TEST_F(AloneOnAStraight, ACarPushedBeyondItsLimitsIsSteeredBackInside) {
    car->lateral = 299000;
    car->lateralStep = 5000;
    followDrivingLine(car);
    EXPECT_EQ(car->lateral + car->lateralStep, 300000 - 400);
    EXPECT_EQ(car->lateralAccel, 0);
    car->lateral = -299500;
    car->lateralStep = -3000;
    followDrivingLine(car);
    EXPECT_EQ(car->lateral + car->lateralStep, -300000 + 400);
}

TEST_F(AloneOnAStraight, ALineChangeEndsOnItsTargetLine) {
    car->lateral = 0;
    car->lateralStep = 0;
    startLineChange(car, kLinePass1, kLaneWidth, 0, -1);
    int ticks = 0;
    while ((car->driverFlags & kDrvLineChange) && ticks < 60) {
        followDrivingLine(car);
        car->lateral += car->lateralStep + car->lateralAccel / 2;
        car->lateralStep += car->lateralAccel;
        ++ticks;
    }
    EXPECT_EQ(ticks, 16) << "15 ticks of progress, done on the tick it passes 4096";
    EXPECT_EQ(car->lineMode, kLinePass1);
    EXPECT_EQ(car->lineOffset, 0);
}

} // namespace

namespace {

TEST_F(Drivers, TyreWarmUpRunsFromColdToNothingOverItsDistance) {
    CarRecord* car = raceCar(6);
    car->index = 6;
    car->lapsToGo = 10;
    car->distance = 0;
    markTyres(car);
    const int32_t cold =
        speedFactor(car) - car->speedFactor[0] - car->speedFactor[1] - fuelLoadWord(car);
    EXPECT_EQ(cold, -163) << "fresh tyres on a road circuit";
    // Tyre distance counts kLap / 500 = 40000 a lap: warm after 158400.
    const struct {
        int32_t laps;
        int32_t warmup;
    } rows[] = {
        {0, -163}, {1, -163 + 40000 * 163 / 158400}, {3, -163 + 120000 * 163 / 158400}, {4, 0}};
    for (const auto& r : rows) {
        car->lapsToGo = 10 - r.laps;
        tyreWarmupFactor(car);
        EXPECT_EQ(speedFactor(car) - car->speedFactor[0] - car->speedFactor[1] - fuelLoadWord(car),
                  r.warmup)
            << r.laps;
    }
}

TEST_F(Drivers, ACarInATowMakesMistakesAndRecoversFromThem) {
    CarRecord* car = raceCar(2);
    car->index = 2;
    setCarState(car, kStateComputer, kSubGreen);
    car->activeAhead = car->activeBehind = car;
    car->draftDragFactor = 4000;
    int checks = 0;
    while (!(car->driverFlags & kDrvMistake) && checks < 100000) {
        driverPeriodicCheck(car);
        ++checks;
    }
    ASSERT_TRUE(car->driverFlags & kDrvMistake);
    EXPECT_GT(checks, 10) << "a mistake is a rare draw";
    for (int i = 0; i < 2; ++i) {
        driverPeriodicCheck(car);
        EXPECT_TRUE(car->driverFlags & kDrvMistake);
    }
    driverPeriodicCheck(car);
    EXPECT_FALSE(car->driverFlags & kDrvMistake) << "three checks long";

    car->draftDragFactor = 2457; // not in a tow: no mistakes at all
    for (int i = 0; i < 20000; ++i) driverPeriodicCheck(car);
    EXPECT_FALSE(car->driverFlags & kDrvMistake);
}

TEST_F(AloneOnAStraight, ACarMakingAMistakeTakesTheSecondBestLane) {
    laneSetLimits(car, -300000, 300000);
    laneReset(0, 3);
    car->lateral = 0;
    laneScanTraffic(car, 0, 3, lines, offsets);
    const int best = laneBest(car, true, 3, lines);
    car->driverFlags |= kDrvMistake;
    const int second = laneBest(car, true, 3, lines);
    EXPECT_NE(second, best);
    EXPECT_LT(laneSlot(second).score, laneSlot(best).score);
}

} // namespace

namespace {

// A pit lane at negative laterals beyond -108000 (the pit line at -150000,
// the boxes along -240000 from 2100000 to 3900000, the pit road from 1000000
// to 5000000) beside a straight racing line.
class WithAPitLane : public Drivers {
  protected:
    void SetUp() override {
        Drivers::SetUp();
        trackInfoLine(
            "PIT   -240000 1000000 2000000 4000000 2100000 3900000 -150000 10 5000000 -108000 0");
        installLine(kLineRace, 60000, 0);
        installLine(kLinePit, 40000, -150000);
        installLine(kLineMinPanic, 60000, -300000);
        installLine(kLineMaxPanic, 60000, 300000);
        driversTrackLoad();
        driversLinesLoaded();
    }
};

// A car standing in its box (on the wall line of a pit lane at negative
// laterals) and a car coming down the pit line behind it.
TEST_F(WithAPitLane, ACarInItsBoxWaitsWhileThePitLineBesideItIsTaken) {
    CarRecord* standing = raceCar(1);
    CarRecord* coming = raceCar(2);
    for (CarRecord* car : {standing, coming}) {
        car->index = raceCarIndex(car);
        setupComputerDriver(car);
        car->lineMode = kLinePit;
        car->traction = 1500;
    }
    standing->activeAhead = standing->activeBehind = coming;
    coming->activeAhead = coming->activeBehind = standing;
    raceRoots().activeAnchor = standing;
    setCarState(standing, kStateComputer, kSubPitRoad);
    standing->distance = 3000000;
    standing->lateral = -240000;
    standing->lineOffset = -90000;
    standing->pitStart = 2925000;
    standing->pitCentre = 3000000;
    coming->distance = 2950000;
    coming->lateral = -150000;
    coming->speed = 40000;
    standing->draftGap = kLap - 50000;
    coming->draftGap = 50000;

    drivePitRoad(standing);
    EXPECT_FALSE(standing->driverFlags & kDrvLineChange) << "waits";
    EXPECT_EQ(standing->speedStep, 0);
    EXPECT_EQ(standing->lateralStep, 0);

    coming->distance = 1000000; // gone by, far behind now
    coming->draftGap = 2000000;
    drivePitRoad(standing);
    EXPECT_TRUE(standing->driverFlags & kDrvLineChange) << "pulls out onto the pit line";
    EXPECT_EQ(standing->lineChange[2], kLinePit);
    EXPECT_EQ(standing->lineChange[3], 0);
    EXPECT_TRUE(carInSubState(standing, kSubPitRoad));
}

} // namespace

namespace {

// Two cars under caution behind the pace car on a straight: the pace line in
// the middle, the passing lane two lanes toward the pit side.
// A car leaving its box in a race: out of the pit lane under caution, with
// the pace car out, it takes its place in the caution queue (bit 28) and
// runs on as a queued car a short way past the lane (450000); while the pace
// car is not out it only waits and races on as under green; without a
// caution it runs the whole pit road to its exit and races green.
TEST_F(WithAPitLane, ACarLeavingThePitRoadJoinsTheCautionQueueWhenPlaced) {
    const struct {
        bool caution, paceOut;
        int32_t leavesAt; // the first distance at which it has left the pit road
        bool queued;
    } cases[] = {{true, true, 4450001, true}, {true, false, 4450001, false}, {false, true, 5000001, false}};
    installLine(kLinePace, 50000, 0);
    driversLinesLoaded();
    driversRegisterHandlers();
    cautionRegisterHandlers();
    paceRegisterHandlers();
    carSessionSetup().sessionType = kSessionRace;
    for (const auto& c : cases) {
        flagsReset();
        paceReset();
        CarRecord* pace = raceCar(kPaceCarSlot);
        CarRecord* car = raceCar(1);
        pace->index = kPaceCarSlot;
        car->index = 1;
        raceRoots().paceCar = pace;
        setupComputerDriver(car);
        car->traction = 1500;
        car->pitStart = 2925000;
        pace->distance = 9000000;
        pace->queueState = kQueueIn;
        pace->queueAhead = pace->queueBehind = car->queueAhead = car->queueBehind = nullptr;
        car->queueState = kQueueOut;
        car->cautionLap = pace->cautionLap = 3;
        setCarState(pace, kStatePaceCar, c.paceOut ? kSubGrid : kSubPitStall); // pacing, or waiting in its box
        if (c.caution) flagCautionOn();
        raceRoots().cautionQueueHead = c.caution ? pace : nullptr;
        car->activeAhead = car->activeBehind = pace;
        pace->activeAhead = pace->activeBehind = car;
        raceRoots().activeAnchor = car;
        setCarState(car, kStateComputer, kSubPitRoad);
        car->driverFlags &= ~kDrvJoinsQueue;
        car->lateral = -150000;
        car->lineMode = kLinePit;
        car->speed = 40000;
        for (const int32_t d : {4100000, c.leavesAt - 1}) {
            car->distance = d;
            drivePitRoad(car);
            EXPECT_TRUE(carInSubState(car, kSubPitRoad)) << d;
        }
        EXPECT_EQ((car->driverFlags & kDrvJoinsQueue) != 0, c.queued);
        EXPECT_EQ(car->queueState == kQueueIn, c.queued);
        car->distance = c.leavesAt;
        drivePitRoad(car);
        EXPECT_TRUE(carInSubState(car, c.queued ? kSubCaution : kSubGreen)) << c.caution << c.paceOut;
        flagCautionOff();
    }
}

// On its way to the box under caution a car still in the caution queue
// keeps 1.25 times its follow distance to the queue car ahead (looking 30
// ticks ahead), here a car on the track beside the pit lane; out of the
// queue, or without a caution, that car does not hold it back.
TEST_F(WithAPitLane, ACarInThePitLaneKeepsItsDistanceToItsQueueCar) {
    carSessionSetup().sessionType = kSessionRace;
    const struct {
        bool caution, queued;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        CarRecord* car = raceCar(1);
        CarRecord* q = raceCar(2);
        for (CarRecord* r : {car, q}) {
            r->index = raceCarIndex(r);
            setupComputerDriver(r);
            r->lineMode = kLinePit;
            r->lateral = -150000;
            r->traction = 1500;
        }
        car->activeAhead = car->activeBehind = q;
        q->activeAhead = q->activeBehind = car;
        raceRoots().activeAnchor = car;
        car->distance = 2200000;
        car->pitCentre = 3500000;
        car->speed = 40000;
        q->distance = 2320000;
        q->lateral = 0; // on the track beside the pit lane
        q->speed = 30000;
        car->draftGap = 120000;
        q->draftGap = kLap - 120000;
        car->queueAhead = q;
        car->queueState = c.queued ? kQueueIn : kQueueOut;
        if (c.caution) flagCautionOn();
        car->groundSpeed = car->speed;
        setCarState(car, kStateComputer, kSubPitBound);
        const int32_t hold = followSpeedChange(q->distance, car->distance, car->followGap[2] * 5 / 4, q->speed,
                                               car->speed, 30);
        driveComputerCar(car);
        if (c.caution && c.queued)
            EXPECT_LE(car->laneSpeedCap, hold);
        else
            EXPECT_GT(car->laneSpeedCap, hold) << c.caution << c.queued;
        flagCautionOff();
    }
}

class UnderCaution : public Drivers {
  protected:
    void SetUp() override {
        Drivers::SetUp();
        installLine(kLineRace, 90000, 0);
        installLine(kLinePace, 80000, 0);
        installLine(kLineMinPanic, 90000, -300000);
        installLine(kLineMaxPanic, 90000, 300000);
        driversTrackLoad();
        driversLinesLoaded();
        pace = raceCar(kPaceCarSlot);
        first = raceCar(1);
        second = raceCar(2);
        raceRoots().paceCar = pace;
        int32_t at = 6000000;
        CarRecord* ahead = nullptr;
        for (CarRecord* car : {pace, first, second}) {
            car->index = raceCarIndex(car);
            setupComputerDriver(car);
            car->distance = at;
            car->speed = car->groundSpeed = 40000;
            car->lineMode = kLinePace;
            car->traction = 1500;
            car->accelLimit = 600;
            car->speedRatio = 4096;
            car->cautionLap = 3;
            car->queueAhead = ahead;
            ahead = car;
            at -= 400000;
        }
        setCarState(pace, kStatePaceCar, kSubCaution);
        setCarState(first, kStateComputer, kSubCaution);
        setCarState(second, kStateComputer, kSubCaution);
        pace->activeAhead = second;
        second->activeAhead = first;
        first->activeAhead = pace;
        pace->activeBehind = first;
        first->activeBehind = second;
        second->activeBehind = pace;
        raceRoots().activeAnchor = pace;
        first->draftGap = second->draftGap = 400000;
    }
    CarRecord* pace = nullptr;
    CarRecord* first = nullptr;
    CarRecord* second = nullptr;
};

// The first car behind the pace car aims for one and a half times the
// caution speed, at first near the racing line's speed and down to it over
// the 120 ticks of the fade; it keeps 427500 to the pace car. Every other
// car has no target of its own and keeps its green follow distance.
TEST_F(UnderCaution, TheFirstCarsTargetFadesToOneAndAHalfTimesTheCautionSpeed) {
    const int32_t c = paceCautionSpeed(first->distance, kPaceSpeedCap) * 3 / 2;
    cautionFadeStart();
    driveCaution(first);
    EXPECT_EQ(first->targetSpeed, 90000) << "the racing line's speed right after the yellow";
    EXPECT_EQ(first->followGap[2], 427500);
    for (int tick = 0; tick < 60; ++tick) cautionFadeStep();
    driveCaution(first);
    EXPECT_EQ(first->targetSpeed, c + (90000 - c) / 2);
    for (int tick = 0; tick < 60; ++tick) cautionFadeStep();
    driveCaution(first);
    EXPECT_EQ(first->targetSpeed, c);
    driveCaution(second);
    EXPECT_EQ(second->targetSpeed, -1);
    EXPECT_TRUE(second->driverFlags & kFlagGreenFollowSet);
}

// Behind a queue car that is really ahead, a car holds 1.25 times its
// follow distance with a look ahead of 10 ticks, no faster than half its
// acceleration once the fade is over; a car with no such car ahead is out of
// order: it slows toward 80 % of the caution speed in the passing lane and
// may be passed.
TEST_F(UnderCaution, ACarHoldsItsQueueCarOrMakesWayInThePassingLane) {
    second->distance = first->distance - 150000;
    driveCaution(second);
    const int32_t hold = followSpeedChange(first->distance, second->distance, second->followGap[2] * 5 / 4,
                                           first->speed, second->speed, 10);
    EXPECT_EQ(second->laneSpeedCap, std::min(hold, 300));
    EXPECT_FALSE(second->driverFlags & kDrvCautionPass);
    EXPECT_EQ(second->accelLimit, 600) << "the allowed acceleration is restored";

    first->cautionLap = 1; // two laps down on its queue car: nothing ahead of it in the queue
    second->cautionLap = 5;
    second->speed = 40000;
    driveCaution(second);
    EXPECT_TRUE(second->driverFlags & kDrvCautionPass);
    EXPECT_EQ(second->laneSpeedCap, -213) << "faster than 80 % of the caution speed";
    EXPECT_TRUE(second->driverFlags & kDrvLineChange);
    EXPECT_EQ(second->lineChange[3], driversPitSideNegative() ? -2 * kLaneWidth : 2 * kLaneWidth);
}

} // namespace
