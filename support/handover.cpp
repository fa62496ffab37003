// HANDOVER - request/complete counters, spin then sleep (see handover.h).
//
// Every change is made under the mutex and followed by a notify, and a
// sleeper tests its condition under the same mutex before it waits, so a
// change can never fall between the test and the sleep. Spinners only read
// the atomics; the acquire loads pair with the writers' release of the
// mutex, so a requester sees all of its step's writes once completed_ covers
// its ticket.
#include "support/handover.h"

namespace {

// One turn of a busy wait: tells the processor that this is a spin loop.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

constexpr int kSpinsPerClockRead = 64;

}  // namespace

template <typename Ready>
void StepHandOver::waitUntil(Ready ready) {
    if (ready()) return;
    if (spin_.count() > 0) {
        const auto until = std::chrono::steady_clock::now() + spin_;
        do {
            for (int i = 0; i < kSpinsPerClockRead; ++i) {
                relax();
                if (ready()) return;
            }
        } while (std::chrono::steady_clock::now() < until);
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, ready);
}

template <typename Change>
void StepHandOver::publish(Change change) {
    {
        std::lock_guard lock(mutex_);
        change();
    }
    changed_.notify_all();
}

bool StepHandOver::runStep() {
    uint64_t ticket = 0;
    bool stopping = false;
    publish([&] {
        stopping = stop_.load();
        if (!stopping) {
            ticket = requested_.load() + 1;
            requested_.store(ticket);
        }
    });
    if (stopping) return false;
    waitUntil([&] { return completed_.load(std::memory_order_acquire) >= ticket; });
    return true;
}

bool StepHandOver::awaitStep() {
    auto pending = [&] {
        return completed_.load(std::memory_order_relaxed) < requested_.load(std::memory_order_acquire);
    };
    waitUntil([&] { return pending() || stop_.load(std::memory_order_acquire); });
    return pending();
}

void StepHandOver::stepDone() {
    publish([&] { completed_.store(completed_.load() + 1, std::memory_order_release); });
}

void StepHandOver::requestStop() {
    publish([&] { stop_.store(true, std::memory_order_release); });
}

uint64_t StepHandOver::completed() const { return completed_.load(std::memory_order_acquire); }
