// The multimedia clock: milliseconds since an arbitrary start, wrapping at
// 32 bits. Tests install a manual clock they step themselves.
#pragma once

#include <cstdint>

uint32_t winTimeGetTime();
// Replaces the clock (null: the system's steady clock again).
void winSetClock(uint32_t (*clock)());
