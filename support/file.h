// FILE - the file interface the rest of the program uses (see file.cpp).
#pragma once

#include <cstdint>
#include <string>

// A system handle (0 or more), -1 for failure or none, -2 for the open
// member of the current DAT archive.
using FileHandle = int32_t;
constexpr FileHandle fileMemberHandle = -2;
constexpr int32_t fileCacheSize = 16384;

FileHandle fileOpen(const char* name);
int32_t fileRead(FileHandle handle, void* buffer, int32_t count);
// 0 success, 1 failure. After a lost write-out of the cache the file's next
// fileWrite, fileSeek (-1) and fileClose fail and raise errFlag.
int32_t fileWrite(FileHandle handle, const void* buffer, int32_t count);
int32_t fileSeek(FileHandle handle, int32_t offset, int32_t origin);
int32_t fileClose(FileHandle handle);
// Ends a file being written at its position (the cache written out first):
// 0, or 1.
int32_t fileCut(FileHandle handle);
// Counts the bytes still held in the write cache.
int32_t fileSize(FileHandle handle);
FileHandle fileCreate(const char* name);
int32_t fileDelete(const char* name);
// Creates a file that is not there yet: -1 when a file of the name exists
// in any case. fileCreateFresh tries base, then base1, base2, ...
// and gives the name it made; scratch and temporary files are made this way
// so that they never replace a file of the user's.
FileHandle fileCreateNew(const char* name);
constexpr int fileFreshNames = 100;
FileHandle fileCreateFresh(const char* base, std::string* name);
// Renames a file of the home tree over another (0, or -1).
int32_t fileRename(const char* from, const char* to);
// Whether a name the user typed names a file or folder of the current
// folder only: no drive, no folder separator and no "..".
bool fileIsPlainName(const std::string& name);

// Saving a file whole: fileSaveBegin creates a fresh "<name>.tmp" (or
// "<name>.tmp1", ...) in the current folder of the home tree; fileSaveEnd closes it and, when every write went
// well (ok), renames it over name, else deletes it. A failed save thus leaves
// the old file as it was. 0 on success, 1 on failure.
FileHandle fileSaveBegin(const char* name);
int32_t fileSaveEnd(FileHandle handle, const char* name, bool ok);
int32_t fileChdir(const char* path);
int32_t fileGetCwd(char* buffer);
const char* fileFindFirst(const char* pattern);
const char* fileFindNext();
const char* fileFindFirstDir(const char* pattern);
const char* fileFindNextDir();
int32_t fileSetDrive(int32_t drive);
int32_t fileGetDrive();

// The cache and its state, copied out and back around work on other files
// in the middle of reading one.
struct FileCacheState {
    uint8_t buffer[fileCacheSize];
    FileHandle handle;
    uint8_t mode; // 0 idle, 1 read, 2 write
    int32_t position;
    int32_t fill;
};
void fileCacheSave(FileCacheState& out);
void fileCacheRestore(const FileCacheState& in);

// Drops the cache without writing it and forgets every write error.
void fileReset();
