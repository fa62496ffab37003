// ERR - error reporting for the game and the paint program.
//
// errFlag is the soft error protocol: a caller clears it, runs a sequence of
// library calls and tests it afterwards. errReport names a text, a module and
// a line but shows nothing; with isError set it raises the flag. Assertions
// are fatal.
#include "support/err.h"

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
