// The engine's services (see engine.h).
#include "vdemo/engine.h"

#include "platform/dos/dpmi.h"
#include "platform/dos/pc.h"
#include "platform/vlib/vlib.h"
#include "vdemo/driver.h"
#include "vdemo/bytes.h"
#include "vdemo/pchw.h"
#include "vdemo/vga.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

namespace {

// Sixteen bytes, though the header needs four, keep the block as aligned as the raw allocation
// before it.
constexpr int32_t kPrefix = 16;
constexpr uint32_t kLive = 0xC0000000u;
constexpr uint32_t kFreed = 0xA0000000u;
constexpr int32_t kSizeLimit = 0x1000000; // the header's 24 bits
// Slots -6 to 2 are stored at indices 0 to 8.
constexpr int32_t kSlotFirst = -6;
constexpr int32_t kSlotCount = 9;
// One count of the timer chip, 1/1193180 second.
constexpr float kSecondsPerCount = 8.380965152e-7f;

enum class Family { None, Verite, Stub };

// engineReset assigns a fresh Engine over this one, so a new field needs a default value here to
// be reset with the rest.
struct Engine {
    EngineContext context;
    std::array<uint32_t, kSlotCount> slots{};
    std::unordered_set<void*> live;
    int32_t allocatedTotal = 0;
    int32_t physicalFree = 0;
    int32_t virtualFree = 0;
    int32_t dosFree = 0;
    int32_t driverState = 0;
    Family family = Family::None;
    int32_t timerHooked = 0;
    int32_t keyboardMode = 0;
    LastError lastError{};
};

Engine e;

uint8_t* base(void* block) {
    return static_cast<uint8_t*>(block) - kPrefix;
}

void writeHeader(void* block, uint32_t word) {
    std::memcpy(static_cast<uint8_t*>(block) - 4, &word, 4);
}

uint32_t readHeader(void* block) {
    uint32_t word;
    std::memcpy(&word, static_cast<uint8_t*>(block) - 4, 4);
    return word;
}

int32_t clampBytes(uint64_t bytes) {
    return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(bytes);
}

struct ModeParameters {
    int32_t mode, width, height, bits;
};

// The modes: VGA 19, the Verite board's 128 to 131, the two families
// whose drivers draw nothing (136 to 139, 160 to 165; 136 is 565 wide), and
// the VESA modes 256 and 257.
constexpr ModeParameters kModes[] = {
    {19, 320, 200, 8},     {128, 512, 384, 16},  {129, 640, 400, 16}, {130, 640, 480, 16},
    {131, 1024, 768, 16},  {136, 565, 384, 16},  {137, 640, 400, 16}, {138, 640, 480, 16},
    {139, 800, 600, 16},   {160, 320, 240, 16},  {161, 400, 300, 16}, {164, 512, 384, 16},
    {165, 640, 480, 16},   {256, 640, 400, 8},   {257, 640, 480, 8},
};

// The display of a mode: the board's surfaces in the Verite modes, the
// VGA's or the VESA BIOS's mode set and the back buffer in 19, 256 and 257
// (vga.h), nothing for the drawing-less families. False for a mode the
// engine does not have or the VESA BIOS refuses.
bool setMode(int32_t mode) {
    for (const ModeParameters& p : kModes) {
        if (p.mode != mode) continue;
        EngineContext& c = e.context;
        c.currentMode = mode;
        c.screenWidth = p.width;
        c.screenHeight = p.height;
        c.screenBits = p.bits;
        c.screenPitch = p.width * p.bits / 8;
        // Pixel value 0 is the key in 16-bit modes, index 255 in 8-bit ones.
        c.colourKey = p.bits == 16 ? 0 : 0xFF;
        // StartEngine must have set the family before this point, as it decides whether the board
        // gets its surfaces.
        if (e.family == Family::Verite) vlibSetDisplay(0x80008, p.width, p.height);
        else if (vgaMode(mode)) return vgaSetMode(mode) == 0;
        return true;
    }
    SetLastError(3, "Video mode %xh not supported.\n", unsigned(mode));
    return false;
}

} // namespace

EngineContext& engineContext() {
    return e.context;
}

bool engineVeriteMode() {
    return e.context.currentMode >= 128 && e.context.currentMode <= 131;
}

int32_t StartEngine(int32_t mode, int32_t timerHook, int32_t keyboardMode, int32_t minimumPhysical) {
    // Cleared first, so that after an early return StopEngine does not undo hooks this start never
    // made.
    e.timerHooked = 0;
    e.keyboardMode = 0;
    if (pcFpuInitStatus() & 0xFF) return kEngineNoFpu;
    // The mask leaves 0x007F: the x87 exceptions stay masked, but the precision bits 8 and 9
    // become 0, which selects single precision.
    if (mode < 160 || mode > 165) pcFpuSetControl(0x037F & 0xFF);
    MemoryInit();
    // Each hook is recorded as it is made. A later failure returns without undoing it, so
    // StopEngine is still needed after an error code.
    if (timerHook) {
        TimerHook();
        e.timerHooked = 1;
    }
    if (keyboardMode == 1 || keyboardMode == 2) {
        InstallKeyboard(keyboardMode);
        e.keyboardMode = keyboardMode;
    }
    if (mode >= 128 && mode <= 131) {
        if (!vlibChipStart()) {
            SetLastError(3, "Rendition Verite board not found\n");
            return kEngineFailed;
        }
        e.family = Family::Verite;
        e.driverState = 2;
        InstallDriver(veriteDriver());
    } else if ((mode >= 136 && mode <= 139) || (mode >= 160 && mode <= 165)) {
        // No table is installed for these modes; drawing calls go to the one in place, which is
        // the empty one after StopEngine.
        e.family = Family::Stub;
        e.driverState = 2;
    } else if (e.driverState == 0) {
        e.driverState = 1;
    }
    // StopEngine leaves the context's mode and size alone, so a restart with mode 0 finds the
    // earlier ones and succeeds.
    if (mode <= 0) {
        const EngineContext& c = e.context;
        if (c.currentMode == 0 || c.screenWidth == 0 || c.screenHeight == 0) return kEngineNoMode;
    } else if (!setMode(mode)) {
        return kEngineFailed;
    }
    e.context.shadeMax = e.context.screenBits == 8 ? 31 : 255;
    e.lastError = LastError{};
    int32_t dos, physical, virt;
    MemoryInfo(&dos, &physical, &virt);
    // The low-memory code comes back with the mode set and the hooks in place; the engine is up
    // and still has to be stopped.
    return physical < minimumPhysical ? kEngineLowMemory : kEngineOk;
}

int32_t StopEngine(int32_t toText) {
    // The family must be tested before it is set to None below, or the chip would be left running.
    if (e.family == Family::Verite) vlibChipStop();
    RemoveDriver();
    vgaRelease();
    e.family = Family::None;
    if (toText) {
        pcSetVideoMode(3);
    }
    if (e.timerHooked == 1) {
        TimerUnhook();
        e.timerHooked = 0;
    }
    if (e.keyboardMode) {
        KeyboardRestore();
        e.keyboardMode = 0;
    }
    return 0;
}

void* EngineAlloc(int32_t size) {
    // The largest size accepted is 0xFFFFEF; with the prefix it makes 0xFFFFFF, the most that the
    // header's 24 bits hold.
    if (size <= 0 || size >= kSizeLimit - kPrefix) return nullptr;
    const int32_t whole = size + kPrefix;
    void* raw = ::operator new(static_cast<size_t>(whole), std::align_val_t(16), std::nothrow);
    if (!raw) return nullptr;
    std::memset(raw, 0, static_cast<size_t>(whole));
    void* block = static_cast<uint8_t*>(raw) + kPrefix;
    // A request for 100 bytes makes 116 in all, so its header is 0xC0000074.
    writeHeader(block, (uint32_t(whole) & 0xFFFFFF) | kLive);
    e.live.insert(block);
    e.allocatedTotal += whole;
    return block;
}

int32_t EngineFree(void* block) {
    if (!block) return 0;
    const auto it = e.live.find(block);
    // The set is searched before the header is read, so memory in front of a foreign or already
    // freed pointer is not touched.
    if (it == e.live.end()) return -1;
    const int32_t whole = static_cast<int32_t>(readHeader(block) & 0xFFFFFF);
    const int32_t total = e.allocatedTotal - whole;
    if (total < 0 || total > kSizeLimit) return -1;
    e.allocatedTotal = total;
    // The mark has to be written while the memory is still owned, before the delete.
    writeHeader(block, kFreed);
    e.live.erase(it);
    ::operator delete(base(block), std::align_val_t(16));
    return 0;
}

int32_t EngineAllocatedTotal() {
    return e.allocatedTotal;
}

uint32_t DosAlloc(int32_t size) {
    if (size < 0) return 0;
    uint16_t segment, selector;
    // Four bytes for the selector and 15 to round up make the 19: 1000 bytes take 63 paragraphs,
    // and 0 bytes still take one.
    if (!dpmiAllocDos((uint32_t(size) + 19) / 16, &segment, &selector)) return 0;
    const uint32_t linear = uint32_t(segment) * 16;
    // The selector goes into the first two bytes, low byte first, and the next two are zeroed.
    // DosFree reads it back from there.
    for (int i = 0; i < 4; ++i) pcPoke(linear + i, static_cast<uint8_t>(i < 2 ? selector >> (8 * i) : 0));
    return linear + 4;
}

int32_t DosFree(uint32_t address) {
    if (address < 4) return -1;
    // The block is released by its stored selector, so only the exact address DosAlloc returned
    // will do.
    return dpmiFreeDos(pcPeekWord(address - 4)) ? 0 : -1;
}

int32_t MemoryInit() {
    uint8_t info[48];
    dpmiFreeInfo(info);
    // The page count is taken as unsigned and widened before the multiplication, so a count of
    // 0xFFFFFFFF is cut to 0x7FFFFFFF bytes instead of wrapping.
    const uint64_t physical = uint64_t(uint32_t(leGet32(info + 20))) * 4096;
    e.physicalFree = clampBytes(physical);
    // Flag bit 2 tells that the host has virtual memory. The linear figure includes the physical
    // part: 8000 pages less 1000 leave 7000.
    if (dpmiVersionFlags() & 4) {
        const uint64_t linear = uint64_t(uint32_t(leGet32(info + 12))) * 4096;
        e.virtualFree = linear > physical ? clampBytes(linear - physical) : 0;
    } else {
        e.virtualFree = 0;
    }
    int32_t probes = 0;
    // Each probe is freed before the next, larger one, so the sizes do not add up. If 0, 4096 and
    // 8192 succeed and 12288 fails, three probes give 8192.
    for (int32_t n = 0;; n += 4096) {
        const uint32_t block = DosAlloc(n);
        if (!block) break;
        DosFree(block);
        ++probes;
    }
    e.dosFree = probes > 0 ? (probes - 1) * 4096 : 0;
    return e.dosFree;
}

int32_t MemoryInfo(int32_t* dos, int32_t* physical, int32_t* virt) {
    *dos = e.dosFree;
    *physical = e.physicalFree;
    *virt = e.virtualFree;
    return e.allocatedTotal;
}

float GetTimerSeconds(int32_t slot) {
    if (slot < kSlotFirst || slot >= kSlotFirst + kSlotCount) return 0;
    uint32_t& value = e.slots[static_cast<size_t>(slot - kSlotFirst)];
    const uint32_t c = PitRead();
    // The chip counts down, and a slot holds its last reading less 0x10000, plus 0x10000 for each
    // tick since. From a reading of 50000, one tick and a reading of 60000, d is 50000 - 60000 +
    // 65536 = 55536 counts.
    const int32_t d = static_cast<int32_t>(value - c + 0x10000u);
    // Returning before the slot is rewritten keeps the old starting point. A negative d, as when
    // the counter has wrapped but its tick has not yet been added, also ends here.
    if (d <= 11) return 0;
    value = c - 0x10000u;
    return static_cast<float>(d) * kSecondsPerCount;
}

void engineTimerTick() {
    // One tick is a full round of the 16-bit counter, so this carries into the slot what the
    // counter alone cannot show.
    for (uint32_t& slot : e.slots) slot += 0x10000u;
}

void engineClearTimerSlots() {
    e.slots.fill(0);
}

int32_t SetLastError(int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Text beyond 255 characters is cut, and the terminating zero is kept.
    std::vsnprintf(e.lastError.text, sizeof e.lastError.text, format, args);
    va_end(args);
    e.lastError.level = level;
    return level;
}

const LastError& engineLastError() {
    return e.lastError;
}

void engineReset() {
    // The blocks must go before the assignment below, which empties the set that knows them.
    // Interrupt hooks and the driver table are not undone here; that is StopEngine's work.
    for (void* block : e.live) ::operator delete(base(block), std::align_val_t(16));
    e = Engine{};
}
