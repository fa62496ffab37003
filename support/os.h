// OS - the lowest file layer over platform/fs (see os.cpp). Handles are the
// system's file descriptors; -1 is failure.
#pragma once

#include <cstdint>

constexpr int32_t osMaxDir = 1027; // longest directory text, without the NUL

int32_t osOpen(const char* path);
int32_t osCreate(const char* path);
// Creates a file that is not there yet; -1 when one of the name exists.
int32_t osCreateNew(const char* path);
int32_t osDelete(const char* path);
// 0, or -1 when the file cannot be renamed; an existing target is replaced.
int32_t osRename(const char* from, const char* to);
int32_t osClose(int32_t handle);
int32_t osRead(int32_t handle, void* buffer, int32_t count);
// 0 when every byte was written, 1 otherwise.
int32_t osWrite(int32_t handle, const void* buffer, int32_t count);
int32_t osSeek(int32_t handle, int32_t offset, int32_t origin);
int32_t osSize(int32_t handle);
// Ends the file at the handle's position: 0, or 1.
int32_t osCut(int32_t handle);

// buffer holds osMaxDir + 1 bytes; the directory comes without its drive.
int32_t osGetCwd(char* buffer);
int32_t osChdir(const char* path);
int32_t osSetDrive(int32_t drive);
int32_t osGetDrive();
void osResetDriveSlots();

// Set by a successful osChdir, cleared by a failed one; LIB reads and clears
// it to know that the new folder's archive must be opened.
bool osDirChanged();
void osClearDirChanged();

// One search at a time; a name stays valid until the next search call.
const char* osFindFirstFile(const char* pattern);
const char* osFindNextFile();
const char* osFindFirstDir(const char* pattern);
const char* osFindNextDir();

// Frees the slots, ends the search and clears the flag.
void osReset();
