// Key codes: the Windows virtual-key codes the key state, the accelerators
// and the key mapping use, and the PC set-1 scan codes the game names.
// Plain constants, no Qt: every layer that names a key includes this.
#pragma once

#include <cstdint>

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

// PC set-1 scan codes the game names.
enum ScanCode : int32_t {
    SC_ESC = 1,
    SC_R = 19,
    SC_P = 25,
    SC_F = 33,
    SC_H = 35,
    SC_LSHIFT = 42,
    SC_Z = 44,
    SC_X = 45,
    SC_C = 46,
    SC_B = 48,
    SC_RSHIFT = 54,
    SC_ALT = 56,
    SC_F1 = 59,
    SC_UP = 72,
    SC_LEFT = 75,
    SC_RIGHT = 77,
    SC_DOWN = 80,
};
