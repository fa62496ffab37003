// The virtual-key code (platform/win/keycodes.h) of a Qt key, for the key
// state of the game's windows and for accelerators (see qtkeys.cpp).
#pragma once

#include <cstdint>

// The virtual key of a Qt key code (Qt::Key); keypad is true for an event
// with Qt::KeypadModifier. 0 for keys the game has no code for.
uint8_t vkFromQtKey(int key, bool keypad);
