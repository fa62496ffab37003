// The engine's PC hardware layer: the timer chip's channel 2 as a free-running
// 16-bit counter, the BIOS tick (interrupt 0x1C) that extends it in the
// engine's timer slots, the keyboard layer (interrupts 9 and 5, a ring of
// scan codes, Num Lock off while it runs) and the VGA DAC and retrace, all
// through the PC's ports and vectors (platform/dos).
//
// State: the keyboard layer's mode, ring, key states, re-entry flag, saved
// vectors and Num Lock; the saved tick vector. The handlers run at interrupt
// time on the one thread and touch only the slots, the ring's write side,
// the BIOS data area and the re-entry flag.
#pragma once

#include <cstdint>

// Channel 2 free-running from 65535, gate on.
void PitArm();
// The channel's count: latched, then low and high byte.
uint16_t PitRead();

// The tick handler on interrupt 0x1C; hooking also clears every timer slot.
void TimerHook();
void TimerUnhook();

// Mode 2: handlers on interrupts 9 (scan codes into the ring, the BIOS
// buffer kept empty) and 5 (Print Screen does nothing); mode 1: none. Both
// switch Num Lock off for the run.
void InstallKeyboard(int32_t mode);
void KeyboardRestore();
// The scan codes the ring received since installation, oldest first (the
// demo reads none; tests do).
int32_t KeyboardRingCount();
uint8_t KeyboardRingAt(int32_t index);

// Waits for the start of a vertical retrace.
void VgaWaitRetrace();
// Loads `count` DAC entries from `first` with the table's red, green, blue.
void VgaSetDac(int32_t first, int32_t count, const uint8_t* table);
