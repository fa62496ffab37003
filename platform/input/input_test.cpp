/*
 * Checks the public input calls from event or device to reading. Key and mouse tests send Qt
 * events to a widget carrying a KeyEventFilter and read back the system key state; joystick tests
 * move a virtual SDL device and read it through the joystick calls. The key state and the chosen
 * back end are process-wide, so the fixtures select the system devices first, and the key tests
 * clear the keys before and after.
 */
#include "platform/input/input.h"
#include "platform/input/input_fake.h"
#include "platform/input/keyfilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <SDL.h>

#include <memory>

#include <gtest/gtest.h>

namespace {

// QApplication keeps references to argc and argv, so both are static, and it must exist before the
// first QWidget is made.
QApplication& app() {
    static int argc = 1;
    static char name[] = "platform_input_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics may be gone by the time exit runs.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// A read takes the press latches of all 256 keys, not just vk, so a second call sees only keys
// still held.
uint8_t systemKey(uint8_t vk) {
    uint8_t state[256];
    EXPECT_TRUE(inputGetKeyboardState(state));
    return state[vk];
}

class KeyFilterTest : public testing::Test {
  protected:
    void SetUp() override {
        app();
        window = std::make_unique<QWidget>();
        inputSetDevices(nullptr);
        inputSystemReleaseAll();
        new KeyEventFilter(window.get());
    }
    void TearDown() override { inputSystemReleaseAll(); }

    void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier,
             bool autoRepeat = false) {
        QKeyEvent e(type, qtKey, mods, QString(), autoRepeat);
        QCoreApplication::sendEvent(window.get(), &e);
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(KeyFilterTest, KeyEventsSetAndClearTheirVirtualKey) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        uint8_t vk;
        const char* why;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, 'A', "letters share their ASCII code"},
        {Qt::Key_7, Qt::NoModifier, '7', "main-row digit"},
        {Qt::Key_7, Qt::KeypadModifier, VK_NUMPAD0 + 7, "keypad digit is its own key"},
        {Qt::Key_Up, Qt::NoModifier, VK_UP, "grey arrow"},
        {Qt::Key_Up, Qt::KeypadModifier, VK_NUMPAD0 + 8, "keypad 8 without Num Lock"},
        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN, "keypad Enter shares Enter"},
        {Qt::Key_Slash, Qt::KeypadModifier, VK_DIVIDE, "keypad slash"},
        {Qt::Key_F12, Qt::NoModifier, VK_F1 + 11, "function key"},
        {Qt::Key_Control, Qt::ControlModifier, VK_CONTROL, "modifier key"},
        {Qt::Key_Semicolon, Qt::NoModifier, VK_OEM_1, "punctuation"},
    };
    for (const Case& c : cases) {
        key(QEvent::KeyPress, c.qtKey, c.mods);
        // This read also takes the press latch; without it the check after the release would still
        // see 0x80.
        EXPECT_EQ(systemKey(c.vk), 0x80) << c.why;
        key(QEvent::KeyRelease, c.qtKey, c.mods);
        EXPECT_EQ(systemKey(c.vk), 0) << c.why;
    }
}

TEST_F(KeyFilterTest, ReleaseWithShiftHeldReleasesTheKeyPressedPlain) {
    key(QEvent::KeyPress, Qt::Key_1);
    EXPECT_EQ(systemKey('1'), 0x80);
    // Shift turns the released 1 into an exclamation mark; both codes must lead to the same
    // virtual key, or '1' would stay down.
    key(QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier);
    EXPECT_EQ(systemKey('1'), 0);
}

TEST_F(KeyFilterTest, ATapBetweenTwoReadsIsSeenDownOnce) {
    key(QEvent::KeyPress, Qt::Key_Escape);
    key(QEvent::KeyRelease, Qt::Key_Escape);
    // The release clears only the held byte. The first read gives 0 | 0x80 and empties the latch,
    // so the second gives 0.
    EXPECT_EQ(systemKey(VK_ESCAPE), 0x80);
    EXPECT_EQ(systemKey(VK_ESCAPE), 0);
}

TEST_F(KeyFilterTest, AutoRepeatReleaseKeepsTheKeyDown) {
    key(QEvent::KeyPress, Qt::Key_X);
    key(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, true);
    EXPECT_EQ(systemKey('X'), 0x80);
}

TEST_F(KeyFilterTest, LosingTheFocusReleasesEveryKey) {
    key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(window.get(), &out);
    // Nothing read the state after the press, so 0 here needs the latch cleared as well as the
    // held byte.
    EXPECT_EQ(systemKey(VK_SHIFT), 0);
}

TEST_F(KeyFilterTest, MouseButtonsAreVirtualKeysOneAndTwo) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(5, 6), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &press);
    EXPECT_EQ(systemKey(VK_RBUTTON), 0x80);
    EXPECT_EQ(systemKey(VK_LBUTTON), 0);
}

TEST(InputDesktop, AnEmptyRectangleIsWidenedToOnePixel) {
    FakeInputDevices fake;
    fake.desktop = {10, 20, 10, 20};
    inputSetDevices(&fake);
    InputRect r = inputDesktopRect();
    // Uninstalled before the checks, as the back end pointer must not outlive the local fake.
    inputSetDevices(nullptr);
    EXPECT_EQ(r.right - r.left, 1);
    EXPECT_EQ(r.bottom - r.top, 1);
}

// The system joysticks are SDL's; a virtual one stands in for a device.
class SdlJoystickTest : public testing::Test {
  protected:
    void SetUp() override {
        inputSetDevices(nullptr);
        // SDL counts subsystem starts, so this one is separate from the back end's own, and the
        // quit in TearDown takes back only this one.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 8, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        // Opening the same device twice shares one SDL joystick, so values set through this handle
        // show up in the back end's readings.
        handle = SDL_JoystickOpen(index);
        ASSERT_NE(handle, nullptr);
        deviceIndex = index;
    }
    void TearDown() override {
        if (handle) SDL_JoystickClose(handle);
        SDL_JoystickDetachVirtual(deviceIndex);
        joyGetNumDevs(); // lets the stand-in see the device go
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    SDL_Joystick* handle = nullptr;
    int deviceIndex = -1;
};

TEST_F(SdlJoystickTest, AxesReadFromZeroToFullScaleAndButtonsAsBits) {
    ASSERT_EQ(joyGetNumDevs(), 1u);
    struct Case {
        Sint16 sdl;
        uint32_t reading;
    } cases[] = {{-32768, 0}, {0, 32768}, {32767, 65535}};
    for (const Case& c : cases) {
        // Axes 0 and 5 are the ends of the six, landing in xpos and vpos; each reading is the SDL
        // value plus 32768, so -32768 gives 0.
        SDL_JoystickSetVirtualAxis(handle, 0, c.sdl);
        SDL_JoystickSetVirtualAxis(handle, 5, c.sdl);
        JoyInfoEx info;
        ASSERT_EQ(joyGetPosEx(0, info), JOYERR_NOERROR);
        EXPECT_EQ(info.xpos, c.reading);
        EXPECT_EQ(info.vpos, c.reading);
    }
    SDL_JoystickSetVirtualButton(handle, 2, SDL_PRESSED);
    JoyInfoEx info;
    ASSERT_EQ(joyGetPosEx(0, info), JOYERR_NOERROR);
    EXPECT_EQ(info.buttons, 4u);
}

TEST_F(SdlJoystickTest, CapsNameSixAxesAndEightButtons) {
    JoyCaps caps;
    ASSERT_EQ(joyGetDevCaps(0, caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.numAxes, 6u);
    EXPECT_EQ(caps.numButtons, 8u);
    EXPECT_EQ(caps.caps, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV);
}

TEST_F(SdlJoystickTest, MissingAndUnpluggedJoysticksAreReportedAsSuch) {
    JoyInfoEx info;
    // Number 1 is a valid slot with no device; 16 is past the last slot, 15.
    EXPECT_EQ(joyGetPosEx(1, info), JOYERR_UNPLUGGED);
    EXPECT_EQ(joyGetPosEx(kJoyMaxDevices, info), JOYERR_PARMS);
    // Makes the back end open its own handle, so the later read has to notice the lost device and
    // close it.
    ASSERT_EQ(joyGetPosEx(0, info), JOYERR_NOERROR);
    SDL_JoystickClose(handle);
    handle = nullptr;
    SDL_JoystickDetachVirtual(deviceIndex);
    EXPECT_EQ(joyGetPosEx(0, info), JOYERR_UNPLUGGED);
    EXPECT_EQ(joyGetNumDevs(), 0u);
}

} // namespace
