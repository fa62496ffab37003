// MODEM - the command exchange with a modem before and after the link:
// reset, dial or wait for a ring and answer, read the modem's result lines,
// check the connect rate, hang up.
//
// Command texts use "^X" for a control character (its letter's code minus
// 64, so "^M" is a carriage return) and "~" for a pause of 15 ticks; after a
// "^M" with more text to come the modem's "OK" is awaited. Every wait is
// bounded in ticks (linkWait), and each asks whether the user has
// cancelled; a cancel ends the exchange quietly. Result lines go to the
// chat transcript. Runs on the connection's session thread (or a tool's one
// thread) while the link's receiver is stopped; the cancel flag may be set
// from any thread.
#pragma once

#include <cstdint>

// 0 when the user cancelled, else 1.
int modemSendCommand(const char* text);
// One result line into buffer (at most capacity - 1 characters and a NUL):
// its length with the CR (an empty line counts 1), or what came before
// 3 x wait polls of silence (0 when nothing).
int32_t modemReadLine(char* buffer, int32_t capacity, int32_t wait);
// 1 when an "OK" line comes within 5 lines.
int modemWaitOk();
int modemReset();
// Dials the current settings' number; 1 when connected, else the reason
// is shown in the error box (unless the user cancelled).
int modemDial();
// Waits for a ring and answers; as modemDial.
int modemAnswer();
// 1 on a CONNECT line at 9600 bit/s or more (or without a rate).
int modemWaitConnect();
void modemHangUp();

// Lets n ticks pass: on the session thread by serving the tick dispatch,
// elsewhere by sleeping a tick's time.
void linkWait(int32_t n);
// 1 once the user has cancelled (the link-cancel flag); it then forgets
// pending key presses and sets the session's cancelled flag.
int linkAbortRequested();
// Raised by the status box's Cancel or the application's close; lowered
// when a connection attempt starts.
void linkSetCancel(bool cancel);
