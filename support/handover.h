// HANDOVER - one simulation step at a time from a requesting thread to the
// physics thread.
//
// A requester calls runStep and stays blocked until the worker has finished
// that step; the worker loops on awaitStep / stepDone. Requests are counted,
// not signalled, so none is lost whichever side runs first, and each request
// is one step. requestStop ends the worker cooperatively between steps: steps
// already requested are still run, later requests return at once.
//
// A waiting side first spins for up to the spin time, watching the counters
// without a lock, and only then sleeps: a world step and the frame between
// two steps are short, so most waits end while spinning and cost no call
// into the kernel. A spin time of zero sleeps at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class StepHandOver {
public:
    static constexpr std::chrono::microseconds kDefaultSpin{200};

    explicit StepHandOver(std::chrono::nanoseconds spin = kDefaultSpin) : spin_(spin) {}

    // Requester: true once the worker ran the step; false when stopping.
    bool runStep();
    // Worker: waits for the next request; false when the worker is to end.
    bool awaitStep();
    // Worker: the step asked for by the last awaitStep is done.
    void stepDone();
    void requestStop();
    // Steps completed so far.
    uint64_t completed() const;

private:
    // Returns once ready() holds: spinning first, then asleep.
    template <typename Ready>
    void waitUntil(Ready ready);
    // Changes the shared state under the lock and wakes any sleeper.
    template <typename Change>
    void publish(Change change);

    const std::chrono::nanoseconds spin_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Written only under mutex_, read by spinners without it.
    std::atomic<uint64_t> requested_{0};
    std::atomic<uint64_t> completed_{0};
    std::atomic<bool> stop_{false};
};
