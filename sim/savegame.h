// SAVEGAME - the saved-game container: a 16-byte header, then the output of
// the module handlers in table order (see savegame.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "support/err.h"
#include "support/file.h"

inline constexpr int32_t kSaveVersion = 100;
inline constexpr int32_t kSaveHeaderBytes = 16;
// Handlers 0-12: shell, weekend, setup, weather, race clock, driver overlay,
// cockpit, lap info, flag light, pit board, pit stop, race, flags.
inline constexpr int kSaveModuleCount = 13;

// What a handler is asked to do. Check reads the module's bytes and refuses
// them as a restore would, changing nothing.
enum SaveMode : int { kSaveWrite = 0, kSaveRestore = 1, kSaveCheck = 2 };

// A module's handler: 0 on success, nonzero on failure.
using SaveModule = int32_t (*)(int mode, int32_t version);

// The table in module order. A null entry is a module this program does not
// have: it writes and reads nothing. A table shorter than kSaveModuleCount
// runs its handlers alone; one of a single handler (the shell's block) skips
// the trailing-byte test, so it reads just the start of a file.
void saveSetModules(std::span<const SaveModule> table);

// The file the next save or restore uses, a name of the file layer.
void saveSetFileName(const char* path);
// 1 when the file opens, else 0 (errFlag cleared).
int saveFileExists();

// Writes the game: an old file is copied to "<name>.tmp", written over from
// its start (so a season's earlier records stay where they are), cut where
// the handlers end and renamed over the old one. A failure keeps the old
// file, shows its box and returns 1; else 0.
int32_t saveWriteGame();

// Restores the game: every handler first checks its bytes (kSaveCheck), the
// file must end after the last, and only then do the handlers restore from
// the same bytes. A refused file changes nothing, shows its box and returns
// 1; else 0.
int32_t saveRestoreGame();

// The checks of saveRestoreGame alone: 0 when the file would restore into
// the state now loaded; a refused file shows its box and returns 1. Nothing
// changes either way.
int32_t saveCheckGame();

// 1 while the handlers check or restore.
bool saveRestoreInProgress();

// The file the handlers write or read, open while they run (-1 otherwise);
// for a module whose part has a layout of its own (the season area).
FileHandle saveModuleFile();

// One memory block of a module, written or read raw.
struct ModuleSaveBlock {
    void* data;
    int32_t size;
};
// Writes (kSaveWrite) or reads every block through the open file. A failed
// write or a short read raises errFlag and returns 1 at once; else errFlag.
int32_t saveRestoreModuleState(int mode, std::span<const ModuleSaveBlock> blocks);

// A module held as one block of N bytes by a handler over that buffer:
// saving asks the handler for the bytes and writes them; checking and
// restoring read them and hand them on. Another version reads nothing.
template <size_t N, int32_t (*Handler)(int mode, int32_t version, uint8_t* bytes)>
int32_t saveBytesModule(int mode, int32_t version) {
    if (version != kSaveVersion) return errFlag;
    uint8_t bytes[N] = {};
    if (mode == kSaveWrite && Handler(mode, version, bytes) != 0) return 1;
    const ModuleSaveBlock block[] = {{bytes, static_cast<int32_t>(N)}};
    if (saveRestoreModuleState(mode, block) != 0) return 1;
    return mode == kSaveWrite ? 0 : Handler(mode, version, bytes);
}

// Back to the start-up state (tests).
void saveGameReset();
