// SAVEGAME - the saved-game container of a single race (".rac") or a
// season (".cmp").
//
// A file is a 16-byte header (four zero bytes, the version, two zero words;
// a restore refuses any other) and then each module's output in table order, with no lengths between
// them: a handler knows its own size. The program that saves or restores
// names the file and hands over its table of handlers (the shell's, or a
// tool's); handlers of the folders below run through it without knowing of
// one another.
//
// Saving never puts the old file at risk: its bytes are copied into a
// temporary file, the handlers write over that from the start (a season's
// handler may leave earlier records in place), the temporary file is cut
// where the last handler stopped and renamed over the old one. A failed save
// deletes the temporary file and the old one stays as it was.
//
// Restoring runs the handlers twice over the same bytes: first every one
// checks its module as a restore would, then the file must end right after
// the last module, and only when all of that holds do they restore. A bad
// file thus leaves the game as it was. The restore-in-progress flag is set
// across both passes so the handlers can tell a restore from other work.
//
// Module state: the file name, the table and the flag. One thread.
#include "sim/savegame.h"

#include <cstring>
#include <string>
#include <vector>

#include "support/file.h"
#include "support/packing.h"

namespace {

struct SaveGameState {
    std::string fileName;
    std::span<const SaveModule> table;
    FileHandle file = -1; // open while the handlers run
    bool restoring = false;
};
SaveGameState sg;

void headerBytes(uint8_t (&out)[kSaveHeaderBytes], int32_t version) {
    for (uint8_t& b : out) b = 0;
    packPutI32(out + 4, version);
}

// Every handler of the table in order with the mode; stops at the first
// failure and raises errFlag.
void runHandlers(int mode, int32_t version) {
    for (SaveModule handler : sg.table) {
        if (!handler) continue;
        if (handler(mode, version) != 0) {
            errFlag = 1;
            return;
        }
    }
}

// The old file's bytes, empty when there is none.
bool readOldFile(const char* name, std::vector<uint8_t>* bytes) {
    const FileHandle h = fileOpen(name);
    if (h == -1) return true;
    const int32_t size = fileSize(h);
    bool ok = size >= 0;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        ok = size == 0 || fileRead(h, bytes->data(), size) == size;
    }
    fileClose(h);
    return ok;
}

}  // namespace

void saveSetModules(std::span<const SaveModule> table) { sg.table = table; }

void saveSetFileName(const char* path) { sg.fileName = path; }

int saveFileExists() {
    const FileHandle h = fileOpen(sg.fileName.c_str());
    if (h == -1) {
        errClear();
        return 0;
    }
    fileClose(h);
    return 1;
}

int32_t saveWriteGame() {
    errClear();
    const char* name = sg.fileName.c_str();
    std::vector<uint8_t> old;
    const bool oldRead = readOldFile(name, &old);
    const FileHandle h = oldRead ? fileSaveBegin(name) : -1;
    if (h < 0) {
        errFlag = 1;
        errorBox("Cannot save game.");
        return 1;
    }
    sg.file = h;
    if (!old.empty() && (fileWrite(h, old.data(), static_cast<int32_t>(old.size())) != 0 || fileSeek(h, 0, 0) != 0))
        errFlag = 1;
    uint8_t header[kSaveHeaderBytes];
    headerBytes(header, kSaveVersion);
    if (!errFlag && fileWrite(h, header, kSaveHeaderBytes) != 0) errFlag = 1;
    if (!errFlag) runHandlers(kSaveWrite, kSaveVersion);
    if (!errFlag && fileCut(h) != 0) errFlag = 1;
    sg.file = -1;
    if (fileSaveEnd(h, name, errFlag == 0) != 0) errFlag = 1;
    if (errFlag) {
        errorBox("Error during game save.");
        return 1;
    }
    return 0;
}

namespace {

// The header and every handler's check, the file's end, and with `restore`
// the handlers' restore from the same bytes.
int32_t readGame(bool restore) {
    errClear();
    const FileHandle h = fileOpen(sg.fileName.c_str());
    if (h == -1) {
        errFlag = 1;
        errorBox("Cannot restore game.");
        return 1;
    }
    sg.file = h;
    uint8_t header[kSaveHeaderBytes];
    if (fileRead(h, header, kSaveHeaderBytes) != kSaveHeaderBytes) errFlag = 1;
    const int32_t version = packGetI32(header + 4);
    // Every byte but the version's is written as 0: anything else is no
    // saved game of ours.
    uint8_t expected[kSaveHeaderBytes];
    headerBytes(expected, version);
    if (std::memcmp(header, expected, kSaveHeaderBytes) != 0) errFlag = 1;
    sg.restoring = true;
    if (!errFlag) runHandlers(kSaveCheck, version);
    if (!errFlag && sg.table.size() > 1) {
        uint8_t more = 0;
        if (fileRead(h, &more, 1) != 0) errFlag = 1;
    }
    if (restore && !errFlag && fileSeek(h, kSaveHeaderBytes, 0) != kSaveHeaderBytes) errFlag = 1;
    if (restore && !errFlag) runHandlers(kSaveRestore, version);
    sg.restoring = false;
    sg.file = -1;
    fileClose(h);
    if (errFlag) {
        errorBox("Error during game restore.");
        return 1;
    }
    return 0;
}

}  // namespace

int32_t saveRestoreGame() { return readGame(true); }

int32_t saveCheckGame() { return readGame(false); }

bool saveRestoreInProgress() { return sg.restoring; }

FileHandle saveModuleFile() { return sg.file; }

int32_t saveRestoreModuleState(int mode, std::span<const ModuleSaveBlock> blocks) {
    for (const ModuleSaveBlock& block : blocks) {
        const bool ok = mode == kSaveWrite ? fileWrite(sg.file, block.data, block.size) == 0
                                           : fileRead(sg.file, block.data, block.size) == block.size;
        if (!ok) {
            errFlag = 1;
            return 1;
        }
    }
    return errFlag;
}

void saveGameReset() {
    sg = SaveGameState{};
}
