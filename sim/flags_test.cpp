// Race control's flags on a small race: cautions and their allowance, the
// pit-lane speed penalty, the black flag through to disqualification, the
// caution order of the queue and saved-game module 12.
#include "sim/flags.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/laps.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/pacecar.h"
#include "sim/pacequeue.h"
#include "sim/ovalrace_testing.h"
#include "sim/racelink_testing.h"
#include "sim/racestate.h"
#include "sim/raceservices.h"
#include "sim/session.h"
#include "sim/trackfixture_testing.h"
#include "sim/tracklist.h"
#include "sim/wreck.h"
#include "support/err.h"

namespace {

class Messages : public RacePitBoard {
  public:
    std::vector<int32_t> posted;
    std::vector<int32_t> stayBehind; // the slots of the cars to stay behind
    void msgLinePost(int32_t id) override { posted.push_back(id); }
    void msgLineStayBehind(int32_t slot) override { stayBehind.push_back(slot); }
    bool saw(int32_t id) const {
        for (int32_t p : posted)
            if (p == id) return true;
        return false;
    }
};

// A race of four cars and the pace car on the fixture oval, the player's car
// in slot 1, a pit lane at negative laterals beyond -108000 with its boxes
// from 2100000 to 3900000 along -240000.
class Flags : public ::testing::Test {
  protected:
    void SetUp() override {
        carResetModule();
        trackListReset();
        trackInfoDefaults();
        sessionReset();
        flagsReset();
        paceReset();
        fixture::installOvalRace(5);
        flagCautionOff();
        player = raceRoots().player;
        services = raceServices();
        RaceServices mine = services;
        mine.pitBoard = &messages;
        raceSetServices(mine);
        setOption(0, OPT_YELLOW_FLAGS, 1);
    }
    void TearDown() override {
        raceSetServices(services);
        setOption(0, OPT_YELLOW_FLAGS, 0);
        lineFreeAll();
        trackFreeGeometry();
        carResetModule();
        sessionReset();
        flagsReset();
        paceReset();
        errClear();
    }
    Messages messages;
    RaceServices services;
    CarRecord* player = nullptr;
};

TEST_F(Flags, SpeedingInThePitBoxZoneIsAbove48052) {
    struct Row {
        int32_t distance, lateral, speed;
        bool penalty;
    } const rows[] = {
        {3000000, -250000, 48053, true},  {3000000, -250000, 48052, false}, // 82 mph is the limit
        {2100000, -250000, 48053, true},  {3900000, -250000, 60000, true},  // the zone's ends
        {2099999, -250000, 60000, false}, {3000000, -100000, 60000, false}, // before it, on the track side
    };
    for (const Row& r : rows) {
        flagsReset();
        player->distance = r.distance;
        player->lateral = r.lateral;
        player->speed = r.speed;
        flagCheckPenalties(player);
        EXPECT_EQ(flagHasPenalty(player, kPenaltyPitSpeed), r.penalty) << r.distance << " " << r.lateral << " " << r.speed;
    }
}

// Every crossing with a penalty shows the black flag; from the third the car
// is told to pit; the sixth disqualifies it. Under caution nothing counts.
TEST_F(Flags, AnUnservedPenaltyDisqualifiesAtTheSixthCrossing) {
    session().raceLaps = 10;
    player->lapsToGo = 8;
    flagAddPenalty(player, kPenaltyPitSpeed);
    flagCautionOn();
    flagEnforcePenalties(player);
    EXPECT_EQ(flagPenaltyCount(player), 0) << "no count under caution";
    flagCautionOff();
    for (int crossing = 1; crossing <= kPenaltyDisqualifyCrossing; ++crossing) {
        messages.posted.clear();
        session().shownFlag = kFlagGreen;
        flagEnforcePenalties(player);
        EXPECT_EQ(flagPenaltyCount(player), crossing);
        EXPECT_EQ(session().shownFlag, kFlagBlack) << crossing;
        const bool last = crossing == kPenaltyDisqualifyCrossing;
        EXPECT_EQ(player->reasonOut, last ? kReasonDq : kReasonRunning) << crossing;
        EXPECT_EQ(messages.saw(23), last) << crossing;         // "You Are Disqualified"
        EXPECT_EQ(messages.saw(9), !last) << crossing;         // "Exceeded 80 mph In Pit"
        EXPECT_EQ(messages.saw(12), crossing >= 3 && !last) << crossing; // "BLACK FLAG - You Must Pit"
    }
    EXPECT_EQ(player->lapsToGo, 11) << "race laps + 1";
    messages.posted.clear();
    flagEnforcePenalties(player);
    EXPECT_TRUE(messages.saw(23)) << "a disqualified car is told again";
    flagClearPenalty(player, kPenaltyPitSpeed);
    EXPECT_EQ(flagPenaltyCount(player), 0);
}

TEST_F(Flags, TheAllowanceHalvesForEveryFurtherWreckAndEveryTrackTypeHasOne) {
    struct Row {
        int32_t type, a;
    } const rows[] = {{0, 1500}, {1, 1500}, {2, 2400}, {3, 2400}, {4, 2400}, {5, 2400}, {-3, 1500}, {99, 2400}};
    for (const Row& r : rows) {
        EXPECT_EQ(flagAllowanceForTrackType(r.type), r.a) << r.type;
        EXPECT_EQ(flagAllowanceFor(r.type, 1), r.a) << r.type;
        EXPECT_EQ(flagAllowanceFor(r.type, 3), r.a + r.a / 2 + r.a / 4) << r.type;
    }
}

// Three wrecks on the list: a + a/2 + a/4 with the countdown to the yellow
// flag; the same wrecks throwing again add nothing, a new one adds.
TEST_F(Flags, ThreeWrecksGiveAPlusHalfPlusQuarter) {
    trackInfoLine("BLAP  30000");
    for (int slot = 2; slot <= 4; ++slot) raceAddWreck(raceCar(slot), 10);
    flagThrowCaution();
    EXPECT_TRUE(flagCautionActive());
    EXPECT_EQ(flagCautionCountdown(), 90) << "a fifth of the reference lap";
    EXPECT_EQ(flagCautionLapAllowance(), 1500 + 750 + 375);
    flagThrowCaution();
    EXPECT_EQ(flagCautionLapAllowance(), 1500 + 750 + 375) << "the same wrecks";
    flagGoGreen();
    EXPECT_FALSE(flagCautionActive());
    flagSetCautionLapAllowance(0);
    flagThrowCaution();
    EXPECT_EQ(flagCautionLapAllowance(), 1500 + 750 + 375) << "a new caution";
}

// A caution still in force when the leader takes the flag ends without the
// green flag, the field racing again and the pace car called in; none is
// declared after it.
TEST_F(Flags, TheLeadersFinishEndsTheCaution) {
    CarRecord* car = raceCar(2);
    setCarState(car, kStateComputer, kSubCaution);
    raceRoots().leader = raceCar(3);
    flagThrowCaution();
    ASSERT_TRUE(flagCautionActive());
    paceKeepOut();
    session().shownFlag = kFlagChequered;
    raceCar(3)->finished = 1;
    flagLeaderFinished();
    EXPECT_FALSE(flagCautionActive());
    EXPECT_TRUE(carInSubState(car, kSubGreen));
    EXPECT_TRUE(paceCalledIn());
    EXPECT_EQ(session().shownFlag, kFlagChequered);
    flagThrowCaution();
    EXPECT_FALSE(flagCautionActive()) << "no caution after the finish";
}

TEST_F(Flags, NoCautionWithoutYellowFlagsOrOutsideTheRace) {
    for (int variant = 0; variant < 3; ++variant) {
        flagsReset();
        setOption(0, OPT_YELLOW_FLAGS, variant == 0 ? 0 : 1);
        carSessionSetup().sessionType = variant == 1 ? kSessionPractice : kSessionRace;
        if (variant == 2) raceRemoveCar(kPaceCarSlot);
        flagThrowCaution();
        EXPECT_FALSE(flagCautionActive()) << variant;
        EXPECT_EQ(flagCautionCountdown(), 0) << variant;
        EXPECT_EQ(flagCautionLapAllowance(), 0) << variant;
    }
}

TEST_F(Flags, TheCountdownToYellowIsAtLeastOneTick) {
    struct Row {
        int32_t blap, ticks;
    } const rows[] = {{0, 1}, {334, 1}, {335, 1}, {30000, 90}, {67506, 202}};
    for (const Row& r : rows) EXPECT_EQ(flagCautionCountdownFor(r.blap), r.ticks) << r.blap;
}

TEST_F(Flags, OrderUnderCautionByLapsThenDistance) {
    const int32_t lap = trackLapLength();
    struct Row {
        int32_t lapA, distA, lapB, distB;
        int ahead;
    } const rows[] = {
        {3, 1000, 3, 999, 1},        {3, 999, 3, 1000, 0},  {3, 1000, 3, 1000, 0},
        {4, 10, 3, lap - 10, 1},     {3, lap - 10, 4, 10, 0}, // one lap apart: by the distance round the lap
        {5, 0, 3, lap - 1, 1},       {3, lap - 1, 5, 0, 0},   // two or more: by laps alone
    };
    CarRecord* a = raceCar(2);
    CarRecord* b = raceCar(3);
    for (const Row& r : rows) {
        a->cautionLap = r.lapA;
        a->distance = r.distA;
        b->cautionLap = r.lapB;
        b->distance = r.distB;
        EXPECT_EQ(raceIsAhead(a, b), r.ahead) << r.lapA << "/" << r.distA << " " << r.lapB << "/" << r.distB;
    }
    EXPECT_EQ(raceIsAhead(nullptr, b), 0);
}

TEST_F(Flags, ThePenaltyModuleRoundTripsAndRefusesUnknownBits) {
    flagAddPenalty(raceCar(1), kPenaltyPitSpeed | kPenaltyPassPace);
    flagAddPenalty(raceCar(39), kPenaltyPassCarPending);
    uint8_t saved[kFlagBytes] = {};
    ASSERT_EQ(flagSaveState(0, kSaveVersion, saved), 0);
    EXPECT_EQ(saved[4], kPenaltyPitSpeed | kPenaltyPassPace);
    EXPECT_EQ(saved[39 * 4], kPenaltyPassCarPending);
    flagsReset();
    ASSERT_EQ(flagSaveState(1, kSaveVersion, saved), 0);
    EXPECT_EQ(flagPenaltyBits(raceCar(1)), kPenaltyPitSpeed | kPenaltyPassPace);
    EXPECT_EQ(flagPenaltyBits(raceCar(39)), kPenaltyPassCarPending);
    uint8_t again[kFlagBytes] = {};
    flagSaveState(0, kSaveVersion, again);
    EXPECT_EQ(std::vector<uint8_t>(saved, saved + kFlagBytes), std::vector<uint8_t>(again, again + kFlagBytes));

    uint8_t bad[kFlagBytes] = {};
    bad[2 * 4] = 2; // no penalty has bit 2
    EXPECT_NE(flagSaveState(1, kSaveVersion, bad), 0);
    errClear();
    EXPECT_EQ(flagPenaltyBits(raceCar(1)), kPenaltyPitSpeed | kPenaltyPassPace) << "a refused file changes nothing";
    flagsReset();
    flagSaveState(1, kSaveVersion + 1, saved);
    EXPECT_EQ(flagPenaltyBits(raceCar(1)), 0u) << "another version is not read";
}

} // namespace

// Under caution the player's car keeps its place in the queue: passing the
// car ahead is noted and told ("Stay Behind #__"), the green flag confirms it,
// and unserved at the finish it disqualifies the car, whose black flag the
// chequered flag does not replace. A car in the pit lane leaves the queue and
// takes its place again behind the car it is not ahead of.
TEST_F(Flags, APassUnderYellowIsToldConfirmedAndDisqualifiesAtTheFinish) {
    CarRecord* pace = raceCar(kPaceCarSlot);
    CarRecord* ahead = raceCar(2);
    CarRecord* behind = raceCar(3);
    const int32_t at[] = {4500000, 3800000, 4200000, 3500000, 3000000}; // slots 0-4
    for (int i = 0; i < 5; ++i) {
        raceCar(i)->distance = at[i];
        raceCar(i)->lateral = 0;
        raceCar(i)->cautionLap = 2;
        raceCar(i)->queueState = kQueueWaiting;
    }
    flagCautionOn();
    raceRoots().cautionQueueHead = pace;
    for (CarRecord* car : {ahead, player, behind}) paceQueueInsert(car);
    ASSERT_EQ(player->queueAhead, ahead);
    ASSERT_EQ(behind->queueAhead, player);
    setCarState(player, kStatePlayer, kSubCaution);
    EXPECT_TRUE(paceQueueAllPassedBack(player));

    flagPlayerUpdate(player);
    EXPECT_EQ(flagPenaltyBits(player), 0u) << "behind the car ahead";
    player->distance = 4300000;
    flagPlayerUpdate(player);
    EXPECT_TRUE(flagHasPenalty(player, kPenaltyPassCarPending));
    ASSERT_FALSE(messages.stayBehind.empty());
    EXPECT_EQ(messages.stayBehind.back(), ahead->index) << "the car passed";
    EXPECT_FALSE(paceQueueAllPassedBack(player));
    ahead->reasonOut = kReasonEngine;
    EXPECT_TRUE(paceQueueAllPassedBack(player)) << "a car out of the race need not be let by";
    ahead->reasonOut = kReasonRunning;

    // Into the pit lane (beyond -108000) and out again behind the car ahead.
    player->distance = 3900000;
    player->lateral = -150000;
    flagPlayerUpdate(player);
    EXPECT_EQ(player->queueState, kQueueOut);
    EXPECT_EQ(behind->queueAhead, ahead);
    player->lateral = 0;
    flagPlayerUpdate(player);
    EXPECT_EQ(player->queueState, kQueueIn);
    EXPECT_EQ(player->queueAhead, ahead);

    player->distance = 4300000;
    flagPlayerUpdate(player);
    flagGoGreen();
    flagPlayerUpdate(player);
    EXPECT_TRUE(flagHasPenalty(player, kPenaltyPassCar)) << "confirmed at the green";

    // The last lap: the leader has finished; the player crosses.
    session().raceLaps = 10;
    raceRoots().leader = ahead;
    CarRecord* const order[] = {ahead, player, behind};
    for (size_t k = 0; k < 3; ++k) {
        order[k]->racePrev = k > 0 ? order[k - 1] : nullptr;
        order[k]->raceNext = k < 2 ? order[k + 1] : nullptr;
    }
    ahead->finished = 1;
    ahead->lapsToGo = 0;
    player->lapsToGo = 1;
    player->armed = 1;
    messages.posted.clear();
    raceLineCrossing(player, 600000);
    EXPECT_EQ(player->reasonOut, kReasonDq);
    EXPECT_EQ(session().shownFlag, kFlagBlack) << "not overwritten by the chequered flag";
    EXPECT_TRUE(messages.saw(kMsgDisqualified));
    EXPECT_EQ(behind->raceNext, player) << "at the back of the race order";
}

// The player's caution handler shows the steady yellow while the flag light
// is idle, in the caution queue on the host (or in single play) and under
// any caution on a joining machine; the yellow flag itself, a light still
// animating, a player out of the queue or a green race leave the flag shown.
TEST_F(Flags, TheIdleFlagLightUnderCautionShowsTheSteadyYellow) {
    const struct {
        NetRole role;
        int32_t subState;
        bool queue, caution, animating;
        int32_t shown, expected;
    } cases[] = {
        {NetRole::Single, kSubCaution, true, true, false, kFlagGreen, kFlagYellowSteady},
        {NetRole::Single, kSubCaution, true, true, false, kFlagNone, kFlagYellowSteady},
        {NetRole::Host, kSubCaution, true, true, false, kFlagWhite, kFlagYellowSteady},
        {NetRole::Single, kSubCaution, true, true, false, kFlagYellow, kFlagYellow},
        {NetRole::Single, kSubCaution, true, true, true, kFlagGreen, kFlagGreen},
        {NetRole::Single, kSubCaution, false, true, false, kFlagGreen, kFlagGreen},
        {NetRole::Single, kSubGreen, true, true, false, kFlagGreen, kFlagGreen},
        {NetRole::Joiner, kSubGreen, false, true, false, kFlagGreen, kFlagYellowSteady},
        {NetRole::Joiner, kSubGreen, false, true, false, kFlagYellow, kFlagYellow},
        {NetRole::Joiner, kSubGreen, false, true, true, kFlagBlack, kFlagBlack},
        {NetRole::Joiner, kSubGreen, false, false, false, kFlagGreen, kFlagGreen},
    };
    player->distance = 500000;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << int(c.role) << " sub-state " << c.subState << " queue "
                                        << c.queue << " caution " << c.caution << " animating " << c.animating
                                        << " shown " << c.shown);
        RecordingLink link(c.role);
        setCarState(player, kStatePlayer, c.subState);
        raceRoots().cautionQueueHead = c.queue ? raceCar(kPaceCarSlot) : nullptr;
        if (c.caution)
            flagCautionOn();
        else
            flagCautionOff();
        flagNoteLightAnimating(c.animating);
        session().shownFlag = c.shown;
        flagPlayerUpdate(player);
        EXPECT_EQ(session().shownFlag, c.expected);
    }
    raceRoots().cautionQueueHead = nullptr;
}

// Under caution the player's car leading the race into the 300 ft before
// the pit road's entry (beyond the pit wall) has the computer cars make
// their pit decisions, once a caution: a car due for its stop heads for its
// box. A green tick clears the mark for the next caution.
TEST_F(Flags, TheLeaderAtThePitEntryUnderCautionCallsInTheCarsDueToPit) {
    CarRecord* due = raceCar(2);
    CarRecord* fresh = raceCar(3);
    CarRecord* later = raceCar(4);
    for (CarRecord* car : {due, fresh, later}) {
        setCarState(car, kStateComputer, kSubCaution);
        car->lapsToGo = 10;
        car->pitCountdown = 5;
        car->driverFlags |= kFlagCautionPitDecided; // no chance draw
    }
    due->pitCountdown = 0;
    flagCautionOn();
    setCarState(player, kStatePlayer, kSubCaution);
    player->distance = 500000;

    const struct {
        bool leads;
        int32_t lateral;
    } notYet[] = {{true, 0}, {false, -150000}};
    for (const auto& c : notYet) {
        raceRoots().leader = c.leads ? player : due;
        player->lateral = c.lateral;
        flagPlayerUpdate(player);
        EXPECT_TRUE(carInSubState(due, kSubCaution)) << c.leads << " " << c.lateral;
    }

    raceRoots().leader = player;
    player->lateral = -150000;
    flagPlayerUpdate(player);
    EXPECT_TRUE(carInSubState(due, kSubPitBound));
    EXPECT_EQ(due->pitCountdown, 0);
    EXPECT_TRUE(carInSubState(fresh, kSubCaution));

    later->pitCountdown = 0;
    flagPlayerUpdate(player);
    EXPECT_TRUE(carInSubState(later, kSubCaution)) << "once a caution";

    setCarState(player, kStatePlayer, kSubGreen);
    flagPlayerUpdate(player);
    setCarState(player, kStatePlayer, kSubCaution);
    flagPlayerUpdate(player);
    EXPECT_TRUE(carInSubState(later, kSubPitBound)) << "the next caution";
}

// What race control sends a peer on a link of a role, with the peer's car
// in a slot.
namespace {
struct SentToPeer {
    NetRole role;
    int32_t peerSlot;
    std::vector<std::string> sent;
};
} // namespace

// The pit lane's opening: every car on the track is marked and the computer
// cars leave the pace line (the pace car keeps it), "Pit Open" is posted,
// and only the host tells its peer, for the peer's car in the field.
TEST_F(Flags, ThePitLaneOpensToEveryCarOnTheTrackAndTheHostTellsItsPeer) {
    const SentToPeer cases[] = {
        {NetRole::Single, 2, {}},
        {NetRole::Host, 2, {"mpSendPitOpen 2 1"}},
        {NetRole::Host, 3, {"mpSendPitOpen 3 1"}},
        {NetRole::Host, 5, {}}, // outside the field of 5
        {NetRole::Host, 0, {}}, // no peer's car
        {NetRole::Joiner, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.role)) + " " + std::to_string(c.peerSlot));
        RecordingLink link(c.role);
        link.peerSlot = c.peerSlot;
        messages.posted.clear();
        for (int i = 0; i < 5; ++i) {
            raceCar(i)->pitOpenMark = 0;
            raceCar(i)->driverFlags = kFlagOnPaceLine;
        }
        setCarState(raceCar(2), kStateComputer, kSubGreen);
        setCarState(raceCar(3), kStateComputer, kSubCaution);
        setCarState(raceCar(4), kStateIdle, kSubParked); // off the track
        setCarState(raceCar(kPaceCarSlot), kStatePaceCar, kSubGrid);
        pitAnnounceOpen();
        const int32_t marks[] = {1, 1, 1, 1, 0};
        const uint32_t paceLine[] = {kFlagOnPaceLine, kFlagOnPaceLine, 0, 0, kFlagOnPaceLine};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(raceCar(i)->pitOpenMark, marks[i]) << i;
            EXPECT_EQ(raceCar(i)->driverFlags, paceLine[i]) << i;
        }
        EXPECT_EQ(messages.posted, std::vector<int32_t>{kMsgPitOpen});
        EXPECT_EQ(link.calls(), c.sent);
    }
}

// The host's race control tells the peer's car (and only it) whom to stay
// behind as it passes under caution: the pace car 0, another car its slot,
// -1 once it has dropped back.
TEST_F(Flags, TheHostTellsThePeersCarWhomToStayBehindUnderCaution) {
    const SentToPeer cases[] = {
        {NetRole::Host, 3, {"mpSendPenaltyState 3 -1", "mpSendPenaltyState 3 2", "mpSendPenaltyState 3 0",
                            "mpSendPenaltyState 3 -1"}},
        {NetRole::Host, 2, {}}, // another car is the peer's
        {NetRole::Single, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.role)) + " " + std::to_string(c.peerSlot));
        RecordingLink link(c.role);
        link.peerSlot = c.peerSlot;
        CarRecord* pace = raceCar(kPaceCarSlot);
        CarRecord* ahead = raceCar(2);
        CarRecord* car = raceCar(3);
        const int32_t at[] = {4500000, 3000000, 3800000, 3500000}; // slots 0-3
        for (int i = 0; i < 4; ++i) {
            raceCar(i)->distance = at[i];
            raceCar(i)->lateral = 0;
            raceCar(i)->cautionLap = 2;
            raceCar(i)->queueState = kQueueWaiting;
            raceCar(i)->queueAhead = raceCar(i)->queueBehind = nullptr;
        }
        flagsReset();
        flagCautionOn();
        raceRoots().cautionQueueHead = pace;
        for (CarRecord* queued : {ahead, car}) paceQueueInsert(queued);
        ASSERT_EQ(car->queueAhead, ahead);
        flagCheckPenalties(car);            // behind the car ahead
        car->distance = 4000000;
        flagCheckPenalties(car);            // past it
        paceQueueRemove(ahead);
        ASSERT_EQ(car->queueAhead, pace);
        car->distance = 4600000;
        flagCheckPenalties(car);            // past the pace car
        car->distance = 3500000;
        flagCheckPenalties(car);            // back in its place
        EXPECT_EQ(link.calls(), c.sent);
    }
}
