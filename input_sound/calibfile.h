// The joystick calibration file "calibwin.val" in the home folder: exactly
// 1152 bytes, 288 little-endian int32, joystick by joystick (18 values each:
// minimum, centre and maximum of X, Y, Z, R, U, V), room for 16 joysticks.
// The table in memory (JoyCalibration) is axis by axis, so reading and
// writing transpose (see calibfile.cpp). Main thread only.
#pragma once

#include "input_sound/input.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kCalibFileSize = 1152;

// The first count joysticks' records from table; the records beyond them
// are zeros.
void calibToBytes(const JoyCalibration& table, uint32_t count, uint8_t out[kCalibFileSize]);
// Takes the first count joysticks' records of a file of exactly
// kCalibFileSize bytes into table (the others stay); false, with table
// untouched, for any other size.
bool calibFromBytes(const uint8_t* bytes, size_t size, uint32_t count, JoyCalibration& table);

// The file into the calibration table for the joysticks the system reports;
// a missing file or one of another size leaves the table: 1 then, else 0.
int32_t calibReadFile();
// The calibration table of those joysticks to the file; 0, else 1 with
// errFlag raised and the old file left whole.
int32_t calibWriteFile();
