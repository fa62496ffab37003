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
#include <dirent.h>
#include <fcntl.h>
#include <map>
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

} // namespace

void fsMapDrive(int drive, const std::string& hostFolder) {
    if (!validDrive(drive)) return;
    std::string root = hostFolder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    fs.roots[drive] = root.empty() ? "." : root;
    if (fs.currentDrive == drive) fs.currentParts.clear();
    if (fs.currentDrive < 0) fs.currentDrive = drive;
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

int fsOpen(const std::string& dosPath, bool readOnly) {
    std::string host;
    if (!fsResolve(dosPath, false, host)) {
        errno = ENOENT;
        return -1;
    }
    if (isDirectory(host)) {
        errno = EISDIR;
        return -1;
    }
    return ::open(host.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
}

int fsCreate(const std::string& dosPath) {
    std::string host;
    if (!fsResolve(dosPath, true, host)) {
        errno = ENOENT;
        return -1;
    }
    return ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int fsDelete(const std::string& dosPath) {
    std::string host;
    if (!fsResolve(dosPath, false, host)) {
        errno = ENOENT;
        return -1;
    }
    if (isDirectory(host)) {
        errno = EISDIR;
        return -1;
    }
    return ::unlink(host.c_str());
}

namespace {

bool matchFrom(const char* p, const char* n) {
    for (; *p; ++p, ++n) {
        if (*p == '*') {
            while (p[1] == '*') ++p;
            for (const char* t = n;; ++t) {
                if (matchFrom(p + 1, t)) return true;
                if (!*t) return false;
            }
        }
        if (!*n) return false;
        if (*p != '?' && std::toupper(static_cast<unsigned char>(*p)) !=
                             std::toupper(static_cast<unsigned char>(*n)))
            return false;
    }
    return *n == 0;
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
            found.push_back({name, isDirectory(r.host + "/" + name)});
    }
    ::closedir(d);
    std::sort(found.begin(), found.end(),
              [](const FsFindData& a, const FsFindData& b) { return a.name < b.name; });
    if (!r.parts.empty()) {
        for (const char* dot : {".", ".."})
            if (fsWildcardMatch(wildcard, dot)) search.entries.push_back({dot, true});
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
