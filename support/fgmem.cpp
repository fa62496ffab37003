// FGMEM - every heap block of the game's modules is taken and given back
// here. The layer wraps the run time's allocator, refuses to free null and
// keeps one number, the memory budget, which is whatever was last set (it is
// not measured). Calls made while the background task of the coroutine mode
// runs go through BGMEM instead of straight to the allocator.
#include "support/fgmem.h"

#include "support/bgmem.h"
#include "support/err.h"
#include "support/timer.h"

#include <cstdlib>

namespace {
constexpr int32_t kDefaultBudget = 1048576;
int32_t budget = kDefaultBudget;
} // namespace

void* memAllocDirect(int32_t size) {
    if (size < 0) return nullptr;
    return std::malloc(size == 0 ? 1 : static_cast<size_t>(size));
}

void memFreeDirect(void* mem) {
    std::free(mem);
}

int32_t memAvailDirect() {
    return budget;
}

void* memAlloc(int32_t size) {
    return fgActive() ? memAllocDirect(size) : bgMemAlloc(size);
}

void* memAllocLarge(int32_t size) {
    return fgActive() ? memAllocDirect(size) : bgMemAllocLarge(size);
}

void memFree(void* mem) {
    ERR_ASSERT(mem != NULL, "FGMEM");
    if (fgActive())
        memFreeDirect(mem);
    else
        bgMemFree(mem);
}

void memSetAvail(int32_t bytes) {
    budget = bytes;
}

int32_t memAvail(int32_t) {
    return fgActive() ? memAvailDirect() : bgMemAvail();
}

void memReset() {
    budget = kDefaultBudget;
}
