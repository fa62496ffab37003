// FakeInputDevices: scripted devices for tests. A test sets the fields, then
// installs the fake with inputSetDevices(&fake) and removes it with
// inputSetDevices(nullptr) when done. Single-threaded.
#pragma once

#include "platform/input/input.h"

#include <array>
#include <vector>

class FakeInputDevices final : public InputDevices {
  public:
    struct Joystick {
        bool answers = true; // false: joyGetPosEx fails and the reading is not written
        JoyInfoEx reading{32768, 32768, 32768, 32768, 32768, 32768, 0};
        JoyCaps caps{};
    };

    // Key state by virtual key (0x80 = down); keyboardFails makes the read fail.
    std::array<uint8_t, 256> keys{};
    bool keyboardFails = false;
    InputPoint cursor{};
    InputRect desktop{0, 0, 640, 480};
    std::vector<Joystick> joysticks;
    int cursorSets = 0; // how often setCursorPos was called

    void press(uint8_t vk) { keys[vk] = 0x80; }
    void release(uint8_t vk) { keys[vk] = 0; }

    bool keyboardState(uint8_t state[256]) override;
    InputPoint cursorPos() override { return cursor; }
    void setCursorPos(InputPoint at) override;
    InputRect desktopRect() override { return desktop; }
    uint32_t joyNumDevs() override { return uint32_t(joysticks.size()); }
    uint32_t joyPosEx(uint32_t id, JoyInfoEx& out) override;
    uint32_t joyDevCaps(uint32_t id, JoyCaps& out) override;
};
