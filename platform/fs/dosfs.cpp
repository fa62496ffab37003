// FS - DOS paths on a POSIX file system.
//
// The game names files the DOS way: a drive letter, backslashes, any case.
// This module keeps a table of drives, each mapped to a host folder (the home
// tree is usually C:, the data disc D:), and one current drive and directory
// for the process. Every path is turned into its list of parts first: "." is
// dropped and ".." goes up one part but never above the drive's root, so no
// path, whatever its source, reaches outside the drive's folder. Each part is
// then looked up ignoring case (an exact match first, else the first entry of
// the folder that differs only in case); creating and deleting resolve the
// same way, so creating "drivers2.txt" truncates an existing "DRIVERS2.TXT".
//
// Searches are snapshots: the folder is read once when the search starts and
// handed out entry by entry. State is process-wide and unguarded; callers use
// it from one thread at a time.
#include "platform/fs/dosfs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDrives = 26;

struct Search {
    std::vector<FsFindData> entries;
    size_t next = 0;
};

struct State {
    std::array<std::string, kDrives> roots; // empty = not mapped
    int currentDrive = -1;
    std::vector<std::string> currentParts; // on-disk names below the root
    std::map<int, Search> searches;
    int nextSearch = 1;
    std::vector<std::string> inUse; // host paths
};

State fs;

bool validDrive(int drive) {
    return drive >= 0 && drive < kDrives;
}

bool hasDrivePrefix(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The entry of folder `dir` whose name is `part` ignoring case.
bool findPart(const std::string& dir, const std::string& part, std::string& found) {
    struct stat st;
    if (::lstat((dir + "/" + part).c_str(), &st) == 0) {
        found = part;
        return true;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, part.c_str()) == 0) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

struct Resolved {
    int drive = -1;
    std::vector<std::string> parts;
    std::string host;
};

bool resolve(const std::string& path, bool mayCreate, Resolved& out) {
    std::string rest = path;
    int drive = fs.currentDrive;
    if (hasDrivePrefix(path)) {
        drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
        rest = path.substr(2);
    }
    if (!validDrive(drive) || fs.roots[drive].empty()) return false;

    std::vector<std::string> wanted;
    bool absolute = !rest.empty() && isSeparator(rest[0]);
    if (!absolute && drive == fs.currentDrive) wanted = fs.currentParts;
    size_t i = 0;
    while (i <= rest.size()) {
        size_t end = i;
        while (end < rest.size() && !isSeparator(rest[end])) ++end;
        std::string part = rest.substr(i, end - i);
        if (part == "..") {
            if (!wanted.empty()) wanted.pop_back();
        } else if (!part.empty() && part != ".") {
            wanted.push_back(part);
        }
        i = end + 1;
    }

    // Parts taken over from the current directory were found on disk
    // already, but the folder may have gone since; look every part up.
    out.drive = drive;
    out.parts.clear();
    out.host = fs.roots[drive];
    for (size_t k = 0; k < wanted.size(); ++k) {
        std::string found;
        if (!findPart(out.host, wanted[k], found)) {
            if (!(mayCreate && k + 1 == wanted.size())) return false;
            found = wanted[k];
        }
        out.parts.push_back(found);
        out.host += "/" + found;
    }
    return true;
}

bool isDirectory(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isReadOnly(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool inUse(const std::string& host) {
    return std::find(fs.inUse.begin(), fs.inUse.end(), host) != fs.inUse.end();
}

} // namespace

void fsMapDrive(int drive, const std::string& hostFolder) {
    if (!validDrive(drive)) return;
    std::string root = hostFolder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    fs.roots[drive] = root.empty() ? "." : root;
    if (fs.currentDrive == drive) fs.currentParts.clear();
    if (fs.currentDrive < 0) fs.currentDrive = drive;
}

bool fsMapUserFolder(int drive, const std::string& folder, std::string* why) {
    char real[PATH_MAX];
    struct stat st;
    if (!::realpath(folder.c_str(), real) || ::stat(real, &st) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = "not a folder";
        return false;
    }
    if (::access(real, R_OK | X_OK) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    fsMapDrive(drive, real);
    return true;
}

bool fsMapDriveSpec(const std::string& spec, int* drive, std::string* why) {
    if (spec.size() < 3 || spec[1] != '=' || !std::isalpha(static_cast<unsigned char>(spec[0]))) {
        if (why) *why = "give X=DIR";
        return false;
    }
    const int number = std::toupper(static_cast<unsigned char>(spec[0])) - 'A';
    if (!fsMapUserFolder(number, spec.substr(2), why)) return false;
    if (drive) *drive = number;
    return true;
}

void fsUnmapDrive(int drive) {
    if (!validDrive(drive)) return;
    fs.roots[drive].clear();
    if (fs.currentDrive == drive) {
        fs.currentDrive = -1;
        fs.currentParts.clear();
    }
}

bool fsDriveMapped(int drive) {
    return validDrive(drive) && !fs.roots[drive].empty();
}

void fsReset() {
    fs = State{};
}

int fsGetCurrentDrive() {
    return fs.currentDrive;
}

bool fsSetCurrentDrive(int drive) {
    if (!fsDriveMapped(drive)) return false;
    fs.currentDrive = drive;
    fs.currentParts.clear();
    return true;
}

bool fsGetCurrentDir(std::string& out) {
    if (!fsDriveMapped(fs.currentDrive)) return false;
    out = std::string(1, static_cast<char>('A' + fs.currentDrive)) + ":";
    if (fs.currentParts.empty()) out += "\\";
    for (const std::string& part : fs.currentParts) out += "\\" + part;
    return true;
}

bool fsChdir(const std::string& dosPath) {
    Resolved r;
    if (!resolve(dosPath, false, r) || !isDirectory(r.host)) return false;
    fs.currentDrive = r.drive;
    fs.currentParts = r.parts;
    return true;
}

bool fsResolve(const std::string& dosPath, bool mayCreate, std::string& hostPath) {
    Resolved r;
    if (!resolve(dosPath, mayCreate, r)) return false;
    hostPath = r.host;
    return true;
}

namespace {

// Resolves an existing file that is not a folder; errno says why not.
// 0 for a regular file, else the errno that refuses what stands there.
int notRegular(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : fsNotRegular;
}

// The host path of an existing regular file.
bool resolveFile(const std::string& dosPath, std::string& host) {
    if (!fsResolve(dosPath, false, host)) {
        errno = ENOENT;
        return false;
    }
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return false;
    if (const int refused = notRegular(st)) {
        errno = refused;
        return false;
    }
    return true;
}

} // namespace

int fsOpenRegular(const std::string& hostPath, int flags) {
    // Looked at before opening, so no device is opened; opened without
    // waiting, so a FIFO put there meanwhile cannot block; looked at again.
    struct stat st;
    if (::stat(hostPath.c_str(), &st) != 0) return -1;
    if (const int refused = notRegular(st)) {
        errno = refused;
        return -1;
    }
    const int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    int refused = ::fstat(fd, &st) != 0 ? errno : notRegular(st);
    if (!refused && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) refused = errno;
    if (refused) {
        ::close(fd);
        errno = refused;
        return -1;
    }
    return fd;
}

const char* fsErrorText(int error) {
    return error == fsNotRegular ? "not a regular file" : std::strerror(error);
}

int fsOpen(const std::string& dosPath, bool readOnly) {
    std::string host;
    if (!fsResolve(dosPath, false, host)) {
        errno = ENOENT;
        return -1;
    }
    return fsOpenRegular(host, readOnly ? O_RDONLY : O_RDWR);
}

int fsCreate(const std::string& dosPath) {
    std::string host;
    if (!fsResolve(dosPath, true, host)) {
        errno = ENOENT;
        return -1;
    }
    struct stat st;
    if (::stat(host.c_str(), &st) == 0) {
        if (const int refused = notRegular(st)) {
            errno = refused;
            return -1;
        }
    }
    return ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int fsCreateNew(const std::string& dosPath) {
    std::string host;
    if (!fsResolve(dosPath, true, host)) {
        errno = ENOENT;
        return -1;
    }
    return ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int fsDelete(const std::string& dosPath) {
    std::string host;
    if (!resolveFile(dosPath, host)) return -1;
    if (inUse(host)) {
        errno = EBUSY;
        return -1;
    }
    return ::unlink(host.c_str());
}

int fsMkdir(const std::string& dosPath, unsigned mode) {
    std::string host;
    if (!fsResolve(dosPath, true, host)) {
        errno = ENOENT;
        return -1;
    }
    return ::mkdir(host.c_str(), static_cast<mode_t>(mode));
}

bool fsCreateFolderChain(const std::string& dosPath) {
    size_t start = hasDrivePrefix(dosPath) ? 2 : 0;
    while (start < dosPath.size() && isSeparator(dosPath[start])) ++start;
    for (size_t i = start; i <= dosPath.size(); ++i) {
        if (i < dosPath.size() && !isSeparator(dosPath[i])) continue;
        if (i == start) continue;
        const std::string level = dosPath.substr(0, i);
        std::string host;
        if (fsResolve(level, false, host)) {
            if (!isDirectory(host)) return false;
        } else if (fsMkdir(level) != 0 && errno != EEXIST) {
            return false;
        }
        start = i + 1;
    }
    return true;
}

bool fsIsReadOnly(const std::string& dosPath) {
    std::string host;
    return fsResolve(dosPath, false, host) && isReadOnly(host);
}

int fsSetReadOnly(const std::string& dosPath, bool readOnly) {
    std::string host;
    struct stat st;
    if (!fsResolve(dosPath, false, host) || ::stat(host.c_str(), &st) != 0) {
        errno = ENOENT;
        return -1;
    }
    const mode_t mode = readOnly ? (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    return ::chmod(host.c_str(), mode & 07777);
}

void fsMarkInUse(const std::string& dosPath, bool mark) {
    std::string host;
    if (!fsResolve(dosPath, false, host)) return;
    auto it = std::find(fs.inUse.begin(), fs.inUse.end(), host);
    if (mark && it == fs.inUse.end()) fs.inUse.push_back(host);
    if (!mark && it != fs.inUse.end()) fs.inUse.erase(it);
}

int fsRename(const std::string& fromDosPath, const std::string& toDosPath) {
    std::string from, to;
    if (!resolveFile(fromDosPath, from)) return -1;
    if (!fsResolve(toDosPath, true, to)) {
        errno = ENOENT;
        return -1;
    }
    if (isDirectory(to)) {
        errno = EISDIR;
        return -1;
    }
    if (inUse(from) || inUse(to)) {
        errno = EBUSY;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

namespace {

bool sameLetter(char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
}

// Greedy match that returns to the last '*' on a mismatch: each star only
// ever moves forward, so the time is at most pattern x name whatever the
// texts (a backtracking search is exponential in the number of stars).
bool matchFrom(const char* p, const char* n) {
    const char* star = nullptr;   // the last '*' seen
    const char* resume = nullptr; // where the name goes on when it has to take one more
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p && (*p == '?' || sameLetter(*p, *n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

} // namespace

bool fsWildcardMatch(const std::string& pattern, const std::string& name) {
    if (matchFrom(pattern.c_str(), name.c_str())) return true;
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return matchFrom(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    return false;
}

int fsFindFirst(const std::string& pattern, FsFindData& entry) {
    size_t cut = pattern.find_last_of("\\/");
    std::string folder, wildcard;
    if (cut != std::string::npos) {
        folder = pattern.substr(0, cut + 1);
        wildcard = pattern.substr(cut + 1);
    } else if (hasDrivePrefix(pattern)) {
        folder = pattern.substr(0, 2);
        wildcard = pattern.substr(2);
    } else {
        wildcard = pattern;
    }
    Resolved r;
    if (wildcard.empty() || !resolve(folder, false, r) || !isDirectory(r.host)) return 0;

    Search search;
    DIR* d = ::opendir(r.host.c_str());
    if (!d) return 0;
    std::vector<FsFindData> found;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (fsWildcardMatch(wildcard, name))
            found.push_back({name, isDirectory(r.host + "/" + name), isReadOnly(r.host + "/" + name)});
    }
    ::closedir(d);
    std::sort(found.begin(), found.end(),
              [](const FsFindData& a, const FsFindData& b) { return a.name < b.name; });
    if (!r.parts.empty()) {
        for (const char* dot : {".", ".."})
            if (fsWildcardMatch(wildcard, dot))
                search.entries.push_back({dot, true, isReadOnly(r.host + (dot[1] ? "/.." : ""))});
    }
    search.entries.insert(search.entries.end(), found.begin(), found.end());
    if (search.entries.empty()) return 0;

    int id = fs.nextSearch++;
    entry = search.entries[0];
    search.next = 1;
    fs.searches.emplace(id, std::move(search));
    return id;
}

bool fsFindNext(int search, FsFindData& entry) {
    auto it = fs.searches.find(search);
    if (it == fs.searches.end() || it->second.next >= it->second.entries.size()) return false;
    entry = it->second.entries[it->second.next++];
    return true;
}

void fsFindClose(int search) {
    fs.searches.erase(search);
}
