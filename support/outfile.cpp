// OUTFILE - whole-file writes of the tools on host paths.
//
// A tool's output (an archive, a picture, a data tree's files) is written to
// a temporary file with a unique name in the target's folder and renamed over
// the target only after every byte was written and put on disc, so a full
// disc, a size limit or a killed run leaves the old file as it was and no
// cut-off file under the target's name. Something that is not a regular file
// where the target should be (a folder, a FIFO, a device such as /dev/full)
// is refused before anything is written. Each failure carries its reason
// (no space, is a folder, name too long) for the tool's message.
//
// A run ended by SIGTERM, SIGINT or SIGHUP (where the program keeps their
// default action) removes the temporary files it has open as it goes, so an
// interrupted run leaves the old target and nothing beside it.
//
// The game's own saves in its home tree go through fileSaveBegin and
// fileSaveEnd of support/file, on DOS paths; this is the same idea for the
// host paths the tools are given. State: the names of the open temporary
// files for the signal handler; main thread only.
#include "support/outfile.h"

#include "platform/fs/dosfs.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The open temporary files, as the signal handler reads them: a slot is in
// use while its first byte is not 0.
constexpr int kOpenSlots = 8;
char openTemps[kOpenSlots][4096];
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

void removeOpenTemps(int signal) {
    for (char* name : openTemps)
        if (name[0]) ::unlink(name);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Notes the temporary file for the handler (installed once, over the
// default action only).
void noteOpen(const std::string& temp) {
    static const bool installed = [] {
        for (const int sig : kEndSignals) {
            struct sigaction was {};
            if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_DFL) std::signal(sig, removeOpenTemps);
        }
        return true;
    }();
    (void)installed;
    for (char* name : openTemps) {
        if (name[0] || temp.size() >= sizeof openTemps[0]) continue;
        std::memcpy(name, temp.c_str(), temp.size() + 1);
        return;
    }
}

void noteClosed(const std::string& temp) {
    for (char* name : openTemps)
        if (name[0] && temp == name) name[0] = 0;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool failed(OutFile& file, int error, std::string* why) {
    if (file.fd >= 0) ::close(file.fd);
    if (!file.temp.empty()) ::unlink(file.temp.c_str());
    noteClosed(file.temp);
    file.fd = -1;
    file.temp.clear();
    *why = fsErrorText(error);
    return false;
}

} // namespace

bool outFileTargetOk(const std::string& target, std::string* why) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    *why = fsErrorText(S_ISDIR(st.st_mode) ? EISDIR : fsNotRegular);
    return false;
}

bool outFileBegin(OutFile& file, const std::string& target, std::string* why) {
    file = OutFile{target, {}, -1, 0};
    if (!outFileTargetOk(target, why)) return false;
    std::string temp = folderOf(target) + "/.torva-out-XXXXXX";
    file.fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (file.fd < 0) return failed(file, errno, why);
    file.temp = temp;
    noteOpen(temp);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.fd, 0666 & ~mask);
    return true;
}

void outFileWrite(OutFile& file, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (count > 0 && file.error == 0) {
        const ssize_t n = ::write(file.fd, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            outFileFailed(file);
            return;
        }
        p += n;
        count -= size_t(n);
    }
}

void outFileFailed(OutFile& file) {
    if (file.error == 0) file.error = errno ? errno : EIO;
}

bool outFileEnd(OutFile& file, bool ok, std::string* why) {
    if (file.fd < 0) return failed(file, EBADF, why);
    if (file.error) return failed(file, file.error, why);
    if (!ok) return failed(file, ECANCELED, why);
    if (::fsync(file.fd) != 0) return failed(file, errno, why);
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return failed(file, errno, why);
    if (::rename(file.temp.c_str(), file.target.c_str()) != 0) return failed(file, errno, why);
    noteClosed(file.temp);
    file.temp.clear();
    return true;
}

bool outFileSave(const std::string& target, std::span<const uint8_t> bytes, std::string* why) {
    OutFile file;
    if (!outFileBegin(file, target, why)) return false;
    outFileWrite(file, bytes.data(), bytes.size());
    return outFileEnd(file, true, why);
}
