// TIMER - the tick scheduler. For now only what the layers below the
// scheduler call: the foreground test and the tick service.
#include "support/timer.h"

#include "platform/win/sysinfo.h"

namespace {
int taskLevel = -1;
}

int timerIsWin32s() { return winIsWin32s(); }

int fgActive() { return (timerIsWin32s() && taskLevel >= 0) ? 0 : 1; }

void timerTickService() {}
