// CALIBRATE - what the joystick calibration dialog learns of one joystick:
// the lowest and highest reading of each axis while the user moves the
// stick, the centre taken at OK, and their place in the calibration table
// (see calibrate.cpp). Plain data, owned by the dialog; main thread.
#pragma once

#include "input_sound/input.h"
#include "platform/input/input.h"

#include <cstdint>

constexpr int kCalibAxes = 6; // X, Y, Z, R, U, V

struct AxisCalibration {
    uint32_t present = 0; // bit a: the joystick has axis a (X and Y always)
    uint32_t lowest[kCalibAxes];
    uint32_t highest[kCalibAxes];
    uint32_t centre[kCalibAxes];
};

// Nothing seen yet for a joystick of those JOYCAPS_HAS* bits: lowest and
// centre 0xFFFFFFFF, highest 0.
AxisCalibration calibBegin(uint32_t caps);
// One reading of the present axes; bit a of the result when axis a's range
// grew.
uint32_t calibTrack(AxisCalibration& axes, const JoyInfoEx& reading);
// The reading of the present axes becomes their centre.
void calibTakeCentre(AxisCalibration& axes, const JoyInfoEx& reading);
// The reading of axis a.
uint32_t calibAxisValue(const JoyInfoEx& reading, int a);
// Joystick j's entries of the table: lowest, centre and highest of each
// present axis; absent axes get 0xFFFFFFFF, 0 and 0xFFFFFFFF.
void calibStore(const AxisCalibration& axes, uint32_t joystick, JoyCalibration& table);
