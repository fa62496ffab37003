// DOS paths on a POSIX file system (see dosfs.cpp).
#pragma once

#include <cstdint>
#include <string>

// Drive numbers count from 0 = A. A drive is usable once it is mapped to a
// host folder; paths on it never leave that folder.
void fsMapDrive(int drive, const std::string& hostFolder);
void fsUnmapDrive(int drive);
bool fsDriveMapped(int drive);
// Forgets every mapping, the current directory and every search.
void fsReset();

// The current drive (-1 when none is mapped yet) and directory. Making a
// drive current moves to its root (the OS layer remembers the directories
// of its drives itself); fsChdir moves drive and directory.
int fsGetCurrentDrive();
bool fsSetCurrentDrive(int drive);
// "C:\GAMES\RACE", or "C:\" at the root.
bool fsGetCurrentDir(std::string& out);
bool fsChdir(const std::string& dosPath);

// The host path of a DOS path: "X:\A\B", "\A\B", "A\B" and "X:A\B" (against
// the current directory when X is current, else X's root), '/' or '\' between
// parts, every part matched ignoring case. With mayCreate the last part need
// not exist yet (an existing file of another case is still found). False when
// the drive is not mapped or a folder on the way does not exist.
bool fsResolve(const std::string& dosPath, bool mayCreate, std::string& hostPath);

// File calls on DOS paths; they return what the POSIX calls return and leave
// errno as they found it (ENOENT when the path does not resolve).
int fsOpen(const std::string& dosPath, bool readOnly);
int fsCreate(const std::string& dosPath);
int fsDelete(const std::string& dosPath);

// DOS wildcard match ignoring case: '*' any run, '?' one character; a pattern
// ending in ".*" also matches a name without a dot ("*.*" matches everything).
bool fsWildcardMatch(const std::string& pattern, const std::string& name);

struct FsFindData {
    std::string name;
    bool isDirectory = false;
};

// A search over one folder: the folder part of the pattern is resolved, the
// last part is a wildcard. Below a drive's root the entries "." and ".." come
// first; the rest follows in name order. fsFindFirst returns a search id
// (0 when nothing matches) and the first entry.
int fsFindFirst(const std::string& pattern, FsFindData& entry);
bool fsFindNext(int search, FsFindData& entry);
void fsFindClose(int search);
