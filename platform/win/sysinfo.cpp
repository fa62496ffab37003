/*
 * Reports the Win32s switch, off until set, and the machine's memory from Linux's sysinfo.
 */
#include "platform/win/sysinfo.h"

#include <sys/sysinfo.h>

#include <atomic>

namespace {
std::atomic<int> win32s{0};
}

int winIsWin32s() { return win32s.load(); }
void winSetWin32s(int on) { win32s.store(on ? 1 : 0); }

WinMemoryStatus winGlobalMemoryStatus() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return {};
    // sysinfo counts in blocks of mem_unit bytes.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    return {uint64_t{info.totalram} * unit / 1024, (uint64_t{info.freeram} + info.bufferram + info.freeswap) * unit};
}
