// The input devices the game reads: the keyboard as a 256-byte virtual-key
// state (0x80 = down), the mouse cursor and the desktop rectangle, and up to
// 16 joysticks with six axes (0..65535, 32768 at rest) and 32 buttons.
//
// Every call goes to one back end, the system's by default: the virtual-key
// state that a window's KeyEventFilter fills from Qt events, the cursor as Qt
// last reported it, and SDL2's joysticks. Tests install a FakeInputDevices
// (input_fake.h) instead. The calls may come from any thread.
#pragma once

#include "platform/win/keycodes.h"

#include <cstdint>

struct InputPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct InputRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One joystick reading. The axes are X, Y, Z, R, U, V in that order.
struct JoyInfoEx {
    uint32_t xpos = 0;
    uint32_t ypos = 0;
    uint32_t zpos = 0;
    uint32_t rpos = 0;
    uint32_t upos = 0;
    uint32_t vpos = 0;
    uint32_t buttons = 0; // bit n: button n + 1 held
};

// What a joystick has. Every axis reports 0..65535.
struct JoyCaps {
    char name[32] = {};
    uint32_t numAxes = 0;
    uint32_t numButtons = 0;
    uint32_t caps = 0; // JOYCAPS_HAS* bits
};

// Results of the joystick calls.
constexpr uint32_t JOYERR_NOERROR = 0;
constexpr uint32_t JOYERR_PARMS = 165;     // no such joystick number
constexpr uint32_t JOYERR_UNPLUGGED = 167; // the joystick does not answer

constexpr uint32_t JOYCAPS_HASZ = 1;
constexpr uint32_t JOYCAPS_HASR = 2;
constexpr uint32_t JOYCAPS_HASU = 4;
constexpr uint32_t JOYCAPS_HASV = 8;

constexpr uint32_t kJoyMaxDevices = 16;

class InputDevices {
  public:
    virtual ~InputDevices() = default;
    // Copies the 256 virtual-key bytes; false when the state cannot be read.
    virtual bool keyboardState(uint8_t state[256]) = 0;
    virtual InputPoint cursorPos() = 0;
    virtual void setCursorPos(InputPoint at) = 0;
    // The desktop in screen pixels; never empty.
    virtual InputRect desktopRect() = 0;
    virtual uint32_t joyNumDevs() = 0;
    virtual uint32_t joyPosEx(uint32_t id, JoyInfoEx& out) = 0;
    virtual uint32_t joyDevCaps(uint32_t id, JoyCaps& out) = 0;
};

// nullptr puts the system's devices back.
void inputSetDevices(InputDevices* devices);

bool inputGetKeyboardState(uint8_t state[256]);
InputPoint inputGetCursorPos();
void inputSetCursorPos(InputPoint at);
InputRect inputDesktopRect();

// The number of joysticks attached (at most 16); joystick numbers run from 0.
uint32_t joyGetNumDevs();
uint32_t joyGetPosEx(uint32_t id, JoyInfoEx& out);
uint32_t joyGetDevCaps(uint32_t id, JoyCaps& out);

// The system keyboard and mouse state, written by KeyEventFilter (and by tests
// that stand in for a window). vk 0 is ignored.
void inputSystemKey(uint8_t vk, bool down);
void inputSystemReleaseAll();
void inputSystemCursorMoved(InputPoint at);
void inputSystemDesktop(InputRect desktop); // 640x480 until a window reports its screen
