// TIMER - the tick scheduler over the timer library (see timer.cpp).
#pragma once

#include <atomic>
#include <cstdint>

class StepHandOver;

// The background task under Win32s: the physics body, or none for the
// default task of the intro and the scenes.
using TimerTask = void (*)();

// 1 when the platform reports Win32s.
int timerIsWin32s();
// 0 only under Win32s while a step of the background task runs; else 1.
int fgActive();
// When the foreground runs and ticks are pending, run the tick dispatch.
void timerTickService();

// The timer library, reference counted.
int timerLoadLibrary();
int timerStart();
void timerStop();
int timerBegin(TimerTask task);
void timerShutdown();
void timerUnloadIfIdle();
int timerAcquire();
void timerRelease();
int32_t timerStartRaw(std::atomic<int32_t>* counter);
void timerStopRaw(int32_t timerId);
void timerAdjust(int32_t value);

// Working off ticks. One thread dispatches at a time: a call made while
// another thread's dispatch runs returns at once.
void timerDispatch();
void timerStepTask();
void timerYield(int32_t n);
void timerHoldSteps();
void timerRunHeldSteps();

// The physics thread's side of the step hand-over; nullptr when no thread
// exists (steps then do nothing). Set only while no dispatch runs.
void timerSetPhysics(StepHandOver* handOver);
// Headless runners: each step runs step() on the dispatching thread instead
// of being handed over; nullptr hands steps over again. Set only while no
// dispatch runs.
void timerSetInlineStep(TimerTask step);

// Observers for the race loop and tests.
int timerIsRunning();
int32_t timerPendingTicks();
int32_t timerLoadedCount();
// Back to the state at program start; frees the library (tests).
void timerReset();
