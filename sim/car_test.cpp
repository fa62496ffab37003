#include "sim/car.h"
#include "sim/racelink_testing.h"
#include "sim/ringorder.h"
#include "sim/tracklist.h"
#include "sim/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/carfields.h"
#include "support/fxmath.h"
#include "support/packing.h"
#include "support/packing_testing.h"

namespace {

// Shared log of handler calls. SetUp empties it, and a test clears it again between steps so that
// each comparison covers one state change.
std::vector<std::string> calls;

// Notes the state word as it stands when the handler runs, which shows whether setCarState has
// already stored the new word at that point.
void record(CarRecord* car, const char* what) {
    calls.push_back(std::string(what) + " " + std::to_string(car->index) + " sw " +
                    std::to_string(car->stateWord));
}
void enterA(CarRecord* c) {
    record(c, "enterA");
}
void updateA(CarRecord* c) {
    record(c, "updateA");
}
void exitA(CarRecord* c) {
    record(c, "exitA");
}
void enterB(CarRecord* c) {
    record(c, "enterB");
}
void exitB(CarRecord* c) {
    record(c, "exitB");
}

// Base fixture. The reset runs before and after each test because parts, handlers and set-up live
// in module state and would otherwise carry over into the next one.
class CarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        carResetModule();
        trackListReset();
        calls.clear();
        // Strengths are drawn at random, so a fixed seed makes each test see the same numbers on
        // every run.
        fxRandomSeed(1);
    }
    void TearDown() override { carResetModule(); }
};

TEST_F(CarTest, StateChangeRunsExitThenEnterThenSetsTheUpdate) {
    carSetStateHandlers(kStateComputer, kSubGreen, {enterA, updateA, exitA});
    // The null update is deliberate: setCarState must still leave something callable in
    // car->update for this pair.
    carSetStateHandlers(kStateComputer, kSubCaution, {enterB, nullptr, exitB});
    CarRecord* car = raceCar(5);

    setCarState(car, kStateComputer, kSubGreen); // from idle: no exit
    EXPECT_EQ(calls, (std::vector<std::string>{"enterA 5 sw 0"}));
    // The word is the state times 16 plus the sub-state: computer 2 and green 6 give 0x26, which
    // the log shows as 38. Computer with caution 5 gives 0x25, or 37.
    EXPECT_EQ(car->stateWord, 0x26);
    car->update(car);

    calls.clear();
    setCarState(car, kStateComputer, kSubCaution);
    EXPECT_EQ(calls, (std::vector<std::string>{"exitA 5 sw 38", "enterB 5 sw 38"}))
        << "enter sees the old word";
    EXPECT_EQ(carState(car), kStateComputer);
    EXPECT_EQ(carSubState(car), kSubCaution);
    EXPECT_EQ(carInState(car, kStateComputer), 1);
    EXPECT_EQ(carInSubState(car, kSubGreen), 0);
    car->update(car); // an empty handler is callable and does nothing
    EXPECT_EQ(calls.size(), 2u);

    calls.clear();
    setCarState(car, kStateComputer, kSubCaution); // the same pair again
    // Setting the pair a car already has is not skipped; exit and enter both run again, so
    // handlers must bear being re-entered.
    EXPECT_EQ(calls, (std::vector<std::string>{"exitB 5 sw 37", "enterB 5 sw 37"}));
}

TEST_F(CarTest, BuiltInHandlers) {
    CarRecord* pace = raceCar(0);
    CarRecord* car = raceCar(3);
    // The 7s and the body height of 1 are values no handler writes here, so a field still holding
    // one afterwards was left alone.
    for (CarRecord* c : {pace, car}) {
        c->speed = c->speedStep = c->distStep = c->lateralStep = c->lateralAccel = c->yawStep =
            c->wheelRate = 7;
        c->bodyHeight = 1;
    }
    setCarState(pace, kStateIdle, kSubGrid);
    pace->update(pace);
    // The idle update also restores the body height by slot, so the pace car gets 20500 back,
    // unlike parking and stopping below.
    EXPECT_EQ(pace->bodyHeight, kPaceCarBodyHeight);
    EXPECT_EQ(pace->speed + pace->distStep + pace->lateralStep + pace->yawStep + pace->wheelRate,
              0);

    setCarState(car, kStateComputer, kSubRetired);
    car->update(car); // parking keeps the body height
    EXPECT_EQ(car->bodyHeight, 1);
    EXPECT_EQ(car->distStep, 0);

    car->distStep = 7;
    setCarState(car, kStatePeer, kSubParked);
    car->update(car); // stopping motion keeps distStep
    EXPECT_EQ(car->distStep, 7);
    EXPECT_EQ(car->speed, 0);
}

TEST_F(CarTest, RolesOfTheSlots) {
    carSessionSetup().playerSlot = 1;
    // The peer's slot comes from the network link and not from the session set-up, so both must be
    // in place before raceAssignRoles runs.
    RecordingLink link(NetRole::Host);
    link.peerSlot = 2;
    raceAssignRoles();
    EXPECT_EQ(raceRole(0), kRolePaceCar);
    EXPECT_EQ(raceRole(1), kRolePlayer);
    EXPECT_EQ(raceRole(2), kRolePeer);
    EXPECT_EQ(raceRole(3), kRoleComputer);
    link.role = NetRole::Joiner;
    carSessionSetup().playerSlot = 2;
    // Roles are worked out afresh on each call: slot 1 was the player and falls back to computer.
    // The link still names slot 2 as peer, but that is now the local player's slot.
    raceAssignRoles();
    EXPECT_EQ(raceRole(1), kRoleComputer) << "the joiner marks no peer";
    EXPECT_EQ(raceRole(2), kRolePlayer);
}

TEST_F(CarTest, StrengthAndPredictedQualifyingTime) {
    CarSessionSetup& s = carSessionSetup();
    for (auto& range : s.ability[4]) range = {500, 500}; // empty ranges draw nothing
    s.opponentStrength = 100;
    // The third range counts downwards: (1000 - 500) + 500 + 500 = 1500, times 100 for the option,
    // divided by 3, gives 50000. Empty ranges must skip the draw, as a remainder by zero is
    // undefined.
    EXPECT_EQ(raceDrawStrength(4), 50000);
    s.opponentStrength = 0;
    EXPECT_EQ(raceDrawStrength(4), 1) << "a strength never becomes 0";

    CarRecord* car = raceCar(4);
    car->strength = 50000;
    const struct {
        int option;
        int32_t strength;
        int32_t expected;
    } cases[] = {
        {100, 50000, 30000}, // the reference lap itself
        {100, 49000, 30054}, // 0.18 % per 1000 below 50000
        {5, 50000, 300000},  // below 10 counts as 10
        {10, 50000, 300000}, {200, 50000, 15000},
    };
    // The time grows as the option falls: 30000 * 100 / 200 = 15000, and 30000 * 100 / 10 =
    // 300000. A strength of 49000 adds 0.18 % of 30000, which is 54.
    for (const auto& c : cases) {
        s.opponentStrength = c.option;
        car->strength = c.strength;
        EXPECT_EQ(racePredictQualTime(car), c.expected) << c.option << ", " << c.strength;
    }
}

// The order of draws matters because each takes the next number of one sequence; swapping two
// ranges would change every strength for a given seed. The third range is inverted, so a high
// value there lowers the strength.
TEST_F(CarTest, StrengthDrawsTheThirdRangeFirst) {
    CarSessionSetup& s = carSessionSetup();
    s.ability[6][0] = {400, 410};
    s.ability[6][1] = {600, 620};
    s.ability[6][2] = {300, 330};
    fxRandomSeed(1);
    // Declarators are evaluated left to right, so r1 is the first number of the sequence. With
    // these ranges the sum lies between 1670 and 1727, giving strengths from 55666 to 57566.
    const uint32_t r1 = fxRandom(), r2 = fxRandom(), r3 = fxRandom();
    const uint32_t sum = (1000 - 330 + r1 % 30) + (400 + r2 % 10) + (600 + r3 % 20);
    // Rewinds the sequence so that raceDrawStrength meets the same three numbers as the expected
    // sum above.
    fxRandomSeed(1);
    EXPECT_EQ(raceDrawStrength(6), static_cast<int32_t>(sum * 100 / 3));
}

// Fixture for tests that need a session: six cars with the player in slot 1. It leaves the reset
// to the module to the tests' own calls, since some change the set-up first.
class CarInitTest : public CarTest {
  protected:
    void SetUp() override {
        // Must come first, because the base reset clears the set-up that the next lines fill.
        CarTest::SetUp();
        CarSessionSetup& s = carSessionSetup();
        s.carCount = 6;
        s.playerSlot = 1;
        for (auto& slot : s.ability) {
            // A range of width 1 can only yield its lower end, so strengths do not vary with the
            // random sequence.
            for (auto& range : slot) range = {499, 500};
        }
    }
};

TEST_F(CarInitTest, InitialisesEverySlotAndItsController) {
    struct Models : CarParts {
        int32_t modelForSlot(int slot) override { return 100 + slot; }
    } models;
    // Installed before the reset, since set-up asks the parts for each slot's model. TearDown puts
    // the defaults back.
    carSetParts(&models);
    raceResetAllCars();
    const RaceRoots& roots = raceRoots();
    EXPECT_EQ(roots.player, raceCar(1));
    EXPECT_EQ(roots.paceCar, raceCar(0));
    EXPECT_EQ(roots.leader, raceCar(1));
    EXPECT_EQ(roots.fastestLap, kNoTime);
    EXPECT_EQ(carState(raceCar(0)), kStatePaceCar);
    EXPECT_EQ(carState(raceCar(1)), kStatePlayer);
    EXPECT_EQ(carSubState(raceCar(1)), kSubCaution);
    for (int i = 0; i < 6; ++i) {
        const CarRecord* car = raceCar(i);
        EXPECT_EQ(car->index, i);
        EXPECT_EQ(car->model, 100 + i);
        EXPECT_EQ(car->armed, 1);
        // A car not yet placed forms a road ring of one, linked to itself, while the race order is
        // a plain list whose ends are null.
        EXPECT_EQ(car->roadAhead, car);
        EXPECT_EQ(car->raceNext, nullptr);
        EXPECT_EQ(car->bodyHeight, i == 0 ? kPaceCarBodyHeight : kCarBodyHeight);
        if (i > 1) {
            EXPECT_EQ(carState(car), kStateIdle);
        }
    }
}

TEST_F(CarInitTest, QualifyingPredictsTimesUnlessItHasBegun) {
    CarSessionSetup& s = carSessionSetup();
    s.sessionType = 2;
    raceResetAllCars();
    EXPECT_EQ(raceCar(1)->sessionTime, kNoTime) << "the player has no predicted time";
    EXPECT_EQ(raceCar(0)->sessionTime, kNoTime) << "nor the pace car";
    EXPECT_NE(raceCar(3)->sessionTime, kNoTime);
    EXPECT_NE(raceRoots().poleHolder, nullptr);

    // A restart after qualifying began keeps every car's time (the grid order).
    raceCar(3)->sessionTime = 31234;
    raceCar(1)->sessionTime = 30999;
    s.qualifyingBegun = 1;
    raceInitCars();
    EXPECT_EQ(raceCar(3)->sessionTime, 31234);
    EXPECT_EQ(raceCar(1)->sessionTime, 30999);
}

TEST_F(CarInitTest, JoinerStartsTheLocalPlayerGreen) {
    RecordingLink link(NetRole::Joiner);
    // Type 3 is a qualifying session, so the missing predictions below come from the joiner role
    // and not from the session type.
    carSessionSetup().sessionType = 3;
    raceResetAllCars();
    EXPECT_EQ(carSubState(raceCar(1)), kSubGreen);
    EXPECT_EQ(raceCar(4)->sessionTime, kNoTime) << "a joiner predicts nothing";
}

// Retiring: DNF unless disqualified; a finished car keeps its reason and
// stays in the caution queue. The active ring is rebuilt without the player.
TEST_F(CarInitTest, RetiringThePlayer) {
    // Reports a caution in force, so that retiring has a queue to leave, and counts how often a
    // car is taken out of it.
    struct Caution : WorldParts {
        int leaves = 0;
        bool cautionInForce() override { return true; }
        void leaveCautionQueue(CarRecord&) override { ++leaves; }
    } caution;
    worldSetParts(&caution);
    const struct {
        uint8_t finished;
        uint32_t reason;
        uint32_t after;
        int leaves;
    } cases[] = {
        {0, kReasonRunning, kReasonDnf, 1},
        {0, kReasonDq, kReasonDq, 1},
        {1, kReasonRunning, kReasonRunning, 0},
    };
    for (const auto& c : cases) {
        // Retiring changes links, state and flags, so each case starts from freshly set-up cars.
        raceResetAllCars();
        caution.leaves = 0;
        CarRecord* player = raceCar(1);
        CarRecord* other = raceCar(2);
        // A road ring of the player and one more car, both on the track.
        player->roadAhead = player->roadBehind = other;
        other->roadAhead = other->roadBehind = player;
        // The active ring is derived from the road links and must be rebuilt after they are
        // changed by hand.
        raceRebuildActiveRing();
        ASSERT_EQ(player->activeAhead, other);
        player->finished = c.finished;
        player->reasonOut = c.reason;
        player->distance = 123456;
        raceRetirePlayer();
        EXPECT_EQ(player->reasonOut, c.after);
        EXPECT_EQ(caution.leaves, c.leaves);
        EXPECT_EQ(raceRoots().activeAnchor, other) << "the ring holds only the car still running";
        // A ring of one closes on itself; it does not end in null.
        EXPECT_EQ(other->activeAhead, other);
        EXPECT_EQ(player->outOfRace, 1);
        EXPECT_EQ(player->lateral, kOffTrackLateral);
        EXPECT_EQ(player->distance, 123456) << "removing keeps the distance";
        EXPECT_EQ(carState(player), kStateIdle);
    }
    // The caution object is local to this test, so the world module has to let go of it here.
    worldSetParts(nullptr);
}

TEST_F(CarInitTest, MarkingOutAndTrouble) {
    CarRecord* car = raceCar(2);
    carMarkOut(car);
    EXPECT_EQ(car->reasonOut, kReasonAccident);
    // Marking out also sets the top bit of the damage word, besides recording an accident as the
    // reason.
    EXPECT_NE(car->damage & 0x80000000u, 0u);
    car->finished = 1;
    car->reasonOut = kReasonRunning;
    carMarkOut(car);
    EXPECT_EQ(car->reasonOut, kReasonRunning) << "a finished car keeps its reason";

    struct Trouble : CarParts {
        int level = 3;
        int troubleLevel(const CarRecord*) override { return level; }
    } trouble;
    carSetParts(&trouble);
    EXPECT_EQ(carHasTrouble(car), 1);
    // The limit depends on the track type, so the same level 3 that counted as trouble a moment
    // ago is now within it.
    trackInfoLine("TTYPE 4");
    EXPECT_EQ(carHasTrouble(car), 0) << "track type 4 allows up to 4";
    trouble.level = 5;
    EXPECT_EQ(carHasTrouble(car), 1);
    carSetParts(nullptr);
}

TEST_F(CarInitTest, LocalPlayerSlot) {
    raceResetAllCars();
    // Starts at 5, which neither call should give, so the checks prove that the slot is written in
    // both outcomes.
    int16_t slot = 5;
    EXPECT_EQ(raceLocalPlayerSlot(raceCar(1), &slot), 1);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(raceLocalPlayerSlot(raceCar(2), &slot), 0);
    EXPECT_EQ(slot, -1);
}

// ---- stored forms ----

void fillRecord(CarRecord* car, int seed) {
    // Fills the plain integer words from distStep up to the handler with a byte pattern, so a
    // swapped or dropped field shows. It stops before update, which is a pointer and is rebuilt
    // from the state word when decoding.
    auto* bytes = reinterpret_cast<uint8_t*>(&car->distStep);
    const auto* end = reinterpret_cast<uint8_t*>(&car->update);
    for (int i = 0; bytes + i < end; ++i) bytes[i] = static_cast<uint8_t>(seed + 3 * i);
    car->lineTime = seed;
    car->finished = 1;
    car->distance = 77 + seed;
    car->reasonOut = kReasonTurbo;
    // Slot 3 is chosen with the saved-block test in mind: it is valid for ten cars but out of
    // range for three.
    car->queueAhead = raceCar(3);
    car->followGap[3] = -5;
    car->driverParam[4] = 6824;
    car->damage = 0x80000001u;
    car->pitInterval = 12;
    // Must be a pair inside the state table, here 0x24, or decoding would refuse the record.
    car->stateWord = kStateComputer << 4 | kSubPitRoad;
    car->driverFlags = 0xDEADBEEF;
    car->lineChange[4] = 99;
    car->queueBehind = raceCar(7);
    car->pose = {1, 2, 3, 4, 5, 6};
    car->prevYawStep = -42;
    car->raceNext = raceCar(9);
    car->racePrev = nullptr;
}

// Where a field sits in the stored record and in the saved block.
size_t recordOffset(const CarRecord& car, const auto& field) {
    return packOffsetOf(car, field, [](auto& io, auto& c) { carRecordFields(io, c); });
}
// The block starts at `finished`, so distance, at 124 in the full record, sits at 1 here, and
// queueAhead follows one byte and eight words at 33.
size_t savedBlockOffset(const CarRecord& car, const auto& field) {
    return packOffsetOf(car, field, [](auto& io, auto& c) { carSavedBlockFields(io, c); });
}

// Links and handlers take a word each.
struct CarSize : PackSize {
    // A link is stored as a four-byte slot number, so the stored size does not depend on the width
    // of a pointer.
    void link(const CarRecord*) { word(0); }
    void handler(CarHandler) { word(0); }
};

TEST_F(CarTest, StoredFormsHaveTheirDocumentedSizeAndPlaces) {
    const CarRecord& car = *raceCar(1);
    CarSize record, block;
    carRecordFields(record, car);
    carSavedBlockFields(block, car);
    EXPECT_EQ(record.bytes(), int64_t(kCarRecordBytes));
    EXPECT_EQ(block.bytes(), int64_t(kCarSavedBlockBytes));
    // The offsets are written out as numbers so that reordering or resizing stored fields fails
    // here instead of silently changing the format.
    const struct {
        const char* field;
        size_t offset, documented;
    } places[] = {
        {"raceNext", recordOffset(car, car.raceNext), 8},
        {"finished", recordOffset(car, car.finished), 123},
        {"distance", recordOffset(car, car.distance), 124},
        {"stateWord", recordOffset(car, car.stateWord), 216},
        {"prevYawStep", recordOffset(car, car.prevYawStep), 520},
        {"saved block: distance", savedBlockOffset(car, car.distance), 1},
        {"saved block: queueAhead", savedBlockOffset(car, car.queueAhead), 33},
    };
    for (const auto& p : places) EXPECT_EQ(p.offset, p.documented) << p.field;
}

TEST_F(CarTest, RecordRoundTripsThrough532Bytes) {
    CarRecord* car = raceCar(5);
    fillRecord(car, 11);
    uint8_t bytes[kCarRecordBytes];
    carRecordEncode(*car, bytes);
    CarRecord* other = raceCar(6);
    ASSERT_TRUE(carRecordDecode(bytes, other));
    uint8_t again[kCarRecordBytes];
    carRecordEncode(*other, again);
    // Compares the encoded bytes and not the structs, which hold raw pointers and may hold
    // padding.
    EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);
    EXPECT_EQ(other->raceNext, raceCar(9));
    EXPECT_EQ(other->racePrev, nullptr);
    EXPECT_EQ(other->queueBehind, raceCar(7));
    // The handler is looked up from the state word on decoding, so the table must be set up before
    // records are loaded.
    EXPECT_EQ(other->update, carStateHandlers(kStateComputer, kSubPitRoad).update);
    EXPECT_EQ(other->pose.bank, 6);
    EXPECT_EQ(bytes[recordOffset(*car, car->finished)], 1) << "finished";
    EXPECT_EQ(packGetI32(bytes + recordOffset(*car, car->distance)), 88) << "distance";
    EXPECT_EQ(packGetI32(bytes + recordOffset(*car, car->stateWord)), 0x24) << "stateWord";
    EXPECT_EQ(packGetI32(bytes + recordOffset(*car, car->raceNext)), 9) << "raceNext as a slot";
    EXPECT_EQ(packGetI32(bytes + recordOffset(*car, car->racePrev)), -1) << "racePrev as none";
    EXPECT_EQ(packGetI32(bytes + recordOffset(*car, car->prevYawStep)), -42) << "prevYawStep";
}

TEST_F(CarTest, RecordWithBadLinksOrStateIsRefused) {
    CarRecord* car = raceCar(5);
    fillRecord(car, 3);
    uint8_t good[kCarRecordBytes];
    carRecordEncode(*car, good);
    const struct {
        const char* why;
        size_t at;
        uint8_t value;
    } cases[] = {{"link to slot 40", recordOffset(*car, car->raceNext), 40},
                 {"link to slot -2", recordOffset(*car, car->racePrev), 0xFE},
                 {"state 6", recordOffset(*car, car->stateWord), 0x60},
                 {"sub-state 9", recordOffset(*car, car->stateWord), 0x29},
                 {"unknown reason out", recordOffset(*car, car->reasonOut), kReasonCount}};
    for (const auto& c : cases) {
        uint8_t bytes[kCarRecordBytes];
        std::memcpy(bytes, good, sizeof bytes);
        bytes[c.at] = c.value;
        CarRecord target = *raceCar(8);
        EXPECT_FALSE(carRecordDecode(bytes, &target)) << c.why;
        // The image holds distance 80, so a decoder that wrote fields before finishing its checks
        // would show up here.
        EXPECT_EQ(target.distance, raceCar(8)->distance) << c.why << ": left untouched";
    }
}

TEST_F(CarTest, SavedBlockRoundTripsAndChecksItsValues) {
    CarRecord* car = raceCar(5);
    fillRecord(car, 1);
    uint8_t bytes[kCarSavedBlockBytes];
    carSavedBlockEncode(*car, bytes);
    EXPECT_EQ(bytes[savedBlockOffset(*car, car->finished)], 1);
    EXPECT_EQ(packGetI32(bytes + savedBlockOffset(*car, car->distance)), 78);
    EXPECT_EQ(packGetI32(bytes + savedBlockOffset(*car, car->queueAhead)), 3)
        << "queueAhead as a slot";
    CarRecord back{};
    ASSERT_TRUE(carSavedBlockDecode(bytes, 10, &back));
    uint8_t again[kCarSavedBlockBytes];
    carSavedBlockEncode(back, again);
    EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);

    CarRecord untouched{};
    // With three cars the valid links are 0 to 2 and -1, so the stored link to slot 3 is refused
    // although it fits the car array.
    EXPECT_FALSE(carSavedBlockDecode(bytes, 3, &untouched))
        << "queue link beyond the session's cars";
    bytes[savedBlockOffset(*car, car->reasonOut)] = kReasonCount;
    EXPECT_FALSE(carSavedBlockDecode(bytes, 10, &untouched)) << "unknown reason";
    // Covers both refusals: the block carries distance 78, and none of it may reach the record.
    EXPECT_EQ(untouched.distance, 0);
}

} // namespace
