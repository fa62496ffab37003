// The emulated PC (see pc.h). All state is one file-static record, replaced
// whole by pcReset.
#include "platform/dos/pc.h"

#include "platform/dos/adapter.h"
#include "platform/dos/dpmi.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace {

// The VGA's vertical refresh, and the part of each frame spent in retrace.
constexpr uint64_t kFrameCounts = kPcTimerHz / 70;
// A frame is 17,045 counts and retrace its last 1,065, so retrace begins at phase 15,980.
constexpr uint64_t kRetraceCounts = kFrameCounts / 16;

// Head and tail hold offsets from 0x400, not addresses: the ring of 16 words lies at 0x41E to
// 0x43D.
constexpr uint32_t kKeyHead = 0x41A;
constexpr uint32_t kKeyTail = 0x41C;
constexpr uint32_t kShiftState = 0x417;
constexpr uint16_t kKeyBufferStart = 0x1E;
constexpr uint16_t kKeyBufferEnd = 0x3E;

void biosTick() {}
void biosKeyboard();
void biosPrintScreen();

struct Pit {
    uint16_t reload = 0; // 0 counts as 65536
    uint64_t start = 0;  // when the gate last opened
    uint16_t held = 0;   // the count while the gate is shut
    bool gate = false;
    bool writeHigh = false;
    bool readHigh = false;
    bool latched = false;
    uint16_t latch = 0;
    uint8_t low = 0;
};

struct Machine {
    PcMachine config;
    std::chrono::steady_clock::time_point powerOn = std::chrono::steady_clock::now();
    uint64_t now = 0;
    uint64_t ticks = 0; // ticks due so far
    bool interruptsOn = true;
    bool inInterrupt = false;
    bool tickPending = false;
    bool keyPending = false;
    std::array<PcHandler, 256> vectors{};
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x100000);
    Pit pit;
    uint8_t portB = 0;
    uint8_t keyData = 0;
    uint8_t videoMode = 3;
    uint8_t dacIndex = 0;
    int dacComponent = 0;
    std::array<uint8_t, 768> dac{};
    std::vector<std::string> log;
    bool tracing = false;
    std::vector<std::string> trace;
};

Machine m;

void note(const char* format, unsigned a, unsigned b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    m.log.emplace_back(text);
}

void traced(const char* dir, uint16_t port, uint8_t value) {
    if (!m.tracing) return;
    char text[32];
    std::snprintf(text, sizeof text, "%s %x %02x", dir, unsigned(port), unsigned(value));
    m.trace.emplace_back(text);
}

// While inInterrupt is set runTo returns at once, so time stands still for the handler and no
// other interrupt nests inside it, even if it reads ports or the clock. An empty vector is
// skipped.
void raise(int vector) {
    const PcHandler handler = m.vectors[vector];
    if (!handler) return;
    m.inInterrupt = true;
    handler();
    m.inInterrupt = false;
}

// Delivers what is pending and every tick due up to `target`, each at its time.
void runTo(uint64_t target) {
    if (m.inInterrupt) return;
    if (m.interruptsOn) {
        // The flag is cleared before the handler runs. It is one flag, not a count, so three ticks
        // that fall due with interrupts off give a single call here.
        if (m.tickPending) {
            m.tickPending = false;
            raise(0x1C);
        }
        if (m.keyPending) {
            m.keyPending = false;
            raise(9);
        }
    }
    // Ticks are counted even with interrupts off, which keeps later ones on schedule. The clock is
    // set to the tick's own time before the handler runs: a target of 3 * 65536 + 5 calls it at
    // 65536, 131072 and 196608, and the clock then ends at 196613.
    while ((m.ticks + 1) * kPcTickCounts <= target) {
        ++m.ticks;
        if (m.now < m.ticks * kPcTickCounts) m.now = m.ticks * kPcTickCounts;
        if (m.interruptsOn) raise(0x1C);
        else m.tickPending = true;
    }
    if (m.now < target) m.now = target;
}

// Brings the machine up to the present.
void sync() {
    if (m.config.clock == PcClock::Host) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - m.powerOn).count();
        runTo(static_cast<uint64_t>(us) * kPcTimerHz / 1000000u);
    } else {
        // No time passes on the virtual clock here, but a pending tick or key still gets
        // delivered.
        runTo(m.now);
    }
}

uint16_t pitCount() {
    if (!m.pit.gate) return m.pit.held;
    const uint64_t n = m.pit.reload ? m.pit.reload : 65536;
    // The counter runs down from the reload value and starts over: with a reload of 1000, 1500
    // counts after the start it reads 500. A full 65536 reads as 0 in 16 bits.
    return static_cast<uint16_t>(n - (m.now - m.pit.start) % n);
}

void pitControl(uint8_t value) {
    if ((value >> 6) != 2) return; // only channel 2 is wired up
    // Zero access bits mean the latch command. A second latch is ignored until the first has been
    // read out, so a half-read value cannot change.
    if ((value & 0x30) == 0) {
        if (!m.pit.latched) {
            m.pit.latched = true;
            m.pit.latch = pitCount();
        }
        return;
    }
    m.pit.writeHigh = false;
    m.pit.readHigh = false;
    m.pit.latched = false;
}

// Takes the low byte, then the high: 0x34 and 0x12 give 0x1234. The old reload stays in force
// until the high byte arrives, and counting restarts from that moment.
void pitWrite(uint8_t value) {
    if (!m.pit.writeHigh) {
        m.pit.low = value;
        m.pit.writeHigh = true;
        return;
    }
    m.pit.writeHigh = false;
    m.pit.reload = static_cast<uint16_t>(value << 8 | m.pit.low);
    m.pit.held = m.pit.reload;
    m.pit.start = m.now;
}

uint8_t pitRead() {
    const uint16_t value = m.pit.latched ? m.pit.latch : pitCount();
    const bool high = m.pit.readHigh;
    m.pit.readHigh = !high;
    // The latch is released only after the high byte, so both halves come from the same count.
    if (high) m.pit.latched = false;
    return static_cast<uint8_t>(high ? value >> 8 : value);
}

void portB(uint8_t value) {
    const bool gate = value & 1;
    // Opening the gate restarts the count from the reload value. On closing, the count must be
    // taken before the gate flag changes, since pitCount returns the held value once the gate is
    // shut.
    if (gate && !m.pit.gate) m.pit.start = m.now;
    if (!gate && m.pit.gate) m.pit.held = pitCount();
    m.pit.gate = gate;
    m.portB = value;
}

// Returns the state from before the clock moves. At phase 100 it gives 0 and moves 15,880 counts
// to the start of retrace, so the next read gives 0x08. Inside a handler the clock does not move.
uint8_t retraceStatus() {
    const uint64_t phase = m.now % kFrameCounts;
    const bool retrace = phase >= kFrameCounts - kRetraceCounts;
    if (m.config.clock == PcClock::Virtual)
        runTo(m.now + (retrace ? kFrameCounts - phase : kFrameCounts - kRetraceCounts - phase));
    return retrace ? 0x08 : 0x00;
}

void biosKeyboard() {
    const uint8_t code = pcPortIn(0x60);
    const uint8_t b = pcPortIn(0x61);
    // Pulsing bit 7 acknowledges the key; writing the old value back leaves the timer gate in bit
    // 0 as it was.
    pcPortOut(0x61, b | 0x80);
    pcPortOut(0x61, b);
    // Codes from 0x80 up are key releases and are not buffered.
    if (code < 0x80) {
        const uint16_t tail = pcPeekWord(kKeyTail);
        uint16_t next = static_cast<uint16_t>(tail + 2);
        if (next >= kKeyBufferEnd) next = kKeyBufferStart;
        // A tail that would meet the head means full, because equal pointers mean empty; the ring
        // therefore holds 15 keys and further ones are dropped. The range tests keep a tail
        // altered by the program from directing the write outside the ring.
        if (next != pcPeekWord(kKeyHead) && tail >= kKeyBufferStart && tail < kKeyBufferEnd) {
            pcPokeWord(0x400u + tail, static_cast<uint16_t>(code << 8));
            pcPokeWord(kKeyTail, next);
        }
    }
    pcPortOut(0x20, 0x20);
}

void biosPrintScreen() {
    m.log.emplace_back("print screen");
}

} // namespace

void pcReset(const PcMachine& machine) {
    m = Machine{};
    m.config = machine;
    // Vectors are set directly, not through pcSetVector, so the log starts empty.
    m.vectors[5] = biosPrintScreen;
    m.vectors[9] = biosKeyboard;
    m.vectors[0x1C] = biosTick;
    // One byte is enough for each pointer, as the fresh memory already holds zero in the high
    // byte.
    m.memory[kKeyHead] = kKeyBufferStart;
    m.memory[kKeyTail] = kKeyBufferStart;
    m.memory[kShiftState] = machine.numLock ? 0x20 : 0;
    dpmiReset();
    adapterReset({});
}

const PcMachine& pcMachine() {
    return m.config;
}

uint64_t pcNow() {
    sync();
    return m.now;
}

void pcAdvance(uint64_t counts) {
    if (m.config.clock == PcClock::Virtual) runTo(m.now + counts);
}

uint8_t pcPortIn(uint16_t port) {
    sync();
    uint8_t value = 0xFF;
    switch (port) {
    case 0x42: value = pitRead(); break;
    case 0x60: value = m.keyData; break;
    case 0x61: value = m.portB; break;
    case 0x3DA: value = retraceStatus(); break;
    default: break;
    }
    traced("in", port, value);
    return value;
}

void pcPortOut(uint16_t port, uint8_t value) {
    // The step comes before the latch is taken, so the latched count already includes it.
    if (port == 0x43 && value == 0x80 && m.config.clock == PcClock::Virtual && !m.inInterrupt)
        runTo(m.now + m.config.countsPerLatch);
    sync();
    traced("out", port, value);
    switch (port) {
    case 0x42: pitWrite(value); break;
    case 0x43: pitControl(value); break;
    case 0x61: portB(value); break;
    case 0x3C8:
        m.dacIndex = value;
        m.dacComponent = 0;
        break;
    case 0x3C9:
        // The index wraps from 255 to 0 after blue, so the highest byte written is 255 * 3 + 2 =
        // 767.
        m.dac[m.dacIndex * 3 + m.dacComponent] = value & 0x3F;
        if (++m.dacComponent == 3) {
            m.dacComponent = 0;
            ++m.dacIndex;
        }
        break;
    default: break;
    }
}

PcHandler pcGetVector(int vector) {
    return vector >= 0 && vector < 256 ? m.vectors[vector] : nullptr;
}

void pcSetVector(int vector, PcHandler handler) {
    if (vector < 0 || vector >= 256) return;
    m.vectors[vector] = handler;
    note("set vector %02xh", static_cast<unsigned>(vector));
}

void pcInterruptsOff() {
    m.interruptsOn = false;
}

void pcInterruptsOn() {
    // The flag must be set first, or sync would leave the pending interrupts waiting.
    m.interruptsOn = true;
    sync();
}

uint8_t pcPeek(uint32_t address) {
    // Addresses below the window wrap to large unsigned values, so one comparison tests both ends.
    if (address - kAdapterWindow < kAdapterWindowBytes) return adapterWindowRead(address - kAdapterWindow);
    return address < m.memory.size() ? m.memory[address] : 0xFF;
}

void pcPoke(uint32_t address, uint8_t value) {
    if (address - kAdapterWindow < kAdapterWindowBytes) adapterWindowWrite(address - kAdapterWindow, value);
    else if (address < m.memory.size()) m.memory[address] = value;
}

uint16_t pcPeekWord(uint32_t address) {
    return static_cast<uint16_t>(pcPeek(address) | pcPeek(address + 1) << 8);
}

void pcPokeWord(uint32_t address, uint16_t value) {
    pcPoke(address, static_cast<uint8_t>(value));
    pcPoke(address + 1, static_cast<uint8_t>(value >> 8));
}

void pcInjectKey(uint8_t scanCode) {
    sync();
    m.keyData = scanCode;
    // Otherwise the key waits for the first runTo outside a handler with interrupts on.
    if (m.interruptsOn && !m.inInterrupt) raise(9);
    else m.keyPending = true;
}

std::vector<uint16_t> pcBiosKeys() {
    std::vector<uint16_t> keys;
    uint16_t at = pcPeekWord(kKeyHead);
    const uint16_t tail = pcPeekWord(kKeyTail);
    // The bound and the range test end the walk even if the program has stored pointers that never
    // meet.
    for (int n = 0; at != tail && n < 16; ++n) {
        if (at < kKeyBufferStart || at >= kKeyBufferEnd) break;
        keys.push_back(pcPeekWord(0x400u + at));
        at = static_cast<uint16_t>(at + 2 >= kKeyBufferEnd ? kKeyBufferStart : at + 2);
    }
    return keys;
}

void pcSetVideoMode(uint8_t mode) {
    sync();
    m.videoMode = mode;
    adapterStandardMode();
    note("int 10h set mode %02xh", mode);
}

uint8_t pcVideoMode() {
    return m.videoMode;
}

void pcKeyboardService(uint8_t function) {
    sync();
    note("int 16h function %02xh shift state %02xh", function, m.memory[kShiftState]);
}

uint16_t pcFpuInitStatus() {
    return m.config.fpu ? 0 : 0x5A5A;
}

void pcFpuSetControl(uint16_t word) {
    note("fpu control word %04xh", word);
}

const uint8_t* pcDac() {
    return m.dac.data();
}

const std::vector<std::string>& pcLog() {
    return m.log;
}

void pcTracePorts(bool on) {
    m.tracing = on;
}

const std::vector<std::string>& pcPortTrace() {
    return m.trace;
}

void pcClearTrace() {
    m.trace.clear();
}
