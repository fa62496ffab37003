/*
 * Checks the weekend's labels, its save and restore rules and the byte layout of its saved module.
 * The restore cases set up a live weekend, save it, wipe the state and restore from the bytes,
 * then compare the result with a table. The qualifying state and the leader's laps live outside
 * the weekend's own state, so the fixture resets the session and the cars as well, and it clears
 * the error flag that the save function returns.
 */
#include "sim/weekend.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sim/car.h"
#include "sim/session.h"
#include "support/err.h"

namespace {

class Weekend : public ::testing::Test {
  protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        weekendReset();
        sessionReset();
        carResetModule();
        errClear();
    }
    // A race whose leader has run `lapsDone` of its 10 laps.
    static void leaderDone(int32_t lapsDone) {
        // The laps left decide whether a race counts as being in its first laps: with 10 laps, 2
        // done leaves 8 and still counts, while 3 done leaves 7 and does not.
        session().raceLaps = 10;
        CarRecord* leader = raceCar(1);
        leader->lapsToGo = 10 - lapsDone;
        raceRoots().leader = leader;
    }
};

TEST_F(Weekend, LabelsOfThePhases) {
    const char* const labels[] = {"Practice", "Resume", "Qualify", "Resume", "Warmup",
                                  "Resume",   "Race",   "Resume",  "Race Over"};
    for (int32_t phase = 0; phase < kPhaseCount; ++phase) {
        weekendState().phase = phase;
        EXPECT_STREQ(weekendPhaseLabel(), labels[phase]);
        EXPECT_STREQ(weekendState().label, labels[phase]);
    }
}

TEST_F(Weekend, RestoredPhases) {
    struct Row {
        const char* what;
        int32_t phase, qualRun, qualState, lapsDone;
        int32_t restored, restoredQualState;
    };
    const Row rows[] = {
        {"race resume in the first laps", kPhaseRaceResume, 0, kQualComplete, 2, kPhaseRace, kQualComplete},
        {"race resume later", kPhaseRaceResume, 0, kQualComplete, 3, kPhaseRaceResume, kQualComplete},
        {"after qualifying", kPhaseQualifyResume, 1, kQualComplete, 0, kPhaseWarmup, kQualComplete},
        {"qualifying unfinished", kPhaseQualifyResume, 1, kQualRunning, 0, kPhaseQualify, kQualNotRunning},
        {"practice resume", kPhasePracticeResume, 0, 0, 0, kPhasePractice, 0},
        {"warm-up resume", kPhaseWarmupResume, 0, 0, 0, kPhaseWarmup, 0},
        {"qualifying resume", kPhaseQualifyResume, 0, 0, 0, kPhaseWarmup, 0},
        {"race over", kPhaseRaceOver, 0, 0, 0, kPhaseRaceOver, 0},
        {"outside 0-8", 9, 0, 0, 0, kPhasePractice, 0},
        {"negative", -1, 0, 0, 0, kPhasePractice, 0},
    };
    for (const Row& r : rows) {
        // The rows share the module state, so each one starts from a full reset.
        resetAll();
        leaderDone(r.lapsDone);
        WeekendState& w = weekendState();
        w.phase = r.phase;
        w.playerQualRun = r.qualRun;
        w.practiceRun = 1;
        w.raceRun = 1;
        session().qualState = r.qualState;
        uint8_t bytes[kWeekendBytes];
        ASSERT_EQ(weekendSaveState(0, 100, bytes), 0) << r.what;
        EXPECT_EQ(w.phase, r.phase) << r.what << ": the live values stay";
        EXPECT_EQ(w.raceRun, 1) << r.what;
        weekendReset();
        // -5 matches no expected state, so a correct value afterwards must have come from the
        // saved bytes.
        session().qualState = -5;
        ASSERT_EQ(weekendSaveState(1, 100, bytes), 0) << r.what;
        EXPECT_EQ(w.phase, r.restored) << r.what;
        EXPECT_EQ(session().qualState, r.restoredQualState) << r.what;
        EXPECT_EQ(w.practiceRun, 0) << r.what;
        EXPECT_EQ(w.playerQualRun, 0) << r.what;
        // The race-run mark is cleared only when a resumed race is sent back to its start; the
        // other rows keep the 1 set above.
        EXPECT_EQ(w.raceRun, r.restored == kPhaseRace && r.phase == kPhaseRaceResume ? 0 : 1) << r.what;
    }
}

TEST_F(Weekend, TheModuleIsSixWordsInOrder) {
    WeekendState& w = weekendState();
    w = {7, 1, 0, 1, kPhaseRaceOver, ""};
    session().qualState = kQualComplete;
    uint8_t bytes[kWeekendBytes];
    ASSERT_EQ(weekendSaveState(0, 100, bytes), 0);
    // Words are stored low byte first. The 3 in fourth place is the qualifying state, between the
    // player's qualifying mark and the race-run mark.
    const uint8_t expected[kWeekendBytes] = {7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, kWeekendBytes), 0);
    // Another version is not read.
    weekendReset();
    // Version 101 returns 0 because the error flag is still clear, yet the phase stays at its
    // start-up value. The same bytes are then accepted as version 100, so the version alone made
    // the difference.
    EXPECT_EQ(weekendSaveState(1, 101, bytes), 0);
    EXPECT_EQ(weekendState().phase, kPhasePractice);
    ASSERT_EQ(weekendSaveState(1, 100, bytes), 0);
    EXPECT_EQ(weekendState().kind, 7);
    EXPECT_EQ(weekendState().phase, kPhaseRaceOver);
    EXPECT_STREQ(weekendState().label, "Race Over");
}

} // namespace
