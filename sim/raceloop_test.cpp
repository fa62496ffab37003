/*
 * Runs whole driving sessions and single ticks against a fake set of race services, and checks how
 * many frames, ticks and service calls result. In most tests time stands still until a presented
 * frame advances the manual clock by a fixed number of ticks and services them, so the expected
 * counts are exact products of frames and ticks. The fixture resets the module state before and
 * after a test, and the fake ends a session by requesting the end at a chosen frame or step. One
 * test uses the real clock instead and therefore checks bounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/pacer/pacer.h"
#include "platform/win/msgbox.h"
#include "platform/win/sysinfo.h"
#include "sim/plainfield_testing.h"
#include "sim/racelink_testing.h"
#include "sim/raceloop.h"
#include "sim/raceservices.h"
#include "sim/racetick.h"
#include "support/shellsvc_fake.h"
#include "support/tickhooks.h"
#include "support/timer.h"

namespace {

// Kept at namespace scope so that the tick hook installed in SetUp can count without capturing
// anything.
std::atomic<int> dispatchedTicks{0};

// The services of a session, counted, around the real race tick and frame.
// Each frame lets ticksPerFrame ticks fall due on the manual clock (0: the
// real clock runs) and services them when it presents; endAtFrame and
// endAtStep stand for Escape and the session's own end.
class CountingParts : public RaceKeys,
                      public RaceSound,
                      public RaceDisplay,
                      public RaceCameras,
                      public RacePitBoard,
                      public RaceInstruments,
                      public RaceWeekend {
public:
    // Chat is null here, so raceSetServices puts the default chat in its place.
    RaceServices services() { return {this, this, this, this, this, this, this, nullptr}; }

    // Atomic because the physics task counts its calls while the main thread counts frames and
    // reads the totals.
    std::atomic<int> frames{0}, raceTicks{0}, keyReads{0}, simTicks{0}, rolls{0};
    std::atomic<int> engineUpdates{0}, dashGathers{0}, soundsStarted{0}, soundsStopped{0}, musicResumed{0};
    int ticksPerFrame = 2;
    int endAtFrame = 0;
    int endAtStep = 0;
    int frameLimit = 100000;
    bool breakdowns = false;
    std::atomic<bool> pauseInTick{false};  // the tick's keys pause the game

    // This is what drives a session forward: without the advance here no tick would fall due on
    // the manual clock. The frame number is raised before it is compared, so it starts at 1 and an
    // endAtFrame of 0 never matches; frameLimit still ends such a session.
    void gfxPresentFrame() override {
        const int frame = ++frames;
        if (ticksPerFrame) {
            pacerAdvance(ticksPerFrame);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        timerTickService();
        if (frame == endAtFrame || frame >= frameLimit) raceLoopRequestEnd(1);
    }
    // Every race tick ends with one of the chase camera's saves.
    void camChaseSavePrev() override { ++raceTicks; }
    void camChaseSaveCurrent() override { ++raceTicks; }
    // The scan code is tested first, so queries for other keys leave the request standing. The
    // exchange clears it, so P is reported once and a second query cannot toggle the pause back.
    bool keyPressed(int32_t scan) override {
        ++keyReads;
        return scan == SC_P && pauseInTick.exchange(false);
    }
    // The tests take one gather as one simulation tick. An endAtStep of 0 never matches, because
    // the count is raised before the comparison.
    void pitBoardGather() override {
        if (++simTicks == endAtStep) raceLoopRequestEnd(1);
    }
    bool breakdownsApply() override { return breakdowns; }
    void rollMechanicalFailure() override { ++rolls; }
    void sndUpdateCarEngines(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { ++engineUpdates; }
    void dashGather() override { ++dashGathers; }
    void sndStartRaceSounds() override { ++soundsStarted; }
    void sndStopRaceSounds() override { ++soundsStopped; }
    void musicUnpause() override { ++musicResumed; }
    // The message line: each post, -1 for each clearing.
    void msgLineClear() override { lineCalls.push_back(-1); }
    void msgLinePost(int32_t id) override { lineCalls.push_back(id); }
    std::vector<int32_t> lineCalls;
};

class RaceLoop : public ::testing::Test {
protected:
    // The reset has to come first, since pacerReset returns to the real clock and would undo the
    // manual one. The track is installed before the field is placed on it.
    void SetUp() override {
        resetAll();
        pacerUseManualClock(true);
        dispatchedTicks = 0;
        TickHooks hooks;
        hooks.sndTick = [] { ++dispatchedTicks; };
        tickSetHooks(hooks);
        shell.racing = 1;
        shellSetServices(&shell);
        TrackGeometry g;
        g.lapLength = 1000000;
        trackInstallGeometry(std::move(g));
        worldSetParts(&field);
        raceSetServices(parts.services());
        plainPlaceField(3, 5, 1000, 20000, 100);
    }
    // resetAll runs first because it ends a physics thread that a failed test may have left,
    // before the shell and the track are taken away. It also drops the installed pointers to
    // parts, which is destroyed after this.
    void TearDown() override {
        resetAll();
        tickResetHooks();
        shellSetServices(nullptr);
        trackFreeGeometry();
    }
    static void resetAll() {
        raceLoopReset();
        timerReset();
        pacerReset();
        winSetWin32s(0);
        raceTickReset();
        raceResetServices();
        carResetModule();
        worldReset();
        worldStepReset();
    }
    // The game paused by the race keys' own toggle.
    void pause() {
        // The toggle would resume a game that is already paused, hence the test.
        if (!racePaused()) racePauseToggle();
    }

    RecordingShell shell;
    PlainField field;
    CountingParts parts;
};

}  // namespace

TEST_F(RaceLoop, EscapeEndsTheLoopAfterTheCurrentFrameAndStopsThreadAndTimer) {
    // Three frames of two ticks each give the 6 simulation ticks expected below.
    parts.endAtFrame = 3;
    EXPECT_EQ(RunDrivingSession(), 0);
    EXPECT_EQ(parts.frames, 3);
    EXPECT_EQ(parts.simTicks, 6);
    EXPECT_EQ(parts.raceTicks, 7);  // and the one before the timer starts
    EXPECT_EQ(pacerActiveSources(), 0);
    EXPECT_EQ(timerLoadedCount(), 0);
    EXPECT_EQ(raceLoopIsRunning(), 0);
    EXPECT_EQ(parts.soundsStarted, 1);
    EXPECT_EQ(parts.soundsStopped, 1);
    EXPECT_EQ(parts.musicResumed, 1);
    // No physics thread is left to step.
    timerBegin(nullptr);
    pacerAdvance(1);
    timerDispatch();
    EXPECT_EQ(parts.simTicks, 6);
}

TEST_F(RaceLoop, FailureToStartTimerOrThreadRunsNoFrameAndReportsFailure) {
    struct Row { const char* why; bool libraryMissing, threadFails; const char* box; };
    for (Row row : {Row{"no timer library", true, false, "The race timer could not be started."},
                    Row{"no physics thread", false, true, "The simulation thread could not be started."}}) {
        winResetMessageBoxes();
        raceLoopReset();
        timerReset();
        pacerReset();
        // pacerReset has just dropped the manual clock, so it is chosen again before the row's
        // failure is set.
        pacerUseManualClock(true);
        pacerSetLoadFails(row.libraryMissing);
        raceLoopForceThreadFailure(row.threadFails);
        parts.frames = 0;
        parts.soundsStopped = 0;
        EXPECT_EQ(RunDrivingSession(), 1) << row.why;
        EXPECT_EQ(parts.frames, 0) << row.why;
        EXPECT_EQ(parts.soundsStopped, 1) << row.why;
        EXPECT_EQ(pacerActiveSources(), 0) << row.why;
        EXPECT_EQ(timerLoadedCount(), 0) << row.why;
        EXPECT_EQ(raceLoopIsRunning(), 0) << row.why;
        // An assertion rather than an expectation, so that an empty log stops the test before its
        // first entry is read.
        ASSERT_EQ(winMessageBoxLog().size(), 1u) << row.why;
        EXPECT_EQ(winMessageBoxLog()[0].text, row.box);
        EXPECT_EQ(winMessageBoxLog()[0].caption, "Error");
    }
    // The connection's start fails the same way and leaves no timer behind.
    raceLoopForceThreadFailure(true);
    // The last row left the timer library loadable, so here the timer can start and has to be
    // undone when the thread fails.
    EXPECT_EQ(raceLoopStartTickSource(), 0);
    EXPECT_EQ(pacerActiveSources(), 0);
    EXPECT_EQ(timerLoadedCount(), 0);
    winResetMessageBoxes();
}

TEST_F(RaceLoop, AccelerateStepRunsEightKeylessTicksThenTellsTheSessionIsOver) {
    struct Row { int endFlag; bool sessionOver; int result; };
    // The end flag or a finished field alone gives 1; with neither the result is 0. All eight
    // ticks run even when the end was requested beforehand.
    for (Row row : {Row{1, false, 1}, Row{0, true, 1}, Row{0, false, 0}}) {
        parts.raceTicks = 0;
        parts.keyReads = 0;
        for (int slot = 1; slot <= 3; ++slot) raceCar(slot)->finished = row.sessionOver ? 1 : 0;
        raceLoopRequestEnd(row.endFlag);
        EXPECT_EQ(raceLoopAccelerateStep(), row.result);
        EXPECT_EQ(parts.raceTicks, 8);
        EXPECT_EQ(parts.keyReads, 0) << "no key is read";
    }
    raceLoopRequestEnd(1);
    raceLoopAccelerateStart();
    EXPECT_EQ(raceLoopEndRequested(), 0);
}

// "Accelerate Time" retires the player: the cars still running close their
// active ring without it.
TEST_F(RaceLoop, AcceleratingTimeRetiresThePlayerFromTheActiveRing) {
    CarRecord* player = raceRoots().player;
    ASSERT_NE(player, nullptr);
    raceLoopAccelerateStart();
    std::vector<int> ring;
    CarRecord* car = raceRoots().activeAnchor;
    // The slot count bounds the walk, so a ring that never returns to its anchor fails the
    // comparison instead of looping forever.
    for (int i = 0; car && i < kCarSlots; ++i, car = car->activeAhead) {
        ring.push_back(car->index);
        if (car->activeAhead == raceRoots().activeAnchor) break;
    }
    // Sorted because only membership matters here, not which car is the anchor.
    std::sort(ring.begin(), ring.end());
    EXPECT_EQ(ring, (std::vector<int>{2, 3}));
    EXPECT_EQ(player->outOfRace, 1);
}

TEST_F(RaceLoop, BreakdownRollsOncePerFifteenWorldStepsWhenTheyApply) {
    struct Row { const char* why; bool breakdowns, paused; int ticks, rolls; };
    const Row rows[] = {
        {"race with breakdowns: 15 world steps", true, false, 30, 1},
        {"one world step short", true, false, 29, 0},
        {"four rolls", true, false, 120, 4},
        {"practice or breakdowns off", false, false, 120, 0},
        {"paused", true, true, 120, 0},
    };
    for (const Row& row : rows) {
        // Starting over keeps the ticks of one row from counting towards the next row's roll. As
        // an example, 120 ticks hold 60 world steps, and 60 / 15 gives 4 rolls.
        raceLoopReset();
        parts.rolls = 0;
        parts.breakdowns = row.breakdowns;
        raceClearPause();
        if (row.paused) pause();
        for (int i = 0; i < row.ticks; ++i) SimulationTick();
        EXPECT_EQ(parts.rolls, row.rolls) << row.why;
    }
}

TEST_F(RaceLoop, SimulationTickServicesEnginesOnWorldStepsAndGathersUnlessPaused) {
    for (int i = 0; i < 10; ++i) SimulationTick();
    EXPECT_EQ(parts.engineUpdates, 5);
    EXPECT_EQ(parts.dashGathers, 10);
    pause();
    SimulationTick();
    EXPECT_EQ(parts.dashGathers, 10);
    raceClearPause();
    // The game is running when this tick begins and P pauses it midway, so the gather has to look
    // at the pause after the race tick, not before it.
    parts.pauseInTick = true;
    SimulationTick();
    EXPECT_EQ(parts.dashGathers, 10) << "a tick that pauses gathers nothing";
}

TEST_F(RaceLoop, BetweenRacesTheConnectionsThreadRunsTheMessageService) {
    RecordingLink net(NetRole::Host);
    shell.racing = 0;
    ASSERT_EQ(raceLoopStartTickSource(), 1);
    raceLoopSetRunning(1);
    // Two ticks fall due and one dispatch works off both, hence two polls.
    pacerAdvance(2);
    timerDispatch();
    EXPECT_EQ(net.calls(), (std::vector<std::string>{"mpPollMessages 3", "mpPollMessages 3"}));
    EXPECT_EQ(parts.simTicks, 0);

    // A race inside the connection nests its timer start and keeps the thread.
    shell.racing = 1;
    parts.endAtFrame = 2;
    EXPECT_EQ(RunDrivingSession(), 0);
    EXPECT_EQ(parts.simTicks, 4);
    // The session undoes only its own nested timer start, so the connection's source stays active.
    EXPECT_EQ(pacerActiveSources(), 1);
    EXPECT_EQ(raceLoopIsRunning(), 1);

    // The connection's owner ends the thread first and then gives back the one timer start that is
    // left.
    raceLoopEndSimulationThread();
    timerStop();
    EXPECT_EQ(pacerActiveSources(), 0);
}

// Four frames of two ticks give 8 steps, the same arithmetic as with the thread.
TEST_F(RaceLoop, Win32sSessionStepsTheCoroutine) {
    winSetWin32s(1);
    parts.endAtFrame = 4;
    EXPECT_EQ(RunDrivingSession(), 0);
    EXPECT_EQ(parts.simTicks, 8);
    EXPECT_EQ(pacerActiveSources(), 0);
}

TEST_F(RaceLoop, HeadlessSessionOnTheRealTimerStepsOncePerTick) {
    pacerReset();  // the real 30 Hz clock
    parts.ticksPerFrame = 0;
    // Thirty steps at 30 Hz take about a second, while 10000 frames of at least 2 ms each allow 20
    // seconds before the limit ends the session.
    parts.endAtStep = 30;
    parts.frameLimit = 10000;  // a dead timer ends the test instead of hanging it
    EXPECT_EQ(RunDrivingSession(), 0);
    // At least 30, because ticks may still be stepped after the end is requested.
    EXPECT_GE(parts.simTicks, 30);
    EXPECT_LT(parts.frames, parts.frameLimit);
    EXPECT_EQ(parts.simTicks, dispatchedTicks.load());
    EXPECT_EQ(pacerActiveSources(), 0);
}

// A session's start opens the pit lane to the field on the track: after the
// message line is cleared "Pit Open" stands on it, and every car on the
// track (not the pace car taken off it) has its mark.
TEST_F(RaceLoop, TheSessionStartOpensThePitLaneAndSaysSo) {
    for (int slot = 0; slot <= 3; ++slot) raceCar(slot)->pitOpenMark = 0;
    parts.endAtFrame = 1;
    EXPECT_EQ(RunDrivingSession(), 0);
    // Later messages may follow, so only the first two calls are pinned down.
    ASSERT_GE(parts.lineCalls.size(), 2u);
    EXPECT_EQ(parts.lineCalls[0], -1);
    EXPECT_EQ(parts.lineCalls[1], kMsgPitOpen);
    EXPECT_EQ(raceCar(kPaceCarSlot)->pitOpenMark, 0);
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(raceCar(slot)->pitOpenMark, 1) << slot;
}
