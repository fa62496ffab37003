// The VGA and VESA modes' display (see vga.h).
#include "vdemo/vga.h"

#include "platform/dos/adapter.h"
#include "platform/dos/dpmi.h"
#include "platform/dos/pc.h"
#include "vdemo/engine.h"
#include "vdemo/palette.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Keeps a back buffer of one byte per pixel in ordinary memory and moves pixels between it and
// display memory, which the VESA modes reach through 64 KB banks. Setting a mode checks the VESA
// figures where needed, then allocates the buffer from the engine's current screen size; without a
// buffer the drawing calls return at once. Rectangle changes go through one row helper, which
// edits the back buffer in place but reads front rows out and writes them back. All of it shares
// one state record, including the bank each window shows.
constexpr uint32_t kBank = 0x10000;
constexpr int32_t kNoTable = -1;

// A fresh Vga{} sets both banks to -1, so the first access through a window has to position it.
struct Vga {
    int32_t factor = 1;                   // window positions per 64 KB bank
    uint8_t windowA = 0, windowB = 0;     // the mode information's attributes
    int32_t bank[2] = {-1, -1};           // the bank each window shows, -1 unknown
    uint8_t* back = nullptr;              // width x height bytes
    int32_t tableNumber = kNoTable;
    uint8_t* table = nullptr;
    bool vesa = false;
};

Vga v;

int32_t width() {
    return engineContext().screenWidth;
}

int32_t height() {
    return engineContext().screenHeight;
}

// The window for writing (attributes AND 5 = 5) or reading (AND 3 = 3).
int32_t windowFor(uint8_t bits) {
    // Attributes of 7 pass both tests, so reading and writing then share window 0 and its recorded
    // bank.
    if ((v.windowA & bits) == bits) return 0;
    if ((v.windowB & bits) == bits) return 1;
    return 0;
}

// The window at the bank holding `offset`; the offset within the window.
uint32_t reach(uint32_t offset, uint8_t bits) {
    // Outside VESA the offset is used as it is, so the whole screen must fit in one 64 KB bank. In
    // VESA, offset 70000 gives bank 1 and 4464 within it; with a factor of 16 the window is set to
    // position 16. The BIOS is called only when the bank changes.
    if (!v.vesa) return offset;
    const int32_t w = windowFor(bits), bank = int32_t(offset / kBank);
    if (v.bank[w] != bank) {
        PcRegisters r;
        r.ax = 0x4F05;
        r.bx = uint16_t(w);
        r.dx = uint16_t(bank * v.factor);
        dpmiRealModeInterrupt(0x10, r);
        v.bank[w] = bank;
    }
    return offset % kBank;
}

// n bytes of display memory from `offset`, split at the banks' ends.
void frontWrite(uint32_t offset, const uint8_t* bytes, uint32_t n) {
    while (n > 0) {
        // Ten bytes from offset 65530 go out as 6 at the end of bank 0, then 4 at the start of
        // bank 1.
        const uint32_t at = reach(offset, 5), part = std::min(n, kBank - at);
        for (uint32_t i = 0; i < part; ++i) pcPoke(kAdapterWindow + at + i, bytes[i]);
        offset += part, bytes += part, n -= part;
    }
}

void frontRead(uint32_t offset, uint8_t* bytes, uint32_t n) {
    while (n > 0) {
        const uint32_t at = reach(offset, 3), part = std::min(n, kBank - at);
        for (uint32_t i = 0; i < part; ++i) bytes[i] = pcPeek(kAdapterWindow + at + i);
        offset += part, bytes += part, n -= part;
    }
}

// A row of the buffer: read into `row`, changed, written back.
template <typename Change>
void eachRow(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, Change&& change) {
    // Kept between calls to spare an allocation per rectangle. The rectangle is not clipped here,
    // so it must already lie inside the screen.
    static std::vector<uint8_t> row;
    row.resize(size_t(w));
    for (int32_t r = 0; r < h; ++r) {
        const uint32_t offset = uint32_t(y + r) * uint32_t(width()) + uint32_t(x);
        if (buffer == kVlibBack) {
            change(v.back + offset, r);
        } else {
            frontRead(offset, row.data(), uint32_t(w));
            change(row.data(), r);
            frontWrite(offset, row.data(), uint32_t(w));
        }
    }
}

// The VESA BIOS's word for the mode, and its check: the window figures.
int32_t checkVesa(int32_t mode) {
    // The BIOS runs in real mode and can fill only memory it can address as segment and offset,
    // hence a DOS block.
    const uint32_t buffer = DosAlloc(512);
    bool ok = buffer != 0;
    if (ok) {
        PcRegisters r;
        r.ax = 0x4F00;
        r.es = uint16_t(buffer >> 4);
        r.di = uint16_t(buffer & 15);
        ok = dpmiRealModeInterrupt(0x10, r) && r.ax == 0x004F;
        // The first call left its results in the registers, so they are cleared before the second.
        r = PcRegisters{};
        r.ax = 0x4F01;
        r.cx = uint16_t(mode);
        r.es = uint16_t(buffer >> 4);
        r.di = uint16_t(buffer & 15);
        ok = ok && dpmiRealModeInterrupt(0x10, r) && r.ax == 0x004F;
        const uint16_t granularity = pcPeekWord(buffer + 4);
        // The granularity in KB must divide 64 so that each bank starts at a whole window
        // position: 4 gives a factor of 16.
        ok = ok && granularity > 0 && granularity <= 64 && 64 % granularity == 0;
        if (ok) {
            v.factor = 64 / granularity;
            v.windowA = pcPeek(buffer + 2);
            v.windowB = pcPeek(buffer + 3);
        }
        DosFree(buffer);
    }
    if (!ok) SetLastError(3, "Video mode %xh not supported.\n", unsigned(mode));
    return ok ? 0 : -1;
}

} // namespace

bool vgaMode(int32_t mode) {
    return mode == 19 || mode == 256 || mode == 257;
}

int32_t vgaSetMode(int32_t mode) {
    // The old buffer and table are freed first, so a failed mode change leaves no buffer and
    // drawing does nothing.
    vgaRelease();
    v = Vga{};
    if (mode == 19) {
        pcSetVideoMode(19);
    } else {
        if (checkVesa(mode) != 0) return -1;
        PcRegisters r;
        r.ax = 0x4F02;
        r.bx = uint16_t(mode);
        if (!dpmiRealModeInterrupt(0x10, r) || r.ax != 0x004F) {
            SetLastError(3, "Video mode %xh not supported.\n", unsigned(mode));
            return -1;
        }
        v.vesa = true;
    }
    // The screen size must be set before this call and stay the same while the buffer lives, since
    // row offsets are worked out from it again each time.
    v.back = static_cast<uint8_t*>(EngineAlloc(width() * height()));
    if (!v.back) {
        SetLastError(3, "Could not allocate for screen buffer\n");
        return -1;
    }
    return 0;
}

void vgaRelease() {
    EngineFree(v.back);
    EngineFree(v.table);
    v = Vga{};
}

void vgaCopy(const Bitmap* source, int32_t sx, int32_t sy, VlibBuffer buffer, int32_t dx, int32_t dy, int32_t w,
             int32_t h, int32_t transparent) {
    if (!v.back || source->bits != 8) return;
    eachRow(buffer, dx, dy, w, h, [&](uint8_t* row, int32_t r) {
        const uint8_t* from = source->pixels + size_t(sy + r) * size_t(source->stride) + size_t(sx);
        // A negative value means no colour is transparent, so whole rows can be copied.
        if (transparent < 0) {
            std::memcpy(row, from, size_t(w));
            return;
        }
        for (int32_t i = 0; i < w; ++i)
            if (from[i] != transparent) row[i] = from[i];
    });
}

void vgaFill(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t value) {
    if (!v.back) return;
    // Up to 256 this is a plain fill with the low byte, so 256 itself fills with colour 0.
    if (value <= 256) {
        eachRow(buffer, x, y, w, h, [&](uint8_t* row, int32_t) { std::memset(row, value & 0xFF, size_t(w)); });
        return;
    }
    // Above that, the low byte picks the shade table and bits 8-12 the level: 0x0A03 is table 3 at
    // level 10.
    const int32_t number = value & 0xFF, level = value >> 8 & 31;
    if (number != v.tableNumber) {
        EngineFree(v.table);
        // Cleared before loading, so that after a failure the next fill tries again instead of
        // using a table that is not there.
        v.tableNumber = kNoTable;
        if (LoadShadeTable("zeph.pal", &v.table, number) != 0) return;
        v.tableNumber = number;
    }
    eachRow(buffer, x, y, w, h, [&](uint8_t* row, int32_t) {
        // Each colour has 32 entries, one per level: pixel 7 at level 10 becomes entry 234.
        for (int32_t i = 0; i < w; ++i) row[i] = v.table[row[i] * 32 + level];
    });
}

void vgaMirror(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (v.back) eachRow(buffer, x, y, w, h, [&](uint8_t* row, int32_t) { std::reverse(row, row + w); });
}

void vgaPresent(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!v.back) return;
    for (int32_t r = 0; r < h; ++r) {
        const uint32_t offset = uint32_t(y + r) * uint32_t(width()) + uint32_t(x);
        frontWrite(offset, v.back + offset, uint32_t(w));
    }
}

void vgaCopyRuns(const int32_t* runs, int32_t count) {
    if (!v.back) return;
    const uint32_t size = uint32_t(width()) * uint32_t(height());
    uint32_t at = 0;
    // Runs alternate between skipping and copying, skip first, and continue across row ends. With
    // 10, 5, 20, 3 the bytes 10-14 and 35-37 are copied. Negative runs count as 0, and the last is
    // cut at the screen's end.
    for (int32_t i = 0; i < count && at < size; ++i) {
        const uint32_t n = std::min(uint32_t(std::max(runs[i], 0)), size - at);
        if (i % 2) frontWrite(at, v.back + at, n);
        at += n;
    }
}

void vgaFadeIn() {
    const uint8_t* target = engineContext().screenPalette;
    if (!target) return;
    uint8_t work[768] = {};
    // Each component climbs by 2 and stops at its target, so dark ones finish early; 32 steps
    // cover values up to 64.
    for (int32_t step = 0; step < 32; ++step) {
        for (int32_t i = 0; i < 768; ++i) work[i] = uint8_t(std::min(work[i] + 2, int32_t(target[i])));
        LoadPalette(0, 256, work, true);
    }
    LoadPalette(0, 256, target, true);
}

void vgaFadeOut() {
    uint8_t work[768];
    // Starts from the colours the DAC holds now, so a fade from a partly faded screen does not
    // jump.
    std::memcpy(work, pcDac(), sizeof work);
    for (int32_t step = 0; step < 32; ++step) {
        for (uint8_t& c : work) c = uint8_t(std::max(c - 2, 0));
        LoadPalette(0, 256, work, true);
    }
}

uint8_t vgaPixel(VlibBuffer buffer, int32_t x, int32_t y) {
    if (!v.back || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    const uint32_t offset = uint32_t(y) * uint32_t(width()) + uint32_t(x);
    if (buffer == kVlibBack) return v.back[offset];
    uint8_t p;
    // This may move a window, but the recorded bank moves with it, so later writes still land
    // correctly.
    frontRead(offset, &p, 1);
    return p;
}
