// DPMI on the emulated PC (see dpmi.h).
#include "platform/dos/dpmi.h"

#include <cstring>
#include <map>

namespace {

struct Block {
    uint32_t start; // paragraph
    uint32_t paragraphs;
};

struct Pool {
    DpmiFigures figures;
    std::map<uint16_t, Block> blocks; // by selector
    uint16_t nextSelector = 0x100;
};

Pool pool;

// Shifting the bytes out one by one makes the result little-endian on any host.
void put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

void dpmiReset(const DpmiFigures& figures) {
    pool = Pool{};
    pool.figures = figures;
}

bool dpmiAllocDos(uint32_t paragraphs, uint16_t* segment, uint16_t* selector) {
    if (paragraphs == 0 || paragraphs > 0xFFFF) return false;
    uint32_t at = kDpmiPoolStart / 16;
    // Blocks by start address, to find the first gap that fits.
    std::map<uint32_t, uint32_t> used;
    for (const auto& [sel, block] : pool.blocks) used[block.start] = block.paragraphs;
    // The map runs in address order and live blocks never overlap, so `start` is never below `at`
    // and the subtraction cannot wrap. With one block of 0x10 paragraphs at 0x1000, a request for
    // 0x20 finds a gap of 0 there and moves on to 0x1010.
    for (const auto& [start, length] : used) {
        if (start - at >= paragraphs) break;
        at = start + length;
    }
    // This also covers the space after the last block; a refusal leaves the pool and both outputs
    // untouched.
    if (at + paragraphs > kDpmiPoolEnd / 16) return false;
    uint16_t sel = pool.nextSelector;
    while (pool.blocks.count(sel)) sel = static_cast<uint16_t>(sel + 8);
    pool.nextSelector = static_cast<uint16_t>(sel + 8);
    pool.blocks[sel] = {at, paragraphs};
    *segment = static_cast<uint16_t>(at);
    *selector = sel;
    return true;
}

bool dpmiFreeDos(uint16_t selector) {
    return pool.blocks.erase(selector) == 1;
}

void dpmiFreeInfo(uint8_t out[48]) {
    // Fields not filled in below stay at -1, which is DPMI's mark for a value that is not
    // available.
    std::memset(out, 0xFF, 48);
    put32(out + 0, pool.figures.freePages * 4096);
    put32(out + 4, pool.figures.freePages);
    put32(out + 8, pool.figures.freePages);
    put32(out + 12, pool.figures.linearPages);
    put32(out + 20, pool.figures.freePages);
}

uint16_t dpmiVersionFlags() {
    return pool.figures.virtualMemory ? 0x05 : 0x01;
}

bool dpmiRealModeInterrupt(uint8_t vector, PcRegisters& registers) {
    if (vector != 0x10) return false;
    adapterVideoBios(registers);
    return true;
}
