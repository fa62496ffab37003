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

#define ERR_ASSERT(expr, module, line)                                                             \
    do {                                                                                           \
        if (!(expr)) errAssertFail(#expr, module, line);                                           \
    } while (0)
