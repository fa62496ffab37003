/*
 * Drives the keyboard, mouse and joystick calls through faked devices, through Qt key events sent
 * to a real window, and from two threads at once. A test puts device state in place, runs a scan,
 * read or probe, and then checks what the query functions report, because the queries answer from
 * stored state and not from the devices. Many queries clear what they report, so the order of the
 * checks inside a test is part of what it verifies. The input state is global to the process, so
 * the fixtures reset it before and after their tests.
 */
#include "input_sound/input.h"

#include "platform/input/input_fake.h"
#include "platform/input/keyfilter.h"
#include "support/tickhooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

class InputTest : public testing::Test {
  protected:
    void SetUp() override {
        inputResetState();
        inputSetDevices(&fake);
    }
    void TearDown() override {
        // The fake is a member of the fixture and dies with it, so the pointer handed over in
        // SetUp has to be withdrawn first.
        inputSetDevices(nullptr);
        inputResetState();
    }

    // Sets exactly these virtual keys down and scans once.
    void scanWith(std::initializer_list<uint8_t> down) {
        // Clearing first makes the list the whole keyboard: a key held by the previous call and
        // absent from this one is released, and an empty list releases everything.
        fake.keys.fill(0);
        for (uint8_t vk : down) fake.press(vk);
        keyScan();
    }

    std::string drainQueue() {
        // The cast keeps only the low byte, so 0xFFF8 arrives as 0xF8. An extended key adds two
        // characters, a zero and then its code.
        std::string out;
        while (keyCharPending()) out += char(keyGetChar());
        return out;
    }

    FakeInputDevices fake;
};

// Virtual key 'A' is scan code 30. The pressed bit outlasts repeated scans but is spent by the
// first keyWasPressed, while the held bit follows the key itself.
TEST_F(InputTest, KeyScanSetsHeldAndPressedOnceUntilRelease) {
    scanWith({'A'});
    EXPECT_TRUE(keyIsDown(30));
    scanWith({'A'});
    EXPECT_EQ(keyWasPressed(30), 1) << "one press however many scans see it held";
    EXPECT_EQ(keyWasPressed(30), 0);
    EXPECT_TRUE(keyIsDown(30));
    scanWith({});
    EXPECT_FALSE(keyIsDown(30));
    // Set-1 codes fit in 0..127, so -1 and 128 lie just outside on either side and have to read as
    // 0.
    EXPECT_EQ(keyIsDown(-1), 0);
    EXPECT_EQ(keyWasPressed(128), 0);
}

// VK_F1 + 3 is F4. Scan codes 56 (Alt) and 62 (F4) must stay clear, and the Alt modifier bit as
// well, so that the combination shows up as Escape alone.
TEST_F(InputTest, AltF4ReadsAsEscapeWithNeitherKeyMarked) {
    scanWith({VK_MENU, VK_F1 + 3});
    EXPECT_EQ(keyWasPressed(SC_ESC), 1);
    EXPECT_FALSE(keyIsDown(56));
    EXPECT_FALSE(keyIsDown(62));
    EXPECT_EQ(keyModifiers(), 0);
}

// Two virtual keys map to one scan code here, for example numpad 8 and the Up arrow. Only one of
// the pair is ever down, so the other one's "up" must not release the shared code.
TEST_F(InputTest, KeysSharingAScanCodeHoldItWhileEitherIsDown) {
    struct Case {
        uint8_t vk;
        int32_t scan;
    } cases[] = {{VK_NUMPAD0 + 8, SC_UP}, {VK_NUMPAD0, 82}, {VK_DECIMAL, 83}, {VK_DIVIDE, 53}};
    for (const Case& c : cases) {
        scanWith({c.vk});
        EXPECT_EQ(keyWasPressed(c.scan), 1) << int(c.vk);
        // If the partner key cleared the code during a scan, these further scans would count as
        // fresh presses, and the checks below would find the bit set again.
        scanWith({c.vk});
        scanWith({c.vk});
        EXPECT_TRUE(keyIsDown(c.scan)) << int(c.vk);
        EXPECT_EQ(keyWasPressed(c.scan), 0) << "held, not pressed again: " << int(c.vk);
        scanWith({});
        EXPECT_FALSE(keyIsDown(c.scan)) << int(c.vk);
    }
}

TEST_F(InputTest, AFailedKeyboardReadChangesNothing) {
    scanWith({'A'});
    // With the read failing, the emptied key array must not reach the table; a scan that used it
    // would release 'A'.
    fake.keys.fill(0);
    fake.keyboardFails = true;
    keyScan();
    EXPECT_TRUE(keyIsDown(30));
}

// The scan walks virtual keys in ascending order: Tab 9, Shift 16, '1' 49, 'A' 65. Shift therefore
// affects the last two, giving "!" and "A". Once it is released, the same 'A' types "a".
TEST_F(InputTest, ModifiersApplyToHigherVirtualKeysOfTheSameScan) {
    scanWith({VK_SHIFT, VK_TAB, '1', 'A'});
    EXPECT_EQ(drainQueue(), std::string("\t!A")) << "Tab (9) comes before Shift (16)";
    EXPECT_EQ(keyModifiers(), 1);
    scanWith({});
    EXPECT_EQ(keyModifiers(), 0);
    scanWith({'A'});
    EXPECT_EQ(drainQueue(), "a");
}

TEST_F(InputTest, TypedKeysReadWithTheirLayerCodes) {
    struct Case {
        std::initializer_list<uint8_t> keys;
        std::string expected;
        const char* why;
    } cases[] = {
        {{VK_F1}, {'\0', char(59)}, "F1 plain: 0, then its scan code"},
        {{VK_SHIFT, VK_F1}, {'\0', char(0x54)}, "Shift+F1: 0, then 0x54"},
        {{VK_CONTROL, VK_F1 + 11}, {'\0', char(0x8C)}, "Ctrl+F12"},
        {{VK_CONTROL, 'C'}, {char(0xF8)}, "Ctrl+C types 0xFFF8"},
        {{VK_CONTROL, 'B'}, {char(2)}, "Ctrl+letter: control code"},
        {{VK_MENU, 'B'}, "b", "Alt wins over Shift"},
        {{VK_UP}, {'\0', char(72)}, "navigation keys are extended"},
        {{VK_OEM_5, VK_RETURN, VK_ESCAPE}, "\r\x1b\\", "in virtual-key order"},
        {{VK_SCROLL}, "", "Scroll Lock types nothing"},
    };
    // The reset keeps keys held in one row, such as Ctrl in neighbouring rows, from affecting the
    // next. It relies on inputResetState leaving the fake installed, as scanWith goes on using it.
    for (const Case& c : cases) {
        inputResetState();
        scanWith(c.keys);
        EXPECT_EQ(drainQueue(), c.expected) << c.why;
    }
}

// Sixteen keys go down in one scan and the sixteenth, 'P', is dropped: a full queue refuses the
// newcomer and keeps the oldest. Reading an empty queue gives 0.
TEST_F(InputTest, TheQueueHoldsFifteenKeys) {
    scanWith({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'});
    EXPECT_EQ(drainQueue(), "abcdefghijklmno");
    EXPECT_EQ(keyGetChar(), 0);
}

TEST_F(InputTest, QueriesClearOnlyWhatTheyReport) {
    scanWith({VK_F1 + 2, VK_F1 + 4, 'Z'});
    EXPECT_EQ(keyFunctionKey(), 3);
    EXPECT_EQ(keyFirstPressed(), 44) << "Z; F3 was taken already";
    EXPECT_EQ(keyFunctionKey(), 5);
    EXPECT_EQ(keyFunctionKey(), 0);
    EXPECT_EQ(keyFirstPressed(), -1);
    // The per-key bits are all spent by now, yet the first call still answers 1, so this answer
    // does not depend on them. Asking clears it.
    EXPECT_EQ(keyAnyPressed(), 1);
    EXPECT_EQ(keyAnyPressed(), 0);

    scanWith({VK_SHIFT, 'Q'});
    // Q is scan code 16. A flush drops the pressed bit and the typed characters but leaves held
    // keys and modifiers alone; keyReset below clears those too.
    keyFlush();
    EXPECT_EQ(keyWasPressed(16), 0);
    EXPECT_TRUE(keyIsDown(16)) << "a flush keeps held keys";
    EXPECT_EQ(keyCharPending(), 0);
    EXPECT_EQ(keyModifiers(), 1);
    keyReset();
    EXPECT_FALSE(keyIsDown(16));
    EXPECT_EQ(keyModifiers(), 0);
}

// The buttons arrive in the same scan as the keys, as virtual keys, but have to stay out of the
// key queries.
TEST_F(InputTest, MouseButtonsHaveHeldAndPressedBits) {
    scanWith({VK_LBUTTON});
    EXPECT_EQ(mouseButtonDown(1), 1);
    EXPECT_EQ(mouseButtonDown(2), 0);
    EXPECT_EQ(mouseButtonDown(3), 2);
    EXPECT_EQ(mouseAnyPressed(), 1);
    scanWith({VK_LBUTTON});
    EXPECT_EQ(mouseAnyPressed(), 0) << "still held is no new press";
    EXPECT_EQ(keyFirstPressed(), -1) << "mouse buttons are no keys";
}

TEST_F(InputTest, MouseMotionIsScaledToTheScreenAndRecentred) {
    fake.cursor = {100, 100};
    int32_t x, y;
    mouseRelative(&x, &y);
    EXPECT_EQ(fake.cursor.x, 0) << "never centred: back to the top-left corner";
    EXPECT_EQ(fake.cursor.y, 0);

    mouseCentre();
    EXPECT_EQ(fake.cursor.x, 320);
    EXPECT_EQ(fake.cursor.y, 240);
    // The centre (320, 240) implies a 640 by 480 screen. Travel of 640 gives 640 * 2048 / 640 =
    // 2048, and -120 gives -120 * 2048 / 480 = -512. Reading puts the cursor back at the centre,
    // so the next reading is zero.
    fake.cursor = {320 + 640, 240 - 120};
    mouseRelative(&x, &y);
    EXPECT_EQ(x, 2048) << "one screen width of travel";
    EXPECT_EQ(y, -512);
    mouseRelative(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

class JoystickTest : public InputTest {
  protected:
    // The probe has to follow the resize, since joysticks count as absent until a probe has found
    // them.
    void addJoysticks(int n) {
        fake.joysticks.resize(n);
        joyProbe();
    }
};

// The mask has two bits per joystick, 3 for the first and 12 for the second, and joyProbe returns
// the number of bits set. A third device adds to joyDeviceCount but not to the mask, and a device
// that does not answer is still counted.
TEST_F(JoystickTest, ProbeSetsThePresenceMaskFromWhoAnswers) {
    struct Case {
        int devices;
        bool first, second;
        int mask, result;
    } cases[] = {
        {0, false, false, 0, 0},  {1, true, false, 3, 2},   {2, true, true, 15, 4},
        {2, false, true, 12, 2},  {2, false, false, 0, 0},  {3, true, false, 3, 2},
    };
    for (const Case& c : cases) {
        fake.joysticks.assign(c.devices, {});
        if (c.devices > 0) fake.joysticks[0].answers = c.first;
        if (c.devices > 1) fake.joysticks[1].answers = c.second;
        EXPECT_EQ(joyProbe(), c.result) << c.devices << c.first << c.second;
        EXPECT_EQ(joyPresent(15), c.mask) << c.devices << c.first << c.second;
        EXPECT_EQ(joyDeviceCount(), uint32_t(c.devices));
    }
}

// Each side of the centre is scaled by its own span: 16384 gives -16384 * 1024 / 32768 = -512, and
// 300 with centre 200 and maximum 1200 gives 100 * 1024 / 1000 = 102, truncated. A reading beyond
// the range is clamped before it is compared with the centre, which is why raw 0 above a maximum
// of -1 gives 1024 although it equals the centre.
TEST_F(JoystickTest, AxisScalingThroughTheCalibration) {
    addJoysticks(1);
    struct Case {
        uint32_t raw;
        int32_t lo, centre, hi;
        int32_t expected;
        const char* why;
    } cases[] = {
        {0, 0, 32768, 65535, -1024, "minimum"},
        {32768, 0, 32768, 65535, 0, "centre"},
        {65535, 0, 32768, 65535, 1024, "maximum"},
        {16384, 0, 32768, 65535, -512, "halfway down"},
        {100, 200, 32768, 65535, -1024, "below the minimum"},
        {65000, 0, 32768, 60000, 1024, "above the maximum"},
        {300, 200, 200, 1200, 102, "centre at the minimum, above it"},
        {200, 200, 200, 1200, 0, "centre at the minimum: no division by zero"},
        {200, 0, 200, 200, 0, "centre at the maximum: no division by zero"},
        {0, -1, 0, -1, 1024, "0xFFFFFFFF compares as -1"},
        {10, INT32_MIN, INT32_MAX, INT32_MAX, -511, "a span of 2^32 - 1 does not overflow"},
    };
    for (const Case& c : cases) {
        JoyCalibration t = joyDefaultCalibration();
        // Index 3 is the R axis, fed by rpos; joyInputValue counts axes from 1, so it is asked for
        // as 4.
        t.axes[3].minimum[0] = c.lo;
        t.axes[3].centre[0] = c.centre;
        t.axes[3].maximum[0] = c.hi;
        joySetCalibration(t);
        fake.joysticks[0].reading.rpos = c.raw;
        joyRead();
        EXPECT_EQ(joyInputValue(kJoyValueAxis, 0, 4), c.expected) << c.why;
    }
}

TEST_F(JoystickTest, ValuesOfAbsentJoysticksAxesAndKindsAreZero) {
    fake.joysticks.resize(1);
    fake.joysticks[0].reading.xpos = 0;
    fake.joysticks[0].reading.buttons = 0xFFFFFFFF;
    // The raw position 0 would scale to -1024, so a 0 here can only come from the joystick being
    // absent.
    EXPECT_EQ(joyInputValue(kJoyValueAxis, 0, 1), 0) << "before the probe no joystick is there";
    joyProbe();
    joyRead();
    EXPECT_EQ(joyInputValue(kJoyValueAxis, 0, 1), -1024);
    EXPECT_EQ(joyInputValue(kJoyValueAxis, 1, 1), 0);
    EXPECT_EQ(joyInputValue(kJoyValueAxis, 16, 1), 0);
    EXPECT_EQ(joyInputValue(kJoyValueAxis, -1, 1), 0);
    EXPECT_EQ(joyInputValue(kJoyValueAxis, 0, 7), 0);
    EXPECT_EQ(joyInputValue(kJoyValueButton, 0, 32), 1);
    EXPECT_EQ(joyInputValue(kJoyValueButton, 0, 33), 0);
    EXPECT_EQ(joyInputValue(4, 0, 1), 0);
}

TEST_F(JoystickTest, AFailingJoystickKeepsItsLastReading) {
    addJoysticks(1);
    fake.joysticks[0].reading.xpos = 65535;
    joyRead();
    fake.joysticks[0].answers = false;
    // Had the failed read been stored, position 0 would give -1024 instead of the 1024 kept from
    // before.
    fake.joysticks[0].reading.xpos = 0;
    EXPECT_EQ(joyRead(), JOYERR_UNPLUGGED);
    EXPECT_EQ(joyInputValue(kJoyValueAxis, 0, 1), 1024);
}

TEST_F(JoystickTest, ButtonEdgesOfAnyButton) {
    addJoysticks(2);
    fake.joysticks[1].reading.buttons = 0x20;
    EXPECT_EQ(joyPoll(0), 1);
    EXPECT_EQ(joyButtonsPressed(), 1);
    // No read lies between the two checks, so the button is still down (1) but no longer newly
    // pressed.
    EXPECT_EQ(joyButtonEdges(), 1);
    EXPECT_EQ(joyButtonsPressed(), 0);
    fake.joysticks[1].reading.buttons = 0;
    joyRead();
    joySettleButtons();
    EXPECT_EQ(joyButtonState(), 0);
    EXPECT_EQ(joyButtonsPressed(), 0);
    EXPECT_EQ(joyButtonsReleased(), 0) << "settling consumes the release edge";
}

TEST_F(JoystickTest, EveryThirtiethReadPutsTheCursorWhereItIs) {
    addJoysticks(1);
    fake.cursor = {5, 7};
    // The 30th of these 59 reads sets the cursor once; the 60th, below, sets it again. The
    // position stays as it was.
    for (int i = 0; i < 59; ++i) joyRead();
    EXPECT_EQ(fake.cursorSets, 1);
    EXPECT_EQ(fake.cursor.x, 5);
    joyRead();
    EXPECT_EQ(fake.cursorSets, 2);
}

TEST_F(JoystickTest, TheTickDispatchPollsKeysAndJoysticks) {
    addJoysticks(1);
    TickHooks hooks;
    inputFillTickHooks(hooks);
    fake.press('A');
    fake.joysticks[0].reading.buttons = 1;
    hooks.keyScan();
    // joyButtonEdges compares stored buttons, so the read has to come before it.
    hooks.joyRead();
    hooks.joyButtonEdges();
    EXPECT_TRUE(keyIsDown(30));
    EXPECT_EQ(joyButtonsPressed(), 1);
    EXPECT_EQ(hooks.sndTick, nullptr) << "other entries left alone";
}

// A window with the key filter over the system's keyboard state.
class InputFromQt : public ::testing::Test {
  protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "input_sound_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process and keeps referring to argc and argv, so
        // all of them are static and built by the first SetUp only.
        static QApplication* app = new QApplication(argc, argv); // outlives the tests
        (void)app;
        inputSetDevices(nullptr);
        inputResetState();
        inputSystemReleaseAll();
        window = std::make_unique<QWidget>();
        new KeyEventFilter(window.get());
    }
    void TearDown() override { inputResetState(); }
    std::unique_ptr<QWidget> window;
};

// The whole path from a window's key event to the scan-code table.
TEST_F(InputFromQt, AKeyPressedInAWindowReadsAsItsScanCode) {

    // Up gives the same code with and without the keypad modifier, and keypad Enter shares code 28
    // with the main Enter key.
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int32_t scan;
    } cases[] = {{Qt::Key_Q, Qt::NoModifier, 16},
                 {Qt::Key_Up, Qt::NoModifier, SC_UP},
                 {Qt::Key_Up, Qt::KeypadModifier, SC_UP},
                 {Qt::Key_Enter, Qt::KeypadModifier, 28},
                 {Qt::Key_F11, Qt::NoModifier, 87},
                 {Qt::Key_Control, Qt::ControlModifier, 29}};
    for (const Case& c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.qtKey, c.mods);
        // sendEvent delivers before it returns, so the scan that follows already sees the change.
        QCoreApplication::sendEvent(window.get(), &press);
        keyScan();
        EXPECT_TRUE(keyIsDown(c.scan)) << c.scan;
        EXPECT_EQ(keyWasPressed(c.scan), 1) << c.scan;
        QKeyEvent release(QEvent::KeyRelease, c.qtKey, c.mods);
        QCoreApplication::sendEvent(window.get(), &release);
        keyScan();
        EXPECT_FALSE(keyIsDown(c.scan)) << c.scan;
    }
}

// A tap shorter than a tick: pressed and released in the window between two
// scans, it still counts once, and the key is not left held.
TEST_F(InputFromQt, AKeyTappedBetweenTwoScansCountsOnce) {
    for (int qtKey : {Qt::Key_Escape, Qt::Key_X, Qt::Key_Z}) {
        const int32_t scan = qtKey == Qt::Key_Escape ? SC_ESC : qtKey == Qt::Key_X ? 45 : 44;
        keyScan();
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &release);
        keyScan();
        EXPECT_EQ(keyWasPressed(scan), 1) << scan;
        // The tap may still read as held after the scan that reported it, so the release is
        // checked one scan later.
        keyScan();
        EXPECT_FALSE(keyIsDown(scan)) << scan;
        EXPECT_EQ(keyWasPressed(scan), 0) << scan;
    }
}

} // namespace

namespace {

// The scan runs in the tick dispatch while the main thread asks: every press
// is seen once and nothing races.
TEST(InputThreads, PressesMadeWhileAnotherThreadScansAreSeenOnce) {
    inputSetDevices(nullptr);
    inputResetState();
    inputSystemReleaseAll();
    std::atomic<bool> stop{false};
    std::thread ticks([&] {
        while (!stop.load()) keyScan();
    });
    // Waits until the scans see the key in the given state; false when they
    // have not in ten seconds.
    const auto scanned = [](bool down) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((keyIsDown(30) != 0) != down) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    };
    int seen = 0;
    bool missed = false;
    // A round waits until the scans have seen the key down before releasing it, and up before
    // pressing it again. That makes exactly one press per round, 200 in total, however the threads
    // interleave.
    for (int i = 0; i < 200 && !missed; ++i) {
        inputSystemKey('A', true);
        missed = !scanned(true);
        seen += keyWasPressed(30);
        inputSystemKey('A', false);
        missed = missed || !scanned(false);
        while (keyCharPending()) keyGetChar();
    }
    // The thread must be joined on every path, as destroying a joinable std::thread ends the
    // program. That is why a timeout only sets a flag and leaves the loop.
    stop.store(true);
    ticks.join();
    EXPECT_FALSE(missed) << "a key change the scans never saw";
    EXPECT_EQ(seen, 200);
    inputResetState();
}

} // namespace
