// The engine's start-up, shut-down and services: the engine context (mode,
// screen, palette, frame callback), the floating-point check, memory with a
// size header and a running total, DOS memory through DPMI, the timer slots
// measured on the timer chip, and the last-error record every loader fills.
//
// State is this module's: the context, the timer slots, the live blocks and
// the figures of memory, what StartEngine installed (for StopEngine) and the
// last error; engineReset puts it all back for tests. One thread; the timer
// tick (pchw) only adds to the slots.
//
// Memory: every block carries a 16-byte prefix whose last word is the
// header (size including the prefix in bits 0-23, 0xC0000000 while live;
// 0xA0000000 once freed), so blocks are 16-byte aligned. The engine keeps
// the set of live blocks: freeing a pointer that is not in it (a foreign
// pointer, a block freed before) gives -1 and touches nothing.
#pragma once

#include <cstdint>

// StartEngine's codes.
inline constexpr int32_t kEngineOk = 0;
inline constexpr int32_t kEngineFailed = -1;    // driver, mode or buffers
inline constexpr int32_t kEngineNoMode = -2;    // mode 0 and none set
inline constexpr int32_t kEngineLowMemory = -3; // less physical memory than asked
inline constexpr int32_t kEngineNoFpu = -4;

// The engine's version: 1.4, revision '9'.
inline constexpr float kEngineVersion = 1.4f;
inline constexpr char kEngineRevision = '9';

struct Instance;
using FrameCallback = void (*)(Instance* instance, int32_t after);

struct EngineContext {
    int32_t currentMode = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t screenBits = 0;
    int32_t screenPitch = 0;
    uint8_t* screenPalette = nullptr; // 768 bytes, 6 bits per component
    FrameCallback frameCallback = nullptr;
    int32_t colourKey = 0;
    int32_t shadeMax = 0;
};

struct LastError {
    char text[256];
    int32_t level; // 0 note, 3 error
};

EngineContext& engineContext();
// Whether the current mode is one of the Verite board's (128 to 131).
bool engineVeriteMode();

// mode: 128-131 the Verite modes (131: 1024 x 768, 16 bits), 19 the VGA's
// 320 x 200 x 8, 256 and 257 the VESA modes (640 x 400 and 640 x 480 x 8),
// 0 or less keeps the current mode. One of the codes above.
int32_t StartEngine(int32_t mode, int32_t timerHook, int32_t keyboardMode, int32_t minimumPhysical);
// Removes the driver, sets text mode (mode 3) when toText, unhooks the timer
// and gives the keyboard back. 0.
int32_t StopEngine(int32_t toText);

// Zeroed, 16-byte aligned memory; null for 0 or less, 16 MB or more, or when
// the heap has none.
void* EngineAlloc(int32_t size);
// 0 (also for null); -1 for a pointer that is not a live block.
int32_t EngineFree(void* block);
// The bytes live, prefixes included.
int32_t EngineAllocatedTotal();

// Conventional memory below 1 MB: the linear address, or 0; DosFree 0 or -1.
uint32_t DosAlloc(int32_t size);
int32_t DosFree(uint32_t address);
// Reads the DPMI figures and probes conventional memory; the bytes of it free.
int32_t MemoryInit();
// The figures of the last MemoryInit; returns the allocated total.
int32_t MemoryInfo(int32_t* dos, int32_t* physical, int32_t* virt);

// Seconds since the slot's last reading; slots -6 to 2 (the demo uses 0, the
// renderer -1), any other 0. Readings under 12 counts apart give 0 and leave
// the slot alone, so short intervals add up.
float GetTimerSeconds(int32_t slot);
// The tick's part: every slot + 0x10000. Hooking the timer clears them.
void engineTimerTick();
void engineClearTimerSlots();

// Formats the last error's text (printf-style) and sets its level; the level.
int32_t SetLastError(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
const LastError& engineLastError();

// Back to the state before any start-up, every block released (tests).
void engineReset();
