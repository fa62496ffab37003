// DOS paths on a POSIX file system (see dosfs.cpp).
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

// Opening a host path that must be a regular file: a folder is refused with
// EISDIR, a FIFO, device or socket with fsNotRegular, before anything could
// block on it. flags are open(2)'s (O_RDONLY, O_RDWR). The descriptor, or -1.
constexpr int fsNotRegular = EINVAL;
int fsOpenRegular(const std::string& hostPath, int flags);
// The reason for a failed file call on a host path: "not a regular file"
// for fsNotRegular, else the system's text.
const char* fsErrorText(int error);

// Drive numbers count from 0 = A. A drive is usable once it is mapped to a
// host folder; paths on it never leave that folder.
void fsMapDrive(int drive, const std::string& hostFolder);
void fsUnmapDrive(int drive);
// Maps a drive to a folder a user named: the folder's real path, once it is
// known to be a folder the program may read and enter. False, with the
// reason ("not a folder", the system's text), and nothing mapped otherwise.
bool fsMapUserFolder(int drive, const std::string& folder, std::string* why);
// The same for a drive named as "X=DIR" (a command line's --drive value); the
// drive's number goes to *drive. False with the reason ("give X=DIR" for a
// malformed one) and nothing mapped otherwise.
bool fsMapDriveSpec(const std::string& spec, int* drive, std::string* why);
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
// errno as they found it (ENOENT when the path does not resolve). Only
// regular files are opened, created over, deleted or renamed.
int fsOpen(const std::string& dosPath, bool readOnly);
int fsCreate(const std::string& dosPath);
// Creates a file that does not exist yet (EEXIST when a file of the name,
// in any case, is there): a scratch or temporary file never replaces one.
int fsCreateNew(const std::string& dosPath);
int fsDelete(const std::string& dosPath);
// Renames a file, replacing an existing file of the new name (found ignoring
// case) in one step: a save writes a temporary file and renames it over the
// old one, so a failed save leaves the old file whole.
int fsRename(const std::string& fromDosPath, const std::string& toDosPath);

// Creates one folder level (EEXIST when it is there); mode is mkdir(2)'s.
int fsMkdir(const std::string& dosPath, unsigned mode = 0777);
// Every level of a folder path, from the drive's root on; existing levels are
// left alone. False when a level cannot be made or is a file.
bool fsCreateFolderChain(const std::string& dosPath);
// The read-only attribute of a file or folder: the owner's write permission.
bool fsIsReadOnly(const std::string& dosPath);
int fsSetReadOnly(const std::string& dosPath, bool readOnly);
// POSIX lets a program delete a file another program has open; a file marked
// in use here cannot be deleted or renamed over (EBUSY), the way a running
// program's file behaves where the updater came from.
void fsMarkInUse(const std::string& dosPath, bool inUse);

// DOS wildcard match ignoring case: '*' any run, '?' one character; a pattern
// ending in ".*" also matches a name without a dot ("*.*" matches everything).
bool fsWildcardMatch(const std::string& pattern, const std::string& name);

struct FsFindData {
    std::string name;
    bool isDirectory = false;
    bool readOnly = false; // the owner may not write it (POSIX has no other attribute bits)
};

// A search over one folder: the folder part of the pattern is resolved, the
// last part is a wildcard. Below a drive's root the entries "." and ".." come
// first; the rest follows in name order. fsFindFirst returns a search id
// (0 when nothing matches) and the first entry.
int fsFindFirst(const std::string& pattern, FsFindData& entry);
bool fsFindNext(int search, FsFindData& entry);
void fsFindClose(int search);
