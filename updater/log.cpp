// The debug log's one file handle. Lines are written as given (they carry
// their own line ends) and flushed, so a crash keeps what came before it.
#include "updater/log.h"

#include "platform/fs/dosfs.h"

#include <cstdarg>
#include <fcntl.h>
#include <cstdio>
#include <unistd.h>

namespace {

std::FILE* logFile = nullptr;

} // namespace

void updaterOpenLog() {
    updaterCloseLog();
    std::string host;
    if (!fsResolve("\\MERKPatch.log", false, host)) return;
    const int fd = fsOpenRegular(host, O_WRONLY | O_TRUNC);
    if (fd < 0) return;
    logFile = ::fdopen(fd, "w");
    if (!logFile) {
        ::close(fd);
        return;
    }
    updaterLog("MERK Patch log:\n");
}

void updaterCloseLog() {
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
}

bool updaterLogOpen() { return logFile != nullptr; }

void updaterLog(const char* format, ...) {
    if (!logFile) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(logFile, format, args);
    va_end(args);
    std::fflush(logFile);
}
