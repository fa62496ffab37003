// Facts about the system the game runs on, as the original asked Windows.
#pragma once

#include <cstdint>

// 1 when the platform reports Win32s. Linux never is; tests turn the switch on
// to reach the background-task paths that exist only there.
int winIsWin32s();
void winSetWin32s(int on);

// The machine's memory as the game sizes its replay buffer by it: the
// physical memory in kilobytes and the page space still free in bytes
// (free memory and free swap). Zeros when the system will not say.
struct WinMemoryStatus {
    uint64_t totalPhysKb = 0;
    uint64_t availPageFileBytes = 0;
};
WinMemoryStatus winGlobalMemoryStatus();
