// Pit boxes, stints, the computer car's stall, the player's stop from plan
// to release, the timer's text and the instructions' module.
#include "sim/pits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/damage.h"
#include "sim/lines.h"
#include "sim/raceservices.h"
#include "sim/savegame.h"
#include "sim/session.h"
#include "sim/setup.h"
#include "sim/tracklist.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/fxmath.h"

namespace {

// Checks the pit module through its public calls, against expected numbers worked out by hand. The
// first two tests are pure: box places and timer text come from arguments alone. The others share
// a fixture that resets the module state, seeds the random draws and plugs in recording fakes for
// race control, sound and the pit board. A player's stop is played by feeding the value
// StepPitStop returns back in as the slot's next request until it is 0. The saved-game tests write
// bytes, damage or keep them, and restore over a different state to see whether anything changed.
constexpr int32_t kLap = 10000000;

// Fills the four words the box placement is tested with: first box, last box, pit-lane lateral and
// number of boxes. The rest stay zero. The PIT lines fed to info() further down carry the same
// four values in their fifth to eighth numbers.
TrackPitArea area(int32_t first, int32_t last, int32_t boxes) {
    TrackPitArea a{};
    a.value[4] = first;
    a.value[5] = last;
    a.value[6] = 258000;
    a.value[7] = boxes;
    return a;
}

// The field includes the pace car, so 20 cars are 19 boxes with 18 gaps: 3,900,000 / 18 = 216,666,
// cut down, and slot 19 stands at 1,000,000 + 18 * 216,666. Five cars still use eight shares, so
// seven gaps of 557,142. In the split rows 21 cars leave 20 to place: six in the first area with
// five gaps of 780,000, and fourteen in the second with thirteen gaps of 46,153.
TEST(PitBoxes, TheFieldSharesTheBoxesOfItsAreas) {
    struct Row {
        const char* what;
        int slot, cars;
        int32_t boxes0;
        bool second;
        // First and last box of area 0 along the lap. The last may be smaller than the first when
        // the pits cross the line: 9,800,000 to 400,000 is a span of 600,000, giving 33,333 a gap,
        // and slot 19 at 10,399,994 wraps to 399,994.
        int32_t first0, last0;
        PitBox want;
    };
    // Area 1: 7,000,000 to 7,600,000.
    const Row rows[] = {
        {"20 cars, 40 boxes: the first", 1, 20, 40, false, 1000000, 4900000, {1000000, 258000, 216666, 36000, 0}},
        {"20 cars, 40 boxes: spaced by a 18th", 19, 20, 40, false, 1000000, 4900000,
         {1000000 + 18 * 216666, 258000, 216666, 36000, 0}},
        {"5 cars are spaced as 8", 4, 5, 40, false, 1000000, 4900000, {1000000 + 3 * 557142, 258000, 557142, 36000, 0}},
        {"the split: the first area's last", 6, 21, 6, true, 1000000, 4900000, {4900000, 258000, 780000, 36000, 0}},
        {"the split: renumbered in the second", 7, 21, 6, true, 1000000, 4900000, {7000000, 258000, 46153, 36000, 1}},
        {"the split: the second area's last", 20, 21, 6, true, 1000000, 4900000,
         {7000000 + 13 * 46153, 258000, 46153, 36000, 1}},
        {"a full area without a second keeps the field", 19, 20, 6, false, 1000000, 4900000,
         {1000000 + 18 * 216666, 258000, 216666, 36000, 0}},
        {"a lone car takes the first box", 1, 3, 1, true, 1000000, 4900000, {1000000, 258000, 3900000, 36000, 0}},
        {"a lone car in the second area", 2, 3, 1, true, 1000000, 4900000, {7000000, 258000, 600000, 36000, 1}},
        {"boxes across the line wrap", 19, 20, 40, false, 9800000, 400000, {399994, 258000, 33333, 36000, 0}},
        {"the pace car past the last box", 0, 20, 40, false, 1000000, 4900000, {5185000, 258000, 285000, 36000, 0}},
        {"the pace car wraps", 0, 20, 40, false, 9500000, 9900000, {185000, 258000, 285000, 36000, 0}},
    };
    for (const Row& r : rows) {
        // Area 1 is filled in for every row, even where `second` is false, so those rows also
        // prove that the flag and not the data decides whether it is used.
        const TrackPitArea areas[2] = {area(r.first0, r.last0, r.boxes0), area(7000000, 7600000, 40)};
        const PitBox b = pitBoxPlace(r.slot, r.cars, areas, r.second, kLap);
        EXPECT_EQ(b.centre, r.want.centre) << r.what;
        EXPECT_EQ(b.width, r.want.width) << r.what;
        EXPECT_EQ(b.area, r.want.area) << r.what;
        EXPECT_EQ(b.lateral, r.want.lateral) << r.what;
        EXPECT_EQ(b.halfLateral, r.want.halfLateral) << r.what;
    }
}

// Tenths are cut, not rounded: 999 ms shows .9 and 65,250 ms shows 1:05.2. Minutes run on past 60
// up to 99:19.9; from 5,960,000 ms the text changes to hours, so the same count goes on as
// 1:39:20.0. A negative time shows as zero, and 95,960,000 ms is the first value with no text.
TEST(PitTimer, TheElapsedTimeAsShown) {
    const struct {
        int32_t ms;
        const char* text;
    } rows[] = {
        {0, ".0"},          {500, ".5"},           {999, ".9"},          {9900, "9.9"},
        {59999, "59.9"},    {65250, "1:05.2"},     {3600000, "60:00.0"}, {5959999, "99:19.9"},
        {5960000, "1:39:20.0"}, {95959999, "26:39:19.9"}, {95960000, ""}, {-1, ".0"},
    };
    for (const auto& r : rows) EXPECT_EQ(pitTimerText(r.ms), r.text) << r.ms;
}

// The world step's penalties, as race control keeps them.
class Penalties : public WorldStepParts {
  public:
    uint32_t bits = 0;
    bool passedBack = false;
    // The slot is ignored here and in the two methods below, since only the player's car is under
    // penalty in these tests.
    uint32_t penaltyBits(int32_t) override { return bits; }
    void setPenaltyBits(int32_t, uint32_t b) override { bits = b; }
    bool paceQueueAllPassedBack(int32_t) override { return passedBack; }
};

// Stands in for race control and counts the green flags shown, so a test can tell that a served
// penalty shows it exactly once.
class Greens : public WorldParts {
  public:
    int greens = 0;
    bool caution = false;
    bool cautionInForce() override { return caution; }
    void showGreenFlag() override { ++greens; }
};

// One object plays both the sound and the pit-board service and records the calls in order. Its
// reset only counts and leaves pitInstructions() alone, which lets tests compare the car with the
// instructions after the stop has ended.
class Heard : public RaceSound, public RacePitBoard {
  public:
    std::vector<int32_t> sounds;
    int resets = 0;
    std::vector<int32_t> posted;
    void sndPlayEffect(int32_t id, int32_t) override { sounds.push_back(id); }
    void pitBoardResetInstructions() override { ++resets; }
    void msgLinePost(int32_t id) override { posted.push_back(id); }
};

class Pits : public ::testing::Test {
  protected:
    // State is reset before the fakes and the session go in. The fixed seed makes the random parts
    // of a plan repeat from run to run.
    void SetUp() override {
        carResetModule();
        pitReset();
        setupReset();
        trackListReset();
        fxRandomSeed(7);
        errClear();
        worldSetParts(&control);
        worldStepSetParts(&penalties);
        // Starts from the services in place and replaces two of them, so the others keep their
        // current values.
        RaceServices s = raceServices();
        s.sound = &heard;
        s.pitBoard = &heard;
        raceSetServices(s);
        CarSessionSetup& setup = carSessionSetup();
        // Four records are the pace car in slot 0, the player in slot 1 and two computer cars in
        // slots 2 and 3, which the stall tests use.
        setup.carCount = 4;
        setup.playerSlot = 1;
        setup.sessionType = kSessionRace;
        raceRoots().player = player = raceCar(1);
        player->index = 1;
        // The player is also the leader, so a test sets the leader's laps to go through the
        // player's record.
        raceRoots().leader = player;
    }
    // The installed parts and services point at members of this fixture, so they must be taken out
    // before it is destroyed; otherwise the module would keep dangling pointers into the next
    // test.
    void TearDown() override {
        raceResetServices();
        worldSetParts(nullptr);
        worldStepSetParts(nullptr);
        carResetModule();
        pitReset();
        setupReset();
        trackListReset();
        errClear();
    }
    // Loads circuit text through the real reader, so a test sets stint limits (SPDWY) or the pit
    // area (PIT) as a circuit's own file would. Tests call it again to replace an earlier line.
    void info(const std::string& text) {
        trackReadInfoText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // Steps the player's stop as the world step does until it ends; the
    // codes returned.
    std::vector<int32_t> runStop(int limit = 2000) {
        // One entry is kept per world step, so the size is the stop's length in steps. A stop that
        // ends has 0 as its last code; one that reaches the limit has another value there, which
        // the tests' check on the last code catches.
        std::vector<int32_t> codes;
        pitSetRequest(1, 1);
        for (int i = 0; i < limit && pitRequested(1); ++i) {
            // The returned code must be stored before the next step, because the request is what
            // carries the running stop from one step to the next.
            pitSetRequest(1, StepPitStop(player, 1));
            codes.push_back(pitRequested(1));
        }
        return codes;
    }
    // The instructions as the car stands: nothing to do.
    void instructionsAsSet() {
        PitInstructions& in = pitInstructions();
        in.fuel = physFuelNow();
        for (int w = 0; w < 4; ++w) {
            in.change[w] = 0;
            in.pressure[w] = static_cast<uint8_t>(setupGetPressure(w));
            in.compound[w] = static_cast<uint8_t>(setupGetCompound(w));
        }
        in.frontWing = setupGetWing(0);
        in.rearWing = setupGetWing(1);
        in.stagger = setupGetStagger();
    }
    Greens control;
    Penalties penalties;
    Heard heard;
    CarRecord* player = nullptr;
};

TEST_F(Pits, StintsFollowTheSessionAndTheCircuitsLimits) {
    struct Row {
        const char* what;
        const char* spdwy;
        int session;
        int32_t lapsToGo;
        // Inclusive bounds for pitCountdown. They are separate from the interval's because the
        // race's end cuts the countdown but leaves the interval: with 10 laps to go the countdown
        // is 13 for every seed, while the interval still ranges from 3 to 55. With 1 lap to go the
        // floor of five applies.
        int32_t low, high; // countdown
        int32_t intervalLow, intervalHigh;
    };
    const Row rows[] = {
        {"a race stint lies in the limits", "SPDWY 1 40 55\r\n", kSessionRace, 100, 3, 55, 3, 55},
        {"cut to the race's end", "SPDWY 1 40 55\r\n", kSessionRace, 10, 13, 13, 3, 55},
        {"at least five laps", "SPDWY 1 40 55\r\n", kSessionRace, 1, 5, 5, 3, 55},
        {"practice", "SPDWY 1 40 55\r\n", kSessionPractice, 0, 3, 57, 3, 57},
        {"timed qualifying", "SPDWY 1 40 55\r\n", kSessionTimedQual, 0, 2, 4, 2, 4},
        {"no minimum stint counts as one", "SPDWY 1 0 0\r\n", kSessionRace, 100, 5, 5, 3, 3},
        {"a negative minimum counts as one", "SPDWY 1 -4 6\r\n", kSessionRace, 100, 5, 5, 3, 5},
        {"no limits in practice", "SPDWY 1 0 0\r\n", kSessionPractice, 0, 3, 5, 3, 5},
    };
    for (const Row& r : rows) {
        info(r.spdwy);
        carSessionSetup().sessionType = r.session;
        CarRecord* car = raceCar(2);
        // The stint is drawn at random, so each row is tried over 300 seeds; the seed is printed
        // on failure so that the draw can be repeated.
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            fxRandomSeed(seed);
            // Set again on every pass so that each draw starts from the row's value.
            car->lapsToGo = r.lapsToGo;
            pitIntervalDraw(car);
            ASSERT_GE(car->pitCountdown, r.low) << r.what << " seed " << seed;
            ASSERT_LE(car->pitCountdown, r.high) << r.what << " seed " << seed;
            ASSERT_GE(car->pitInterval, r.intervalLow) << r.what << " seed " << seed;
            ASSERT_LE(car->pitInterval, r.intervalHigh) << r.what << " seed " << seed;
        }
    }
}

// The stall: the car creeps to its box and stands; the stop ends with
// repairs first, a pending failure keeps it there, else it leaves with a
// new stint.
TEST_F(Pits, TheComputerCarsStopInItsStall) {
    info("SPDWY 1 40 55\r\n");
    CarRecord* car = raceCar(2);
    car->index = 2;
    car->pitCentre = 500000;
    car->lapsToGo = 30;
    // 20,000 past the box centre, and turned by four yaw steps of 0x4000000, so the first hold
    // must both back the car up and begin to straighten it.
    car->distance = 520000;
    car->heading = 0x10000000;
    player->lapsToGo = 30; // the leader, with more than nine laps to go
    pitStallEnter(car);
    EXPECT_EQ(pitRequested(2), 1);
    EXPECT_EQ(pitStopCount(2), 1);
    EXPECT_GE(car->stopTicks, 202);
    EXPECT_LE(car->stopTicks, 230 + 375);
    pitStallHold(car);
    EXPECT_EQ(car->speed, -6000) << "back to the centre";
    EXPECT_EQ(car->yawStep, -0x4000000);
    // Exactly 6000 short of the centre still moves at full creep speed, whereas 494,001 below is
    // 5999 short and counts as arrived. The heading is set just under 0x8000000, where no more
    // turning is done.
    car->distance = 494000;
    car->heading = 0x7FFFFFF;
    pitStallHold(car);
    EXPECT_EQ(car->speed, 6000);
    EXPECT_EQ(car->yawStep, 0);
    car->distance = 494001;
    pitStallHold(car);
    EXPECT_EQ(car->speed, 0);

    // Damage is raised with one tick left, so this update is the one that would end the stop.
    // Instead it repairs the wheel and sets 15 more ticks, which keeps the car in its box.
    raiseDamageLevel(*car, kPartWheelLeftFront, 1);
    car->stopTicks = 1;
    pitStallUpdate(car);
    EXPECT_EQ(car->stopTicks, 15) << "one tyre's repair";
    EXPECT_EQ(damageLevel(*car, kPartWheelLeftFront), 0);

    // With nothing left to repair, the pending engine failure is applied as the stop runs out: the
    // car is disabled and its request stays set, so it never leaves the stall.
    car->pendingReason = kReasonEngine;
    car->stopTicks = 1;
    pitStallUpdate(car);
    EXPECT_EQ(car->reasonOut, static_cast<uint32_t>(kReasonEngine));
    EXPECT_TRUE(dmgIsDisabled(car->damage));
    EXPECT_EQ(pitRequested(2), 1) << "it stays";

    CarRecord* other = raceCar(3);
    other->index = 3;
    other->lapsToGo = 30;
    // Contrast with the engine case: a pending accident does not retire the car here. It stays
    // running, goes to the pit road on the pit line with its request cleared, and has drawn a new
    // stint of at least five laps.
    other->pendingReason = kReasonAccident;
    pitStallEnter(other);
    other->stopTicks = 1;
    pitStallUpdate(other);
    EXPECT_EQ(other->reasonOut, static_cast<uint32_t>(kReasonRunning)) << "an accident already happened";
    EXPECT_TRUE(carInSubState(other, kSubPitRoad));
    EXPECT_EQ(pitRequested(3), 0);
    EXPECT_EQ(other->lineMode, kLinePit);
    EXPECT_GE(other->pitCountdown, 5);
}

// The fixture's session is a race, and a finished car in one keeps its request when its ticks run
// out instead of going back to the pit road.
TEST_F(Pits, AFinishedRaceCarStaysInItsStall) {
    CarRecord* car = raceCar(2);
    car->index = 2;
    car->finished = 1;
    pitStallEnter(car);
    car->stopTicks = 1;
    pitStallUpdate(car);
    EXPECT_EQ(pitRequested(2), 1);
    EXPECT_FALSE(carInSubState(car, kSubPitRoad));
}

TEST_F(Pits, TheBoxWindowAndTheRearm) {
    info("PIT   0 0 0 0 1000000 4900000 258000 40 0 0 0\r\n");
    // Slot 1 takes the first box, so the window is centred on 1,000,000. Along the lap it reaches
    // 42,000 to each side with the ends excluded (958,000 is out, 958,001 is in); across the lane
    // it reaches 54,000 with the end included.
    pitBoxWindowSet(1);
    const struct {
        int32_t d, lateral;
        bool in;
    } rows[] = {
        {1000000, 258000, true},  {958001, 258000, true},  {958000, 258000, false},
        {1041999, 258000, true},  {1042000, 258000, false}, {1000000, 258000 + 54000, true},
        {1000000, 258000 - 54000, true}, {1000000, 258000 + 54001, false},
    };
    for (const auto& r : rows) EXPECT_EQ(pitInBoxWindow(r.d, r.lateral), r.in) << r.d << " " << r.lateral;
    int32_t rearmed = 0;
    player->distance = 1000000;
    player->lateral = 258000;
    pitRearmCheck(player, rearmed);
    EXPECT_EQ(rearmed, 0) << "still in the box";
    // Only the distance changes; the lateral still matches the lane. Leaving the window along the
    // lap is therefore enough to set the flag.
    player->distance = 1100000;
    pitRearmCheck(player, rearmed);
    EXPECT_EQ(rearmed, 1);
}

// The crew stands on the pit lane at the start of the player's box window,
// on the item of the circuit's pit side.
TEST_F(Pits, TheCrewStandsAtThePlayersBox) {
    // Without driving lines the racing line's lateral is the default line's
    // 58600: a pit lane beyond it lies on the positive side.
    info("PIT   0 0 0 0 1000000 4900000 -258000 40 0 0 0\r\n");
    // The side comes from comparing the pit lane with the racing line's lateral of 58,600:
    // -258,000 lies below it and gives item 1, while 258,000 lies above it and gives item 0.
    pitPlacePlayerCrew(player);
    EXPECT_EQ(pitCrew().item, 1) << "the pit lane toward negative laterals";
    info("PIT   0 0 0 0 1000000 4900000 258000 40 0 0 0\r\n");
    player->model = 5;
    pitPlacePlayerCrew(player);
    const PitCrew& crew = pitCrew();
    EXPECT_EQ(crew.item, 0);
    EXPECT_EQ(crew.state, 2);
    EXPECT_EQ(crew.model, 5);
    EXPECT_EQ(crew.pose.heading, 0);
    // This test never calls pitBoxWindowSet, so the window can only have come from placing the
    // crew.
    EXPECT_TRUE(pitInBoxWindow(1000000, 258000)) << "the window is the player's";
}

TEST_F(Pits, ADriveThroughReleasesTheCarAfterOneStep) {
    penalties.bits = 1;
    const std::vector<int32_t> codes = runStop();
    // Three world steps in all: the first plans the stop and returns the starting code, the second
    // reports ready and the third releases the car. No service codes appear between them.
    EXPECT_EQ(codes, (std::vector<int32_t>{kPitStepStarting, kPitStepReady, 0}));
    EXPECT_EQ(penalties.bits, 0u);
    EXPECT_EQ(control.greens, 1);
}

TEST_F(Pits, APassingPenaltyHoldsTheCarUntilThePlacesAreGivenBack) {
    penalties.bits = 16;
    // Stepped by hand rather than with runStop, because the hold is planned to last until step
    // 54,000, far past that helper's limit of 2000.
    pitSetRequest(1, 1);
    pitSetRequest(1, StepPitStop(player, 1));
    EXPECT_EQ(pitStopPlan().step[17], 54000);
    for (int i = 0; i < 100; ++i) pitSetRequest(1, StepPitStop(player, 1));
    EXPECT_NE(pitRequested(1), 0) << "held";
    penalties.passedBack = true;
    // The places being given back ends the hold at the very next step, long before the planned
    // time, and clears the penalty as a drive-through does.
    EXPECT_EQ(StepPitStop(player, 1), 0);
    EXPECT_EQ(penalties.bits, 0u);
    EXPECT_EQ(control.greens, 1);
}

TEST_F(Pits, AServiceStopWithNothingToDoAppliesTheInstructions) {
    instructionsAsSet();
    // Picks whichever of two values differs from the wing the car has now, so the final comparison
    // cannot pass without the stop having set it.
    pitInstructions().rearWing = setupGetWing(1) == 1000 ? 1100 : 1000;
    const std::vector<int32_t> codes = runStop();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), 0);
    EXPECT_EQ(setupGetWing(1), pitInstructions().rearWing) << "the wing set at the release";
    EXPECT_EQ(heard.resets, 1) << "the pit board's instructions reset";
}

// Four tyres: the crew's codes in order, its sounds, the tyres fitted at
// step 8 and the fuel filled by step 18.
TEST_F(Pits, FourTyresAndFuelPlayOutAsTheCrewsSteps) {
    instructionsAsSet();
    PitInstructions& in = pitInstructions();
    for (int w = 0; w < 4; ++w) {
        in.change[w] = 1;
        in.compound[w] = kCompoundHard;
        in.pressure[w] = 40;
    }
    // A thousand units of fuel take 50 steps, or 20 units a step. Step 18 adds 7 to 21 steps of
    // other time to that, hence the bounds 57 and 71 below.
    in.fuel = physFuelNow() + 1000;
    const std::vector<int32_t> codes = runStop();
    const PitStopPlan& p = pitStopPlan();
    EXPECT_EQ(p.tyres, 4);
    EXPECT_GE(p.step[0], 4);
    EXPECT_LE(p.step[0], 6);
    // The start delay is random, so the later steps are checked relative to it. The first four
    // follow two steps apart: with a delay of 5 they fall at 5, 7, 9 and 11, and step 5 at 13.
    const int32_t l = p.step[0];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(p.step[1 + k], l + 2 * k);
    EXPECT_EQ(p.step[5], l + 8);
    EXPECT_EQ(p.step[8], p.step[7] + 6);
    EXPECT_GE(p.step[18], 50 + 7);
    EXPECT_LE(p.step[18], 50 + 21);
    EXPECT_EQ(p.step[kPitLastStep], p.step[13] + 1);

    // Codes repeat while the crew waits for the next planned step, so runs of equal codes are
    // folded to one before the order is compared.
    std::vector<int32_t> distinct;
    for (int32_t c : codes)
        if (distinct.empty() || distinct.back() != c) distinct.push_back(c);
    // Step 9 starts at the latest step, which is often the tyres' own: the
    // crew's move then follows in the same step.
    std::vector<int32_t> want{2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 0};
    // Index 6 is code 11, kPitStepTyresOn. When steps 8 and 9 fall on the same world step the crew
    // moves straight on to 12, so 11 is never returned.
    if (p.step[9] == p.step[8]) want.erase(want.begin() + 6);
    EXPECT_EQ(distinct, want);
    EXPECT_EQ(heard.sounds, (std::vector<int32_t>{kSoundPitGun, kSoundPitJack, kSoundPitCrew}));
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(setupGetCompound(w), kCompoundHard) << w;
        EXPECT_EQ(setupGetPressure(w), 40) << w;
    }
    // The car's fuel is held in rounded amounts, so the instruction is rounded the same way before
    // comparing.
    EXPECT_EQ(setupGetFuel(), setupRoundFuel(in.fuel));

    // More than a tank fills the tank, in the time a tank takes.
    pitReset();
    instructionsAsSet();
    // Far more than a tank, so both the time and the amount must be capped: 4000 units at 20 a
    // step give the 200 steps in the bound below.
    pitInstructions().fuel = 2000000000;
    runStop();
    EXPECT_LE(pitStopPlan().step[18], 200 + 21);
    EXPECT_EQ(setupGetFuel(), 4000);
}

TEST_F(Pits, RepairsAddTheirTimeToTheStop) {
    instructionsAsSet();
    raiseDamageLevel(*player, kPartNose, 1);
    const std::vector<int32_t> codes = runStop();
    EXPECT_EQ(damageLevel(*player, kPartNose), 0);
    // The shortest repair is 10 units of 15 steps, which is the 150. The declined repair below
    // must come in under the same figure.
    EXPECT_GE(codes.size(), 150u) << "10-19 units of 15 steps";
    EXPECT_EQ(codes.back(), 0);

    pitReset();
    instructionsAsSet();
    raiseDamageLevel(*player, kPartWingLeft, 1);
    // Set after pitReset and before the stop, since it must be in place when the plan is made.
    pitNoRepair() = 1;
    const std::vector<int32_t> declined = runStop();
    EXPECT_EQ(damageLevel(*player, kPartWingLeft), 1) << "the no-repair instruction";
    EXPECT_LT(declined.size(), 150u);
}

TEST_F(Pits, ADisabledPlayerCarIsTowed) {
    dmgSetDisabled(*player);
    pitSetRequest(1, 1);
    // A single step is enough: the plan finds the car disabled, posts the message and takes the
    // car out of the race at once, though the last step is planned for 10,000.
    StepPitStop(player, 1);
    EXPECT_EQ(pitStopPlan().step[kPitLastStep], 10000);
    EXPECT_EQ(heard.posted, std::vector<int32_t>{0});
    EXPECT_TRUE(dmgIsDisabled(player->damage));
    EXPECT_EQ(player->reasonOut, static_cast<uint32_t>(kReasonAccident)) << "out of the race";
    EXPECT_FALSE(pitTimerShown());
}

// The crew's height follows its step; the jack's lift the view raises the
// player's car by is that height over the base while the stop runs, nothing
// once it is over, and nothing as the next stop starts (even after one that
// ended in the air).
TEST_F(Pits, TheCrewsHeightFollowsItsStep) {
    // The crew's base height is the car's z plus its body height, 1250 here; every height in the
    // table is that plus a lift of 0, 500, 1000, 1500 or 2000.
    player->pose.z = 1000;
    player->bodyHeight = 250;
    instructionsAsSet();
    pitSetRequest(1, 1);
    StepPitStop(player, 1);
    EXPECT_EQ(pitJackLift(), 0) << "on its wheels as the stop starts";
    const struct {
        int32_t code, height;
    } rows[] = {{3, 1750}, {14, 1750}, {4, 2250}, {13, 2250}, {5, 2750}, {12, 2750}, {6, 3250},
                {10, 3250}, {11, 3250}, {16, 3250}, {15, 1250}, {2, 1250}, {0, 1250}, {6, 3250}};
    // The order of the rows matters, because a code without a lift of its own keeps the height of
    // the row before. The last row leaves the crew at the top on purpose, for the checks after the
    // loop.
    for (const auto& r : rows) {
        // This call also stores the height that pitJackLift reads on the next line, so it has to
        // come first.
        EXPECT_EQ(pitCrewHeight(r.code), r.height) << r.code;
        EXPECT_EQ(pitJackLift(), r.height - 1250) << r.code;
    }
    pitSetRequest(1, 0);
    EXPECT_EQ(pitJackLift(), 0) << "no stop";
    // Lowers the next base to 250. If the plan kept the old height of 3250, the car would start
    // its new stop raised; planning must bring the height back to the base.
    player->pose.z = 0;
    pitSetRequest(1, 1);
    PlanPitStop(player);
    EXPECT_EQ(pitJackLift(), 0) << "a new stop, lower down, after one left in the air";
}

TEST_F(Pits, TheTimerRunsWithTheStopAndSwitchesItselfOff) {
    instructionsAsSet();
    raceSetClock(1000);
    pitSetRequest(1, 1);
    // The first step of the stop starts the timer at the clock's 1000 ms, so 500 ms are shown at
    // 1500.
    pitSetRequest(1, StepPitStop(player, 1));
    raceSetClock(1500);
    pitTimerFrame();
    EXPECT_TRUE(pitTimerShown());
    EXPECT_EQ(pitTimerElapsed(), 500);
    EXPECT_EQ(pitTimerColour(), 62);
    pitSetRequest(1, 0);
    // The clock jumps well ahead after the stop is over. The elapsed time must stay at 500, which
    // shows that the timer no longer follows the clock.
    raceSetClock(9000);
    int frames = 0;
    // Counts the passes until the timer hides itself, 76 of them; the bound of 200 keeps a timer
    // that never goes off from hanging the test.
    while (pitTimerShown() && frames < 200) {
        pitTimerAutoOff();
        pitTimerFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 76);
    EXPECT_EQ(pitTimerElapsed(), 500) << "held once the stop is over";
    EXPECT_EQ(pitTimerColour(), 106);
}

TEST_F(Pits, TheInstructionsModuleRoundTrips) {
    PitInstructions& in = pitInstructions();
    in = {3210, {23, 30, 41, 45}, {0, 1, 2, 3}, {1, 0, 1, 0}, -150, 2500, 125};
    uint8_t bytes[kPitStopBytes];
    ASSERT_EQ(pitSaveState(0, 100, bytes), 0);
    // Fixes the saved layout itself, not just that writing and reading agree: the fields in the
    // order of the struct, words with the low byte first.
    const uint8_t want[kPitStopBytes] = {0x8A, 0x0C, 0, 0, 23, 30, 41, 45, 0, 1, 2, 3, 1, 0, 1, 0,
                                         0x6A, 0xFF, 0xFF, 0xFF, 0xC4, 0x09, 0, 0, 125, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, want, kPitStopBytes), 0);
    pitReset();
    ASSERT_EQ(pitSaveState(1, 100, bytes), 0);
    uint8_t again[kPitStopBytes];
    pitSaveState(0, 100, again);
    EXPECT_EQ(std::memcmp(bytes, again, kPitStopBytes), 0);

    pitReset();
    // An unknown version is no error: the call returns 0, reads nothing and leaves the default
    // instructions, with their full tank of 4000.
    EXPECT_EQ(pitSaveState(1, 101, bytes), 0) << "another version is not read";
    EXPECT_EQ(pitInstructions().fuel, 4000);
}

TEST_F(Pits, ARestoreRefusesValuesOutsideTheirRanges) {
    const struct {
        const char* what;
        int offset;
        uint8_t value;
        bool accepted;
    } rows[] = {
        {"pressure 23", 4, 23, true},   {"pressure 45", 7, 45, true},    {"pressure 22", 5, 22, false},
        {"pressure 46", 6, 46, false},  {"compound 3", 11, 3, true},     {"compound 4", 8, 4, false},
        {"change 1", 12, 1, true},      {"change 2", 15, 2, false},      {"compound 255", 9, 255, false},
    };
    // Offsets 4-7 are the pressures, 8-11 the compounds and 12-15 the change flags. Each row
    // spoils one byte of an otherwise valid module.
    for (const auto& r : rows) {
        pitReset();
        pitInstructions() = {1000, {30, 30, 30, 30}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0, 0, 0};
        uint8_t bytes[kPitStopBytes];
        pitSaveState(0, 100, bytes);
        bytes[r.offset] = r.value;
        // A marker set after saving: fuel reads 1000 if the restore took place and stays 77 if it
        // was refused, even though the fuel bytes themselves are valid.
        pitInstructions().fuel = 77;
        // The result is the shared error flag, so a refusal in an earlier row has to be cleared
        // before the next one.
        errClear();
        const int32_t rc = pitSaveState(1, 100, bytes);
        EXPECT_EQ(rc, r.accepted ? 0 : 1) << r.what;
        EXPECT_EQ(pitInstructions().fuel, r.accepted ? 1000 : 77) << r.what << ": nothing changes when refused";
    }
    errClear();
}

// Module 9: the pit board's page state round trips, and a word out of its
// range refuses the module and keeps what was there.
TEST_F(Pits, ThePitBoardsPagesRoundTripAndDamagedBytesAreRefused) {
    pitBoardPages() = {7, 12, 3, 1};
    uint8_t bytes[kPitBoardBytes];
    ASSERT_EQ(pitBoardSaveState(kSaveWrite, 100, bytes), 0);
    const uint8_t want[kPitBoardBytes] = {7, 0, 0, 0, 12, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, want, kPitBoardBytes), 0);
    // Moves the state away from what was saved, so the check can be seen to leave it alone and the
    // restore to bring it back.
    pitBoardPages() = {0, -1, 0, 0};
    EXPECT_EQ(pitBoardSaveState(kSaveCheck, 100, bytes), 0);
    EXPECT_EQ(pitBoardPages().requested, 0) << "a check changes nothing";
    ASSERT_EQ(pitBoardSaveState(kSaveRestore, 100, bytes), 0);
    EXPECT_EQ(pitBoardPages().requested, 7);
    EXPECT_EQ(pitBoardPages().scroll, 12);
    EXPECT_EQ(pitBoardPages().wheel, 3);
    EXPECT_EQ(pitBoardPages().wing, 1);

    const struct {
        const char* what;
        int offset;
        uint8_t value;
        bool accepted;
    } rows[] = {
        {"page 9", 0, 9, true},          {"page 10", 0, 10, false},     {"page -1", 3, 0xFF, false},
        {"scroll 39", 4, 39, true},      {"scroll 40", 4, 40, false},   {"scroll -1", 7, 0xFF, true},
        {"wheel 4", 8, 4, false},        {"wing 2", 12, 2, false},      {"a high byte", 1, 1, false},
    };
    for (const auto& r : rows) {
        pitBoardPages() = {1, 0, 0, 0};
        pitBoardSaveState(kSaveWrite, 100, bytes);
        // A scroll of -1 needs all four bytes set, so offset 7 stands for the whole word. Other
        // rows change a single byte: with page 1 saved, a 1 at offset 1 makes the page 257, which
        // shows that the full word is checked and not its low byte.
        if (r.offset == 7) std::memset(bytes + 4, 0xFF, 4);
        else bytes[r.offset] = r.value;
        // The wheel serves as the marker: 2 is kept when the module is refused, and 0 comes from
        // the saved bytes when it is accepted.
        pitBoardPages() = {5, 0, 2, 0};
        errClear();
        EXPECT_EQ(pitBoardSaveState(kSaveRestore, 100, bytes), r.accepted ? 0 : 1) << r.what;
        EXPECT_EQ(pitBoardPages().wheel, r.accepted ? 0 : 2) << r.what << ": nothing changes when refused";
    }
    errClear();
    pitBoardPages() = {0, -1, 0, 0};
}

} // namespace
