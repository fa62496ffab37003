// OS - thin calls on the file system with the program's result conventions.
//
// Paths are DOS paths resolved by platform/fs. The process has one current
// directory, but drive-relative paths ("C:TRACKS") expect one per drive, so
// this layer remembers the directory of two drives in two slots (in practice
// the home drive and the data-disc drive) and resolves such paths against
// them. A search stays open until the next one starts. osWrite writes every
// byte or fails. Nothing here raises errFlag: every failure is a result.
// Process-wide state, used from one thread at a time.
#include "support/os.h"

#include "platform/fs/dosfs.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Lies outside the 0 to 25 that driveOf gives for a letter, so a lettered drive cannot match a
// free slot.
constexpr uint8_t kFreeSlot = 255;

struct Slot {
    uint8_t drive = kFreeSlot;
    std::string dir;
};

struct State {
    Slot slots[2];
    bool dirChanged = false;
    int search = 0;
    FsFindData found;
};

State os;

// The letter test comes first, so an empty path stops there and path[1] is not read. After a true
// result path[2] may be read as well, at worst as the NUL.
bool hasDrive(const char* path) {
    return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Needs a path that passed hasDrive. Both "C:" and "c:" give 2, the numbering osSetDrive takes.
int driveOf(const char* path) {
    return std::toupper(static_cast<unsigned char>(path[0])) - 'A';
}

int slotOf(int drive) {
    for (int i = 0; i < 2; ++i)
        if (os.slots[i].drive == drive) return i;
    return -1;
}

// One search yields files and directories mixed, so the loop steps over entries of the other kind.
// A search that has run out keeps its handle in os.search until the next first call or osReset
// closes it. The returned text lies in os.found, which later search calls fill again.
const char* findKind(bool first, const char* pattern, bool wantDirectory) {
    if (first) {
        if (os.search) fsFindClose(os.search);
        os.search = fsFindFirst(pattern, os.found);
        if (!os.search) return nullptr;
    } else if (!os.search || !fsFindNext(os.search, os.found)) {
        return nullptr;
    }
    while (os.found.isDirectory != wantDirectory)
        if (!fsFindNext(os.search, os.found)) return nullptr;
    return os.found.name.c_str();
}

} // namespace

int32_t osOpen(const char* path) {
    int fd = fsOpen(path, false);
    // Only a refusal of write access earns a second, read-only try; a missing file fails at once.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = fsOpen(path, true);
    return fd;
}

int32_t osCreate(const char* path) {
    return fsCreate(path);
}

int32_t osCreateNew(const char* path) {
    return fsCreateNew(path);
}

int32_t osDelete(const char* path) {
    return fsDelete(path) == 0 ? 0 : -1;
}

int32_t osRename(const char* from, const char* to) {
    return fsRename(from, to) == 0 ? 0 : -1;
}

int32_t osClose(int32_t handle) {
    return ::close(handle) == 0 ? 0 : 1;
}

int32_t osRead(int32_t handle, void* buffer, int32_t count) {
    // The cast to size_t below would turn a negative count into a huge one.
    if (count < 0) return -1;
    ssize_t n;
    do n = ::read(handle, buffer, static_cast<size_t>(count));
    while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int32_t>(n);
}

int32_t osWrite(int32_t handle, const void* buffer, int32_t count) {
    if (count < 0) return 1;
    const char* p = static_cast<const char*>(buffer);
    size_t left = static_cast<size_t>(count);
    // write may take fewer bytes than asked, so p and left advance by what it took. A result of 0
    // counts as failure, since retrying it could loop forever. A count of 0 succeeds without a
    // call.
    while (left > 0) {
        ssize_t n = ::write(handle, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

int32_t osSeek(int32_t handle, int32_t offset, int32_t origin) {
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return -1;
    off_t at = ::lseek(handle, offset, whence[origin]);
    return (at < 0 || at > INT32_MAX) ? -1 : static_cast<int32_t>(at);
}

// Measures by seeking to the end, then puts the position back, so a caller can ask in the middle
// of reading.
int32_t osSize(int32_t handle) {
    int32_t at = osSeek(handle, 0, 1);
    if (at < 0) return -1;
    int32_t end = osSeek(handle, 0, 2);
    osSeek(handle, at, 0);
    return end;
}

int32_t osCut(int32_t handle) {
    // Calls lseek directly because osSeek fails for positions above INT32_MAX.
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    if (at < 0) return 1;
    int r;
    do r = ::ftruncate(handle, at);
    while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : 1;
}

int32_t osGetCwd(char* buffer) {
    std::string dir;
    if (!fsGetCurrentDir(dir)) return 1;
    size_t colon = dir.find(':');
    if (colon != std::string::npos) dir.erase(0, colon + 1);
    // The limit leaves out the NUL: 1027 characters just fill the 1028 bytes of the buffer.
    if (dir.size() > static_cast<size_t>(osMaxDir)) return 1;
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return 0;
}

int32_t osChdir(const char* path) {
    std::string target = path;
    if (hasDrive(path) && path[2] != '\\' && path[2] != '/') { // drive-relative: "C:TRACKS"
        int slot = slotOf(driveOf(path));
        if (slot >= 0) {
            std::string dir = os.slots[slot].dir;
            // The root is stored as a single backslash, which would double in the join below. With
            // \GAMES\RACE in the slot, C:TRACKS becomes C:\GAMES\RACE\TRACKS.
            if (!dir.empty() && dir.back() == '\\') dir.pop_back();
            target = std::string(path, 2) + dir + "\\" + (path + 2);
        }
    }
    // The length is tested first, so a target that is too long never reaches fsChdir.
    if (target.size() > static_cast<size_t>(osMaxDir) || !fsChdir(target)) {
        os.dirChanged = false;
        return 1;
    }
    int drive = hasDrive(target.c_str()) ? driveOf(target.c_str()) : kFreeSlot;
    int slot = drive == kFreeSlot ? -1 : slotOf(drive);
    char dir[osMaxDir + 1];
    if (osGetCwd(dir) != 0) {
        os.dirChanged = false;
        return 1;
    }
    // With C in slot 0 and D in slot 1, a change to E finds no free slot and pushes out C.
    if (slot < 0)
        slot = os.slots[0].drive == kFreeSlot ? 0 : os.slots[1].drive == kFreeSlot ? 1 : 0;
    os.slots[slot].drive = static_cast<uint8_t>(drive);
    os.slots[slot].dir = dir;
    os.dirChanged = true;
    return 0;
}

int32_t osSetDrive(int32_t drive) {
    // A remembered drive goes through osChdir, which also updates the change flag: with \DATA in
    // its slot, drive 3 becomes D:\DATA. Without a slot the flag and slots stay as they are, and
    // reading the drive back tells whether the switch took.
    int slot = slotOf(drive);
    if (slot >= 0) {
        std::string path =
            std::string(1, static_cast<char>('A' + drive)) + ":" + os.slots[slot].dir;
        return osChdir(path.c_str());
    }
    fsSetCurrentDrive(drive);
    return osGetDrive() == drive ? 0 : 1;
}

int32_t osGetDrive() {
    return fsGetCurrentDrive();
}

void osResetDriveSlots() {
    // Until a drive has a slot again, its drive-relative paths go to fsChdir as written.
    for (Slot& s : os.slots) s = Slot{};
}

bool osDirChanged() {
    return os.dirChanged;
}

void osClearDirChanged() {
    os.dirChanged = false;
}

const char* osFindFirstFile(const char* pattern) {
    return findKind(true, pattern, false);
}
const char* osFindNextFile() {
    return findKind(false, nullptr, false);
}
const char* osFindFirstDir(const char* pattern) {
    return findKind(true, pattern, true);
}
const char* osFindNextDir() {
    return findKind(false, nullptr, true);
}

void osReset() {
    // Must come before the assignment, which overwrites the only copy of the search handle.
    if (os.search) fsFindClose(os.search);
    os = State{};
}
