// The extender's DPMI services the engine calls, on the emulated PC: DOS
// memory blocks (0x100 allocate, 0x101 free) from a 640 KB conventional pool
// of which the first 64 KB belong to DOS, the free-memory information (0x500)
// and the version flags (0x400), the last two with settable figures, and
// real-mode interrupts (0x300) for the video BIOS. Blocks
// are first-fit in 16-byte paragraphs; each has a selector of its own. The
// pool lives in the machine's first megabyte (pcPeek/pcPoke). One thread.
#pragma once

#include "platform/dos/adapter.h"

#include <cstdint>

inline constexpr uint32_t kDpmiPoolStart = 0x10000;
inline constexpr uint32_t kDpmiPoolEnd = 0xA0000;

struct DpmiFigures {
    uint32_t freePages = 4096;     // 16 MB of physical memory free
    uint32_t linearPages = 8192;   // linear address space
    bool virtualMemory = false;
};

// Empties the pool (pcReset calls it) and sets the figures.
void dpmiReset(const DpmiFigures& figures = {});

// 0x100: true with the block's real-mode segment and its selector.
bool dpmiAllocDos(uint32_t paragraphs, uint16_t* segment, uint16_t* selector);
// 0x101: false for a selector that is not a live block.
bool dpmiFreeDos(uint16_t selector);
// 0x500: the 48-byte information block (largest free block, pages, ...).
void dpmiFreeInfo(uint8_t out[48]);
// 0x400: the flags word (bit 2: virtual memory supported).
uint16_t dpmiVersionFlags();
// 0x300: a real-mode interrupt with the registers; false for a vector the
// machine does not serve (it serves 0x10, the video BIOS).
bool dpmiRealModeInterrupt(uint8_t vector, PcRegisters& registers);
