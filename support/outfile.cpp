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
// The game's own saves in its home tree go through fileSaveBegin and
// fileSaveEnd of support/file, on DOS paths; this is the same idea for the
// host paths the tools are given. No state.
#include "support/outfile.h"

#include "platform/fs/dosfs.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool failed(OutFile& file, int error, std::string* why) {
    if (file.fd >= 0) ::close(file.fd);
    if (!file.temp.empty()) ::unlink(file.temp.c_str());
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
    file.temp.clear();
    return true;
}

bool outFileSave(const std::string& target, std::span<const uint8_t> bytes, std::string* why) {
    OutFile file;
    if (!outFileBegin(file, target, why)) return false;
    outFileWrite(file, bytes.data(), bytes.size());
    return outFileEnd(file, true, why);
}
