// A recording stand-in for the multiplayer services of the support library:
// every call is appended to calls() as a short text ("mpStatusClose"); the
// session-thread answer is a settable field.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "support/calllog_testing.h"
#include "support/netsvc.h"

class RecordingNet : public NetServices, public CallLog {
public:
    // Whether the calling thread counts as the session thread.
    std::atomic<bool> sessionThread{false};

    void mpStatusClose() override { note("mpStatusClose"); }
    bool onSessionThread() override { return sessionThread.load(); }
};
