/*
 * Drives the tick scheduler with the timer library on a manual clock, so ticks come in only where
 * a test advances it. Each test begins or starts the timer, adds ticks, dispatches, and compares
 * the steps run and the hook calls with hand-worked numbers. Steps are seen through one of three
 * receivers: a physics thread, an inline function or the Win32s coroutine. Scheduler, hook table,
 * services and counters are all global, so the fixture puts them back around each test.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/pacer/pacer.h"
#include "platform/win/sysinfo.h"
#include "support/err.h"
#include "support/handover.h"
#include "support/netsvc_fake.h"
#include "support/shellsvc_fake.h"
#include "support/tickhooks.h"
#include "support/timer.h"

namespace {

// Calls of the per-tick hooks, counted.
struct HookCounts {
    // Plain ints are enough: the hooks run on the thread that dispatches, not on the physics
    // worker.
    int keyScan = 0, joyRead = 0, joyButtonEdges = 0, pump = 0, sound = 0, linkIn = 0, linkOut = 0;
};
HookCounts counts;

void installCountingHooks() {
    TickHooks hooks;
    // The table holds plain function pointers, so the lambdas capture nothing and count into the
    // global.
    hooks.keyScan = [] { ++counts.keyScan; };
    hooks.joyRead = [] { ++counts.joyRead; };
    hooks.joyButtonEdges = [] { ++counts.joyButtonEdges; };
    hooks.pumpMessage = [] { ++counts.pump; };
    hooks.sndTick = [] { ++counts.sound; };
    hooks.linkReceiveTick = [] { ++counts.linkIn; };
    hooks.linkSendTick = [] { ++counts.linkOut; };
    tickSetHooks(hooks);
}

// A physics thread that counts the steps handed to it.
class CountingPhysics {
public:
    CountingPhysics() : worker_([this] {
        while (handOver_.awaitStep()) handOver_.stepDone();
    }) {
        timerSetPhysics(&handOver_);
    }
    // The scheduler drops its pointer first, so no later dispatch can hand a step to a worker that
    // is stopping. The join must come before the members go, as destroying a joinable std::thread
    // terminates the program.
    ~CountingPhysics() {
        timerSetPhysics(nullptr);
        handOver_.requestStop();
        worker_.join();
    }
    // The dispatcher stays blocked for each step, so the number is settled once timerDispatch
    // returns.
    uint64_t steps() const { return handOver_.completed(); }

private:
    // Declared before the worker, so that it is constructed before the thread begins to wait on
    // it.
    StepHandOver handOver_;
    std::thread worker_;
};

class Timer : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes each death test run in a freshly started process instead of a bare fork, which
        // matters in a program that also starts threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        timerReset();
        pacerReset();
        pacerUseManualClock(true);
        counts = {};
        installCountingHooks();
        shellSetServices(&shell);
        netSetServices(&net);
        shellSetScenePlaying(0);
        winSetWin32s(0);
        errClear();
    }
    void TearDown() override {
        timerReset();
        pacerReset();
        tickResetHooks();
        // The fakes are members of the fixture, so the global pointers to them are dropped before
        // it is destroyed.
        shellSetServices(nullptr);
        netSetServices(nullptr);
        shellSetScenePlaying(0);
        winSetWin32s(0);
    }

    RecordingShell shell;
    RecordingNet net;
};

}  // namespace

TEST_F(Timer, SevenPendingTicksStepThreeThreeAndOne) {
    CountingPhysics physics;
    ASSERT_EQ(timerBegin(nullptr), 1);
    pacerAdvance(7);
    timerDispatch();
    EXPECT_EQ(physics.steps(), 3u);
    // The first dispatch moves all 7 ticks from pending to the total and works off 3. The other 4
    // are owed as total minus dispatched, so the next calls do 3 and 1 without a new tick.
    EXPECT_EQ(timerPendingTicks(), 0);
    timerDispatch();
    EXPECT_EQ(physics.steps(), 6u);
    timerDispatch();
    EXPECT_EQ(physics.steps(), 7u);
    timerDispatch();
    EXPECT_EQ(physics.steps(), 7u);
    EXPECT_EQ(counts.sound, 7);
}

TEST_F(Timer, NoStepIsHandedOverUnlessBegun) {
    CountingPhysics physics;
    // Only timerBegin sets the running flag that timerStepTask tests; the tick services do not
    // depend on it.
    ASSERT_EQ(timerStart(), 1);  // ticking, but no timerBegin
    pacerAdvance(2);
    timerDispatch();
    EXPECT_EQ(physics.steps(), 0u);
    EXPECT_EQ(counts.sound, 2);
    timerStop();
    ASSERT_EQ(timerBegin(nullptr), 1);
    timerShutdown();
    timerStepTask();
    EXPECT_EQ(physics.steps(), 0u) << "after shutdown";
}

TEST_F(Timer, HeldSectionOwesItsStepsUntilItEnds) {
    CountingPhysics physics;
    ASSERT_EQ(timerBegin(nullptr), 1);

    // One step per tick dispatched inside the section, the first section of
    // the program's life included.
    timerHoldSteps();
    // The hold raised owed steps from -2 to -1, and these two ticks raise them to 1. The dispatch
    // runs at depth 1 instead of 0, so it steps nothing. The end of the section then tests 1, 0
    // and -1, runs two steps and is back at -2.
    pacerAdvance(2);
    timerDispatch();
    EXPECT_EQ(physics.steps(), 0u);
    timerRunHeldSteps();
    EXPECT_EQ(physics.steps(), 2u);

    // Four ticks need both dispatches, as one takes at most 3; with 1 or 0 ticks the second finds
    // nothing owed.
    for (int ticks : {4, 1, 0}) {
        const uint64_t before = physics.steps();
        timerHoldSteps();
        pacerAdvance(ticks);
        timerDispatch();
        timerDispatch();
        EXPECT_EQ(physics.steps(), before) << ticks;
        // Sound and link are serviced for each tick even while the steps are held.
        EXPECT_EQ(counts.sound, static_cast<int>(counts.linkIn));
        timerRunHeldSteps();
        EXPECT_EQ(physics.steps(), before + ticks) << ticks;
    }

    // Outside a section, steps run again as ticks are dispatched.
    pacerAdvance(1);
    timerDispatch();
    // 2 + 4 + 1 + 0 held steps and this one make 8.
    EXPECT_EQ(physics.steps(), 8u);
}

namespace {

// Steps run inline, and the thread they ran on.
uint64_t inlineSteps = 0;
std::thread::id inlineStepThread;

void countInlineStep() {
    ++inlineSteps;
    inlineStepThread = std::this_thread::get_id();
}

// Dispatches, held sections and ticks in between: the steps done after each
// move, counted by steps().
template <typename Steps>
std::vector<uint64_t> stepTrace(Steps steps) {
    std::vector<uint64_t> trace;
    pacerAdvance(7);
    for (int i = 0; i < 3; ++i) {
        timerDispatch();
        trace.push_back(steps());
    }
    timerHoldSteps();
    pacerAdvance(2);
    timerDispatch();
    trace.push_back(steps());
    timerRunHeldSteps();
    trace.push_back(steps());
    pacerAdvance(1);
    timerTickService();
    trace.push_back(steps());
    return trace;
}

}  // namespace

// A headless runner's inline steps run on the dispatching thread, at the
// same points as steps handed over to a physics thread; with the inline step
// taken away again, steps are handed over once more.
TEST_F(Timer, InlineStepsFallWhereHandedOverStepsWould) {
    ASSERT_EQ(timerBegin(nullptr), 1);
    std::vector<uint64_t> handedOver;
    {
        CountingPhysics physics;
        handedOver = stepTrace([&] { return physics.steps(); });
    }
    // Three dispatches of 7 ticks give 3, 6 and 7; the held dispatch adds none, the end of the
    // section adds 2, and the tick service adds the last.
    EXPECT_EQ(handedOver, (std::vector<uint64_t>{3, 6, 7, 7, 9, 10}));

    // This thread is registered during the inline run, so its count of 0 shows that an inline step
    // is chosen ahead of the hand-over.
    CountingPhysics physics;
    inlineSteps = 0;
    timerSetInlineStep(countInlineStep);
    EXPECT_EQ(stepTrace([] { return inlineSteps; }), handedOver);
    EXPECT_EQ(inlineStepThread, std::this_thread::get_id());
    EXPECT_EQ(physics.steps(), 0u);
    timerSetInlineStep(nullptr);
    pacerAdvance(1);
    timerDispatch();
    EXPECT_EQ(physics.steps(), 1u);
    EXPECT_EQ(inlineSteps, 10u);
}

namespace {

// A sound service that, on its first call, has a tick arrive and then
// dispatches from another thread and again on its own.
int reentrySoundCalls = 0;
int soundAfterOtherThread = -1;

void reentrantSound() {
    ++counts.sound;
    // Only the first call goes on; the sound calls made by the nested dispatch end here, which
    // stops the recursion.
    if (++reentrySoundCalls != 1) return;
    pacerAdvance(1);
    // The nesting depth is thread-local, so the new thread starts at 0, finds the dispatching flag
    // set and leaves without servicing anything.
    std::thread other(timerDispatch);
    other.join();
    // Taken before the nested dispatch below, so a value of 1 means the other thread called no
    // sound service.
    soundAfterOtherThread = counts.sound;
    // This thread is already nested, so the flag does not stop it, but it runs at depth 1 and
    // therefore leaves its steps owed.
    timerDispatch();
}

}  // namespace

TEST_F(Timer, DispatchReentersOnlyOnItsOwnThread) {
    CountingPhysics physics;
    TickHooks hooks;
    hooks.sndTick = reentrantSound;
    // Replaces the whole table, so sound is the only service left in this test.
    tickSetHooks(hooks);
    reentrySoundCalls = 0;
    soundAfterOtherThread = -1;
    ASSERT_EQ(timerBegin(nullptr), 1);
    pacerAdvance(1);
    timerDispatch();
    EXPECT_EQ(soundAfterOtherThread, 1) << "another thread's dispatch returns at once";
    EXPECT_GT(counts.sound, 1) << "the nested dispatch on the same thread services ticks";
    EXPECT_EQ(physics.steps(), 1u) << "the nested dispatch's steps stay owed";
    EXPECT_EQ(timerPendingTicks(), 0);
}

TEST_F(Timer, InputAndMessagesOnlyWhileARaceOrSceneIsOn) {
    struct Row {
        const char* why;
        int scene, racing;
        bool sessionThread;
        // Expected calls for two ticks. Pumps have their own column because a dispatch on the
        // session thread polls input but pumps no message.
        int polls, pumps;
    };
    const Row rows[] = {
        {"nothing on: sound and link only", 0, 0, false, 0, 0},
        {"a race", 0, 1, false, 2, 2},
        {"a scene", 1, 0, false, 2, 2},
        {"a race, dispatched on the session thread", 0, 1, true, 2, 0},
    };
    for (const Row& row : rows) {
        // Clears the scheduler between rows but leaves the hook table alone, so the counting hooks
        // stay installed.
        timerReset();
        counts = {};
        shellSetScenePlaying(row.scene);
        shell.racing = row.racing;
        net.sessionThread = row.sessionThread;
        ASSERT_EQ(timerBegin(nullptr), 1);
        pacerAdvance(2);
        timerDispatch();
        EXPECT_EQ(counts.keyScan, row.polls) << row.why;
        EXPECT_EQ(counts.joyRead, row.polls) << row.why;
        EXPECT_EQ(counts.joyButtonEdges, row.polls) << row.why;
        EXPECT_EQ(counts.pump, row.pumps) << row.why;
        EXPECT_EQ(counts.sound, 2) << row.why;
        EXPECT_EQ(counts.linkIn, 2) << row.why;
        EXPECT_EQ(counts.linkOut, 2) << row.why;
    }
}

TEST_F(Timer, TickServiceDispatchesOnlyWhenTicksArePending) {
    ASSERT_EQ(timerBegin(nullptr), 1);
    timerTickService();
    EXPECT_EQ(counts.sound, 0);
    pacerAdvance(1);
    timerTickService();
    EXPECT_EQ(counts.sound, 1);
}

TEST_F(Timer, SecondStartDoesNotReloadAndOnlyTheLastStopStopsTheSource) {
    ASSERT_EQ(timerStart(), 1);
    ASSERT_EQ(timerStart(), 1);
    EXPECT_EQ(pacerLoadCount(), 1);
    EXPECT_EQ(timerLoadedCount(), 2);
    EXPECT_EQ(pacerActiveSources(), 1);
    // With a count of 2 this only lowers it; the source is stopped by the call that finds the
    // count at 1.
    timerStop();
    EXPECT_EQ(pacerActiveSources(), 1);
    timerStop();
    EXPECT_EQ(pacerActiveSources(), 0);
    EXPECT_EQ(timerLoadedCount(), 0);
}

TEST_F(Timer, MissingLibraryOrDeadSourceFailsTheBegin) {
    pacerSetLoadFails(true);
    EXPECT_EQ(timerBegin(nullptr), 0);
    EXPECT_EQ(timerIsRunning(), 0);
    EXPECT_EQ(errFlag, 0);  // a note, not an error
    pacerSetLoadFails(false);
    pacerSetStartFails(true);
    // Here the library loads but its source does not start, so the begin fails before the count is
    // raised.
    EXPECT_EQ(timerBegin(nullptr), 0);
    EXPECT_EQ(timerLoadedCount(), 0);
    pacerSetStartFails(false);
    EXPECT_EQ(timerBegin(nullptr), 1);
}

TEST_F(Timer, AcquiredLibraryDrivesTheCallersOwnCounter) {
    // Returns 0 for success and 1 for failure, the reverse of timerStart and timerBegin.
    ASSERT_EQ(timerAcquire(), 0);
    std::atomic<int32_t> own{0};
    const int32_t id = timerStartRaw(&own);
    ASSERT_NE(id, 0);
    pacerAdvance(4);
    EXPECT_EQ(own.load(), 4);
    EXPECT_EQ(timerPendingTicks(), 0);
    timerStopRaw(id);
    // The last release frees the library, so the acquire below has to load it again and meets the
    // load failure.
    timerRelease();
    EXPECT_EQ(timerLoadedCount(), 0);
    pacerSetLoadFails(true);
    EXPECT_EQ(timerAcquire(), 1);
}

TEST_F(Timer, RefusedAdjustChangesNothing) {
    ASSERT_EQ(timerStart(), 1);
    const int32_t period = pacerPeriodMicros();
    timerAdjust(kPacerMaxAdjustMicros * 10);
    EXPECT_EQ(pacerPeriodMicros(), period);
    timerAdjust(-200);
    EXPECT_EQ(pacerPeriodMicros(), period - 200);
}

TEST_F(Timer, UnbalancedLibraryCallsAreFatal) {
    EXPECT_DEATH(timerStop(), "Assertion timerID != 0 failed");
    EXPECT_DEATH(timerRelease(), "Assertion NumTimerLoaded > 0 failed");
    std::atomic<int32_t> own{0};
    // The count is tested before the library pointer is used, which is null here.
    EXPECT_DEATH(timerStartRaw(&own), "NumTimerLoaded > 0");
    EXPECT_DEATH(timerStopRaw(1), "NumTimerLoaded > 0");
}

TEST_F(Timer, YieldDispatchesOnlyOnTheSessionThread) {
    ASSERT_EQ(timerBegin(nullptr), 1);
    pacerAdvance(1);
    // Off the session thread the yield returns at once and leaves the tick pending for the next
    // yield.
    timerYield(1);
    EXPECT_EQ(counts.sound, 0);
    net.sessionThread = true;
    timerYield(1);
    EXPECT_EQ(counts.sound, 1);
    // With nothing pending it waits for the next tick.
    std::thread ticker([] { pacerAdvance(1); });
    // Either order works: a tick already there ends the wait at once, otherwise the loop spins
    // until it comes.
    timerYield(1);
    ticker.join();
    EXPECT_EQ(counts.sound, 2);
}

TEST_F(Timer, ShutdownFreesTheLibraryWhateverTheCount) {
    ASSERT_EQ(timerBegin(nullptr), 1);
    ASSERT_EQ(timerStart(), 1);
    timerShutdown();
    EXPECT_EQ(timerIsRunning(), 0);
    EXPECT_EQ(pacerActiveSources(), 0);
    EXPECT_EQ(timerLoadedCount(), 0);
    ASSERT_EQ(timerStart(), 1);
    // The shutdown dropped the library in spite of a count of 2, so this start had to load it a
    // second time.
    EXPECT_EQ(pacerLoadCount(), 2);
    timerStop();
    timerUnloadIfIdle();
}

namespace {

// The background task under Win32s: counts its steps, records whether the
// foreground counted as active inside one, and yields back after each.
int taskSteps = 0;
int activeInsideTask = -1;
int32_t taskYieldCount = 1;

// Must not return: each yield saves its place in the loop, and the next step carries on from
// there.
void countingTask() {
    for (;;) {
        ++taskSteps;
        activeInsideTask = fgActive();
        timerTickService();  // no dispatch from inside a step
        timerYield(taskYieldCount);
    }
}

}  // namespace

TEST_F(Timer, Win32sStepsRunTheCoroutineAndYieldReturnsToTheForeground) {
    winSetWin32s(1);
    taskSteps = 0;
    activeInsideTask = -1;
    taskYieldCount = 1;
    ASSERT_EQ(timerBegin(countingTask), 1);
    EXPECT_EQ(pacerLoadCount(), 1);
    timerYield(1);  // from the foreground there is no task to leave: returns at once
    EXPECT_EQ(taskSteps, 0);
    // Owed as 3, 3 and 1 over the three dispatches, as with a physics thread.
    pacerAdvance(7);
    timerDispatch();
    EXPECT_EQ(taskSteps, 3);
    EXPECT_EQ(activeInsideTask, 0);
    EXPECT_EQ(fgActive(), 1);
    timerDispatch();
    timerDispatch();
    EXPECT_EQ(taskSteps, 7);
    EXPECT_EQ(counts.sound, 7);

    // Yielding for 2 resumes the task only after two further steps.
    taskYieldCount = 2;
    pacerAdvance(1);
    timerDispatch();  // resumes the task, which now yields for 2
    EXPECT_EQ(taskSteps, 8);
    pacerAdvance(3);
    // The first step finishes the second half of the yield for 2, the next one counts 9 and yields
    // again, and the third is used up inside that new yield.
    timerDispatch();
    EXPECT_EQ(taskSteps, 9);
}

TEST_F(Timer, Win32sDefaultTaskStopsTheSourceOnItsFirstStep) {
    winSetWin32s(1);
    ASSERT_EQ(timerBegin(nullptr), 1);
    EXPECT_EQ(pacerActiveSources(), 1);
    pacerAdvance(3);
    // The first step stops the source and sets the task level to -1, which timerStepTask then
    // lowers to -2. The other two steps raise it only to -1, so they do not enter the task, while
    // sound is serviced for all three ticks.
    timerDispatch();
    EXPECT_EQ(pacerActiveSources(), 0);
    EXPECT_EQ(fgActive(), 1);
    EXPECT_EQ(counts.sound, 3);
}
