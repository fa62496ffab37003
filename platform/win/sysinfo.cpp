#include "platform/win/sysinfo.h"

#include <atomic>

namespace {
std::atomic<int> win32s{0};
}

int winIsWin32s() { return win32s.load(); }
void winSetWin32s(int on) { win32s.store(on ? 1 : 0); }
