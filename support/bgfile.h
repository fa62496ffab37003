// BGFILE - file calls made on the foreground's behalf while the background
// task of the coroutine mode runs (see bgfile.cpp).
#pragma once

#include <cstdint>

// Runs a routine for the background task and returns its result.
intptr_t fgCall(intptr_t (*routine)(void*), void* argument);
// Run a routine and return 1; their callers loop until they get nonzero.
int32_t fgCallVoid(void (*routine)());
int32_t fgCallShort(void (*routine)(int16_t), int16_t value);

int32_t bgLibOpen(const char* name);
int32_t bgLibRead(int32_t handle, void* buffer, int32_t count);
int32_t bgLibSeek(int32_t handle, int32_t offset, int32_t origin);
int32_t bgLibClose(int32_t handle);
int32_t bgLibSize(int32_t handle);
int32_t bgOsWrite(int32_t handle, const void* buffer, int32_t count);
int32_t bgOsCut(int32_t handle);
int32_t bgOsCreate(const char* name);
int32_t bgOsCreateNew(const char* name);
int32_t bgOsDelete(const char* name);
int32_t bgOsRename(const char* from, const char* to);
int32_t bgOsGetCwd(char* buffer);
int32_t bgOsChdir(const char* path);
const char* bgOsFindFirstFile(const char* pattern);
const char* bgOsFindNextFile();
const char* bgOsFindFirstDir(const char* pattern);
const char* bgOsFindNextDir();
int32_t bgOsGetDrive();
int32_t bgOsSetDrive(int32_t drive);
