/*
 * Exercises the timer library through the entry points that pacerLoad hands out. Tests that count
 * exact ticks switch to the manual clock before the first start, because StartTimer decides then
 * whether a source gets a thread; one test runs the real clock and checks the rate within a
 * margin. The library's state is process-wide, so the fixture resets it on both sides of a test,
 * which also stops sources a test left running.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/pacer/pacer.h"

namespace {

class Pacer : public ::testing::Test {
protected:
    void SetUp() override { pacerReset(); }
    void TearDown() override { pacerReset(); }
    // Loads the timer library by name; a failed load ends the test.
    void load() {
        lib = pacerLoad("pacer95.dll");
        ASSERT_NE(lib, nullptr);
    }
    const PacerLibrary* lib = nullptr;
};

}  // namespace

TEST_F(Pacer, LoadsOnlyTheTimerLibrariesAndCanBeMadeToFail) {
    EXPECT_NE(pacerLoad("pacer32.dll"), nullptr);
    EXPECT_NE(pacerLoad("pacer95.dll"), nullptr);
    EXPECT_EQ(pacerLoad("other.dll"), nullptr);
    // Refused names do not count as loads.
    EXPECT_EQ(pacerLoadCount(), 2);
    pacerSetLoadFails(true);
    EXPECT_EQ(pacerLoad("pacer95.dll"), nullptr);
    EXPECT_EQ(pacerLoadCount(), 2);
}

TEST_F(Pacer, RealClockSourceTicksUntilStopped) {
    // ASSERT_NE inside load returns only from load; this wrapper is what ends the test.
    ASSERT_NO_FATAL_FAILURE(load());
    std::atomic<int32_t> counter{0};
    const int32_t id = lib->StartTimer(&counter);
    ASSERT_NE(id, 0);
    // About kPacerTicksPerSecond a second; the margin is wide for a loaded machine.
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int32_t ticks = counter.load();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Uses the measured time, since the sleep may overrun: 1 second allows 15 to 46 ticks.
    EXPECT_GE(ticks, 0.5 * kPacerTicksPerSecond * seconds) << seconds << " s";
    EXPECT_LE(ticks, 1.5 * kPacerTicksPerSecond * seconds + 1) << seconds << " s";
    lib->StopTimer(id);
    EXPECT_EQ(pacerActiveSources(), 0);
    const int32_t after = counter.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // StopTimer joins the worker, so no tick can follow it; 100 ms would hold about three.
    EXPECT_EQ(counter.load(), after);
}

TEST_F(Pacer, NestedStartKeepsOneSourceAndOnlyTheNewerIdStopsIt) {
    pacerUseManualClock(true);
    ASSERT_NO_FATAL_FAILURE(load());
    std::atomic<int32_t> counter{0};
    const int32_t outer = lib->StartTimer(&counter);
    const int32_t inner = lib->StartTimer(&counter);
    ASSERT_NE(outer, 0);
    ASSERT_NE(inner, 0);
    EXPECT_NE(outer, inner);
    EXPECT_EQ(pacerActiveSources(), 1);
    pacerAdvance(5);
    EXPECT_EQ(counter.load(), 5);  // one source: not doubled
    lib->StopTimer(outer);          // retired id
    EXPECT_EQ(pacerActiveSources(), 1);
    lib->StopTimer(inner);
    EXPECT_EQ(pacerActiveSources(), 0);
    pacerAdvance(5);
    EXPECT_EQ(counter.load(), 5);
}

TEST_F(Pacer, SeparateCountersGetSeparateSources) {
    pacerUseManualClock(true);
    ASSERT_NO_FATAL_FAILURE(load());
    std::atomic<int32_t> a{0}, b{0};
    lib->StartTimer(&a);
    const int32_t idB = lib->StartTimer(&b);
    pacerAdvance(2);
    lib->StopTimer(idB);
    pacerAdvance(1);
    // The first source gets 2 + 1 ticks; the second was stopped after 2.
    EXPECT_EQ(a.load(), 3);
    EXPECT_EQ(b.load(), 2);
}

TEST_F(Pacer, StartFailureAndUnloadStopEverything) {
    pacerUseManualClock(true);
    ASSERT_NO_FATAL_FAILURE(load());
    std::atomic<int32_t> counter{0};
    pacerSetStartFails(true);
    EXPECT_EQ(lib->StartTimer(&counter), 0);
    pacerSetStartFails(false);
    EXPECT_EQ(lib->StartTimer(nullptr), 0);
    ASSERT_NE(lib->StartTimer(&counter), 0);
    // The source is left running so that the unload has one to stop.
    pacerUnload();
    EXPECT_EQ(pacerActiveSources(), 0);
}

TEST_F(Pacer, AdjustAcceptsSmallStepsWithinThePeriodRange) {
    ASSERT_NO_FATAL_FAILURE(load());
    const int32_t base = pacerPeriodMicros();
    EXPECT_EQ(base, 33333);
    struct Row { int32_t value; int accepted; int32_t period; };
    // Rows build on each other: the last three go from 33333 to 28333 to 23333, and a further 5000
    // would give 18333, under the 20000 minimum.
    for (Row r : {Row{100, 1, base + 100}, Row{-100, 1, base}, Row{kPacerMaxAdjustMicros + 1, 0, base},
                  Row{-kPacerMaxAdjustMicros - 1, 0, base}, Row{-5000, 1, base - 5000},
                  Row{-5000, 1, base - 10000}, Row{-5000, 0, base - 10000}}) {
        EXPECT_EQ(lib->AdjustTimer(r.value), r.accepted) << r.value;
        EXPECT_EQ(pacerPeriodMicros(), r.period) << r.value;
    }
}
