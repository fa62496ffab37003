// The display adapter (see adapter.h).
#include "platform/dos/adapter.h"

#include "platform/dos/pc.h"

#include <algorithm>

namespace {

// All of the adapter's state. Programs reach the memory through two movable windows, each starting
// at its own position.
struct Adapter {
    VesaBios bios;
    std::vector<uint8_t> memory = std::vector<uint8_t>(kAdapterMemoryBytes);
    uint32_t position[2] = {0, 0}; // windows A and B, in bytes
    uint16_t vesaMode = 0;
};

Adapter a;

const VesaMode* findMode(uint16_t number) {
    // Only the low nine bits name the mode, so a request with flag bits still matches: 0x8101
    // finds mode 0x101.
    for (const VesaMode& mode : a.bios.modes)
        if (mode.number == (number & 0x1FF)) return &mode;
    return nullptr;
}

// The window whose attributes have `bits`: A first, then B; -1 for none.
int window(uint8_t bits) {
    // All the asked bits must be set. With attributes 3 for A and 5 for B, reads (3) go through A
    // and writes (5) through B.
    if ((a.bios.windowA & bits) == bits) return 0;
    if ((a.bios.windowB & bits) == bits) return 1;
    return -1;
}

void pokeBytes(uint32_t address, const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) pcPoke(address + uint32_t(i), p[i]);
}

// 4F00h: "VESA", version 1.2, the memory in 64 KB blocks.
void controllerInfo(uint32_t address) {
    uint8_t block[256] = {'V', 'E', 'S', 'A', 0x02, 0x01};
    // The size in 64 KB units: 1 MB would give 16.
    block[18] = uint8_t(kAdapterMemoryBytes >> 16);
    pokeBytes(address, block, sizeof block);
}

// 4F01h: the mode information block's fields the engine reads and the size.
void modeInfo(const VesaMode& mode, uint32_t address) {
    uint8_t block[256] = {};
    // Stores the low byte first, the order a PC program reads a word in.
    const auto put16 = [&](int at, uint16_t v) {
        block[at] = uint8_t(v);
        block[at + 1] = uint8_t(v >> 8);
    };
    put16(0, 0x001B); // supported, colour, graphics
    block[2] = a.bios.windowA;
    block[3] = a.bios.windowB;
    put16(4, a.bios.granularityKb);
    put16(6, 64);
    // A window that does not exist reports segment 0.
    put16(8, a.bios.windowA & 1 ? 0xA000 : 0);
    put16(10, a.bios.windowB & 1 ? 0xA000 : 0);
    // Bytes to a row: 640 pixels of 8 bits take 640, of 16 bits 1280.
    put16(16, uint16_t(mode.width * mode.bits / 8));
    put16(18, mode.width);
    put16(20, mode.height);
    block[25] = mode.bits;
    pokeBytes(address, block, sizeof block);
}

} // namespace

void adapterReset(const VesaBios& bios) {
    a = Adapter{};
    a.bios = bios;
}

void adapterVideoBios(PcRegisters& r) {
    const uint8_t ah = uint8_t(r.ax >> 8), al = uint8_t(r.ax);
    if (ah == 0) {
        pcSetVideoMode(al);
        return;
    }
    // AX is left as it was, so a caller looking for 4Fh in AL sees that there is no VESA support.
    if (ah != 0x4F || !a.bios.present) return;
    // Real-mode address: segment 0x2000 with offset 0x0010 gives 0x20010.
    const uint32_t buffer = uint32_t(r.es) * 16 + r.di;
    bool ok = false;
    switch (al) {
    case 0x00:
        controllerInfo(buffer);
        ok = true;
        break;
    case 0x01:
        if (const VesaMode* mode = findMode(r.cx)) {
            modeInfo(*mode, buffer);
            ok = true;
        }
        break;
    case 0x02:
        if (findMode(r.bx)) {
            a.vesaMode = r.bx & 0x1FF;
            a.position[0] = a.position[1] = 0;
            // Bit 15 of the mode number asks to keep the memory's contents; without it the screen
            // starts cleared.
            if (!(r.bx & 0x8000)) std::fill(a.memory.begin(), a.memory.end(), uint8_t(0));
            ok = true;
        }
        break;
    case 0x05: {
        const uint8_t which = uint8_t(r.bx);
        // DX counts in steps of the granularity: 2 with 64 KB steps is byte 131072.
        const uint32_t at = uint32_t(r.dx) * a.bios.granularityKb * 1024;
        // Only setting a window (BH = 0) is supported; a start beyond the memory fails and leaves
        // the window where it was.
        if (uint8_t(r.bx >> 8) == 0 && which < 2 && at < kAdapterMemoryBytes) {
            a.position[which] = at;
            ok = true;
        }
        break;
    }
    default: break;
    }
    // 4Fh in AL says the call is known; AH is 0 for success and 1 for failure.
    r.ax = ok ? 0x004F : 0x014F;
}

// Clears memory, mode and window positions but keeps the BIOS description, which only adapterReset
// replaces.
void adapterStandardMode() {
    a.position[0] = a.position[1] = 0;
    a.vesaMode = 0;
    std::fill(a.memory.begin(), a.memory.end(), uint8_t(0));
}

uint8_t adapterWindowRead(uint32_t offset) {
    const int w = window(3);
    // Without a readable window the address is set just past the memory, so the range check below
    // answers 0xFF for this case too.
    const uint32_t at = w < 0 ? kAdapterMemoryBytes : a.position[w] + offset;
    return offset < kAdapterWindowBytes && at < kAdapterMemoryBytes ? a.memory[at] : 0xFF;
}

void adapterWindowWrite(uint32_t offset, uint8_t value) {
    // Chosen apart from the read window, so a program can read at one position and write at
    // another. Writes that hit no memory are dropped.
    const int w = window(5);
    const uint32_t at = w < 0 ? kAdapterMemoryBytes : a.position[w] + offset;
    if (offset < kAdapterWindowBytes && at < kAdapterMemoryBytes) a.memory[at] = value;
}

const std::vector<uint8_t>& adapterMemory() {
    return a.memory;
}

uint16_t adapterVesaMode() {
    return a.vesaMode;
}
