// SESSIONGATE - the session thread's hold, release and stop (see sessiongate.h).
#include "multiplayer/sessiongate.h"

void SessionGate::hold() {
    {
        std::scoped_lock lock(mutex_);
        ++holds_;
    }
    wake_.notify_all();
}

int SessionGate::release(bool drop) {
    bool resumed = false;
    {
        std::scoped_lock lock(mutex_);
        if (drop && holds_ > 0) --holds_;
        // Decided under the lock together with the count: after two holds, one drop leaves 1 and
        // the answer is -1, though the thread is waiting.
        resumed = holds_ == 0 && waiting_;
    }
    if (resumed) wake_.notify_all();
    return resumed ? 1 : -1;
}

void SessionGate::requestStop() {
    {
        std::scoped_lock lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

bool SessionGate::passTick(std::chrono::nanoseconds tick) {
    std::unique_lock lock(mutex_);
    if (holds_ > 0) {
        waiting_ = true;
        wake_.wait(lock, [this] { return holds_ == 0 || stop_; });
        waiting_ = false;
    } else {
        // A hold cuts this wait short but the call still answers true; the held sleep begins at
        // the next call.
        wake_.wait_for(lock, tick, [this] { return holds_ > 0 || stop_; });
    }
    return !stop_;
}

bool SessionGate::held() {
    std::scoped_lock lock(mutex_);
    return waiting_;
}

// For use while no thread is in the gate: nothing is notified here.
void SessionGate::reset() {
    std::scoped_lock lock(mutex_);
    holds_ = 0;
    waiting_ = false;
    stop_ = false;
}
