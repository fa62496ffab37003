// SETUPFILE - the setup record and its files.
//
// A file holds the record alone, little-endian, through its packing
// descriptor. A file is read into a scratch record and taken only when its
// size is one of the three forms and the file ends there, so a refused file
// never leaves half a record behind to be applied or saved later. Both texts
// are terminated within their fields whatever the file held.
#include "sim/setupfile.h"

#include "resources/strings.h"
#include "sim/racelink.h"
#include "sim/savegame.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Keeps one setup record, current, and carries it between the live setup, setup files, saved games
// and a network peer. Incoming bytes are laid out by this descriptor, a list of size and offset
// blocks ended by size 0, then checked by completeForm, and finally sent through setupApplyRecord
// to the setters. Going out to a file or through setupCopyOut, setupCapture first refreshes the
// values from the live setup. A peer's record is also kept aside so that it can be applied again.
constexpr std::array<PackField, 4> kDesc = {{
    {kSetupValuesBytes, int32_t(offsetof(SetupRecord, tyre)), 0},
    {128, int32_t(offsetof(SetupRecord, comment)), 0},
    {51, int32_t(offsetof(SetupRecord, trackName)), 0},
    {0, int32_t(sizeof(SetupRecord)), 0},
}};
// setupCapture copies the values as one run of bytes, so they must end exactly where the comment
// begins; otherwise it would overwrite text or miss values.
static_assert(offsetof(SetupRecord, comment) == kSetupValuesBytes);

// Built from setupDefaults() rather than setupCurrent(), so it does not depend on the other file's
// static data being initialized first.
SetupRecord current = setupRecordOf(setupDefaults());
// The last record the peer sent, while pending.
SetupRecord peer{};
// Stays true after the record is applied; only setupClearPending and setupRecordReset drop it.
bool peerPending = false;

void setText(char* field, size_t fieldSize, const char* text, size_t max) {
    // The whole field is cleared first, so no tail of a longer old text reaches a file. Hence text
    // must not point into field. Null gives an empty text, and max must be below fieldSize to
    // leave room for the terminator.
    std::memset(field, 0, fieldSize);
    if (text) std::memcpy(field, text, strnlen(text, max));
}

void terminate(SetupRecord& r) {
    r.comment[kSetupCommentMax] = '\0';
    r.trackName[kSetupTrackNameMax] = '\0';
}

// Fills in what a shorter form lacks; false for a size of no form.
bool completeForm(SetupRecord& r, int32_t size) {
    if (size == kSetupValuesBytes) {
        const char* text = resStringLookup(idsDefaultSettings);
        setText(r.comment, sizeof r.comment, text ? text : "", 63);
    }
    if (size == kSetupValuesBytes || size == kSetupCommentedBytes)
        std::memset(r.trackName, 0, sizeof r.trackName);
    // The steps above act only on valid sizes, so a refused size leaves r unchanged.
    if (size != kSetupValuesBytes && size != kSetupCommentedBytes && size != kSetupRecordBytes)
        return false;
    terminate(r);
    return true;
}

} // namespace

const PackField* const setupRecordDesc = kDesc.data();

SetupRecord setupRecordOf(const CarSetup& s) {
    SetupRecord r{};
    for (int c = 0; c < 4; ++c) {
        r.tyre[c] = {s.compound[c], s.pressure[c]};
        r.camber[c] = s.camber[c];
        r.shock[c] = s.shock[c];
    }
    r.fuel = s.fuel;
    r.wing[0] = s.wing[0];
    r.wing[1] = s.wing[1];
    r.stagger = s.stagger;
    std::copy(s.gearRatio, s.gearRatio + 6, r.gearRatio);
    // Two settings share one word, the steering lock in the high half and the front bar in the low
    // half: 18 and 2 give 18 * 65536 + 2 = 1179650. The mask keeps a negative bar value out of the
    // upper half.
    r.steerLockAntiRoll = static_cast<int32_t>((static_cast<uint32_t>(s.steerLock) << 16) |
                                               (static_cast<uint32_t>(s.antiRoll[0]) & 0xFFFFu));
    r.rearAntiRoll = s.antiRoll[1];
    r.brakeBias = s.brakeBias;
    // The left and rear weights are constants written for the record; setupApplyRecord does not
    // read them back.
    r.leftWeight = kLeftWeight;
    r.crossWeight = s.crossWeight;
    r.rearWeight = kRearWeight;
    return r;
}

const SetupRecord& setupRecordCurrent() {
    return current;
}

void setupApplyRecord() {
    // Starts from the live setup because the record carries no boost, which must keep its present
    // value.
    CarSetup s = setupCurrent();
    const SetupRecord& r = current;
    s.fuel = r.fuel;
    std::copy(r.gearRatio, r.gearRatio + 6, s.gearRatio);
    s.wing[0] = r.wing[0];
    s.wing[1] = r.wing[1];
    s.stagger = r.stagger;
    const auto word = static_cast<uint32_t>(r.steerLockAntiRoll);
    // The casts through int16_t restore the sign of each half.
    s.steerLock = static_cast<int16_t>(word >> 16);
    s.antiRoll[0] = static_cast<int16_t>(word & 0xFFFFu);
    s.antiRoll[1] = r.rearAntiRoll;
    s.brakeBias = r.brakeBias;
    for (int c = 0; c < 4; ++c) {
        s.compound[c] = r.tyre[c].compound;
        s.pressure[c] = r.tyre[c].pressure;
        s.camber[c] = r.camber[c];
        s.shock[c] = r.shock[c];
    }
    s.crossWeight = r.crossWeight;
    // The setters limit the live values, but current keeps what was read until the next
    // setupCapture.
    setupApply(s);
}

void setupCapture() {
    const SetupRecord values = setupRecordOf(setupCurrent());
    // Copies the values only; the comment and track name stay as they are.
    std::memcpy(&current, &values, kSetupValuesBytes);
}

const char* setupGetComment() {
    return current.comment;
}

void setupSetComment(const char* text) {
    setText(current.comment, sizeof current.comment, text, kSetupCommentMax);
}

const char* setupGetTrackName() {
    return current.trackName;
}

void setupSetTrackName(const char* text) {
    setText(current.trackName, sizeof current.trackName, text, kSetupTrackNameMax);
}

int setupRecordFromBytes(const uint8_t* data, size_t size, SetupRecord* out) {
    // Refuses oversized input before any copying, as no form is longer than the full record.
    if (size > static_cast<size_t>(kSetupRecordBytes)) return 1;
    SetupRecord scratch{};
    size_t at = 0;
    for (const PackField* f = setupRecordDesc; f->size > 0 && at < size; ++f) {
        // A short form fills only the leading blocks. A size that ends inside a block is copied as
        // far as it goes and then refused by completeForm.
        const size_t n = std::min(static_cast<size_t>(f->size), size - at);
        std::memcpy(reinterpret_cast<uint8_t*>(&scratch) + f->offset, data + at, n);
        at += n;
    }
    if (!completeForm(scratch, static_cast<int32_t>(size))) return 1;
    *out = scratch;
    return 0;
}

void setupRecordToBytes(const SetupRecord& record, uint8_t* out) {
    // Writes the blocks back to back, so out must have room for all of their sizes together.
    for (const PackField* f = setupRecordDesc; f->size > 0; ++f) {
        std::memcpy(out, reinterpret_cast<const uint8_t*>(&record) + f->offset,
                    static_cast<size_t>(f->size));
        out += f->size;
    }
}

void setupCopyOut(uint8_t out[kSetupRecordBytes]) {
    setupCapture();
    setupRecordToBytes(current, out);
}

void setupCopyIn(const uint8_t bytes[kSetupRecordBytes]) {
    // current is written only when the bytes are accepted, so a refused block changes neither
    // record nor car.
    if (setupRecordFromBytes(bytes, kSetupRecordBytes, &current) == 0) setupApplyRecord();
}

int32_t setupSaveModule(int mode, int32_t version, uint8_t bytes[kSetupRecordBytes]) {
    if (version != kSaveVersion) return errFlag;
    if (mode == kSaveWrite) {
        setupRecordToBytes(current, bytes);
        return errFlag;
    }
    SetupRecord scratch{};
    if (setupRecordFromBytes(bytes, kSetupRecordBytes, &scratch) != 0) {
        errFlag = 1;
        return errFlag;
    }
    // Any mode other than write or restore stops after the check and leaves the current record
    // alone.
    if (mode == kSaveRestore) {
        current = scratch;
        setupApplyRecord();
    }
    return errFlag;
}

int setupReadFile(const char* name) {
    const FileHandle handle = fileOpen(name);
    if (handle == -1) return kSetupNoFile;
    SetupRecord scratch{};
    int32_t size = fRPS(handle, &scratch, int32_t(sizeof scratch), setupRecordDesc, fileRead);
    // A full record may be the start of a longer file, so one more byte is tried. If it arrives,
    // the size becomes one that matches no form and the file is refused.
    if (size == int32_t(sizeof scratch)) {
        uint8_t more = 0;
        size = fileRead(handle, &more, 1) == 1 ? kSetupRecordBytes + 1 : kSetupRecordBytes;
    }
    fileClose(handle);
    if (!completeForm(scratch, size)) return kSetupBadSize;
    current = scratch;
    setupApplyRecord();
    return kSetupRead;
}

int setupLoadFile(const char* name) {
    if (trackEnterCurrentDir() != 0) {
        errorBox("Unable to get to settings directory.");
        return 1;
    }
    // setupReadFile neither changes directory nor shows a message; this wrapper adds both and
    // turns the result into 0 or 1.
    const int result = setupReadFile(name);
    if (result == kSetupRead) return 0;
    errorBox(setupReadMessage(result));
    return 1;
}

const char* setupReadMessage(int result) {
    // Every result but kSetupNoFile gets the read error text, so ask only after a failure.
    return result == kSetupNoFile ? "Unable to open settings file."
                                  : "Unable to read settings file.";
}

// The file is written beside the old one and renamed over it, so a failed
// save keeps the old setup.
int setupSaveFile(const char* name) {
    if (trackEnterCurrentDir() != 0) {
        errorBox("Unable to get to settings directory.");
        return 1;
    }
    const FileHandle handle = fileSaveBegin(name);
    if (handle == -1) {
        errorBox("Unable to create settings file.");
        return 1;
    }
    // Captured only once the file is open, so a failed open leaves the record untouched.
    setupCapture();
    const bool written = fWPS(handle, &current, int32_t(sizeof current), setupRecordDesc,
                              fileWrite) == 0;
    // Called whether or not the write succeeded: it takes over the handle, and the flag tells it
    // if the new file may replace the old one.
    if (fileSaveEnd(handle, name, written) != 0) {
        errorBox("Unable to write settings file.");
        return 1;
    }
    return 0;
}

void setupReceiveFromPeer(const uint8_t* record) {
    // A refused record leaves peer and the pending state as they were.
    if (setupRecordFromBytes(record, kSetupRecordBytes, &peer) != 0) return;
    peerPending = true;
    setupApplyPending();
    raceLink().chatLogLine("VELD settings");
    raceLink().chatLogLine("loaded!");
}

int setupApplyPending() {
    if (!peerPending) return 0;
    // Replaces the whole record, comment and track name included. The pending flag is kept, so a
    // later call applies the peer's setup again.
    current = peer;
    setupApplyRecord();
    return 1;
}

void setupClearPending() {
    peerPending = false;
}

void setupRecordReset() {
    // Resets the record only; the live setup changes when a record is next applied.
    current = setupRecordOf(setupDefaults());
    peerPending = false;
}
