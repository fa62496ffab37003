#include <gtest/gtest.h>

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

}  // namespace

TEST(StepHandOver, HundredThousandHandOversLoseNone) {
    StepHandOver handOver;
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

TEST(StepHandOver, TwoRequestersGetOneStepEach) {
    StepHandOver handOver;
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

TEST(StepHandOver, StopEndsTheWorkerAndLaterRequestsReturnAtOnce) {
    StepHandOver handOver;
    SharedWorld world;
    std::thread worker(work, std::ref(handOver), std::ref(world));
    ASSERT_TRUE(handOver.runStep());
    handOver.requestStop();
    worker.join();
    EXPECT_FALSE(handOver.runStep());
    EXPECT_EQ(world.steps, 1);
}
