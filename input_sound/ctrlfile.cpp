// The controls file: one packed ControlsRecord, read and written through the
// cached file layer. A file is taken only when all 124 bytes arrived and
// every value is one the mapping can use: scan codes index the 128-byte key
// table, joystick numbers the readings, so a damaged file is refused whole
// and the current record stays as it was (ctrlLoadConfig then puts the
// built-in default in place, so the game always has controls).
#include "input_sound/ctrlfile.h"

#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <array>
#include <cstddef>

namespace {

constexpr const char* kConfigName = "ctrlswin.cfg";
constexpr int kWords = 31;

constexpr std::array<PackField, kWords + 1> buildDesc() {
    std::array<PackField, kWords + 1> d{};
    for (int i = 0; i < kWords; ++i) d[i] = {4, int32_t(i * sizeof(int32_t)), 0};
    d[kWords] = {0, int32_t(sizeof(ControlsRecord)), 0};
    return d;
}

// The record is 31 int32 in file order; the descriptor relies on it.
static_assert(sizeof(ControlBinding) == 5 * sizeof(int32_t));
static_assert(sizeof(ControlsRecord) == kWords * sizeof(int32_t));
static_assert(offsetof(ControlsRecord, linearSteering) == 30 * sizeof(int32_t));

constexpr std::array<PackField, kWords + 1> kDesc = buildDesc();

bool validScanCode(int32_t s) { return s >= 0 && s <= 127; }

bool validBinding(const ControlBinding& b, bool steering) {
    if (b.kind < kBindKey || b.kind > kBindEsc) return false;
    if (b.kind == kBindKey)
        return validScanCode(b.keyOrDirection) && (!steering || validScanCode(b.secondKey));
    if (b.kind == kBindJoyAxis || b.kind == kBindJoyButton)
        return b.joystick >= 0 && b.joystick <= 15 && b.axisOrButton >= 1 && b.axisOrButton <= 6;
    return true;
}

int32_t fail() {
    errFlag = 1;
    return 1;
}

// Reads a whole, valid record from the start of an open file into out;
// closes the file.
bool readRecord(FileHandle h, ControlsRecord& out) {
    if (h < 0 && h != fileMemberHandle) return false;
    uint8_t bytes[kControlsFileSize];
    int32_t n = fileRead(h, bytes, kControlsFileSize);
    fileClose(h);
    return n >= 0 && ctrlRecordFromBytes(bytes, size_t(n), out);
}

} // namespace

const PackField* ctrlRecordDesc() { return kDesc.data(); }

void ctrlRecordToBytes(const ControlsRecord& record, uint8_t out[kControlsFileSize]) {
    const auto* rec = reinterpret_cast<const uint8_t*>(&record);
    uint8_t* next = out;
    for (const PackField* f = kDesc.data(); f->size > 0; ++f) {
        packCopyField(next, rec + f->offset, *f);
        next += f->size;
    }
}

bool ctrlRecordFromBytes(const uint8_t* bytes, size_t size, ControlsRecord& out) {
    if (size != size_t(kControlsFileSize)) return false;
    ControlsRecord r;
    auto* rec = reinterpret_cast<uint8_t*>(&r);
    const uint8_t* next = bytes;
    for (const PackField* f = kDesc.data(); f->size > 0; ++f) {
        packCopyField(rec + f->offset, next, *f);
        next += f->size;
    }
    if (!ctrlRecordValid(r)) return false;
    out = r;
    return true;
}

std::string ctrlRecordProblem(const uint8_t* bytes, size_t size) {
    ControlsRecord r;
    if (size < size_t(kControlsFileSize)) return "it is shorter than 124 bytes";
    if (size > size_t(kControlsFileSize)) return "it is longer than 124 bytes";
    if (!ctrlRecordFromBytes(bytes, size, r))
        return "a control names a kind, key, joystick, axis or button out of range";
    return {};
}

bool ctrlRecordValid(const ControlsRecord& record) {
    for (int c = 0; c < kControlCount; ++c)
        if (!validBinding(record.bindings[c], c == kSteering)) return false;
    return true;
}

int32_t ctrlLoadConfig() {
    fileChdir(libHomeDir());
    ControlsRecord r;
    if (readRecord(fileOpen(kConfigName), r)) {
        ctrlCopyRecordIn(r);
        return 0;
    }
    ctrlCopyRecordIn(ctrlDefaultRecord());
    return fail();
}

int32_t ctrlSaveConfig() {
    ControlsRecord r;
    ctrlCopyRecordOut(r);
    return ctrlWriteFile(kConfigName, r);
}

int32_t ctrlLoadFile(const char* path) {
    ControlsRecord r;
    if (ctrlReadFile(path, r) != 0) return 1;
    ctrlCopyRecordIn(r);
    return 0;
}

int32_t ctrlReadFile(const char* path, ControlsRecord& out) {
    fileChdir(libHomeDir());
    return readRecord(fileOpen(path), out) ? 0 : fail();
}

int32_t ctrlWriteFile(const char* path, const ControlsRecord& record) {
    fileChdir(libHomeDir());
    FileHandle h = fileSaveBegin(path);
    if (h < 0) return fail();
    uint8_t bytes[kControlsFileSize];
    ctrlRecordToBytes(record, bytes);
    const bool written = fileWrite(h, bytes, kControlsFileSize) == 0;
    return fileSaveEnd(h, path, written) == 0 ? 0 : fail();
}
