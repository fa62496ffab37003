// TIMER - the tick scheduler.
//
// The timer library adds 1 to the pending-tick counter 30 times a second from
// its own thread. Wherever time may have passed, a thread calls the tick
// service, and timerDispatch works off at most 3 owed ticks: for each it polls
// input and pumps one window message while a race or a scene is on, services
// sound and the serial link (the tick hook table), and hands one step to the
// background task unless a held section or an outer dispatch is in progress.
// Steps owed inside a held section are run when it ends.
//
// The background task is the physics thread, reached through a StepHandOver
// that keeps the dispatching thread blocked for the step; under Win32s it is a
// coroutine on a stack of its own (ucontext), entered by timerStepTask and
// left by timerYield. A headless runner may instead have each step run on the
// dispatching thread itself (timerSetInlineStep): the step falls at the same
// point of the dispatch as a handed-over one, since the hand-over keeps the
// dispatcher blocked for the step anyway.
//
// State: TimerState below, initial values as at program start (timerReset).
// Every field is atomic because the main thread, the session thread, the
// palette-fade callback and the timer library all touch them; the scheduler's
// logic itself takes no lock, and the hand-over is its only synchronisation.
// One thread at a time works off ticks: a dispatch entered on a second thread
// while another thread's dispatch runs returns at once (its ticks are taken by
// the running one), so the tick services never run on two threads together
// and no tick is worked off twice. Re-entry on the same thread keeps the depth
// rule. Under Win32s, timerYield outside a step of the task returns at once,
// as there is no task context to return to. A timer library that loads but
// cannot start its source fails timerStart, so no session runs without ticks.
// The library is reference counted: timerStart/timerStop for sessions,
// timerAcquire/timerRelease for the replay window's own counter.
#include "support/timer.h"

#include <ucontext.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/pacer/pacer.h"
#include "platform/win/sysinfo.h"
#include "support/err.h"
#include "support/handover.h"
#include "support/netsvc.h"
#include "support/shellsvc.h"
#include "support/tickhooks.h"

namespace {

constexpr int32_t kTicksPerDispatch = 3;
constexpr int32_t kOwedAtRest = -2;
// The coroutine's own stack. Larger than the 32 KB the task needs natively,
// so that sanitizer builds have room too.
constexpr size_t kTaskStackBytes = 256 * 1024;

struct TimerState {
    std::atomic<int32_t> running{0};
    std::atomic<int32_t> depth{-1};
    // Rests at -2 between held sections: a section adds 1 for itself and its
    // last test takes 1 more. Starting at the same value keeps the first
    // section from running a step that no tick owed.
    std::atomic<int32_t> owedSteps{kOwedAtRest};
    std::atomic<int32_t> taskLevel{-1};
    std::atomic<int32_t> timerID{0};
    std::atomic<int32_t> NumTimerLoaded{0};
    std::atomic<int32_t> total{0};
    std::atomic<int32_t> dispatched{0};
    std::atomic<int32_t> pending{0};
    std::atomic<const PacerLibrary*> library{nullptr};
    std::atomic<StepHandOver*> physics{nullptr};
    std::atomic<TimerTask> inlineStep{nullptr};
    // Set while some thread runs timerDispatch.
    std::atomic<bool> dispatching{false};
};

TimerState ts;

// How deep the calling thread is in timerDispatch.
thread_local int dispatchNesting = 0;

// The Win32s coroutine: contexts of the foreground and the task.
struct Coroutine {
    ucontext_t foreground{};
    ucontext_t task{};
    std::unique_ptr<char[]> stack;
    TimerTask body = nullptr;
    bool ready = false;
};

Coroutine co;

void note(const char* text, int line) { errReport(text, "TIMER", line, 0); }

void switchToTask() { swapcontext(&co.foreground, &co.task); }

void switchToForeground() { swapcontext(&co.task, &co.foreground); }

// Intro and scenes: the first step ends the foreground's stepping and stops
// the timer source (the library count is left to timerStop).
void defaultTask() {
    for (;;) {
        ts.taskLevel.store(-1);
        if (const PacerLibrary* lib = ts.library.load()) lib->StopTimer(ts.timerID.load());
        switchToForeground();
    }
}

// A task that returns is not entered again: each later step comes straight back.
void taskEntry() {
    co.body();
    for (;;) switchToForeground();
}

void timerInitCoroutine(TimerTask task) {
    co.body = task ? task : defaultTask;
    if (!co.stack) co.stack = std::make_unique<char[]>(kTaskStackBytes);
    getcontext(&co.task);
    co.task.uc_stack.ss_sp = co.stack.get();
    co.task.uc_stack.ss_size = kTaskStackBytes;
    co.task.uc_link = nullptr;
    makecontext(&co.task, taskEntry, 0);
    co.ready = true;
}

// The library calls of the replay window need it acquired.
void assertLoaded(unsigned line) {
    if (ts.NumTimerLoaded.load() <= 0) errAssertFail("NumTimerLoaded > 0", "TIMER", line);
}

void freeLibrary() {
    pacerUnload();
    ts.library.store(nullptr);
}

}  // namespace

int timerIsWin32s() { return winIsWin32s(); }

int fgActive() { return (timerIsWin32s() && ts.taskLevel.load() >= 0) ? 0 : 1; }

void timerTickService() {
    if (ts.taskLevel.load() < 0 && ts.pending.load() > 0) timerDispatch();
}

// A library already loaded is kept: starts nested in a loaded library never reload it.
int timerLoadLibrary() {
    if (ts.library.load()) return 1;
    const PacerLibrary* lib = pacerLoad(timerIsWin32s() ? "pacer32.dll" : "pacer95.dll");
    if (!lib || !lib->StartTimer || !lib->StopTimer || !lib->AdjustTimer) return 0;
    ts.library.store(lib);
    return 1;
}

int timerStart() {
    if (!timerLoadLibrary()) {
        note("Error, Timer DLL not Loaded", __LINE__);
        return 0;
    }
    const int32_t id = ts.library.load()->StartTimer(&ts.pending);
    if (id == 0) {
        // A source that never ticks would leave the session without input.
        note("Error, Timer not Started", __LINE__);
        return 0;
    }
    ts.timerID.store(id);
    ts.NumTimerLoaded.fetch_add(1);
    return 1;
}

void timerStop() {
    if (ts.timerID.load() == 0) errAssertFail("timerID != 0", "TIMER", __LINE__);
    const PacerLibrary* lib = ts.library.load();
    if (ts.NumTimerLoaded.load() == 1 && lib) lib->StopTimer(ts.timerID.load());
    ts.NumTimerLoaded.fetch_sub(1);
}

int timerBegin(TimerTask task) {
    ts.taskLevel.store(-1);
    if (!timerStart()) return 0;
    if (timerIsWin32s()) timerInitCoroutine(task);
    ts.running.store(1);
    ts.total.store(0);
    ts.dispatched.store(0);
    return 1;
}

void timerShutdown() {
    ts.running.store(0);
    freeLibrary();
    // Nothing is loaded any more: the next start loads afresh.
    ts.NumTimerLoaded.store(0);
}

void timerUnloadIfIdle() {
    if (ts.NumTimerLoaded.load() == 0) freeLibrary();
}

int timerAcquire() {
    if (!timerLoadLibrary()) return 1;
    ts.NumTimerLoaded.fetch_add(1);
    return 0;
}

void timerRelease() {
    assertLoaded(__LINE__);
    if (ts.NumTimerLoaded.fetch_sub(1) == 1) freeLibrary();
}

int32_t timerStartRaw(std::atomic<int32_t>* counter) {
    assertLoaded(__LINE__);
    return ts.library.load()->StartTimer(counter);
}

void timerStopRaw(int32_t timerId) {
    assertLoaded(__LINE__);
    ts.library.load()->StopTimer(timerId);
}

void timerAdjust(int32_t value) {
    const PacerLibrary* lib = ts.library.load();
    if (lib && lib->AdjustTimer(value)) return;
    char text[64];
    std::snprintf(text, sizeof text, "Large repeat value, possible bug, tick = %d", static_cast<int>(value));
    note(text, __LINE__);
}

void timerDispatch() {
    if (dispatchNesting == 0 && ts.dispatching.exchange(true)) return;
    ++dispatchNesting;
    ts.depth.fetch_add(1);
    ts.total.fetch_add(ts.pending.exchange(0));
    const int32_t owed = ts.total.load() - ts.dispatched.load();
    const int32_t n = std::min(owed, kTicksPerDispatch);
    const TickHooks& hooks = tickHooks();
    for (int32_t i = 0; i < n; ++i) {
        ts.owedSteps.fetch_add(1);
        if (shellScenePlaying() || shellSvc().isRacing()) {
            if (hooks.keyScan) hooks.keyScan();
            if (hooks.joyRead) hooks.joyRead();
            if (hooks.joyButtonEdges) hooks.joyButtonEdges();
            if (hooks.pumpMessage && !netSvc().onSessionThread()) hooks.pumpMessage();
        }
        if (hooks.sndTick) hooks.sndTick();
        if (hooks.linkReceiveTick) hooks.linkReceiveTick();
        if (hooks.linkSendTick) hooks.linkSendTick();
        if (ts.depth.load() == 0) {
            timerStepTask();
            ts.owedSteps.fetch_sub(1);
        }
        ts.dispatched.fetch_add(1);
    }
    ts.depth.fetch_sub(1);
    if (--dispatchNesting == 0) ts.dispatching.store(false);
}

void timerStepTask() {
    if (ts.taskLevel.fetch_add(1) + 1 == 0 && ts.running.load()) {
        if (timerIsWin32s()) {
            if (co.ready) switchToTask();
        } else if (TimerTask step = ts.inlineStep.load()) {
            step();
        } else if (StepHandOver* physics = ts.physics.load()) {
            physics->runStep();
        }
    }
    ts.taskLevel.fetch_sub(1);
}

void timerYield(int32_t n) {
    if (timerIsWin32s()) {
        if (!ts.running.load() || !co.ready || ts.taskLevel.load() < 0) return;
        for (int32_t i = 0; i < n; ++i) switchToForeground();
        return;
    }
    if (!netSvc().onSessionThread()) return;
    while (ts.pending.load() == 0) std::this_thread::yield();
    if (ts.taskLevel.load() < 0 && ts.pending.load() >= 1) timerDispatch();
}

void timerHoldSteps() {
    ts.depth.fetch_add(1);
    ts.owedSteps.fetch_add(1);
}

void timerRunHeldSteps() {
    while (ts.owedSteps.fetch_sub(1) >= 0) timerStepTask();
    ts.depth.fetch_sub(1);
}

void timerSetPhysics(StepHandOver* handOver) { ts.physics.store(handOver); }

void timerSetInlineStep(TimerTask step) { ts.inlineStep.store(step); }

int timerIsRunning() { return ts.running.load(); }

int32_t timerPendingTicks() { return ts.pending.load(); }

int32_t timerLoadedCount() { return ts.NumTimerLoaded.load(); }

void timerReset() {
    freeLibrary();
    ts.running.store(0);
    ts.depth.store(-1);
    ts.owedSteps.store(kOwedAtRest);
    ts.taskLevel.store(-1);
    ts.timerID.store(0);
    ts.NumTimerLoaded.store(0);
    ts.total.store(0);
    ts.dispatched.store(0);
    ts.pending.store(0);
    ts.physics.store(nullptr);
    ts.inlineStep.store(nullptr);
    ts.dispatching.store(false);
    co.ready = false;
    co.body = nullptr;
}
