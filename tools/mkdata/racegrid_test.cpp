// Races of computer drivers on the generated circuits, tick by tick: the
// field stays on the road, passes and takes the flag; a car that misses its
// pit entry comes in on the next lap, with the pit lane on either side.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "sim/cardyn.h"
#include "sim/collide.h"
#include "sim/drivers.h"
#include "sim/flags.h"
#include "sim/formation.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/pacequeue.h"
#include "sim/physics.h"
#include "sim/pits.h"
#include "sim/racestate.h"
#include "sim/ringorder.h"
#include "sim/session.h"
#include "sim/stand.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/wrap.h"
#include "tools/mkdata/circuit.h"
#include "tools/mkdata/circuits_testing.h"
#include "tools/racesim/pilot.h"

namespace {

constexpr int32_t kTickLimit = 15 * 60 * 30; // thirty minutes of world steps

// A race of `cars` computer cars from the grid, seed 1.
void startRace(int cars, int32_t laps, CarAbilityRange ability) {
    sessionPrepareField({cars, 1, ability, 0});
    session().raceLaps = laps;
    raceStartRace();
}

class GeneratedRace : public ::testing::Test {
  protected:
    void SetUp() override { load("LAKEVIEW"); }
    void load(const std::string& folder) {
        std::ifstream in(std::string(kCircuitSourceDir) + "/" + folder + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        Circuit circuit;
        std::string error;
        ASSERT_TRUE(circuitBuild(text.str(), &circuit, &error)) << error;
        circuitInstall(circuit);
        worldSetParts(&parts);
    }
    void TearDown() override {
        carResetModule();
        worldReset();
        worldStepReset();
        circuitUninstall();
        errClear();
    }
    SessionParts parts;
};

TEST_F(GeneratedRace, TwentyCarsRunTenLapsOnTheRoadAndPassEachOther) {
    startRace(20, 10, {350, 650});
    const TrackGeometry& g = trackGeometry();
    const int32_t low = g.boundaries[0];
    const int32_t high = g.boundaries[g.bandCount - 1];
    auto order = raceRunningOrder();
    int changes = 0;
    int outside = 0;
    int ticks = 0;
    for (; ticks < kTickLimit && !standSessionOver(); ++ticks) {
        raceFrameStep(0);
        for (int k = 1; k <= 20; ++k) {
            const int32_t lateral = raceCar(k)->lateral;
            if (lateral < low || lateral > high) {
                ++outside;
                ADD_FAILURE() << "car " << k << " at " << lateral << " on tick " << ticks;
            }
        }
        if (outside > 5) break;
        if (raceRunningOrder() != order) ++changes;
        order = raceRunningOrder();
    }
    EXPECT_TRUE(standSessionOver()) << ticks << " ticks";
    EXPECT_EQ(standLapsDone(raceRoots().leader), 10);
    EXPECT_GE(changes, 10);
    for (int k = 1; k <= 20; ++k) EXPECT_EQ(raceCar(k)->reasonOut, kReasonRunning) << k;
}

// Full fields with arcade damage over ten seeds: every car ends every tick
// inside the walls of the section under it, and at the flag each car is
// running or out with a reason; mechanical failures retire some of them.
TEST_F(GeneratedRace, DamagedFieldsStayInsideTheWallsAndRetireWithAReason) {
    setOption(0, OPT_CAR_DAMAGE, 2);
    constexpr int kCars = 33;
    int retired = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        sessionPrepareField({kCars, seed, {350, 650}, 0});
        session().raceLaps = 20;
        raceStartRace();
        int outside = 0;
        for (int ticks = 0; ticks < kTickLimit && !standSessionOver() && outside == 0; ++ticks) {
            raceFrameStep(0);
            for (int k = 1; k <= kCars; ++k) {
                const CarRecord* car = raceCar(k);
                if (car->outOfRace) continue;
                const WallQuery q = collLocateBoundaries(car->distance, car->lateral);
                if (q.countAbove == 0 || q.countBelow == 0) {
                    ++outside;
                    ADD_FAILURE() << "seed " << seed << " car " << k << " at " << car->lateral << " on tick " << ticks;
                }
            }
        }
        EXPECT_TRUE(standSessionOver()) << "seed " << seed;
        for (int k = 1; k <= kCars; ++k) {
            const uint32_t reason = raceCar(k)->reasonOut;
            EXPECT_LE(reason, static_cast<uint32_t>(kReasonTurbo)) << "seed " << seed << " car " << k;
            retired += reason != kReasonRunning ? 1 : 0;
        }
    }
    EXPECT_GT(retired, 0);
    setOption(0, OPT_CAR_DAMAGE, 1);
}

// The grid from the circuit's rows: columns 500 apart on their offsets from
// the pace line, rows 240000 apart, one lap more for the rows behind the
// line, and at least 2 laps to go in a 1-lap race.
TEST_F(GeneratedRace, TheGridStandsInRowsFromTheCircuitsPaceLine) {
    struct Row {
        const char* pacea;
        int32_t laps;
        int perRow;
        int32_t first;
        int32_t offsets[3];
    };
    const Row rows[] = {
        {"PACEA 1 1500000 -20000 20000 30000", 1, 1, 1500000, {-20000, -20000, -20000}},
        {"PACEA 2 1500000 -36000 36000 0", 10, 2, 1500000, {-36000, 36000, 36000}},
        {"PACEA 3 1000000 -30000 0 30000", 10, 3, 1000000, {-30000, 0, 30000}},
    };
    const int32_t lap = trackLapLength();
    for (const Row& r : rows) {
        trackInfoLine(r.pacea);
        startRace(12, r.laps, {350, 650});
        int k = 0;
        for (const CarRecord* car = raceRoots().timingHead; car; car = car->timeNext, ++k) {
            const int column = k % r.perRow;
            const int row = k / r.perRow;
            const int32_t rowAt = r.first - 240000 * row;
            const int32_t at = rowAt - 500 * column;
            const int32_t extra = at < 0 ? 1 : 0;
            EXPECT_EQ(car->distance, at < 0 ? at + lap : at) << r.pacea << " car " << k;
            EXPECT_EQ(car->lateral, lineLateralAt(kLinePace, car->distance) + r.offsets[column])
                << r.pacea << " car " << k;
            EXPECT_EQ(int((car->driverFlags >> kFlagGridColumnShift) & 3), column);
            EXPECT_EQ(car->lapsToGo, std::max(r.laps + 1, 2) + extra) << r.pacea << " car " << k;
            EXPECT_TRUE(carInSubState(car, kSubGrid));
        }
        EXPECT_EQ(k, 12);
        EXPECT_TRUE(std::is_sorted(raceRunningOrder().begin(), raceRunningOrder().begin() + 12,
                                   [](int32_t x, int32_t y) { return x < y; }))
            << "without times the grid is in slot order";
    }
    // A row that would stand less than 2000 past the line stands just before it.
    trackInfoLine("PACEA 1 241000 0 0 0");
    startRace(3, 5, {350, 650});
    EXPECT_EQ(raceCar(1)->distance, 241000);
    EXPECT_EQ(raceCar(1)->lapsToGo, 6);
    EXPECT_EQ(raceCar(2)->distance, lap - 1);
    EXPECT_EQ(raceCar(2)->lapsToGo, 7);
    EXPECT_EQ(raceCar(3)->distance, lap - 1 - 240000);
    EXPECT_EQ(raceCar(3)->lapsToGo, 7);
}

// With a player's car of its own the field has its pace car: waiting in its
// box beside the pit line, disabled, in the road ring among the grid; in testing it is
// off the track.
TEST_F(GeneratedRace, ThePaceCarWaitsInItsStall) {
    sessionPrepareField({6, 1, {350, 650}, 6});
    session().raceLaps = 5;
    raceStartRace();
    const CarRecord* pace = raceCar(kPaceCarSlot);
    EXPECT_TRUE(carInState(pace, kStatePaceCar));
    EXPECT_TRUE(carInSubState(pace, kSubPitStall));
    EXPECT_EQ(pace->distance, pace->pitCentre);
    EXPECT_EQ(pace->lateral, trackInfo().pit[0].value[0]) << "in its box on the pit-wall line, off the pit line";
    EXPECT_EQ(pace->lineMode, kLinePit);
    EXPECT_TRUE(pace->damage & kDamageDisabled);
    int inRing = 0;
    const CarRecord* car = raceRoots().roadHead;
    for (int i = 0; i < 7; ++i, car = car->roadAhead) {
        inRing += car == pace;
        if (i < 6) {
            EXPECT_LE(car->distance, car->roadAhead->distance);
        }
    }
    EXPECT_EQ(car, raceRoots().roadHead);
    EXPECT_EQ(inRing, 1);
    for (int tick = 0; tick < 300; ++tick) raceFrameStep(0);
    EXPECT_EQ(pace->distance, pace->pitCentre) << "it stays in";

    raceStartTesting();
    EXPECT_TRUE(raceCar(kPaceCarSlot)->outOfRace);
}

// With the Pace Lap option and a pace car in the field, the grid forms up
// behind it: the pace car pacing on the pace line ahead of the front row,
// each car behind the car before it in its grid column (the column's first
// behind the pace car), one lap more to go, the field under caution. A
// field without a pace car starts standing with the option on too.
TEST_F(GeneratedRace, APaceLapGridFormsInColumnsBehindThePaceCar) {
    for (const char* folder : {"LAKEVIEW", "OVAL"}) {
        load(folder);
        setOption(0, OPT_PACE_LAP, 1);
        sessionPrepareField({20, 1, {350, 650}, 20});
        session().raceLaps = 5;
        raceStartRace();
        const CarRecord* pace = raceCar(kPaceCarSlot);
        const int32_t lap = trackLapLength();
        const int32_t front = trackInfo().pace[1];
        EXPECT_TRUE(carInState(pace, kStatePaceCar) && carInSubState(pace, kSubGrid)) << folder;
        EXPECT_EQ(pace->distance, (front + kPaceAheadOfGrid) % lap) << folder;
        EXPECT_EQ(pace->lateral, lineLateralAt(kLinePace, pace->distance)) << folder;
        EXPECT_EQ(pace->lineMode, kLinePace) << folder;
        EXPECT_TRUE(flagCautionActive()) << folder;
        const int perRow = std::clamp(trackInfo().pace[0], 1, 3);
        std::vector<const CarRecord*> last(static_cast<size_t>(perRow), pace);
        int k = 0;
        // The caution laps of the grid: the pace car's 1, each car the pace
        // car's, one less when the pace car stands past the line ahead of
        // it; so no car on the grid has passed the car ahead of it.
        EXPECT_EQ(pace->cautionLap, 1) << folder;
        for (const CarRecord* car = raceRoots().timingHead; car; car = car->timeNext, ++k) {
            const size_t column = static_cast<size_t>(k % perRow);
            EXPECT_EQ(car->queueAhead, last[column]) << folder << " car " << car->index;
            EXPECT_EQ(car->cautionLap, pace->distance < car->distance ? 0 : 1) << folder << " car " << car->index;
            EXPECT_FALSE(raceIsAhead(car, car->queueAhead)) << folder << " car " << car->index;
            last[column] = car;
            if (k == 0) {
                EXPECT_EQ(car->lapsToGo, 7) << folder << ": the pace lap and the first crossing";
            }
        }
        EXPECT_EQ(k, 20) << folder;
        // The player's car on the grid, under the start's caution, has no
        // penalty for the places of the grid.
        CarRecord* player = raceRoots().player;
        flagCheckPenalties(player);
        EXPECT_EQ(flagPenaltyBits(player), 0u) << folder;

        sessionPrepareField({20, 1, {350, 650}, 0});
        session().raceLaps = 5;
        raceStartRace();
        EXPECT_TRUE(raceCar(kPaceCarSlot)->outOfRace) << folder;
        EXPECT_EQ(raceRoots().timingHead->lapsToGo, 6) << folder << ": the first crossing starts the clock";
        EXPECT_EQ(raceRoots().timingHead->queueAhead, nullptr) << folder;
        setOption(0, OPT_PACE_LAP, 0);
        TearDown();
    }
}

// A restored race forms up again: single file from the grid's front in the
// running order, the laps kept (one less to go for a car that stood further
// round the lap than the leader, which now starts behind it), a car out off
// the track, a standing start, and the race runs to its flag.
TEST_F(GeneratedRace, ARestoredRaceFormsUpInSingleFile) {
    startRace(6, 5, {350, 650});
    for (int tick = 0; tick < 15 * 150; ++tick) raceFrameStep(0);
    const std::array<int32_t, kCarSlots> running = raceRunningOrder();
    CarRecord* retired = raceCar(running[3]);
    retired->reasonOut = kReasonEngine;
    const int32_t leaderAt = raceCar(running[0])->distance;
    int32_t before[kCarSlots];
    int32_t ahead[kCarSlots];
    for (int k = 1; k <= 6; ++k) {
        before[k] = raceCar(k)->lapsToGo;
        ahead[k] = leaderAt < raceCar(k)->distance ? 1 : 0;
    }
    raceReformField();
    EXPECT_EQ(raceRoots().leader, raceCar(running[0]));
    EXPECT_EQ(session().standingStart, 15);
    int32_t at = trackInfo().pace[1];
    int placed = 0;
    for (int k = 0; k < 6; ++k) {
        const CarRecord* car = raceCar(running[k]);
        EXPECT_EQ(car->lapsToGo, before[car->index] - ahead[car->index]) << k;
        if (car == retired) {
            EXPECT_TRUE(car->outOfRace);
            continue;
        }
        ++placed;
        EXPECT_EQ(car->distance, at) << k;
        EXPECT_EQ(car->lateral, lineLateralAt(kLinePace, at) + trackInfo().pace[2]) << k;
        EXPECT_TRUE(carInSubState(car, kSubGrid)) << k;
        at -= 240000;
    }
    EXPECT_EQ(placed, 5);
    int ticks = 0;
    while (!standSessionOver() && ticks++ < kTickLimit) raceFrameStep(0);
    EXPECT_TRUE(standSessionOver());
}

// A session saved with the player's car driven by its physics and the pilot,
// and restored: the physics stands where the car's record does (in a race,
// the re-formed field's place, away from the start/finish line), stays
// there at rest, and in the race then drives the car on from that place.
TEST_F(GeneratedRace, ARestoredSessionDrivesThePlayersCarOnFromWhereItsRecordStands) {
    struct Case {
        const char* name;
        void (*start)();
        int32_t steps; // driven before the save
    };
    const Case cases[] = {
        {"race", [] {
             session().raceLaps = 5;
             raceStartRace();
         }, 15 * 90},
        {"practice", raceStartPractice, 15 * 30},
    };
    PlayerDrivenParts driven;
    static DriverInputs inputs; // outlives the test, whatever stops it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        worldSetParts(&driven);
        carSetStateHandlers(kStatePlayer, kSubGreen, {nullptr, playerCarUpdate, nullptr});
        carSetStateHandlers(kStatePlayer, kSubCaution, {nullptr, playerCarUpdate, nullptr});
        physSetDriverInputs(&inputs);
        pilotReset();
        sessionPrepareField({6, 1, {350, 650}, 1});
        c.start();
        raceSessionInit(0);
        CarRecord* player = raceRoots().player;
        ASSERT_EQ(player, raceCar(1));
        auto drive = [&](int steps) {
            for (int i = 0; i < steps; ++i) {
                inputs = pilotInputs();
                raceFrameStep(0);
            }
        };
        drive(c.steps);

        std::vector<uint8_t> saved(kRaceStateBytes);
        raceSaveRaceState(0, kSaveVersion, saved.data());
        ASSERT_EQ(raceSaveRaceState(1, kSaveVersion, saved.data()), 0);
        const int32_t place = player->distance;
        ASSERT_GT(std::abs(trackDistDiff(place, 0)), 120000) << "a place away from the line";
        const PlayerCarPhysics& p = physCar();
        EXPECT_EQ(p.distance, place);
        EXPECT_EQ(p.lateral, player->lateral);
        WorldPose pose{};
        trackToWorld(&pose, place, player->lateral);
        EXPECT_EQ(p.x, pose.x);
        EXPECT_EQ(p.y, pose.y);

        inputs = DriverInputs{};
        for (int i = 0; i < 15; ++i) raceFrameStep(0);
        EXPECT_LT(std::abs(trackDistDiff(place, player->distance)), 6000) << "at rest on its place";
        if (sessionType() == kSessionRace) {
            drive(15 * 10);
            const int32_t gone = trackDistDiff(place, player->distance);
            EXPECT_GT(gone, 60000) << "driven forward from its place";
            EXPECT_LT(gone, 15 * 10 * 250 * 586) << "and not from somewhere else";
        }
        physSetDriverInputs(nullptr);
        TearDown();
        SetUp();
    }
}

// Practice starts every computer car stopped in its stall on the pit lane;
// timed qualifying puts about half of them out on the lap with their speed
// and runs for the circuit's minutes.
TEST_F(GeneratedRace, PracticeStartsInTheStallsAndQualifyingHalfOnTheLap) {
    sessionPrepareField({20, 1, {350, 650}, 0});
    raceStartPractice();
    const int32_t laneLateral = trackInfo().pit[0].value[6];
    for (int k = 1; k <= 20; ++k) {
        const CarRecord* car = raceCar(k);
        EXPECT_TRUE(carInSubState(car, kSubPitStall)) << k;
        EXPECT_EQ(car->distance, car->pitCentre) << k;
        EXPECT_EQ(car->lateral, laneLateral) << k;
        EXPECT_EQ(car->lineTime, kNoCrossing) << k;
        EXPECT_GE(car->pitCountdown, 2) << k;
        EXPECT_LE(car->pitCountdown, 9) << k;
    }
    // Out of the stall (a practice stop lasts 45 to 165 seconds) and round
    // the lap: practice ranks by the best lap.
    for (int tick = 0; tick < 15 * 360; ++tick) raceFrameStep(0);
    int timed = 0;
    for (const CarRecord* car = raceRoots().timingHead; car && car->timeNext; car = car->timeNext) {
        EXPECT_LE(car->sessionTime, car->timeNext->sessionTime);
        timed += car->sessionTime < kNoTime;
    }
    EXPECT_GE(timed, 15);

    raceStartQualifying(kQualKindTimed, trackInfo().qualifyAmount);
    EXPECT_EQ(raceQualTimeLeft(), trackInfo().qualifyAmount * 60000);
    int out = 0;
    for (int k = 1; k <= 20; ++k) {
        const CarRecord* car = raceCar(k);
        if (!carInSubState(car, kSubGreen)) continue;
        ++out;
        EXPECT_GT(car->speed, 0) << k;
        EXPECT_EQ(car->bestLap, kNoTime) << k;
        EXPECT_GE(car->lapsToGo, 1) << k;
        EXPECT_LE(car->lapsToGo, 3) << k;
    }
    EXPECT_GE(out, 5);
    EXPECT_LE(out, 15);
}

// The stall: the car stands for a second and a half, then takes the pit road.
constexpr int kStallTicks = 23;
int stallArrivals = 0;
int stallTicks = 0;
void stallStub(CarRecord* car) {
    if (stallTicks++ == 0) ++stallArrivals;
    carStopMotion(car);
    if (stallTicks > kStallTicks) setCarState(car, kStateComputer, kSubPitRoad);
}

bool inSpan(int32_t d, int32_t from, int32_t to) {
    return from <= to ? d > from && d < to : d > from || d < to;
}

class MissedPitEntry : public GeneratedRace, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override { load(GetParam()); }
};

TEST_P(MissedPitEntry, ComesInOnTheNextLap) {
    startRace(3, 20, {499, 500});
    carSetStateHandlers(kStateComputer, kSubPitStall, {nullptr, stallStub, nullptr});
    stallArrivals = stallTicks = 0;
    CarRecord* car = raceCar(3);
    const int32_t entry = trackInfo().pit[0].value[1];
    int ticks = 0;
    // On the first lap, past the point where the car should have turned in
    // (the entry point lies at least 1425000 before the pit-road entry).
    const int32_t late = wrapSub(entry, 1000000);
    while (ticks++ < kTickLimit &&
           !(standLapsDone(car) == 1 && inSpan(car->distance, late, entry)))
        raceFrameStep(0);
    ASSERT_LT(ticks, kTickLimit);
    car->driverFlags |= kDrvPitApproach;
    setCarState(car, kStateComputer, kSubPitBound);
    raceFrameStep(0);
    EXPECT_TRUE(car->driverFlags & kDrvMissedPit);
    EXPECT_NE(car->lineMode, kLinePit);

    const int32_t missedOnLap = standLapsDone(car);
    while (ticks++ < kTickLimit && stallArrivals == 0) {
        raceFrameStep(0);
        if (standLapsDone(car) == missedOnLap) {
            ASSERT_EQ(stallArrivals, 0) << "came in on the lap it missed";
        }
    }
    ASSERT_EQ(stallArrivals, 1);
    EXPECT_GE(standLapsDone(car), missedOnLap + 1);
    EXPECT_LE(standLapsDone(car), missedOnLap + 2);
    EXPECT_FALSE(car->driverFlags & kDrvMissedPit);
    EXPECT_TRUE(carInSubState(car, kSubPitStall));
    EXPECT_LT(std::abs(int64_t{trackDistDiff(car->pitCentre, car->distance)}), 95000)
        << "at its own box";

    // Out along the pit road and back to racing, on the road all the way.
    const TrackGeometry& g = trackGeometry();
    const int32_t low = g.boundaries[0];
    const int32_t high = g.boundaries[g.bandCount - 1];
    const int32_t laps = standLapsDone(car);
    while (ticks++ < kTickLimit && !carInSubState(car, kSubGreen)) {
        raceFrameStep(0);
        ASSERT_GE(car->lateral, low);
        ASSERT_LE(car->lateral, high);
    }
    ASSERT_TRUE(carInSubState(car, kSubGreen));
    EXPECT_FALSE(car->driverFlags & kDrvPitRoad);
    while (ticks++ < kTickLimit && standLapsDone(car) < laps + 2) raceFrameStep(0);
    EXPECT_EQ(standLapsDone(car), laps + 2) << "racing on after the stop";
    EXPECT_EQ(car->lineMode, kLineRace);
}

// LAKEVIEW has its pit lane at negative laterals, OVAL at positive ones.
INSTANTIATE_TEST_SUITE_P(BothPitSides, MissedPitEntry, ::testing::Values("LAKEVIEW", "OVAL"));

} // namespace

namespace {

class LoneCar : public GeneratedRace, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override { load(GetParam()); }
    void TearDown() override {
        setOption(0, OPT_OPPONENT_STRENGTH, strength);
        GeneratedRace::TearDown();
    }
    int32_t strength = getOption(0, OPT_OPPONENT_STRENGTH);
};

// The lines' speeds are ones a car can hold: a lone car at full strength
// stays on the racing line round the lap.
TEST_P(LoneCar, HoldsTheRacingLineAtFullStrength) {
    setOption(0, OPT_OPPONENT_STRENGTH, 100);
    startRace(1, 3, {499, 500});
    CarRecord* car = raceCar(1);
    // A full tank: the stint as long as the circuit allows (a lighter car
    // is faster than the lines).
    car->pitCountdown = car->pitInterval = trackInfo().speedwayLaps[1];
    int64_t worst = 0;
    int32_t worstAt = 0;
    for (int tick = 0; tick < kTickLimit && standLapsDone(car) < 2; ++tick) {
        raceFrameStep(0);
        if (standLapsDone(car) < 1 || (car->driverFlags & kDrvLineChange)) continue;
        const int64_t off = std::abs(int64_t{car->lateral} -
                                     lineLateralAt(car->lineMode, car->distance) - car->lineOffset);
        if (off > worst) {
            worst = off;
            worstAt = car->distance;
        }
    }
    EXPECT_EQ(standLapsDone(car), 2);
    EXPECT_LT(worst, 9812) << "at " << worstAt;
}

INSTANTIATE_TEST_SUITE_P(BothCircuits, LoneCar, ::testing::Values("LAKEVIEW", "OVAL"));

} // namespace

namespace {

class PitRace : public GeneratedRace {
  protected:
    void SetUp() override { load("OVAL"); }
};

// Sixty laps of OVAL are longer than a tank: every car that finishes has
// stopped, each time in its own box, and no car ever drove through the box
// of another.
TEST_F(PitRace, SixtyLapsOfOvalStopEveryCarInItsOwnBox) {
    constexpr int kCars = 20;
    startRace(kCars, 60, {350, 650});
    const TrackPitArea& pit = trackInfo().pit[0];
    const int32_t wall = pit.value[0];
    const int32_t lane = pit.value[6];
    const int32_t boxEdge = lane + (wall - lane) / 2; // nearer the boxes than the lane
    const bool negative = wall < lane;
    for (int k = 1; k <= kCars; ++k) {
        const CarRecord* car = raceCar(k);
        const PitBox box = PitBoxWindow(k);
        EXPECT_EQ(car->pitCentre, box.centre) << k;
        EXPECT_EQ(trackDistDiff(car->pitStart, car->pitCentre), box.width / 2) << k;
        EXPECT_EQ(trackDistDiff(car->pitCentre, car->pitEnd), box.width / 2) << k;
    }
    std::array<int, kCars + 1> stops{};
    std::array<bool, kCars + 1> inStall{};
    int through = 0;
    int standingInBox = 0;
    for (int tick = 0; tick < 4 * kTickLimit && !standSessionOver(); ++tick) {
        raceFrameStep(0);
        for (int k = 1; k <= kCars; ++k) {
            const CarRecord* car = raceCar(k);
            const bool stall = carInSubState(car, kSubPitStall);
            if (inStall[k] && !stall) {
                ++stops[k];
                EXPECT_LT(std::abs(int64_t{trackDistDiff(car->pitCentre, car->distance)}), 6000)
                    << "car " << k << " left from its own box centre on tick " << tick;
            }
            inStall[k] = stall;
            const bool boxSide = negative ? car->lateral < boxEdge : car->lateral > boxEdge;
            if (stall && car->speed == 0) standingInBox += boxSide && inSpan(car->distance, car->pitStart, car->pitEnd);
            if (!boxSide) continue;
            for (int other = 1; other <= kCars; ++other) {
                const CarRecord* o = raceCar(other);
                if (other == k || !inSpan(car->distance, o->pitStart, o->pitEnd)) continue;
                if (++through <= 5)
                    ADD_FAILURE() << "car " << k << " in the box of car " << other << " on tick " << tick << " at "
                                  << car->distance << ", " << car->lateral << " sub " << carSubState(car);
            }
        }
    }
    ASSERT_TRUE(standSessionOver());
    EXPECT_EQ(through, 0);
    EXPECT_GT(standingInBox, 20 * 150) << "the stops are made standing in the box";
    for (int k = 1; k <= kCars; ++k) {
        const CarRecord* car = raceCar(k);
        if (car->reasonOut != kReasonRunning) continue;
        EXPECT_GE(stops[k], 1) << "car " << k;
        EXPECT_EQ(pitStopCount(k), stops[k]) << "car " << k;
    }
}

} // namespace
