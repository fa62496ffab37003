/*
 * Drives the lap accounting by hand: the tests call the crossing functions on two computer cars
 * with chosen times, without a world tick, and read the results off the cars, the session and the
 * race roots. These are shared module state, so the fixture resets cars and session around each
 * test, and a test sets the fields its crossings depend on. Services, penalties and track info are
 * put back by the tests that change them.
 */
#include "sim/laps.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/flags.h"
#include "sim/racelink_testing.h"
#include "sim/raceservices.h"
#include "sim/session.h"
#include "sim/trackfixture_testing.h"
#include "sim/tracklist.h"
#include "sim/weekend.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"

namespace {

class Caution : public WorldParts {
  public:
    bool inForce = false;
    bool cautionInForce() override { return inForce; }
};

// Two computer cars of a session on the fixture oval.
class Laps : public ::testing::Test {
  protected:
    void SetUp() override {
        trackInstallGeometry(fixture::oval());
        carResetModule();
        sessionReset();
        weekendReset();
        worldStepReset();
        worldSetParts(&parts);
        CarSessionSetup& s = carSessionSetup();
        s.carCount = 3;
        s.playerSlot = kPaceCarSlot;
        raceInitCars();
        a = raceCar(1);
        b = raceCar(2);
        for (CarRecord* car : {a, b}) {
            setCarState(car, kStateComputer, kSubGreen);
            // No crossing yet: a car's first one has no earlier time to subtract, so it gives no
            // lap time.
            car->lineTime = car->prevLineTime = kNoCrossing;
            car->pitInterval = car->pitCountdown = 20;
        }
        raceRoots().leader = a;
    }
    void TearDown() override {
        // The parts object is a member of the fixture and dies with it, so the world must let go
        // of the pointer here.
        worldSetParts(nullptr);
        carResetModule();
        sessionReset();
        trackFreeGeometry();
        errClear();
    }
    Caution parts;
    CarRecord* a = nullptr;
    CarRecord* b = nullptr;
};

TEST_F(Laps, TheCrossingTimeComesFromTheOvershoot) {
    struct Row {
        int32_t step, overshoot, time;
    };
    // The time is the clock plus the part of the tick before the line, rounded down: with 500 of
    // 1000 units left over it is 67 x 500 / 1000 = 33, so 1033. A step of 0 has no share to work
    // out and gives the clock itself.
    const Row rows[] = {{1000, 0, 1067}, {1000, 1000, 1000}, {1000, 500, 1033}, {3000, 1, 1066}, {0, 0, 1000}};
    for (const Row& r : rows) EXPECT_EQ(raceCrossingTime(1000, 67, r.step, r.overshoot), r.time) << r.step;
}

TEST_F(Laps, AnUnarmedCarOnlyArmsAndBackAndForthCountsNothing) {
    carSessionSetup().sessionType = kSessionRace;
    session().raceLaps = 5;
    a->lapsToGo = 4;
    a->armed = 0;
    raceLineCrossing(a, 1000);
    EXPECT_EQ(a->armed, 1);
    EXPECT_EQ(a->lapsToGo, 4) << "the first crossing only arms";
    for (int i = 0; i < 3; ++i) {
        raceLineBackward(a);
        EXPECT_EQ(a->armed, 0);
        raceLineCrossing(a, 2000 + i);
    }
    EXPECT_EQ(a->lapsToGo, 4);
    EXPECT_EQ(a->cautionLap, 0);
    raceLineCrossing(a, 70000);
    EXPECT_EQ(a->lapsToGo, 3) << "an armed car counts";
    // Backwards a car never keeps more than race laps + 2 to go.
    a->lapsToGo = 9;
    // The cap is 5 + 2 = 7, so the 9 comes down to it; the 4 in the loop above lay below the cap
    // and stayed.
    raceLineBackward(a);
    EXPECT_EQ(a->lapsToGo, 7);
}

TEST_F(Laps, AverageQualifyingTimesTheMeanOfTheTimedLaps) {
    carSessionSetup().sessionType = kSessionAverageQual;
    session().qualLaps = 3;
    raceRoots().poleTime = kNoTime;
    a->lapsToGo = 5;
    a->sessionTime = kNoTime;
    struct Step {
        int32_t time, lapsToGo, qualState, sessionTime, flag;
    };
    // The mean leaves out the out lap and the warm-up lap: 70000 alone, then (70000 + 68000) / 2 =
    // 69000, then with 72000 added 210000 / 3 = 70000. The session time can therefore get worse
    // from one lap to the next.
    const Step steps[] = {
        {60000, 4, kQualNotRunning, kNoTime, kFlagNone},    // out lap
        {130000, 3, kQualRunning, kNoTime, kFlagGreen},     // warm-up lap done: green
        {200000, 2, kQualRunning, 70000, kFlagGreen},       // first timed lap
        {268000, 1, kQualLastLap, 69000, kFlagWhite},       // the mean of two
        {340000, 0, kQualComplete, 70000, kFlagChequered},  // the mean of three
    };
    for (const Step& s : steps) {
        raceLineCrossing(a, s.time);
        EXPECT_EQ(a->lapsToGo, s.lapsToGo) << s.time;
        EXPECT_EQ(session().qualState, s.qualState) << s.time;
        EXPECT_EQ(a->sessionTime, s.sessionTime) << s.time;
        EXPECT_EQ(session().shownFlag, s.flag) << s.time;
    }
    // The pole keeps the best mean reached on the way, 69000, although the car's final mean is
    // 70000.
    EXPECT_EQ(raceRoots().poleTime, 69000);
    EXPECT_EQ(raceRoots().poleHolder, a);
    EXPECT_EQ(a->bestLap, 68000);
    raceLineCrossing(a, 400000);
    EXPECT_EQ(a->lapsToGo, 0) << "nothing counts once qualifying is complete";
}

TEST_F(Laps, TheRaceTimesFromTheFirstGreenLapAndFinishesBehindTheLeader) {
    carSessionSetup().sessionType = kSessionRace;
    session().raceLaps = 2;
    // One lap more than the race has: the crossing that takes the leader from 3 to 2 ends the pace
    // laps and zeroes the clock, so later times count from there.
    a->lapsToGo = b->lapsToGo = 3;
    raceSetClock(50000);
    raceLineCrossing(a, 50000);
    EXPECT_EQ(raceClockMs(), 0) << "the leader's crossing before the race proper starts the clock";
    EXPECT_EQ(a->lineTime, 0);
    EXPECT_EQ(a->lapsLed, 0);
    // Times are now on the restarted clock. b's first lap runs from 1500 to 72000, hence 70500,
    // and its gap is 72000 - 70000 = 2000.
    raceLineCrossing(b, 1500);
    EXPECT_EQ(b->lineTime, 1500);

    raceLineCrossing(a, 70000);
    EXPECT_EQ(a->lapsLed, 1);
    EXPECT_EQ(a->bestLap, 70000);
    raceLineCrossing(b, 72000);
    EXPECT_EQ(b->bestLap, 70500);
    EXPECT_EQ(b->timeBehindLeader, 2000);
    EXPECT_EQ(b->lapsBehindLeader, 0);

    raceLineCrossing(a, 139000);
    EXPECT_EQ(a->lapsToGo, 0);
    EXPECT_EQ(a->finished, 1);
    EXPECT_EQ(b->finished, 0);
    // The leader has finished: b finishes at its next crossing.
    raceLineCrossing(b, 142000);
    EXPECT_EQ(b->finished, 1);
    EXPECT_EQ(b->lapsToGo, 0);
    raceLineCrossing(a, 200000);
    EXPECT_EQ(a->lapsToGo, 0) << "a finished car counts no more laps";
    EXPECT_EQ(a->lapsLed, 2);
}

class Messages : public RacePitBoard {
  public:
    std::vector<int32_t> posted;
    std::vector<int32_t> finished; // the places of msgLineFinished
    void msgLinePost(int32_t id) override { posted.push_back(id); }
    void msgLineFinished(int32_t place) override { finished.push_back(place); }
};

// The player's flags at the end of a race, "You Won!" for the winner and the
// place for any other.
TEST_F(Laps, ThePlayerSeesWhiteThenChequeredAndTheWinnerIsTold) {
    Messages messages;
    // Only the pit board is exchanged in the copied services. It points at a local object, so
    // raceResetServices must run before the function returns.
    RaceServices services = raceServices();
    services.pitBoard = &messages;
    raceSetServices(services);
    carSessionSetup().sessionType = kSessionRace;
    session().raceLaps = 2;
    // The same race is run with the player as winner and then as second, so the first pass's end
    // stage, laps and finish marks are put back.
    for (CarRecord* player : {a, b}) {
        messages.posted.clear();
        messages.finished.clear();
        session().raceEndStage = kRaceEndRunning;
        raceRoots().player = player;
        raceRoots().leader = a;
        for (CarRecord* car : {a, b}) {
            car->lapsToGo = 2;
            car->finished = 0;
            car->lineTime = 0;
        }
        raceLineCrossing(a, 60000);
        raceLineCrossing(b, 61000);
        EXPECT_EQ(session().raceEndStage, kRaceEndWhite);
        EXPECT_EQ(session().shownFlag, kFlagWhite);
        raceLineCrossing(a, 120000);
        raceLineCrossing(b, 122000);
        EXPECT_EQ(session().raceEndStage, kRaceEndChequered);
        EXPECT_EQ(session().shownFlag, kFlagChequered);
        EXPECT_EQ(messages.posted, player == a ? std::vector<int32_t>{20} : std::vector<int32_t>{});
        EXPECT_EQ(messages.finished, player == a ? std::vector<int32_t>{} : std::vector<int32_t>{2});
    }
    raceResetServices();
}

// On the host the joiner's car is another player's: its penalties count at
// its crossings like the host's own player's; a computer car's do not.
TEST_F(Laps, TheHostEnforcesTheJoinersPenaltiesAtItsCrossings) {
    carSessionSetup().sessionType = kSessionRace;
    session().raceLaps = 10;
    for (const NetRole role : {NetRole::Host, NetRole::Single}) {
        RecordingLink link(role);
        // Slot 2 is b's car. In single play the same slot is an ordinary computer car, so b ends
        // with no penalty there and with one on the host.
        link.peerSlot = 2;
        flagsReset();
        for (CarRecord* car : {a, b}) {
            car->lapsToGo = 8;
            car->lineTime = 0;
            flagAddPenalty(car, kPenaltyPitSpeed);
        }
        raceLineCrossing(a, 60000);
        raceLineCrossing(b, 61000);
        EXPECT_EQ(flagPenaltyCount(a), 0);
        EXPECT_EQ(flagPenaltyCount(b), role == NetRole::Host ? 1 : 0);
    }
    flagsReset();
}

TEST_F(Laps, UnderCautionThePitCountdownDropsEveryOtherLap) {
    carSessionSetup().sessionType = kSessionRace;
    session().raceLaps = 30;
    raceRoots().leader = b;
    b->lapsToGo = 40; // the leader is still on its pace laps
    a->lapsToGo = 25;
    a->pitCountdown = 10;
    parts.inForce = true;
    a->driverFlags |= kFlagCautionPitDecided;
    // Four caution laps take 2 off the countdown, 10 to 8, and four green laps take 4, 8 to 4.
    for (int i = 0; i < 4; ++i) raceLineCrossing(a, 1000 * (i + 1));
    EXPECT_EQ(a->pitCountdown, 8);
    parts.inForce = false;
    for (int i = 0; i < 4; ++i) raceLineCrossing(a, 10000 * (i + 1));
    EXPECT_EQ(a->pitCountdown, 4);
}

TEST_F(Laps, TheComputerDriversPitDecision) {
    trackInfoLine("SPDWY 0 10 20");
    struct Row {
        const char* what;
        int sub;
        int32_t leaderToGo;
        uint8_t leaderDone;
        int32_t countdown, toGo, interval;
        bool caution;
        int expected;
    };
    // A leader on its last lap keeps the car out even at a countdown of 0, while a finished leader
    // calls it in with 5 left. A countdown of 12 covers 10 laps to go; one of 0 does not cover 30.
    // Under caution, 5 laps left of a 20-lap interval are few enough to stop early.
    const Row rows[] = {
        {"wrecked", kSubWrecked, 10, 0, 0, 10, 20, false, 0},
        {"leader on its last lap", kSubGreen, 1, 0, 0, 10, 20, false, 0},
        {"leader finished", kSubGreen, 0, 1, 5, 10, 20, false, 1},
        {"reaches the finish", kSubGreen, 10, 0, 12, 10, 20, false, 0},
        {"stint done", kSubGreen, 30, 0, 0, 30, 20, false, 1},
        {"no caution", kSubGreen, 30, 0, 5, 30, 20, false, 0},
        {"caution with a short stint left", kSubGreen, 18, 0, 5, 18, 20, true, 1},
        {"caution, a damaged interval", kSubGreen, 30, 0, 5, 30, 0, true, 0},
    };
    for (const Row& r : rows) {
        setCarState(a, kStateComputer, r.sub);
        b->lapsToGo = r.leaderToGo;
        b->finished = r.leaderDone;
        raceRoots().leader = b;
        a->pitCountdown = r.countdown;
        a->lapsToGo = r.toGo;
        a->pitInterval = r.interval;
        // Clears the mark of a decision already made, so that one row's caution does not silence
        // the next.
        a->driverFlags = 0;
        parts.inForce = r.caution;
        EXPECT_EQ(raceShouldPit(a), r.expected) << r.what;
    }
    // Once per caution.
    setCarState(a, kStateComputer, kSubGreen);
    a->lapsToGo = 18;
    a->pitCountdown = 5;
    a->driverFlags = 0;
    parts.inForce = true;
    b->finished = 0;
    b->lapsToGo = 18;
    EXPECT_EQ(raceShouldPit(a), 1);
    // Nothing but the first call lies between, so asking changes the car: a caller must keep the
    // answer, for a second question under the same caution gets 0.
    EXPECT_EQ(raceShouldPit(a), 0);
    trackInfoDefaults();
}

} // namespace
