// datpack - DAT archives from the command line.
//
// Works on host paths with plain POSIX file descriptors (not the game's DOS
// drive layer), and on the index through support/datindex, the same reader
// and writer the game uses, so an archive datpack lists is one the game can
// open. A new archive is written to a temporary file beside the target and
// renamed over it only when complete: a failed run leaves what was there.
#include "tools/datpack/datpack.h"

#include "support/datindex.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kCopyBlock = 65536;

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads until count bytes or the end of the file; -1 on an error.
int32_t fdRead(int32_t fd, void* buffer, int32_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += int32_t(n);
    }
    return done;
}

// Writes every byte: 0, or 1 when the rest cannot be written.
int32_t fdWrite(int32_t fd, const void* buffer, int32_t count) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;
        done += int32_t(n);
    }
    return 0;
}

// Copies exactly size bytes from in to out.
bool copyBytes(int in, int out, int64_t size) {
    static uint8_t block[kCopyBlock];
    while (size > 0) {
        const int32_t want = int32_t(size < int64_t(kCopyBlock) ? size : int64_t(kCopyBlock));
        if (fdRead(in, block, want) != want || fdWrite(out, block, want) != 0) return false;
        size -= want;
    }
    return true;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int fail(std::FILE* err, const std::string& what, const char* why) {
    std::fprintf(err, "datpack: %s: %s\n", what.c_str(), why);
    return 1;
}

// Opens an archive and reads its index; on failure reports and returns -1.
int openArchive(const std::string& path, DatIndex& index, std::FILE* err) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        fail(err, path, std::strerror(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        fail(err, path, std::strerror(errno));
        ::close(fd);
        return -1;
    }
    const DatIndexStatus status = datReadIndex(fd, fdRead, int64_t(st.st_size), index);
    if (status != DatIndexStatus::Ok) {
        std::fprintf(err, "datpack: %s: damaged archive: %s\n", path.c_str(),
                     datIndexStatusText(status));
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int datpackCreate(const std::string& outPath, const std::vector<std::string>& files,
                  std::FILE* err) {
    if (files.size() > size_t(DAT_MAX_ENTRIES)) {
        return fail(err, outPath, "an archive holds at most 300 members");
    }
    DatIndex index;
    index.count = uint16_t(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        DatIndexEntry& e = index.entries[i];
        const std::string name = baseName(files[i]);
        if (!datSetName(e, name.c_str())) return fail(err, files[i], "not an 8.3 file name");
        for (size_t j = 0; j < i; ++j) {
            if (std::strcmp(index.entries[j].name, e.name) == 0) {
                return fail(err, files[i], "a member of that name exists");
            }
        }
        struct stat st {};
        if (::stat(files[i].c_str(), &st) != 0) return fail(err, files[i], std::strerror(errno));
        if (!S_ISREG(st.st_mode)) return fail(err, files[i], "not a regular file");
        if (st.st_size > INT32_MAX) return fail(err, files[i], "larger than 2 GB");
        e.size = int32_t(st.st_size);
    }
    if (!datLayout(index)) return fail(err, outPath, "the archive would pass 2 GB");

    const std::string temp = outPath + ".tmp";
    bool ok;
    {
        Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        if (out.fd < 0) return fail(err, temp, std::strerror(errno));
        ok = datWriteIndex(out.fd, fdWrite, index) == 0;
        for (size_t i = 0; ok && i < files.size(); ++i) {
            Fd in(::open(files[i].c_str(), O_RDONLY));
            ok = in.fd >= 0 && copyBytes(in.fd, out.fd, index.entries[i].size);
            if (!ok) fail(err, files[i], "could not be read whole");
        }
        ok = ok && ::fsync(out.fd) == 0;
        ok = ::close(out.fd) == 0 && ok;
        out.fd = -1;
    }
    if (!ok || std::rename(temp.c_str(), outPath.c_str()) != 0) {
        ::unlink(temp.c_str());
        return fail(err, outPath, "not written");
    }
    return 0;
}

int datpackList(const std::string& archivePath, std::FILE* out, std::FILE* err) {
    DatIndex index;
    Fd fd(openArchive(archivePath, index, err));
    if (fd.fd < 0) return 1;
    for (int32_t i = 0; i < index.count; ++i) {
        const DatIndexEntry& e = index.entries[size_t(i)];
        std::fprintf(out, "%-12s %10d %10d\n", e.name, e.size, e.offset);
    }
    return 0;
}

int datpackExtract(const std::string& archivePath, const std::string& name, std::FILE* out,
                   std::FILE* err) {
    DatIndex index;
    Fd fd(openArchive(archivePath, index, err));
    if (fd.fd < 0) return 1;
    const DatIndexEntry* e = datLookup(index, name.c_str());
    if (!e) return fail(err, archivePath + ": " + name, "no such member");
    std::fflush(out);
    if (::lseek(fd.fd, e->offset, SEEK_SET) != e->offset || !copyBytes(fd.fd, fileno(out), e->size)) {
        return fail(err, archivePath + ": " + name, "could not be copied");
    }
    return 0;
}
