// datpack - DAT archives from the command line, and the archive writer of
// the data generator.
//
// Works on host paths with plain POSIX file descriptors (not the game's DOS
// drive layer), and on the index through support/datindex, the same reader
// and writer the game uses, so an archive datpack lists is one the game can
// open. A new archive goes through support/outfile (a temporary file beside
// the target, renamed over it only when complete), so a failed run leaves
// what was there; an input that is the output itself is refused. Only
// regular files are read (platform/fs), so a FIFO cannot stall a run.
#include "tools/datpack/datpack.h"

#include "platform/fs/dosfs.h"
#include "support/cmdline.h"
#include "support/datindex.h"
#include "support/outfile.h"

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

enum class Copy { Done, ReadFailed, WriteFailed };

// Copies exactly size bytes from in to out.
Copy copyBytes(int in, int out, int64_t size) {
    static uint8_t block[kCopyBlock];
    while (size > 0) {
        const int32_t want = int32_t(size < int64_t(kCopyBlock) ? size : int64_t(kCopyBlock));
        if (fdRead(in, block, want) != want) return Copy::ReadFailed;
        if (fdWrite(out, block, want) != 0) return Copy::WriteFailed;
        size -= want;
    }
    return Copy::Done;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int fail(std::FILE* err, const std::string& what, const char* why) {
    std::fprintf(err, "datpack: %s: %s\n", what.c_str(), why);
    return 1;
}

// Whether the file of st is the one at path (an archive must not be packed
// into itself: it would be replaced while read).
bool sameFile(const struct stat& st, const std::string& path) {
    struct stat other {};
    return ::stat(path.c_str(), &other) == 0 && other.st_dev == st.st_dev &&
           other.st_ino == st.st_ino;
}

// Opens an archive and reads its index; on failure reports and returns -1.
int openArchive(const std::string& path, DatIndex& index, std::FILE* err) {
    const int fd = fsOpenRegular(path, O_RDONLY);
    if (fd < 0) {
        fail(err, path, fsErrorText(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        fail(err, path, fsErrorText(errno));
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

int datpackWrite(const std::string& path, const std::vector<DatMember>& members, std::FILE* err) {
    if (members.size() > size_t(DAT_MAX_ENTRIES)) {
        return fail(err, path, "an archive holds at most 300 members");
    }
    DatIndex index;
    index.count = uint16_t(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        DatIndexEntry& e = index.entries[i];
        if (!datSetName(e, members[i].name.c_str())) {
            return fail(err, members[i].name, "not an 8.3 file name");
        }
        for (size_t j = 0; j < i; ++j) {
            if (std::strcmp(index.entries[j].name, e.name) == 0) {
                return fail(err, members[i].name, "a member of that name exists");
            }
        }
        if (members[i].bytes.size() > size_t(INT32_MAX)) {
            return fail(err, members[i].name, "larger than 2 GB");
        }
        e.size = int32_t(members[i].bytes.size());
    }
    if (!datLayout(index)) return fail(err, path, "the archive would pass 2 GB");

    OutFile out;
    std::string why;
    if (!outFileBegin(out, path, &why)) return fail(err, path, why.c_str());
    if (datWriteIndex(out.fd, fdWrite, index) != 0) outFileFailed(out);
    for (const DatMember& m : members) outFileWrite(out, m.bytes.data(), m.bytes.size());
    if (!outFileEnd(out, true, &why)) return fail(err, path, why.c_str());
    return 0;
}

int datpackCreate(const std::string& outPath, const std::vector<std::string>& files,
                  std::FILE* err) {
    if (files.size() > size_t(DAT_MAX_ENTRIES)) {
        return fail(err, outPath, "an archive holds at most 300 members");
    }
    std::vector<DatMember> members;
    for (const std::string& file : files) {
        DatMember m{baseName(file), {}};
        if (!datNameValid(m.name.c_str())) return fail(err, file, "not an 8.3 file name");
        Fd in(fsOpenRegular(file, O_RDONLY));
        struct stat st {};
        if (in.fd < 0 || ::fstat(in.fd, &st) != 0) return fail(err, file, fsErrorText(errno));
        if (sameFile(st, outPath)) return fail(err, file, "is the archive being written");
        if (st.st_size > INT32_MAX) return fail(err, file, "larger than 2 GB");
        m.bytes.resize(size_t(st.st_size));
        if (fdRead(in.fd, m.bytes.data(), int32_t(st.st_size)) != int32_t(st.st_size)) {
            return fail(err, file, "could not be read whole");
        }
        members.push_back(std::move(m));
    }
    return datpackWrite(outPath, members, err);
}

int datpackList(const std::string& archivePath, std::FILE* out, std::FILE* err) {
    DatIndex index;
    Fd fd(openArchive(archivePath, index, err));
    if (fd.fd < 0) return 1;
    for (int32_t i = 0; i < index.count; ++i) {
        const DatIndexEntry& e = index.entries[size_t(i)];
        std::fprintf(out, "%-12s %10d %10d\n", cmdPrintable(e.name).c_str(), e.size, e.offset);
    }
    return 0;
}

int datpackExtract(const std::string& archivePath, const std::string& name, std::FILE* out,
                   std::FILE* err) {
    DatIndex index;
    Fd fd(openArchive(archivePath, index, err));
    if (fd.fd < 0) return 1;
    const DatIndexEntry* e = datLookup(index, name.c_str());
    if (!e) return fail(err, archivePath + ": " + cmdPrintable(name), "no such member");
    if (std::fflush(out) != 0) return fail(err, "standard output", std::strerror(errno));
    if (::lseek(fd.fd, e->offset, SEEK_SET) != e->offset) {
        return fail(err, archivePath + ": " + e->name, std::strerror(errno));
    }
    errno = 0;
    switch (copyBytes(fd.fd, fileno(out), e->size)) {
    case Copy::Done:
        return 0;
    case Copy::ReadFailed:
        return fail(err, archivePath + ": " + e->name,
                    errno ? std::strerror(errno) : "the archive ends inside the member");
    case Copy::WriteFailed:
        break;
    }
    return fail(err, "standard output", errno ? std::strerror(errno) : "could not be written");
}
