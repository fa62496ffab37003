// The input devices the game reads: the keyboard as a 256-byte virtual-key
// state (0x80 = down), the mouse cursor and the desktop rectangle, and up to
// 16 joysticks with six axes (0..65535, 32768 at rest) and 32 buttons.
//
// Every call goes to one back end, the system's by default: the virtual-key
// state that a window's KeyEventFilter fills from Qt events, the cursor as Qt
// last reported it, and SDL2's joysticks. Tests install a FakeInputDevices
// (input_fake.h) instead. The calls may come from any thread.
#pragma once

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

// Windows virtual-key codes the game and the key mapping name.
enum : uint8_t {
    VK_LBUTTON = 1,
    VK_RBUTTON = 2,
    VK_BACK = 8,
    VK_TAB = 9,
    VK_CLEAR = 12,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_SNAPSHOT = 44,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_NUMPAD0 = 96, // VK_NUMPAD1 .. VK_NUMPAD9 follow
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112, // VK_F2 .. VK_F12 follow
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_OEM_1 = 186,      // ; :
    VK_OEM_PLUS = 187,   // = +
    VK_OEM_COMMA = 188,  // , <
    VK_OEM_MINUS = 189,  // - _
    VK_OEM_PERIOD = 190, // . >
    VK_OEM_2 = 191,      // / ?
    VK_OEM_3 = 192,      // ` ~
    VK_OEM_4 = 219,      // [ {
    VK_OEM_5 = 220,      // \ |
    VK_OEM_6 = 221,      // ] }
    VK_OEM_7 = 222,      // ' "
};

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
