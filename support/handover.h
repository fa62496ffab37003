// HANDOVER - one simulation step at a time from a requesting thread to the
// physics thread.
//
// A requester calls runStep and stays blocked until the worker has finished
// that step; the worker loops on awaitStep / stepDone. Requests are counted,
// not signalled, so none is lost whichever side runs first, and each request
// is one step. requestStop ends the worker cooperatively between steps: steps
// already requested are still run, later requests return at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class StepHandOver {
public:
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
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t requested_ = 0;
    uint64_t completed_ = 0;
    bool stop_ = false;
};
