// HANDOVER - request/complete counters under one mutex (see handover.h).
#include "support/handover.h"

bool StepHandOver::runStep() {
    std::unique_lock lock(mutex_);
    if (stop_) return false;
    const uint64_t ticket = ++requested_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return completed_ >= ticket; });
    return true;
}

bool StepHandOver::awaitStep() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return completed_ < requested_ || stop_; });
    return completed_ < requested_;
}

void StepHandOver::stepDone() {
    std::lock_guard lock(mutex_);
    ++completed_;
    changed_.notify_all();
}

void StepHandOver::requestStop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
}

uint64_t StepHandOver::completed() const {
    std::lock_guard lock(mutex_);
    return completed_;
}
