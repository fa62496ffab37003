// The game's input state: keyboard by PC scan code with a typed-key queue,
// the mouse as an analogue device with two buttons, and joysticks scaled
// through the calibration table (see input.cpp).
#pragma once

#include "platform/input/input.h"

#include <cstdint>

// --- Keyboard ------------------------------------------------------------
// Bits of a KeyStateTable byte.
constexpr uint8_t kKeyHeld = 0x40;
constexpr uint8_t kKeyPressedSince = 0x80;

// Scan codes are the PC set-1 codes; those the game names are in
// platform/win/keycodes.h.

// The per-tick scan of the devices' key state into the scan-code table.
void keyScan();
int keyIsDown(int32_t scanCode);
int keyWasPressed(int32_t scanCode); // clears the pressed-since bit
int keyFunctionKey();                // 1..10 for F1..F10 pressed since asked, else 0
int keyFirstPressed();               // lowest scan code pressed since asked, else -1
int keyAnyPressed();
void keyFlush();
void keyReset();
void inputReset();
int keyCharPending();
// A typed character; an extended key reads as 0 followed by its code.
int keyGetChar();
// The held Shift (1), Ctrl (2) and Alt (4) bits.
int keyModifiers();

// --- Mouse ---------------------------------------------------------------
int mousePresent();
int mouseButtonCount();
int mouseButtonDown(int button); // 1 left, 2 right; 2 for any other number
int mouseAnyPressed();
void mouseCentre();
// Motion since the last reading, 2048 to the screen's width (height), and
// the cursor back at the centre point.
void mouseRelative(int32_t* x, int32_t* y);

// --- Joysticks -----------------------------------------------------------
// Joystick calibration, axis by axis (X, Y, Z, R, U, V), each indexed by
// joystick number.
struct JoyCalibration {
    struct Axis {
        int32_t minimum[kJoyMaxDevices];
        int32_t centre[kJoyMaxDevices];
        int32_t maximum[kJoyMaxDevices];
    };
    Axis axes[6];
};
// Minimum 0, centre 32768, maximum 65535 everywhere.
JoyCalibration joyDefaultCalibration();
JoyCalibration joyGetCalibration();
void joySetCalibration(const JoyCalibration& table);

// Presence-mask bits.
constexpr int kJoy1X = 1, kJoy1Y = 2, kJoy2X = 4, kJoy2Y = 8;

// BindingKind values joyInputValue reads.
constexpr int32_t kJoyValueAxis = 5;
constexpr int32_t kJoyValueButton = 6;

int joyProbe();
int joyPresent(int bits);
uint32_t joyDeviceCount();
uint32_t joyRead();
int joyButtons();
int joyButtonEdges();
void joySettleButtons();
int joyPoll(int32_t ignoredJoystick);
int joyButtonState();    // the buttons at the last edge check (0 or 1)
int joyButtonsPressed(); // pressed since the check before it
int joyButtonsReleased();
// Axis n (1..6) scaled to -1024..1024, or button n (1..32) as 0 or 1. 0 for
// other kinds and numbers, and for a joystick that is not there.
int32_t joyInputValue(int32_t kind, int32_t joystick, int32_t n);

// Puts keyScan, joyRead and joyButtonEdges into the tick dispatch's table,
// leaving its other entries as they are.
struct TickHooks;
void inputFillTickHooks(TickHooks& hooks);

// Everything back to its state at program start (keys, mouse, joysticks,
// calibration); tests call it between cases.
void inputResetState();
