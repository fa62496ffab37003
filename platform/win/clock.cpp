// The multimedia clock over the steady clock, or a clock a test installed.
// The override is set before any thread reads the clock.
#include "platform/win/clock.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<uint32_t (*)()> override{nullptr};
} // namespace

uint32_t winTimeGetTime() {
    if (auto clock = override.load(std::memory_order_relaxed)) return clock();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void winSetClock(uint32_t (*clock)()) {
    override.store(clock, std::memory_order_relaxed);
}
