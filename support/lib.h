// LIB - DAT archives, the lookup order of files and the data-disc set-up
// (see lib.cpp).
#pragma once

#include "support/datindex.h"

#include <cstdint>
#include <string>

int32_t libInit();
int32_t libReadConfig();
int32_t libOpen(const char* name);
int32_t libSyncDir();
int32_t libOpenArchive(int32_t drive, int32_t* handle);
void libCloseArchive();
int32_t libOpenAny(const char* name);
int32_t libOpenMember(const char* name);
const DatIndexEntry* libLookup(const char* name);
int32_t libRead(int32_t handle, void* buffer, int32_t count);
int32_t libSeek(int32_t handle, int32_t offset, int32_t origin);
int32_t libSize(int32_t handle);
int32_t libClose(int32_t handle);

// Where the game was started and where its data disc is, as libReadConfig
// found them.
struct LibPlaces {
    std::string homeDir; // with drive: "C:\GAMES\RACE"
    int32_t homeDrive = -1;
    std::string homeDriveText; // "C:"
    bool dataDisc = false;     // a data-disc path is configured
    std::string dataDiscPath;  // upper-case, with drive: "D:\TORVA"
    int32_t dataDiscDrive = -1;
    std::string dataDiscDriveText;
    bool dataDiscTreePresent = false; // the last fileChdir also worked there
};
const LibPlaces& libPlaces();
const char* libHomeDir();
void libSetDataDiscTreePresent(bool present);

// The open archive, for reports: its member count, or -1 when none is open.
int32_t libArchiveCount();
// What was last refused, named: "LIB.CFG line 1: D:\DATA: no such folder on
// a mapped drive", "C:\CARS\CARS.DAT: damaged archive: ..."; empty when
// nothing was. Also shown on the debug console.
const std::string& libProblem();

// Closes the archive and forgets the places.
void libReset();
