// The controls record on disk: "ctrlswin.cfg" in the home folder and the
// named ".CF1" copies, exactly 124 bytes, 31 little-endian int32 in record
// order, no header (see ctrlfile.cpp).
#pragma once

#include "input_sound/controls.h"
#include "support/packing.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int32_t kControlsFileSize = 124;

// The packed layout: 31 fields of 4 bytes, no swapping.
const PackField* ctrlRecordDesc();

void ctrlRecordToBytes(const ControlsRecord& record, uint8_t out[kControlsFileSize]);
// The record of exactly kControlsFileSize bytes whose values are in range
// (kinds 0..9, scan codes 0..127, joysticks 0..15, axis or button 1..6);
// false for anything else, with out untouched.
bool ctrlRecordFromBytes(const uint8_t* bytes, size_t size, ControlsRecord& out);
// Why ctrlRecordFromBytes refuses the bytes ("it is shorter than 124 bytes",
// ...);
// empty when it takes them.
std::string ctrlRecordProblem(const uint8_t* bytes, size_t size);
bool ctrlRecordValid(const ControlsRecord& record);

// 0 on success. A missing, short or damaged file raises errFlag, puts the
// built-in default in place and returns 1.
int32_t ctrlLoadConfig();
// 0 on success; 1 with errFlag raised when the file cannot be written.
int32_t ctrlSaveConfig();
// 0 when path (a relative one from the home folder) held a whole, valid
// record, which becomes current; else 1 with errFlag raised and the current
// record unchanged.
int32_t ctrlLoadFile(const char* path);
// The same for a record of the caller's (the Set Controls dialog's working
// copy): 0 with out filled, else 1 with errFlag raised and out unchanged.
int32_t ctrlReadFile(const char* path, ControlsRecord& out);
// Writes record to path (from the home folder); 0, else 1 with errFlag raised
// and an existing file of that name left whole.
int32_t ctrlWriteFile(const char* path, const ControlsRecord& record);
