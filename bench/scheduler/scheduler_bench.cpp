// The cost of one step hand-over to the physics thread and of a dispatch
// that works off three ticks with stepping: the overhead the scheduler adds
// to every world tick.
#include <benchmark/benchmark.h>

#include <thread>

#include "platform/pacer/pacer.h"
#include "support/handover.h"
#include "support/timer.h"

namespace {

class Worker {
public:
    Worker() : thread_([this] {
        while (handOver.awaitStep()) handOver.stepDone();
    }) {}
    ~Worker() {
        handOver.requestStop();
        thread_.join();
    }
    StepHandOver handOver;

private:
    std::thread thread_;
};

void BM_StepHandOver(benchmark::State& state) {
    Worker worker;
    for (auto _ : state) worker.handOver.runStep();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepHandOver);

void BM_DispatchThreeSteppedTicks(benchmark::State& state) {
    timerReset();
    pacerReset();
    pacerUseManualClock(true);
    Worker worker;
    timerSetPhysics(&worker.handOver);
    timerBegin(nullptr);
    for (auto _ : state) {
        pacerAdvance(3);
        timerDispatch();
    }
    state.SetItemsProcessed(state.iterations() * 3);
    timerSetPhysics(nullptr);
    timerReset();
    pacerReset();
}
BENCHMARK(BM_DispatchThreeSteppedTicks);

}  // namespace
