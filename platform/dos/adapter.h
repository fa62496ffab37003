// The PC's display adapter: 1 MB of display memory seen by the CPU through
// a 64 KB window at 0xA0000 (pcPeek and pcPoke reach it there), and its
// video BIOS beyond the mode set: the VESA extension's controller
// information (4F00h), mode information (4F01h), mode set (4F02h) and
// window control (4F05h). The adapter has two windows, A and B, each with
// attributes (bit 0 present, bit 1 readable, bit 2 writable) and a position
// in steps of the granularity; the CPU's writes go through the first
// writable window and its reads through the first readable one. In the
// standard modes (the BIOS mode set) both windows are at 0, so mode 19's
// 64,000 bytes are the window's first bytes.
//
// State belongs to the machine: pcReset puts the default adapter in; a
// test may then fit another (adapterReset). One thread.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t kAdapterWindow = 0xA0000;
inline constexpr uint32_t kAdapterWindowBytes = 0x10000;
inline constexpr uint32_t kAdapterMemoryBytes = 0x100000;

struct VesaMode {
    uint16_t number;
    uint16_t width, height;
    uint8_t bits;
};

struct VesaBios {
    bool present = true;
    std::vector<VesaMode> modes = {{0x100, 640, 400, 8}, {0x101, 640, 480, 8}};
    uint16_t granularityKb = 64;
    uint8_t windowA = 0x07, windowB = 0x00;
};

// The registers of a real-mode interrupt (the extender's 0x300 service).
struct PcRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, di = 0, es = 0;
};

void adapterReset(const VesaBios& bios);
// Interrupt 10h: function 0 (the standard mode set) and the VESA functions
// 4F00h, 4F01h, 4F02h and 4F05h; ax = 004Fh when a VESA call succeeds, 014Fh
// when it fails, and left alone for a function the BIOS does not have.
void adapterVideoBios(PcRegisters& r);
// What the standard mode set (pcSetVideoMode) does to the adapter: both
// windows at 0, the memory cleared.
void adapterStandardMode();
// The CPU's view of the window: offset 0 .. 0xFFFF.
uint8_t adapterWindowRead(uint32_t offset);
void adapterWindowWrite(uint32_t offset, uint8_t value);
// The whole display memory (tests, frame files).
const std::vector<uint8_t>& adapterMemory();
// The VESA mode set last, 0 after a standard mode set.
uint16_t adapterVesaMode();
