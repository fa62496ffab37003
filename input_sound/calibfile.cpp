// A file is read one byte past its size, so that a longer file is refused
// like a shorter one, and taken only whole; a save writes a temporary and
// renames it over the old file (the file layer's save).
#include "input_sound/calibfile.h"

#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/packing.h"

#include <algorithm>

namespace {

constexpr const char* kFileName = "calibwin.val";
constexpr int kAxes = 6;
// Three values for each axis make 18 words or 72 bytes a joystick, and 16 such records fill the
// 1152 bytes.
constexpr int kWordsPerJoystick = 3 * kAxes;

// Capped because the count indexes the table's per-joystick arrays.
uint32_t deviceCount() { return std::min(joyGetNumDevs(), kJoyMaxDevices); }

} // namespace

void calibToBytes(const JoyCalibration& table, uint32_t count, uint8_t out[kCalibFileSize]) {
    // calibWriteFile passes an uninitialised buffer, so without this the unused records would
    // carry stray stack bytes into the file.
    std::fill(out, out + kCalibFileSize, uint8_t{0});
    for (uint32_t j = 0; j < std::min(count, kJoyMaxDevices); ++j) {
        uint8_t* rec = out + 4 * kWordsPerJoystick * j;
        for (int a = 0; a < kAxes; ++a) {
            // An axis takes 12 bytes within the record: the centre of Z on joystick 1 lies at 72 +
            // 24 + 4 = 100.
            packPutI32(rec + 12 * a, table.axes[a].minimum[j]);
            packPutI32(rec + 12 * a + 4, table.axes[a].centre[j]);
            packPutI32(rec + 12 * a + 8, table.axes[a].maximum[j]);
        }
    }
}

bool calibFromBytes(const uint8_t* bytes, size_t size, uint32_t count, JoyCalibration& table) {
    if (size != size_t(kCalibFileSize)) return false;
    for (uint32_t j = 0; j < std::min(count, kJoyMaxDevices); ++j) {
        const uint8_t* rec = bytes + 4 * kWordsPerJoystick * j;
        for (int a = 0; a < kAxes; ++a) {
            table.axes[a].minimum[j] = packGetI32(rec + 12 * a);
            table.axes[a].centre[j] = packGetI32(rec + 12 * a + 4);
            table.axes[a].maximum[j] = packGetI32(rec + 12 * a + 8);
        }
    }
    return true;
}

int32_t calibReadFile() {
    fileChdir(libHomeDir());
    FileHandle h = fileOpen(kFileName);
    // A negative handle means failure, except for fileMemberHandle, which is read and closed like
    // an ordinary one.
    if (h < 0 && h != fileMemberHandle) return 1;
    uint8_t bytes[kCalibFileSize + 1];
    const int32_t n = fileRead(h, bytes, sizeof bytes);
    fileClose(h);
    // Decoding goes into a copy of the current table, so joysticks beyond the reported count keep
    // their values when the whole table is set below.
    JoyCalibration table = joyGetCalibration();
    if (n < 0 || !calibFromBytes(bytes, size_t(n), deviceCount(), table)) return 1;
    joySetCalibration(table);
    return 0;
}

int32_t calibWriteFile() {
    fileChdir(libHomeDir());
    uint8_t bytes[kCalibFileSize];
    calibToBytes(joyGetCalibration(), deviceCount(), bytes);
    FileHandle h = fileSaveBegin(kFileName);
    if (h < 0) {
        errFlag = 1;
        return 1;
    }
    const bool written = fileWrite(h, bytes, kCalibFileSize) == 0;
    // The save is ended even after a failed write, with the result passed on, so that the old file
    // is replaced only by a complete one.
    if (fileSaveEnd(h, kFileName, written) == 0) return 0;
    errFlag = 1;
    return 1;
}
