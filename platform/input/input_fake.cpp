/*
 * Answers device reads from fields that a test filled in beforehand, and checks the joystick
 * number before the answers flag, so a refused call leaves the caller's buffer as it was.
 */
#include "platform/input/input_fake.h"

#include <algorithm>

bool FakeInputDevices::keyboardState(uint8_t state[256]) {
    if (keyboardFails) return false;
    std::copy(keys.begin(), keys.end(), state);
    return true;
}

void FakeInputDevices::setCursorPos(InputPoint at) {
    cursor = at;
    // Counts calls, even ones that leave the position unchanged.
    ++cursorSets;
}

uint32_t FakeInputDevices::joyPosEx(uint32_t id, JoyInfoEx& out) {
    if (id >= joysticks.size()) return JOYERR_PARMS;
    if (!joysticks[id].answers) return JOYERR_UNPLUGGED;
    out = joysticks[id].reading;
    return JOYERR_NOERROR;
}

uint32_t FakeInputDevices::joyDevCaps(uint32_t id, JoyCaps& out) {
    if (id >= joysticks.size()) return JOYERR_PARMS;
    if (!joysticks[id].answers) return JOYERR_UNPLUGGED;
    out = joysticks[id].caps;
    return JOYERR_NOERROR;
}
