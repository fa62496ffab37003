// A stand-in for the shell services, for tests of the layers that call them:
// the racing flag is settable (from any thread).
#pragma once

#include <atomic>

#include "support/shellsvc.h"

class RecordingShell : public ShellServices {
public:
    std::atomic<int> racing{0};

    int isRacing() override { return racing.load(); }
};
