// FILE - the cached file layer.
//
// A FileHandle names an ordinary open file or the one open member of the
// current DAT archive (-2). Reads and writes pass through one 16384-byte
// cache that serves one handle at a time: idle, read (bytes read ahead) or
// write (bytes collected). Directory changes move the home tree and, with a
// data disc configured, the data-disc tree in step; files are created and
// deleted in the home tree only. Every public call gives the tick scheduler
// its chance (timerTickService), so long loads keep the game ticking.
//
// Read-ahead: a flush (open, create, seek, close) drops unread read-ahead
// without moving the handle back, so a file whose reading is interrupted by
// work on another file continues after its read-ahead unless the work is
// bracketed by fileCacheSave and fileCacheRestore. Cached bytes are served
// only to the handle that read them; any other reader sets the cache aside
// first (moving the owner's handle back to its logical position).
//
// Write errors: a write-out of the cache that fails is remembered for its
// handle. That file's next fileWrite, fileSeek and fileClose then fail and
// raise errFlag, so a save never reports success after losing bytes.
//
// Calls go straight to LIB and OS, or through BGFILE while the background
// task of the coroutine mode runs. Process-wide state, one thread at a time.
#include "support/file.h"

#include "support/bgfile.h"
#include "support/err.h"
#include "support/lib.h"
#include "support/os.h"
#include "support/timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

enum : uint8_t { kIdle = 0, kRead = 1, kWrite = 2 };

struct Cache {
    uint8_t buffer[fileCacheSize];
    FileHandle handle = -1;
    uint8_t mode = kIdle;
    int32_t position = 0;
    int32_t fill = 0;
};

Cache cache;
std::set<FileHandle> failedWrites;
// The temporary name of each save begun and not yet ended.
std::map<FileHandle, std::string> saveTemps;

// The lower calls: direct from the foreground, through BGFILE while the
// background task runs.
struct LowerCalls {
    int32_t (*libOpen)(const char* name);
    int32_t (*libRead)(int32_t handle, void* buffer, int32_t count);
    int32_t (*libSeek)(int32_t handle, int32_t offset, int32_t origin);
    int32_t (*libClose)(int32_t handle);
    int32_t (*libSize)(int32_t handle);
    int32_t (*osWrite)(int32_t handle, const void* buffer, int32_t count);
    int32_t (*osCut)(int32_t handle);
    int32_t (*osCreate)(const char* name);
    int32_t (*osDelete)(const char* name);
    int32_t (*osRename)(const char* from, const char* to);
    int32_t (*osGetCwd)(char* buffer);
    int32_t (*osChdir)(const char* path);
    int32_t (*osGetDrive)();
    int32_t (*osSetDrive)(int32_t drive);
    const char* (*findFirstFile)(const char* pattern);
    const char* (*findNextFile)();
    const char* (*findFirstDir)(const char* pattern);
    const char* (*findNextDir)();
    int32_t (*osCreateNew)(const char* name);
};

constexpr LowerCalls kDirect{
    libOpen,    libRead,         libSeek,        libClose,       libSize,      osWrite,      osCut,
    osCreate,   osDelete,        osRename,       osGetCwd,       osChdir,      osGetDrive,
    osSetDrive, osFindFirstFile, osFindNextFile, osFindFirstDir, osFindNextDir, osCreateNew};
constexpr LowerCalls kBackground{
    bgLibOpen,        bgLibRead,      bgLibSeek,    bgLibClose,        bgLibSize,
    bgOsWrite,        bgOsCut,        bgOsCreate,     bgOsDelete,   bgOsRename,        bgOsGetCwd,
    bgOsChdir,        bgOsGetDrive,   bgOsSetDrive, bgOsFindFirstFile, bgOsFindNextFile,
    bgOsFindFirstDir, bgOsFindNextDir, bgOsCreateNew};

const LowerCalls& lower() {
    return fgActive() ? kDirect : kBackground;
}

void makeIdle() {
    cache.handle = -1;
    cache.mode = kIdle;
    cache.position = 0;
    cache.fill = 0;
}

// Writes the collected bytes of a write cache; a failure is remembered for
// the cache's handle.
void writeOut() {
    if (cache.mode != kWrite || cache.position <= 0 || cache.handle < 0) return;
    if (lower().osWrite(cache.handle, cache.buffer, cache.position) != 0) {
        errReport("Unable to write complete cache", "FILE", __LINE__, 0);
        failedWrites.insert(cache.handle);
    }
}

void flush() {
    writeOut();
    makeIdle();
}

// Before the cache changes handle or mode: the read owner's handle goes back
// to its logical position, a write cache is written out.
void setAside() {
    if (cache.mode == kRead && cache.handle != -1) {
        int32_t ahead = cache.fill - cache.position;
        if (ahead > 0) lower().libSeek(cache.handle, -ahead, 1);
    } else if (cache.mode == kWrite) {
        writeOut();
    }
}

// Frees the cache for another handle or mode, keeping every handle where
// its reader or writer left it.
void release() {
    setAside();
    makeIdle();
}

bool holdsReadDataOf(FileHandle h) {
    return cache.mode == kRead && cache.handle == h && cache.position < cache.fill;
}

// Makes the cache hold read data of h; returns the unread byte count.
int32_t fillFor(FileHandle h) {
    if (h == -1) {
        release();
        return 0;
    }
    if ((cache.mode == kRead && cache.handle != h) || cache.mode == kWrite) release();
    if (cache.position >= cache.fill) {
        int32_t n = lower().libRead(h, cache.buffer, fileCacheSize);
        cache.fill = std::max(n, 0);
        cache.position = 0;
        cache.handle = h;
        cache.mode = kRead;
    }
    return std::max(cache.fill - cache.position, 0);
}

int32_t cachedRead(FileHandle h, uint8_t* out, int32_t n) {
    int32_t copied = 0;
    if (n > fileCacheSize) {
        if (holdsReadDataOf(h)) {
            copied = cache.fill - cache.position;
            std::memcpy(out, cache.buffer + cache.position, static_cast<size_t>(copied));
            cache.position = cache.fill;
            n -= copied;
        }
        release(); // another handle's read-ahead goes back to it, as in fillFor
        if (n >= fileCacheSize) {
            int32_t direct = lower().libRead(h, out + copied, n);
            if (direct != n) errReport("Unable to read from disk", "FILE", __LINE__, 0);
            return copied + std::max(direct, 0);
        }
    }
    int32_t unread = holdsReadDataOf(h) ? cache.fill - cache.position : fillFor(h);
    int32_t k = std::min(n, unread);
    std::memcpy(out + copied, cache.buffer + cache.position, static_cast<size_t>(k));
    cache.position += k;
    return copied + k;
}

void beginWriting(FileHandle h) {
    if (cache.mode == kRead) {
        setAside();
        cache.position = 0;
    } else if (cache.mode == kWrite) {
        if (cache.handle != h || cache.position >= fileCacheSize) {
            writeOut();
            cache.position = 0;
        }
    } else {
        cache.position = 0;
    }
    cache.fill = fileCacheSize;
    cache.handle = h;
    cache.mode = kWrite;
}

// Bytes taken, 0 when none could be.
int32_t cachedWrite(FileHandle h, const uint8_t* in, int32_t n) {
    if (n > fileCacheSize) {
        flush();
        if (failedWrites.count(h)) return 0;
        if (lower().osWrite(h, in, n) != 0) {
            failedWrites.insert(h);
            return 0;
        }
        return n;
    }
    beginWriting(h);
    if (failedWrites.count(h)) return 0;
    int32_t k = std::min(n, fileCacheSize - cache.position);
    std::memcpy(cache.buffer + cache.position, in, static_cast<size_t>(k));
    cache.position += k;
    if (cache.position == fileCacheSize) {
        beginWriting(h);
        if (failedWrites.count(h)) return 0;
    }
    return k;
}

// True (with errFlag raised) when an earlier write of h was lost.
bool lostWrite(FileHandle h) {
    if (!failedWrites.count(h)) return false;
    errFlag = 1;
    return true;
}

// Runs fn with the home drive current when a data disc is configured.
template <typename Fn> auto onHomeDrive(Fn fn) {
    const LibPlaces& places = libPlaces();
    if (!places.dataDisc) return fn();
    int32_t was = lower().osGetDrive();
    lower().osSetDrive(places.homeDrive);
    auto result = fn();
    lower().osSetDrive(was);
    return result;
}

} // namespace

FileHandle fileOpen(const char* name) {
    flush();
    FileHandle h = lower().libOpen(name);
    timerTickService();
    if (h != -1) {
        failedWrites.erase(h);
        if (lower().libSeek(h, 0, 1) != 0)
            errAssertFail("fileSeek(retVal, 0, SEEK_CURRENT) == 0", "FILE", __LINE__);
    }
    return h;
}

int32_t fileRead(FileHandle handle, void* buffer, int32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    while (total < count) {
        int32_t n = cachedRead(handle, out + total, count - total);
        if (n <= 0) break;
        total += n;
    }
    if (total != 0 && total != count) {
        char text[80];
        std::snprintf(text, sizeof text, "Read failed: %d bytes read out of %d", total, count);
        errReport(text, "FILE", __LINE__, 0);
    }
    timerTickService();
    return total;
}

int32_t fileWrite(FileHandle handle, const void* buffer, int32_t count) {
    timerTickService();
    if (lostWrite(handle)) return 1;
    if (handle < 0 && count > 0) return 1; // neither the archive nor "none" takes bytes
    const auto* in = static_cast<const uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        int32_t n = cachedWrite(handle, in + done, count - done);
        if (n <= 0) {
            errReport("Write failed\n", "FILE", __LINE__, 0);
            return 1;
        }
        done += n;
    }
    return 0;
}

int32_t fileSeek(FileHandle handle, int32_t offset, int32_t origin) {
    flush();
    timerTickService();
    if (lostWrite(handle)) return -1;
    return lower().libSeek(handle, offset, origin);
}

int32_t fileCut(FileHandle handle) {
    flush();
    timerTickService();
    if (lostWrite(handle) || handle < 0) return 1;
    return lower().osCut(handle);
}

int32_t fileClose(FileHandle handle) {
    flush();
    timerTickService();
    bool lost = lostWrite(handle);
    failedWrites.erase(handle);
    int32_t result = lower().libClose(handle);
    return lost ? 1 : result;
}

int32_t fileSize(FileHandle handle) {
    timerTickService();
    int32_t size = lower().libSize(handle);
    if (size >= 0 && cache.mode == kWrite && cache.handle == handle && cache.position > 0) {
        int32_t at = lower().libSeek(handle, 0, 1);
        if (at >= 0) size = std::max(size, at + cache.position);
    }
    return size;
}

namespace {
// A file made on the home drive by create (the lower layer's create call).
FileHandle created(const char* name, int32_t (*LowerCalls::*create)(const char*)) {
    flush();
    FileHandle h = onHomeDrive([name, create] { return (lower().*create)(name); });
    if (h >= 0) failedWrites.erase(h);
    timerTickService();
    return h;
}
} // namespace

FileHandle fileCreate(const char* name) {
    return created(name, &LowerCalls::osCreate);
}

int32_t fileDelete(const char* name) {
    int32_t result = onHomeDrive([name] { return lower().osDelete(name); });
    timerTickService();
    return result;
}

bool fileIsPlainName(const std::string& name) {
    return name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

int32_t fileRename(const char* from, const char* to) {
    flush();
    int32_t result = onHomeDrive([from, to] { return lower().osRename(from, to); });
    timerTickService();
    return result;
}

FileHandle fileCreateNew(const char* name) {
    return created(name, &LowerCalls::osCreateNew);
}

FileHandle fileCreateFresh(const char* base, std::string* name) {
    for (int k = 0; k < fileFreshNames; ++k) {
        const std::string candidate = k == 0 ? std::string(base) : base + std::to_string(k);
        const FileHandle h = fileCreateNew(candidate.c_str());
        if (h >= 0) {
            *name = candidate;
            return h;
        }
    }
    return -1;
}

FileHandle fileSaveBegin(const char* name) {
    std::string temp;
    const FileHandle h = fileCreateFresh((std::string(name) + ".tmp").c_str(), &temp);
    if (h >= 0) saveTemps[h] = temp;
    return h;
}

int32_t fileSaveEnd(FileHandle handle, const char* name, bool ok) {
    if (handle < 0) return 1;
    const auto found = saveTemps.find(handle);
    if (found == saveTemps.end()) return 1;
    const std::string temp = found->second;
    saveTemps.erase(found);
    ok = fileClose(handle) == 0 && ok;
    if (ok && fileRename(temp.c_str(), name) == 0) return 0;
    fileDelete(temp.c_str());
    return 1;
}

int32_t fileChdir(const char* path) {
    const LibPlaces& places = libPlaces();
    std::string home, disc;
    if (path[0] && path[1] == ':') {
        home = places.homeDir;
        disc = places.dataDiscPath;
    } else {
        home = places.homeDriveText + path;
        disc = places.dataDiscDriveText + path;
    }
    if (places.dataDisc) libSetDataDiscTreePresent(lower().osChdir(disc.c_str()) == 0);
    int32_t result = lower().osChdir(home.c_str());
    timerTickService();
    return result;
}

int32_t fileGetCwd(char* buffer) {
    timerTickService();
    return lower().osGetCwd(buffer);
}

const char* fileFindFirst(const char* pattern) {
    timerTickService();
    return onHomeDrive([pattern] { return lower().findFirstFile(pattern); });
}

const char* fileFindNext() {
    timerTickService();
    return onHomeDrive([] { return lower().findNextFile(); });
}

const char* fileFindFirstDir(const char* pattern) {
    timerTickService();
    return onHomeDrive([pattern] { return lower().findFirstDir(pattern); });
}

const char* fileFindNextDir() {
    timerTickService();
    return onHomeDrive([] { return lower().findNextDir(); });
}

int32_t fileSetDrive(int32_t drive) {
    timerTickService();
    return lower().osSetDrive(drive);
}

int32_t fileGetDrive() {
    timerTickService();
    return lower().osGetDrive();
}

void fileCacheSave(FileCacheState& out) {
    std::memcpy(out.buffer, cache.buffer, sizeof cache.buffer);
    out.handle = cache.handle;
    out.mode = cache.mode;
    out.position = cache.position;
    out.fill = cache.fill;
}

void fileCacheRestore(const FileCacheState& in) {
    std::memcpy(cache.buffer, in.buffer, sizeof cache.buffer);
    cache.handle = in.handle;
    cache.mode = in.mode;
    cache.position = in.position;
    cache.fill = in.fill;
}

void fileReset() {
    makeIdle();
    failedWrites.clear();
    saveTemps.clear();
}
