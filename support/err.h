// ERR - the soft error flag, library error reports, fatal assertions and the
// user's message boxes (see err.cpp).
#pragma once

#include <cstdint>

// 0 = no error, 1 = an error was reported. Raised by errReport and directly by
// library routines on failure; cleared only by errClear.
extern int errFlag;

void errClear();
void errReport(const char* text, const char* module, int line, int isError);
[[noreturn]] void errAssertFail(const char* expr, const char* module, unsigned line);

// Message boxes: errFatalBox and errBox show a string-table text under the
// game's title (errFatalBox then posts the quit message with a failure
// code); errorBox shows a given text, system-modal, under the caption "Error".
void errFatalBox(int stringId);
int errBox(int stringId);
int errorBox(const char* text);

// Debug console output (cut at 255 characters); dbgLog and dbgDumpBytes discard what they are
// given.
void dbgPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dbgLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dbgDumpBytes(const char* label, const void* buffer, int length, int perLine);

// A failed assertion ends the program with the expression, the module and
// the source line of the assertion.
#define ERR_ASSERT(expr, module)                                                                   \
    do {                                                                                           \
        if (!(expr)) errAssertFail(#expr, module, __LINE__);                                       \
    } while (0)
