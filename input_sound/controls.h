// CONTROLS - the player's control assignment and its mapping to the driver's
// inputs each world step; conflict check and input detection for the Set
// Controls dialog (see controls.cpp). The file form is ctrlfile.h.
#pragma once

#include <cstdint>

#include "sim/driverinputs.h"

enum BindingKind : int32_t {
    kBindKey = 0,
    kBindMouseX = 1,
    kBindMouseY = 2,
    kBindMouseButton1 = 3,
    kBindMouseButton2 = 4,
    kBindJoyAxis = 5,
    kBindJoyButton = 6,
    kBindAuto = 7, // "Auto Control", "No Control", "ESC Control": shown, map to nothing
    kBindNone = 8,
    kBindEsc = 9,
};

struct ControlBinding {
    int32_t kind = kBindKey;
    int32_t joystick = 0;       // kinds 5 and 6, from 0
    int32_t axisOrButton = 0;   // axis 1-6 = X, Y, Z, R, U, V, or button 1-6
    int32_t keyOrDirection = 0; // kind 0: scan code (Steering: left); axes: see below
    int32_t secondKey = 0;      // Steering: the key that steers right, or 1 - field 4
};
// keyOrDirection on the axis kinds: on Steering 1 = inverted, 0 = as read;
// on the other controls 0 = the negative half of the axis, else the positive.

enum Control : int32_t {
    kSteering = 0,
    kAcceleration = 1,
    kBraking = 2,
    kShiftUp = 3,
    kShiftDown = 4,
    kReverse = 5,
    kControlCount = 6,
};

struct ControlsRecord {
    ControlBinding bindings[kControlCount];
    int32_t linearSteering = 0;
};

// Joystick X steers, buttons 1 and 2 accelerate and brake, Up and Down shift,
// joystick Y (positive half) reverses; linear steering off.
ControlsRecord ctrlDefaultRecord();


// A point of a driving line at the car's track distance.
struct DrivingLineSample {
    int32_t lateral = 0;
    int32_t speed = 0;
};

// What the mapping needs of the race in a step; the race-key handler fills it.
struct ControlsRaceState {
    int32_t autoShift = 0;       // automatic shifting (option 11)
    int32_t brakingAssist = 0;   // braking assistance (option 12)
    int32_t speedway = 0;        // the circuit's speedway flag
    int32_t pitSpeedHold = 0;    // race control holds the controls for the pit-speed check
    int32_t inPitZone = 0;       // the car is in a pit entry zone or the pit lane
    int32_t carLateral = 0;      // the player's lateral position
    int32_t carSpeed = 0;        // the player car's speed
    DrivingLineSample lines[4]; // driving lines 0-3 at the player's distance
};

void ctrlCopyRecordOut(ControlsRecord& out);
void ctrlCopyRecordIn(const ControlsRecord& in);

void ctrlPrepareMapping();
int ctrlMouseNeeded();
int ctrlIsDigital(Control control); // Steering, Acceleration, Braking, Reverse

void ctrlReadDriverInputs(const ControlsRaceState& race);
void ctrlNeutralInputs();
const DriverInputs& ctrlDriverInputs();

int ControlsConflict(const ControlsRecord& record);

// 1 when a key of this scan code may be bound to a control.
int ctrlKeyBindable(int32_t scanCode);

// Input detection for the control prompt: Start returns the inputs to ask
// for (2 for Steering, left then right; else 1); Input, after each keyScan
// and joyRead, returns what remains, 0 when done or cancelled (Esc), and
// stores each detected input into binding.
int DetectControlStart(int32_t control);
int DetectControlInput(int32_t control, int remaining, ControlBinding& binding);

// Replaces every byte 0x83 by the degree sign 0xB0, in place.
void textFixDegreeSign(char* text);

// The record of program start (linear steering 1), inputs and mapping flags
// as at program start; tests call it between cases.
void ctrlResetState();
