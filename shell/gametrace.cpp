/*
 * Writes formatted lines to one stream held for the whole process. A failed write neither stops
 * the trace nor reaches the caller of gameTrace: the first error is kept and comes out at
 * gameTraceClose. Opening a trace closes one still open and drops its error.
 */
#include "shell/gametrace.h"

#include "support/outfile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

std::FILE* traceFile = nullptr;
int traceError = 0; // errno of the first line that could not be written

void failed() {
    // EIO stands in when errno is 0, since a zero traceError means no failure.
    if (traceError == 0) traceError = errno ? errno : EIO;
}

} // namespace

bool gameTraceOpen(const std::string& path, std::string* why) {
    std::string ignored;
    gameTraceClose(&ignored);
    if (!outFileTargetOk(path, why)) return false;
    traceFile = std::fopen(path.c_str(), "w");
    if (!traceFile) *why = std::strerror(errno);
    return traceFile != nullptr;
}

bool gameTraceClose(std::string* why) {
    if (traceFile && std::fclose(traceFile) != 0) failed();
    traceFile = nullptr;
    const int error = traceError;
    traceError = 0;
    if (error) *why = std::strerror(error);
    return error == 0;
}

bool gameTraceOn() { return traceFile != nullptr; }

void gameTrace(const char* format, ...) {
    if (!traceFile) return;
    va_list args;
    va_start(args, format);
    if (std::vfprintf(traceFile, format, args) < 0) failed();
    va_end(args);
    if (std::fputc('\n', traceFile) == EOF || std::fflush(traceFile) != 0) failed();
}
