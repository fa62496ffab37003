// The PC the logo demo's engine was written for, emulated: an I/O port bus
// with the timer chip's channel 2 (ports 0x42, 0x43, gated through 0x61),
// the interrupt controller's end-of-interrupt port (0x20), the keyboard
// controller (0x60, 0x61), the VGA DAC (0x3C8, 0x3C9) and status register
// (0x3DA); interrupt vectors with an interrupts-off flag; the BIOS data area
// (0x400-0x4FF) with the keyboard buffer; the BIOS video mode set and
// keyboard service; the display adapter with its memory window at 0xA0000
// and its VESA BIOS (adapter.h); and whether a floating-point unit is fitted.
//
// Time is counted in timer-chip input counts (1,193,180 a second) since
// power-on, on one of two clocks: the host's steady clock, or a virtual clock
// that moves only when told to (pcAdvance), on each latch of the timer (by a
// set step, so a program that only reads the clock still sees it move) and on
// each read of the VGA status register (to the next edge of the retrace
// signal, so a retrace wait always ends). The BIOS timer tick (vector 0x1C)
// comes every 65,536 counts; every interrupt is delivered synchronously, at
// its exact time, when the program next touches the machine, or when
// interrupts are turned back on. One thread.
//
// Every software interrupt, mode set and vector change is written to the
// machine's log; the ports' traffic goes to a separate trace that tests can
// turn on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kPcTimerHz = 1193180;
inline constexpr uint64_t kPcTickCounts = 65536;

// An interrupt handler: the machine calls it at interrupt time.
using PcHandler = void (*)();

enum class PcClock { Host, Virtual };

struct PcMachine {
    PcClock clock = PcClock::Host;
    // Virtual clock: counts that pass at each latch of the timer.
    uint64_t countsPerLatch = 0;
    bool fpu = true;
    bool numLock = true;
};

// Powers the machine on afresh: time 0, BIOS vectors and data area, empty log.
void pcReset(const PcMachine& machine = {});
const PcMachine& pcMachine();

// Counts since power-on (delivering any interrupt now due).
uint64_t pcNow();
// Virtual clock: lets counts pass, delivering each tick at its time.
void pcAdvance(uint64_t counts);

uint8_t pcPortIn(uint16_t port);
void pcPortOut(uint16_t port, uint8_t value);

PcHandler pcGetVector(int vector);
void pcSetVector(int vector, PcHandler handler);
void pcInterruptsOff();
// Turns interrupts back on and delivers what came meanwhile.
void pcInterruptsOn();

// The BIOS data area and the rest of the first megabyte as bytes.
uint8_t pcPeek(uint32_t address);
void pcPoke(uint32_t address, uint8_t value);
uint16_t pcPeekWord(uint32_t address);
void pcPokeWord(uint32_t address, uint16_t value);

// A key press or release arriving at the keyboard controller: interrupt 9.
void pcInjectKey(uint8_t scanCode);
// The BIOS keyboard buffer's words (ASCII low, scan code high), oldest first.
std::vector<uint16_t> pcBiosKeys();

// BIOS interrupt 0x10 function 0 and interrupt 0x16 with the function in AH.
void pcSetVideoMode(uint8_t mode);
uint8_t pcVideoMode();
void pcKeyboardService(uint8_t function);

// The coprocessor: after re-initialising it, the status word stored over a
// 0x5A5A pattern (0 when fitted); setting the control word is recorded.
uint16_t pcFpuInitStatus();
void pcFpuSetControl(uint16_t word);

// The DAC's 256 entries of red, green, blue (6 bits each).
const uint8_t* pcDac();

const std::vector<std::string>& pcLog();
// Port trace: "out 43 b4", "in 42 ff", in order, while on.
void pcTracePorts(bool on);
const std::vector<std::string>& pcPortTrace();
void pcClearTrace();
