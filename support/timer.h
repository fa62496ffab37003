// TIMER - the tick scheduler over the outside timer library (see timer.cpp).
#pragma once

// 1 when the platform reports Win32s.
int timerIsWin32s();
// 0 only under Win32s while a step of the background task runs; else 1.
int fgActive();
// When the foreground runs and ticks are pending, run the tick dispatch.
void timerTickService();
