// The timer library: periodic sources that add 1 to a counter of the caller's
// 30 times a second, loaded by name the way the game loads its timer library.
//
// pacerLoad binds the three entry points; a source is one thread on the
// steady clock that sleeps until its next due time, so ticks do not drift
// with scheduling delays. There is at most one source per counter: starting
// a counter that is already ticking hands out a new id for the same source
// and retires the old id (stopping a retired id does nothing), so nested
// starts never double the rate. AdjustTimer changes the period of every
// source.
//
// For tests the manual clock replaces the threads: sources then tick only on
// pacerAdvance. Load and start failures can be forced. Entry points are
// thread-safe; the counters are written with atomic adds.
#pragma once

#include <atomic>
#include <cstdint>

inline constexpr int32_t kPacerTicksPerSecond = 30;
// The largest period change in microseconds that AdjustTimer accepts at once.
inline constexpr int32_t kPacerMaxAdjustMicros = 5000;

// The library's entry points, as the game binds them.
struct PacerLibrary {
    // Starts a source that increments *counter; its id, 0 on failure.
    int32_t (*StartTimer)(std::atomic<int32_t>* counter);
    void (*StopTimer)(int32_t timerId);
    // Lengthens (positive) or shortens the period by value microseconds; 0
    // when the value is refused (beyond kPacerMaxAdjustMicros, or a period
    // outside 20-50 ms would result).
    int (*AdjustTimer)(int32_t value);
};

// Loads the library by file name ("pacer32.dll", "pacer95.dll"); nullptr for
// any other name or while a load failure is forced.
const PacerLibrary* pacerLoad(const char* name);
// Frees the library: every source stops.
void pacerUnload();
// How many times the library was loaded since the last reset.
int32_t pacerLoadCount();
// Sources now ticking.
int32_t pacerActiveSources();
// The current period in microseconds.
int32_t pacerPeriodMicros();

// Test controls.
void pacerSetLoadFails(bool fails);
void pacerSetStartFails(bool fails);
// On: no threads; sources tick only through pacerAdvance.
void pacerUseManualClock(bool manual);
// Under the manual clock: n ticks for every source.
void pacerAdvance(int32_t n);
// Stops every source and clears faults, the manual clock, the period and the load count.
void pacerReset();
