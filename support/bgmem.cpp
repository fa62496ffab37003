// BGMEM - the allocator calls of FGMEM for the background task. Each one
// asserts that the background task, not the foreground, is calling, and runs
// the allocator through fgCall. Only the coroutine mode (Win32s) reaches
// these; they are entered from that one task, one call at a time.
#include "support/bgmem.h"

#include "support/bgfile.h"
#include "support/err.h"
#include "support/fgmem.h"
#include "support/timer.h"

namespace {

intptr_t allocRoutine(void* size) {
    return reinterpret_cast<intptr_t>(memAllocDirect(*static_cast<int32_t*>(size)));
}

void* callAlloc(int32_t size) {
    return reinterpret_cast<void*>(fgCall(allocRoutine, &size));
}

} // namespace

void* bgMemAllocLarge(int32_t size) {
    ERR_ASSERT(!fgActive(), "BGMEM");
    return callAlloc(size);
}

void* bgMemAlloc(int32_t size) {
    ERR_ASSERT(!fgActive(), "BGMEM");
    return callAlloc(size);
}

void bgMemFree(void* mem) {
    ERR_ASSERT(!fgActive(), "BGMEM");
    fgCall(
        [](void* m) -> intptr_t {
            memFreeDirect(m);
            return 0;
        },
        mem);
}

int32_t bgMemAvail() {
    ERR_ASSERT(!fgActive(), "BGMEM");
    return static_cast<int32_t>(
        fgCall([](void*) -> intptr_t { return memAvailDirect(); }, nullptr));
}
