// LIB - DAT archives, the lookup order of files and the data-disc set-up.
//
// A data folder may be packed into one archive named after it ("MAIN.DAT"
// at the home folder and the data-disc root, "<folder>.DAT" elsewhere). When
// the current directory changes, the next open closes the old folder's
// archive and opens the new one's; returning to the folder last synced keeps
// the archive without reading its index again. A name is found as a member
// of that archive, else as a plain file of the folder on the home drive,
// else in the same folder on the data disc named by the first word of
// "LIB.CFG". Exactly one archive is open, and one of its members, addressed
// as handle -2.
//
// The index is outside input: DATINDEX refuses more than 300 entries, names
// without their NUL and members outside the file, and such an archive fails
// like a short index. Reads and seeks on the open member stay inside it, so
// a read at the member's end returns 0.
//
// Failures pass through errReport; those that raise errFlag make the next
// libOpen after a directory change fail until someone clears the flag.
// Process-wide state, one thread at a time.
#include "support/lib.h"

#include "platform/fs/dosfs.h"
#include "support/err.h"
#include "support/file.h"
#include "support/os.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <strings.h>
#include <sys/stat.h>

namespace {

constexpr int32_t kLineLimit = 128;
constexpr int32_t kBufSize = 80;

struct State {
    int32_t archive = -1;
    DatIndex index;
    const DatIndexEntry* current = nullptr;
    bool memberOpen = false;
    std::string lastSynced;
    LibPlaces places;
    std::string problem;
};

State lib;

// The buffered text reader of LIB.CFG.
struct BufFile {
    int32_t fd = -1;
    uint8_t buffer[kBufSize];
    int32_t next = 0;
    int32_t end = 0;
};

int bufGetc(BufFile& f) {
    if (f.next >= f.end) {
        int32_t n = osRead(f.fd, f.buffer, kBufSize);
        if (n <= 0) return -1;
        f.next = 0;
        f.end = n;
    }
    return f.buffer[f.next++];
}

// One line into line (at most kLineLimit - 1 characters); false when no
// character was taken. End of file, a newline, a NUL and 0xFF end a line.
bool libBufGets(BufFile& f, std::string& line) {
    line.clear();
    int32_t taken = 0;
    for (;;) {
        int c = bufGetc(f);
        if (c == -1 || c == 0xFF || c == '\n' || c == 0) break;
        if (++taken >= kLineLimit) break;
        line += static_cast<char>(c);
    }
    return taken > 0;
}

std::string firstWord(const std::string& line) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto begin = std::find_if_not(line.begin(), line.end(), blank);
    return std::string(begin, std::find_if(begin, line.end(), blank));
}

std::string withoutDrive(const std::string& path) {
    size_t colon = path.find(':');
    return colon == std::string::npos ? path : path.substr(colon + 1);
}

std::string trimmedSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool sameText(const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string driveText(int32_t drive) {
    return std::string(1, static_cast<char>('A' + drive)) + ":";
}

// Names what was refused, for libProblem and the debug console.
void refused(const std::string& what) {
    lib.problem = what;
    dbgPrintf("LIB: %s", what.c_str());
}

int32_t memberEnd() {
    return lib.current->offset + lib.current->size;
}

} // namespace

const std::string& libProblem() {
    return lib.problem;
}

int32_t libInit() {
    return libReadConfig();
}

int32_t libReadConfig() {
    LibPlaces& p = lib.places;
    lib.lastSynced.clear();
    p.homeDrive = osGetDrive();
    char dir[osMaxDir + 1];
    if (p.homeDrive < 0 || osGetCwd(dir) != 0) {
        errReport("Couldn't find current directory???", "LIB", __LINE__, 0);
        return 1;
    }
    p.homeDriveText = driveText(p.homeDrive);
    p.homeDir = p.homeDriveText + dir;

    errClear();
    p.dataDisc = false;
    p.dataDiscTreePresent = false;

    lib.problem.clear();
    BufFile cfg;
    cfg.fd = osOpen("LIB.CFG");
    if (cfg.fd < 0 && errno != ENOENT) {
        // There, but no file to read (a folder, a FIFO, a device).
        refused(std::string("LIB.CFG: ") + fsErrorText(errno));
        errReport("LIB.CFG cannot be read", "LIB", __LINE__, 1);
        return errFlag;
    }
    if (cfg.fd < 0) {
        errReport("Buffered file not found!", "LIB", __LINE__, 0);
        errReport("no LIB.CFG, assuming no cd-rom", "LIB", __LINE__, 0);
        return errFlag;
    }
    std::string line, path;
    int32_t lineNumber = 0;
    while (path.empty() && libBufGets(cfg, line)) {
        ++lineNumber;
        path = firstWord(line);
    }
    if (!path.empty()) {
        for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        p.dataDisc = true;
        p.dataDiscPath = path;
        const std::string where = "LIB.CFG line " + std::to_string(lineNumber) + ": " + path;
        if (fileChdir(path.c_str()) != 0) {
            refused(where + ": no such folder on a mapped drive");
            errReport("Bad cdrom path", "LIB", __LINE__, 1);
            p.dataDisc = false;
        } else if (path.size() >= 2 && path[1] == ':') {
            p.dataDiscDriveText = path.substr(0, 2);
            p.dataDiscDrive = path[0] - 'A';
            // A disc that is not there may come later; a file, or the home
            // tree itself, is never one.
            std::string disc, home;
            struct stat st;
            if (fsResolve(path, false, disc) && ::stat(disc.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                refused(where + ": not a folder");
                errReport("Bad cdrom path", "LIB", __LINE__, 1);
                p.dataDisc = p.dataDiscTreePresent = false;
            } else if (!disc.empty() && fsResolve(p.homeDir, false, home) && trimmedSlash(disc) == trimmedSlash(home)) {
                refused(where + ": the home tree itself, not a data disc");
                errReport("Bad cdrom path", "LIB", __LINE__, 1);
                p.dataDisc = p.dataDiscTreePresent = false;
            }
        } else {
            refused(where + ": the path must start with its drive (D:\\...)");
            errReport("Bad cdrom path, must include drive", "LIB", __LINE__, 1);
        }
    }
    osClose(cfg.fd);
    return errFlag;
}

int32_t libOpen(const char* name) {
    // Nothing synced yet: the start-up folder's archive is chosen on the
    // first open, not only after the first directory change.
    if (osDirChanged() || lib.lastSynced.empty()) {
        if (libSyncDir() == 1) return -1;
        osClearDirChanged();
    }
    return libOpenAny(name);
}

int32_t libSyncDir() {
    char dir[osMaxDir + 1];
    if (osGetCwd(dir) != 0) {
        errReport("Unable to get directory", "LIB", __LINE__, 1);
        return errFlag;
    }
    if (sameText(dir, lib.lastSynced)) return errFlag;
    lib.lastSynced = dir;
    libCloseArchive();
    if (libOpenArchive(lib.places.homeDrive, &lib.archive) != 0)
        errReport("unable to load library", "LIB", __LINE__, 1);
    if (lib.archive == -1 && lib.places.dataDisc && lib.places.dataDiscTreePresent) {
        if (libOpenArchive(lib.places.dataDiscDrive, &lib.archive) == 0) return 0;
        errReport("unable to load library", "LIB", __LINE__, 1);
    }
    return errFlag;
}

int32_t libOpenArchive(int32_t drive, int32_t* handle) {
    if (lib.archive != -1) {
        errReport("Only one open library allowed", "LIB", __LINE__, 1);
        return 1;
    }
    *handle = -1;
    char dir[osMaxDir + 1];
    if (osSetDrive(drive) != 0 || osGetCwd(dir) != 0) return 1;

    const LibPlaces& p = lib.places;
    std::string name;
    if ((drive == p.homeDrive && sameText(dir, withoutDrive(p.homeDir))) ||
        (p.dataDisc && drive == p.dataDiscDrive && sameText(dir, withoutDrive(p.dataDiscPath)))) {
        name = "MAIN.DAT";
    } else {
        std::string d = dir;
        name = d.substr(d.find_last_of('\\') + 1) + ".DAT";
    }

    int32_t fd = osOpen(name.c_str());
    const std::string where = driveText(drive) + (std::string(dir) == "\\" ? "" : dir) + "\\" + name;
    if (fd < 0 && errno != ENOENT) {
        refused(where + ": " + fsErrorText(errno));
        errReport("Unable to open .DAT file", "LIB", __LINE__, 1);
        return 1;
    }
    if (fd < 0) {
        errReport("Unable to open .DAT file", "LIB", __LINE__, 0);
        return 0;
    }
    DatIndexStatus status = datReadIndex(fd, osRead, osSize(fd), lib.index);
    if (status != DatIndexStatus::Ok) {
        refused(where + ": damaged archive: " + datIndexStatusText(status));
        errReport(datIndexStatusText(status), "LIB", __LINE__, 1);
        osClose(fd);
        return 1;
    }
    *handle = fd;
    return 0;
}

void libCloseArchive() {
    if (lib.archive != -1) osClose(lib.archive);
    lib.archive = -1;
    lib.index.count = 0;
    // The member went with its archive; -2 must not reach whatever file
    // the system hands the old handle to next.
    lib.current = nullptr;
    lib.memberOpen = false;
}

int32_t libOpenAny(const char* name) {
    if (libOpenMember(name) == fileMemberHandle) return fileMemberHandle;
    const LibPlaces& p = lib.places;
    osSetDrive(p.homeDrive);
    int32_t fd = osOpen(name);
    if (fd >= 0 || !(p.dataDisc && p.dataDiscTreePresent)) return fd;
    osSetDrive(p.dataDiscDrive);
    return osOpen(name);
}

int32_t libOpenMember(const char* name) {
    const DatIndexEntry* entry = libLookup(name);
    if (!entry) return -1;
    lib.current = entry;
    if (osSeek(lib.archive, entry->offset, 0) < 0) {
        errReport("Seek failed?", "LIB", __LINE__, 0);
        return -1;
    }
    lib.memberOpen = true;
    return fileMemberHandle;
}

const DatIndexEntry* libLookup(const char* name) {
    if (lib.archive == -1) return nullptr;
    return datLookup(lib.index, name);
}

int32_t libRead(int32_t handle, void* buffer, int32_t count) {
    if (handle != fileMemberHandle) return osRead(handle, buffer, count);
    if (!lib.memberOpen) {
        errReport("reading from a dat file without an open", "LIB", __LINE__, 1);
        return -1;
    }
    int32_t at = osSeek(lib.archive, 0, 1);
    if (at < 0) return -1;
    int32_t left = std::max(memberEnd() - at, 0);
    return osRead(lib.archive, buffer, std::min(count, left));
}

int32_t libSeek(int32_t handle, int32_t offset, int32_t origin) {
    if (handle != fileMemberHandle) return osSeek(handle, offset, origin);
    if (!lib.memberOpen) {
        errReport("seeking on dat file without an open", "LIB", __LINE__, 1);
        return -1;
    }
    int64_t start = lib.current->offset;
    int64_t target = -1;
    if (origin == 0) target = start + offset;
    if (origin == 1) target = int64_t(osSeek(lib.archive, 0, 1)) + offset;
    if (origin == 2) target = int64_t(memberEnd()) + offset;
    if (origin >= 0 && origin <= 2)
        osSeek(lib.archive, static_cast<int32_t>(std::clamp<int64_t>(target, start, memberEnd())),
               0);
    int32_t at = osSeek(lib.archive, 0, 1);
    return at < 0 ? -1 : at - lib.current->offset;
}

int32_t libSize(int32_t handle) {
    if (handle != fileMemberHandle) return osSize(handle);
    if (!lib.memberOpen) {
        errReport("getting size on dat file without an open", "LIB", __LINE__, 1);
        return -1;
    }
    return lib.current->size;
}

int32_t libClose(int32_t handle) {
    if (handle != fileMemberHandle) return osClose(handle);
    lib.memberOpen = false;
    return 0;
}

const LibPlaces& libPlaces() {
    return lib.places;
}

const char* libHomeDir() {
    return lib.places.homeDir.c_str();
}

void libSetDataDiscTreePresent(bool present) {
    lib.places.dataDiscTreePresent = present;
}

int32_t libArchiveCount() {
    return lib.archive == -1 ? -1 : lib.index.count;
}

void libReset() {
    libCloseArchive();
    lib = State{};
}
