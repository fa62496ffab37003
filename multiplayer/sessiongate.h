// SESSIONGATE - how the main thread holds the connection's session thread
// quiet and lets it go again, and how the thread is asked to stop.
//
// The session thread passes the gate once a tick (passTick). While holds
// are counted it sleeps in the gate until the last hold is dropped or a stop
// is asked; otherwise it sleeps one tick, or less when a hold or a stop
// comes. The count, the waiting mark and the stop request are one state
// under one mutex with a condition variable, so a release that comes before
// the thread has gone to sleep is seen by its predicate and never lost.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class SessionGate {
public:
    void hold();
    // Drops one hold when asked; 1 when the thread was held and is resumed
    // now, else -1.
    int release(bool drop);
    void requestStop();
    // The session thread's tick: false once a stop is asked.
    bool passTick(std::chrono::nanoseconds tick);
    // True while the session thread sleeps held.
    bool held();
    // A fresh gate for the next connection.
    void reset();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    int32_t holds_ = 0;
    bool waiting_ = false;
    bool stop_ = false;
};
