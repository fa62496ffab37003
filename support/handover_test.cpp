#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/handover.h"

namespace {

// The worker runs steps on plain (unsynchronised) state: any step that ran
// while its requester was not blocked shows up as a data race under
// ThreadSanitizer, and any lost request as a short count.
struct SharedWorld {
    int64_t steps = 0;
    int64_t requesterSeen = 0;
};

void work(StepHandOver& handOver, SharedWorld& world) {
    while (handOver.awaitStep()) {
        ++world.steps;
        handOver.stepDone();
    }
}

// Every case runs with a hand-over that sleeps at once, one whose spin
// nearly always runs out (so both sides keep crossing from spinning to
// sleeping) and the default one that mostly answers while spinning.
class StepHandOverSpin : public ::testing::TestWithParam<std::chrono::nanoseconds> {};

INSTANTIATE_TEST_SUITE_P(SpinTimes, StepHandOverSpin,
                         ::testing::Values(std::chrono::nanoseconds{0}, std::chrono::nanoseconds{500},
                                           std::chrono::nanoseconds{StepHandOver::kDefaultSpin}));

}  // namespace

TEST_P(StepHandOverSpin, HundredThousandHandOversLoseNone) {
    StepHandOver handOver(GetParam());
    SharedWorld world;
    std::thread worker(work, std::ref(handOver), std::ref(world));
    constexpr int kSteps = 100000;
    for (int i = 0; i < kSteps; ++i) {
        ASSERT_TRUE(handOver.runStep());
        // The step is complete and visible when runStep returns.
        ASSERT_EQ(world.steps, i + 1);
        ++world.requesterSeen;
    }
    handOver.requestStop();
    worker.join();
    EXPECT_EQ(world.steps, kSteps);
    EXPECT_EQ(handOver.completed(), static_cast<uint64_t>(kSteps));
}

TEST_P(StepHandOverSpin, TwoRequestersGetOneStepEach) {
    StepHandOver handOver(GetParam());
    SharedWorld world;
    std::thread worker(work, std::ref(handOver), std::ref(world));
    std::vector<std::thread> requesters;
    for (int r = 0; r < 2; ++r) {
        requesters.emplace_back([&handOver] {
            for (int i = 0; i < 20000; ++i) handOver.runStep();
        });
    }
    for (auto& t : requesters) t.join();
    handOver.requestStop();
    worker.join();
    EXPECT_EQ(world.steps, 40000);
}

TEST_P(StepHandOverSpin, StopEndsTheWorkerAndLaterRequestsReturnAtOnce) {
    StepHandOver handOver(GetParam());
    SharedWorld world;
    std::thread worker(work, std::ref(handOver), std::ref(world));
    ASSERT_TRUE(handOver.runStep());
    handOver.requestStop();
    worker.join();
    EXPECT_FALSE(handOver.runStep());
    EXPECT_EQ(world.steps, 1);
}

// Steps that outlast the spin time: the requester falls asleep and is woken
// by the completion, and the worker, idle longer than its spin between the
// requests, sleeps and is woken by the next one.
TEST_P(StepHandOverSpin, SlowStepsAndSlowRequestsWakeTheSleeper) {
    StepHandOver handOver(GetParam());
    SharedWorld world;
    std::thread worker([&] {
        while (handOver.awaitStep()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++world.steps;
            handOver.stepDone();
        }
    });
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(handOver.runStep());
        ASSERT_EQ(world.steps, i + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    handOver.requestStop();
    worker.join();
    EXPECT_EQ(handOver.completed(), 20u);
}
