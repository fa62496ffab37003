// FGMEM - heap blocks and the memory budget (see fgmem.cpp).
#pragma once

#include <cstdint>

// A size of 0 is taken as 1, so success never returns null.
void* memAlloc(int32_t size);
void* memAllocLarge(int32_t size);
// Freeing null is a fatal assertion.
void memFree(void* mem);
// The budget the replay recorder sizes its buffer from; 1048576 at start.
void memSetAvail(int32_t bytes);
int32_t memAvail(int32_t ignored);
void memReset();

// The allocator calls themselves; BGMEM runs them on the foreground's behalf.
void* memAllocDirect(int32_t size);
void memFreeDirect(void* mem);
int32_t memAvailDirect();
