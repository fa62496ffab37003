// SETUPFILE - the current setup record and the setup files: the garage's
// ".stg" files and each circuit's "default.st1" (see setupfile.cpp).
#pragma once

#include "sim/setup.h"
#include "support/packing.h"

#include <cstddef>
#include <cstdint>

struct SetupTyre {
    int32_t compound;
    int32_t pressure; // cold, psi
};

// Corners in garage order: right front, right rear, left rear, left front.
struct SetupRecord {
    SetupTyre tyre[4];
    int32_t fuel;
    int32_t wing[2]; // front, rear
    int32_t stagger;
    int32_t camber[4];
    int32_t shock[4];
    int32_t gearRatio[6];
    int32_t steerLockAntiRoll; // steering lock << 16 | front anti-roll bar
    int32_t rearAntiRoll;
    int32_t brakeBias;
    int32_t leftWeight; // written, never applied
    int32_t crossWeight;
    int32_t rearWeight; // written, never applied
    char comment[128];
    char trackName[51];
};

// The packed forms: the full record and the two older, shorter ones.
constexpr int32_t kSetupRecordBytes = 307;
constexpr int32_t kSetupValuesBytes = 128;
constexpr int32_t kSetupCommentedBytes = 256;
constexpr size_t kSetupCommentMax = 127;
constexpr size_t kSetupTrackNameMax = 50;
extern const PackField* const setupRecordDesc;

// The current record.
const SetupRecord& setupRecordCurrent();
// Applies the current record to the player's car (not the left and rear
// weights, which are fixed).
void setupApplyRecord();
// Fills the current record's values (not its texts) from the player's car.
void setupCapture();
const char* setupGetComment();
void setupSetComment(const char* text);   // at most 127 characters; null clears
const char* setupGetTrackName();
void setupSetTrackName(const char* text); // at most 50 characters
// The record of a setup: the values as setupCapture takes them, empty texts.
SetupRecord setupRecordOf(const CarSetup& setup);

// A record from size bytes of a setup file: 128 (values only: the comment
// becomes "Default Settings"), 256 (no circuit name) or 307; both texts end
// within their fields. Any other size is refused: 1, and *out is untouched.
int setupRecordFromBytes(const uint8_t* data, size_t size, SetupRecord* out);
// The 307 bytes of a record.
void setupRecordToBytes(const SetupRecord& record, uint8_t* out);

// The current record's 307 bytes with the car's values (captured first),
// kept aside to be put back (the garage before it loads a file it may refuse).
void setupCopyOut(uint8_t out[kSetupRecordBytes]);
// Takes 307 bytes kept by setupCopyOut back as the current record, with its
// texts ended, and applies it.
void setupCopyIn(const uint8_t bytes[kSetupRecordBytes]);

// Saved-game module 2: the current record as its 307 bytes; a restore takes
// them with their texts ended and applies the record (whose setters keep
// each value in its range). Returns errFlag.
int32_t setupSaveModule(int mode, int32_t version, uint8_t bytes[kSetupRecordBytes]);

// Reads a setup file of the current folder into the current record and
// applies it, showing nothing.
enum SetupReadResult : int { kSetupRead = 0, kSetupNoFile = 1, kSetupBadSize = 2 };
int setupReadFile(const char* name);
// The message of a failed setupReadFile: "Unable to open settings file." or
// "Unable to read settings file.".
const char* setupReadMessage(int result);
// A setup file of the current circuit's folder: loaded into the current
// record and applied only when it reads whole; saved from the car. Each
// failure shows its message and returns 1; 0 on success.
int setupLoadFile(const char* name);
int setupSaveFile(const char* name);

// A record from the network peer (the 307 bytes of a record): kept as the
// pending peer record and applied at once; the chat transcript gets
// "VELD settings" and "loaded!". Both texts end within their fields.
void setupReceiveFromPeer(const uint8_t* record);
// When a peer record is pending: it becomes the current record and is
// applied (1); else 0.
int setupApplyPending();
// Forgets the pending peer record (a circuit was loaded).
void setupClearPending();

// Back to the built-in default values with empty texts, nothing pending.
void setupRecordReset();
