#include "shell/gametrace.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::FILE* traceFile = nullptr;

} // namespace

bool gameTraceOpen(const std::string& path) {
    gameTraceClose();
    traceFile = std::fopen(path.c_str(), "w");
    return traceFile != nullptr;
}

void gameTraceClose() {
    if (traceFile) std::fclose(traceFile);
    traceFile = nullptr;
}

bool gameTraceOn() { return traceFile != nullptr; }

void gameTrace(const char* format, ...) {
    if (!traceFile) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(traceFile, format, args);
    va_end(args);
    std::fputc('\n', traceFile);
    std::fflush(traceFile);
}
