// ERR - error reporting for the game and the paint program.
//
// errFlag is the soft error protocol: a caller clears it, runs a sequence of
// library calls and tests it afterwards. errReport names a text, a module and
// a line but shows nothing; with isError set it raises the flag. Assertions
// are fatal.
#include "support/err.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

int errFlag = 0;

void errClear() { errFlag = 0; }

void errReport(const char*, const char*, int, int isError) {
    if (isError) errFlag = 1;
}

void errAssertFail(const char* expr, const char* module, unsigned line) {
    std::fprintf(stderr, "Assertion %s failed:  %s @%u\n", expr, module, line);
    std::exit(EXIT_FAILURE);
}

// The boxes and the console are written to stderr until the window layer
// provides them.
void errFatalBox(int stringId) { std::fprintf(stderr, "Error: string %d\n", stringId); }

int errBox(int stringId) {
    std::fprintf(stderr, "Error: string %d\n", stringId);
    return 1;
}

int errorBox(const char* text) {
    std::fprintf(stderr, "Error: %s\n", text);
    return 1;
}

void dbgPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void dbgLog(const char*, ...) {}

void dbgDumpBytes(const char*, const void*, int, int) {}
