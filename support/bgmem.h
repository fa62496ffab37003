// BGMEM - allocator calls made on the foreground's behalf while the
// background task of the coroutine mode runs (see bgmem.cpp).
#pragma once

#include <cstdint>

void* bgMemAllocLarge(int32_t size);
void* bgMemAlloc(int32_t size);
void bgMemFree(void* mem);
int32_t bgMemAvail();
