// The PC hardware layer (see pchw.h).
#include "vdemo/pchw.h"

#include "platform/dos/pc.h"
#include "vdemo/engine.h"

#include <array>

namespace {

// These are addresses in the BIOS data area: the key buffer's head and tail words and the
// shift-state byte, where bit 0x20 is Num Lock.
constexpr uint32_t kKeyHead = 0x41A;
constexpr uint32_t kKeyTail = 0x41C;
constexpr uint32_t kShiftState = 0x417;
constexpr uint8_t kNumLock = 0x20;

struct Keyboard {
    int32_t mode = 0;
    std::array<uint8_t, 256> ring{};
    // Being 8 bits wide, it wraps from 255 to 0 with the ring. `received` keeps counting and so
    // tells whether the ring has filled.
    uint8_t write = 0;
    int32_t received = 0;
    std::array<uint8_t, 128> keyState{};
    bool inHandler = false;
    bool numLockWasOn = false;
    PcHandler savedKeyboard = nullptr;
    PcHandler savedPrintScreen = nullptr;
};

Keyboard keyboard;
PcHandler savedTick = nullptr;

void tickHandler() {
    // The counter restarts before the slots are advanced. The final write of 0x20 to port 0x20
    // signals the end of the interrupt.
    PitArm();
    engineTimerTick();
    pcPortOut(0x20, 0x20);
}

void keyboardHandler() {
    // A nested call leaves the ring and the keyboard ports alone and only signals the end of the
    // interrupt.
    if (!keyboard.inHandler) {
        keyboard.inHandler = true;
        const uint8_t code = pcPortIn(0x60);
        const uint8_t b = pcPortIn(0x61);
        // Raising and lowering the top bit of port 0x61 acknowledges the scan code to the
        // keyboard.
        pcPortOut(0x61, b | 0x80);
        pcPortOut(0x61, b);
        keyboard.ring[keyboard.write++] = code;
        ++keyboard.received;
        // Equal head and tail mean an empty BIOS buffer.
        pcPokeWord(kKeyHead, 30);
        pcPokeWord(kKeyTail, 30);
        keyboard.inHandler = false;
    }
    pcPortOut(0x20, 0x20);
}

void printScreenHandler() {
    volatile int passes = 0;
    while (passes < 2) passes = passes + 1;
}

} // namespace

void PitArm() {
    // Gate and speaker go off while the channel is reprogrammed. 0xB4 selects channel 2, low then
    // high byte, mode 2; the two 0xFF bytes load 65535, and only then is the gate opened.
    pcPortOut(0x61, pcPortIn(0x61) & ~3);
    pcPortOut(0x43, 0xB4);
    pcPortOut(0x42, 0xFF);
    pcPortOut(0x42, 0xFF);
    pcPortOut(0x61, pcPortIn(0x61) | 1);
}

uint16_t PitRead() {
    // The latch freezes the count, so both bytes belong to one moment although the counter runs
    // on.
    pcPortOut(0x43, 0x80);
    const uint8_t low = pcPortIn(0x42);
    const uint8_t high = pcPortIn(0x42);
    return static_cast<uint16_t>(high << 8 | low);
}

void TimerHook() {
    // The slots are cleared and the counter armed before the handler goes in, so the first tick
    // adds to a fresh state.
    engineClearTimerSlots();
    PitArm();
    pcInterruptsOff();
    savedTick = pcGetVector(0x1C);
    pcSetVector(0x1C, tickHandler);
    pcInterruptsOn();
}

void TimerUnhook() {
    // A null saved vector means the tick is not hooked, so a second call changes nothing.
    if (!savedTick) return;
    pcInterruptsOff();
    pcSetVector(0x1C, savedTick);
    savedTick = nullptr;
    pcInterruptsOn();
}

void InstallKeyboard(int32_t mode) {
    keyboard = Keyboard{};
    keyboard.mode = mode;
    keyboard.keyState.fill(1);
    // Num Lock has to be read before it is switched off below, or KeyboardRestore could not bring
    // it back.
    keyboard.numLockWasOn = pcPeek(kShiftState) & kNumLock;
    keyboard.savedKeyboard = pcGetVector(9);
    keyboard.savedPrintScreen = pcGetVector(5);
    if (mode == 2) {
        pcInterruptsOff();
        pcSetVector(9, keyboardHandler);
        pcSetVector(5, printScreenHandler);
        pcInterruptsOn();
    }
    pcPoke(kShiftState, pcPeek(kShiftState) & ~kNumLock);
    // Interrupt 16h function 1 follows the change so that the BIOS can take up the new shift
    // state.
    pcKeyboardService(1);
}

void KeyboardRestore() {
    keyboard.inHandler = false;
    if (keyboard.mode == 2) {
        pcInterruptsOff();
        pcSetVector(9, keyboard.savedKeyboard);
        pcSetVector(5, keyboard.savedPrintScreen);
        pcInterruptsOn();
    }
    if (keyboard.numLockWasOn) {
        pcPoke(kShiftState, pcPeek(kShiftState) | kNumLock);
        pcKeyboardService(1);
    }
    // Leaves mode 2, so a repeated restore does not write the vectors again.
    keyboard.mode = 0;
}

int32_t KeyboardRingCount() {
    return keyboard.received < 256 ? keyboard.received : 256;
}

uint8_t KeyboardRingAt(int32_t index) {
    // Once the ring is full, the next slot to be written holds the oldest code: after 300 codes
    // `write` is 44, and slot 44 holds code 44, counted from 0. `index` must be below
    // KeyboardRingCount().
    const int32_t first = keyboard.received < 256 ? 0 : keyboard.write;
    return keyboard.ring[static_cast<uint8_t>(first + index)];
}

void VgaWaitRetrace() {
    // Waits out a retrace already under way first, so the return falls at the start of one and not
    // somewhere inside it.
    while (pcPortIn(0x3DA) & 0x08) {
    }
    while (!(pcPortIn(0x3DA) & 0x08)) {
    }
}

void VgaSetDac(int32_t first, int32_t count, const uint8_t* table) {
    for (int32_t i = 0; i < count; ++i) {
        // The table's first triple goes to entry `first`; the table is not indexed by entry
        // number.
        pcPortOut(0x3C8, static_cast<uint8_t>(first + i));
        pcPortOut(0x3C9, table[3 * i]);
        pcPortOut(0x3C9, table[3 * i + 1]);
        pcPortOut(0x3C9, table[3 * i + 2]);
    }
}
