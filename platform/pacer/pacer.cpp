// The timer library (see pacer.h).
//
// State: the table of sources (counter, current id, worker thread), the
// period, the fault switches and the load count, all under one mutex. A
// worker sleeps on a condition variable until its next due time so that
// stopping it never waits a whole period; a stop flag per source ends it.
#include "platform/pacer/pacer.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kBasePeriodMicros = 1000000 / kPacerTicksPerSecond;
constexpr int32_t kMinPeriodMicros = 20000;
constexpr int32_t kMaxPeriodMicros = 50000;

struct Source {
    std::atomic<int32_t>* counter = nullptr;
    int32_t id = 0;
    bool stop = false;
    std::thread worker;
};

struct PacerState {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::unique_ptr<Source>> sources;
    int32_t nextId = 1;
    int32_t periodMicros = kBasePeriodMicros;
    int32_t loadCount = 0;
    bool loadFails = false;
    bool startFails = false;
    bool manual = false;
};

PacerState& state() {
    static PacerState s;
    return s;
}

// The worker of one source: due times advance by whole periods from the
// start, so a late wake-up is made good by the next one.
void runSource(Source* source) {
    PacerState& s = state();
    std::unique_lock lock(s.mutex);
    auto due = Clock::now();
    for (;;) {
        due += std::chrono::microseconds(s.periodMicros);
        if (s.wake.wait_until(lock, due, [source] { return source->stop; })) return;
        source->counter->fetch_add(1);
    }
}

// Detaches the source from the table; the caller joins its worker unlocked.
std::unique_ptr<Source> takeSource(PacerState& s, std::vector<std::unique_ptr<Source>>::iterator it) {
    std::unique_ptr<Source> source = std::move(*it);
    s.sources.erase(it);
    source->stop = true;
    return source;
}

void finish(std::vector<std::unique_ptr<Source>>& stopped) {
    state().wake.notify_all();
    for (auto& source : stopped) {
        if (source->worker.joinable()) source->worker.join();
    }
}

int32_t StartTimer(std::atomic<int32_t>* counter) {
    PacerState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.startFails || counter == nullptr) return 0;
    const int32_t id = s.nextId++;
    for (auto& source : s.sources) {
        if (source->counter == counter) {
            source->id = id;  // the same source under its new id
            return id;
        }
    }
    auto source = std::make_unique<Source>();
    source->counter = counter;
    source->id = id;
    if (!s.manual) source->worker = std::thread(runSource, source.get());
    s.sources.push_back(std::move(source));
    return id;
}

void StopTimer(int32_t timerId) {
    PacerState& s = state();
    std::vector<std::unique_ptr<Source>> stopped;
    {
        std::lock_guard lock(s.mutex);
        for (auto it = s.sources.begin(); it != s.sources.end(); ++it) {
            if ((*it)->id == timerId) {
                stopped.push_back(takeSource(s, it));
                break;
            }
        }
    }
    finish(stopped);
}

int AdjustTimer(int32_t value) {
    PacerState& s = state();
    std::lock_guard lock(s.mutex);
    if (value > kPacerMaxAdjustMicros || value < -kPacerMaxAdjustMicros) return 0;
    const int32_t period = s.periodMicros + value;
    if (period < kMinPeriodMicros || period > kMaxPeriodMicros) return 0;
    s.periodMicros = period;
    return 1;
}

constexpr PacerLibrary kLibrary{StartTimer, StopTimer, AdjustTimer};

void stopAll() {
    PacerState& s = state();
    std::vector<std::unique_ptr<Source>> stopped;
    {
        std::lock_guard lock(s.mutex);
        while (!s.sources.empty()) stopped.push_back(takeSource(s, s.sources.end() - 1));
    }
    finish(stopped);
}

}  // namespace

const PacerLibrary* pacerLoad(const char* name) {
    PacerState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.loadFails || name == nullptr) return nullptr;
    if (std::strcmp(name, "pacer32.dll") != 0 && std::strcmp(name, "pacer95.dll") != 0) return nullptr;
    ++s.loadCount;
    return &kLibrary;
}

void pacerUnload() { stopAll(); }

int32_t pacerLoadCount() {
    std::lock_guard lock(state().mutex);
    return state().loadCount;
}

int32_t pacerActiveSources() {
    std::lock_guard lock(state().mutex);
    return static_cast<int32_t>(state().sources.size());
}

int32_t pacerPeriodMicros() {
    std::lock_guard lock(state().mutex);
    return state().periodMicros;
}

void pacerSetLoadFails(bool fails) {
    std::lock_guard lock(state().mutex);
    state().loadFails = fails;
}

void pacerSetStartFails(bool fails) {
    std::lock_guard lock(state().mutex);
    state().startFails = fails;
}

void pacerUseManualClock(bool manual) {
    std::lock_guard lock(state().mutex);
    state().manual = manual;
}

void pacerAdvance(int32_t n) {
    PacerState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.manual) return;
    for (auto& source : s.sources) source->counter->fetch_add(n);
}

void pacerReset() {
    stopAll();
    PacerState& s = state();
    std::lock_guard lock(s.mutex);
    s.periodMicros = kBasePeriodMicros;
    s.loadCount = 0;
    s.loadFails = false;
    s.startFails = false;
    s.manual = false;
}
