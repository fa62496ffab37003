/*
 * Tests the control mapping, conflict check and input detection, mostly against fake devices whose
 * keys, cursor and joystick readings each case sets by hand. A mapping case changes the record,
 * prepares the mapping, polls the devices and runs one world step, then looks at the driver
 * inputs. Detection cases note the rest position first and then poll once per simulated movement.
 * The record, the one-shot flags and the pedal smoothing persist between steps, so cases either
 * reset them or rely on their order. The last test replaces the fake with an SDL virtual joystick.
 */
#include "input_sound/controls.h"

#include "input_sound/input.h"
#include "platform/input/input_fake.h"
#include "support/fxmath.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

// Calibration that reads a raw value of 1024 + v as v on every axis of
// joystick 0, so a case can name the value it wants.
JoyCalibration identityCalibration() {
    JoyCalibration t = joyDefaultCalibration();
    for (auto& axis : t.axes) {
        // Both halves are 1024 units wide, so scaling to 1024 changes nothing: raw 1724 is 700
        // past the centre and reads as 700.
        axis.minimum[0] = 0;
        axis.centre[0] = 1024;
        axis.maximum[0] = 2048;
    }
    return t;
}

// Fixture with one fake joystick, all axes at rest. The controls and input modules keep their
// state outside the fixture, so it is reset on both sides of each test.
class ControlsTest : public testing::Test {
  protected:
    void SetUp() override {
        inputResetState();
        ctrlResetState();
        fake.joysticks.resize(1);
        inputSetDevices(&fake);
        joyProbe();
        joySetCalibration(identityCalibration());
        // A fresh reading of 0 would mean full negative deflection under this calibration, not
        // rest.
        setAxes(0);
    }
    void TearDown() override {
        // The devices are withdrawn while the fake still exists; it is destroyed with the fixture,
        // after TearDown.
        inputSetDevices(nullptr);
        inputResetState();
        ctrlResetState();
    }

    void setAxes(int32_t v) {
        JoyInfoEx& r = fake.joysticks[0].reading;
        // v must be at least -1024; anything lower would wrap to a huge unsigned reading.
        r.xpos = r.ypos = r.zpos = r.rpos = r.upos = r.vpos = uint32_t(1024 + v);
    }
    // Axes are numbered from 1, as in ControlBinding.
    void setAxis(int axis, int32_t v) {
        JoyInfoEx& r = fake.joysticks[0].reading;
        uint32_t* a[6] = {&r.xpos, &r.ypos, &r.zpos, &r.rpos, &r.upos, &r.vpos};
        *a[axis - 1] = uint32_t(1024 + v);
    }

    // Replaces one binding and keeps the others. The mapping flags are derived from the record, so
    // they must be prepared again after each change: without that, steering newly bound to keys
    // would still take the axis path and stay 0, and a newly bound mouse would read as motionless.
    void bind(Control c, ControlBinding b) {
        ControlsRecord r;
        ctrlCopyRecordOut(r);
        r.bindings[c] = b;
        ctrlCopyRecordIn(r);
        ctrlPrepareMapping();
    }

    // One tick of device polls, then one world step of the mapping.
    const DriverInputs& step(const ControlsRaceState& race = {}) {
        keyScan();
        joyRead();
        joyButtonEdges();
        ctrlReadDriverInputs(race);
        // This is a reference to the live inputs, not a copy: a caller that keeps it sees the
        // results of later steps too.
        return ctrlDriverInputs();
    }

    FakeInputDevices fake;
};

TEST_F(ControlsTest, DefaultRecordReadsNoJoystickThatIsNotThere) {
    fake.joysticks.clear();
    // SetUp has already probed one joystick, so the empty list has to be probed again.
    joyProbe();
    ctrlCopyRecordIn(ctrlDefaultRecord());
    ctrlPrepareMapping();
    const DriverInputs& in = step();
    EXPECT_EQ(in.steering, 0);
    EXPECT_EQ(in.throttle, 0);
    EXPECT_EQ(in.brake, 0);
    EXPECT_EQ(in.reverse, 0);
    // The gains are set in every step, whatever the devices report.
    EXPECT_EQ(in.throttleGain, 700);
    EXPECT_EQ(in.brakeGain, 900);
}

TEST_F(ControlsTest, SteeringKeysGiveFullLockAndCancelEachOther) {
    bind(kSteering, {kBindKey, 0, 0, 44, 45}); // Z left, X right
    struct Case {
        std::initializer_list<uint8_t> keys;
        int32_t steering;
    } cases[] = {{{'Z'}, -1024}, {{'X'}, 1024}, {{'Z', 'X'}, 0}, {{}, 0}};
    for (const Case& c : cases) {
        // The previous case's keys would otherwise stay down and join this one.
        fake.keys.fill(0);
        // The fake takes virtual key codes while bindings hold scan codes, hence 'Z' here and 44
        // in the binding.
        for (uint8_t k : c.keys) fake.press(k);
        EXPECT_EQ(step().steering, c.steering);
    }
}

TEST_F(ControlsTest, AxisSteeringAsReadOrInverted) {
    bind(kSteering, {kBindJoyAxis, 0, 1, 0, 1});
    setAxis(1, -700);
    EXPECT_EQ(step().steering, -700);
    // Only keyOrDirection inverts an axis when steering: -700 becomes 700. The last field plays no
    // part in the mapping.
    bind(kSteering, {kBindJoyAxis, 0, 1, 1, 0});
    EXPECT_EQ(step().steering, 700);
}

// The half is chosen first and the dead zone applied to the result, so -300 on the negative half
// gives 300, and values below 50 give 0. Reverse skips the dead zone and passes 30 through.
TEST_F(ControlsTest, PedalsTakeTheirHalfOfTheAxisWithADeadZone) {
    struct Case {
        Control control;
        int32_t direction;
        int32_t v;
        int32_t expected;
        const char* why;
    } cases[] = {
        {kAcceleration, 1, 49, 0, "inside the dead zone"},
        {kAcceleration, 1, 50, 50, "at the dead zone's edge"},
        {kAcceleration, 1, -300, 0, "the other half"},
        {kAcceleration, 0, -300, 300, "negative half"},
        {kAcceleration, 0, 300, 0, "negative half, pushed positive"},
        {kBraking, 7, 1024, 1024, "any nonzero field is the positive half"},
        {kBraking, 1, 49, 0, "braking has the dead zone too"},
        {kReverse, 1, 30, 30, "reverse has none"},
    };
    for (const Case& c : cases) {
        ctrlResetState();
        // Axis 4 is used by no binding of the start record, so the value moves only the control
        // under test.
        bind(c.control, {kBindJoyAxis, 0, 4, c.direction, 0});
        setAxis(4, c.v);
        const DriverInputs& in = step();
        int32_t got = c.control == kAcceleration ? in.throttle
                      : c.control == kBraking    ? in.brake
                                                 : in.reverse;
        EXPECT_EQ(got, c.expected) << c.why;
    }
}

TEST_F(ControlsTest, KeysAndButtonsGiveFullScale) {
    bind(kAcceleration, {kBindKey, 0, 0, 30, 0});                // A
    bind(kBraking, {kBindJoyButton, 0, 3, 0, 0});
    bind(kReverse, {kBindMouseButton2, 0, 0, 0, 0});
    fake.press('A');
    fake.press(VK_RBUTTON);
    // Bit 2 is button 3; button numbers start at 1.
    fake.joysticks[0].reading.buttons = 0x4;
    const DriverInputs& in = step();
    EXPECT_EQ(in.throttle, 1024);
    EXPECT_EQ(in.brake, 1024);
    EXPECT_EQ(in.reverse, 1024);
    // One mouse binding among the six is enough to have the mouse read in each step.
    EXPECT_TRUE(ctrlMouseNeeded());
    EXPECT_TRUE(ctrlIsDigital(kAcceleration));
}

TEST_F(ControlsTest, AHeldShiftKeyShiftsOnce) {
    bind(kShiftUp, {kBindKey, 0, 0, SC_UP, 0});
    fake.press(VK_UP);
    // The press counts although no step has seen the key up before: the released flag starts out
    // set.
    EXPECT_EQ(step().shiftUp, 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(step().shiftUp, 0);
    fake.release(VK_UP);
    // A step that reads 0 arms the one-shot for the next press.
    EXPECT_EQ(step().shiftUp, 0);
    fake.press(VK_UP);
    EXPECT_EQ(step().shiftUp, 1) << "pressed again";
}

TEST_F(ControlsTest, AnAxisShiftsPastHalfTravelOncePerPush) {
    // Direction 0 negates the value before comparing it with 500, and the comparison is strict:
    // -500 does not shift, -501 does. At -900 the push is still the same one; the return to 0 arms
    // the next, so -600 shifts again. The script depends on its order.
    bind(kShiftDown, {kBindJoyAxis, 0, 2, 0, 0});
    struct Case {
        int32_t v;
        int32_t shift;
    } script[] = {{-500, 0}, {-501, 1}, {-900, 0}, {0, 0}, {-600, 1}};
    for (const Case& c : script) {
        setAxis(2, c.v);
        EXPECT_EQ(step().shiftDown, c.shift) << c.v;
    }
}

TEST_F(ControlsTest, ButtonsShiftOncePerPush) {
    struct Case {
        ControlBinding binding;
        uint8_t vk;          // mouse button to hold, or 0
        uint32_t joyButtons; // joystick buttons to hold
        const char* why;
    } cases[] = {
        {{kBindMouseButton1, 0, 0, 0, 0}, VK_LBUTTON, 0, "left mouse button"},
        {{kBindMouseButton2, 0, 0, 0, 0}, VK_RBUTTON, 0, "right mouse button"},
        {{kBindJoyButton, 0, 5, 0, 0}, 0, 0x10, "joystick button 5"},
    };
    for (const Case& c : cases) {
        ctrlResetState();
        bind(kShiftUp, c.binding);
        fake.keys.fill(0);
        fake.joysticks[0].reading.buttons = 0;
        // The other mouse button and the neighbouring joystick buttons do nothing.
        fake.press(c.vk == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON);
        // Buttons 4 and 6, on either side of button 5. This step also shows the one-shot an off
        // state before the real press.
        fake.joysticks[0].reading.buttons = 0x28;
        EXPECT_EQ(step().shiftUp, 0) << c.why;
        if (c.vk) fake.press(c.vk);
        // The neighbours stay held, so the bound button is the only change.
        fake.joysticks[0].reading.buttons |= c.joyButtons;
        EXPECT_EQ(step().shiftUp, 1) << c.why;
        EXPECT_EQ(step().shiftUp, 0) << "still held: " << c.why;
    }
}

TEST_F(ControlsTest, AutomaticShiftingReportsMinusOne) {
    // The key is held to show that automatic shifting overrides it. Both shift values become -1
    // and the one-shot flags are left alone.
    fake.press(VK_UP);
    ControlsRaceState race;
    race.autoShift = 1;
    const DriverInputs& in = step(race);
    EXPECT_EQ(in.shiftUp, -1);
    EXPECT_EQ(in.shiftDown, -1);
}

TEST_F(ControlsTest, NeutralInputsHoldTheCarForTwoSteps) {
    bind(kAcceleration, {kBindKey, 0, 0, 30, 0});
    fake.press('A');
    // Brings the throttle to full scale, so the zero below comes from ctrlNeutralInputs and not
    // from an idle pedal.
    step();
    ctrlNeutralInputs();
    const DriverInputs& in = ctrlDriverInputs();
    EXPECT_EQ(in.throttle, 0);
    EXPECT_EQ(in.brake, 1024);
    EXPECT_EQ(in.holdCounter, 2);
    step();
    EXPECT_EQ(in.holdCounter, 1);
    step();
    // The third step checks that the counter stops at 0 instead of going negative.
    step();
    EXPECT_EQ(in.holdCounter, 0);
}

TEST_F(ControlsTest, MouseSteeringIsNotClamped) {
    bind(kSteering, {kBindMouseX, 0, 0, 0, 1});
    mouseCentre();
    fake.cursor.x += 1280; // two screen widths
    // 1280 pixels at 2048 per 640 make 4096, four times full scale, and pass through unlimited.
    // The next step gives 0 because the mouse reports motion since the last read, not a position.
    EXPECT_EQ(step().steering, 4096);
    EXPECT_EQ(step().steering, 0);
}

// Holds the accelerator key down throughout, so any throttle below full scale is the work of
// braking assistance or its smoothing.
class BrakingAssistTest : public ControlsTest {
  protected:
    // A car in the pit lane at ratio r percent x 1000 of line 3's speed,
    // with the throttle floored.
    ControlsRaceState pitLane(int32_t ratio) {
        ControlsRaceState race;
        race.brakingAssist = 1;
        race.inPitZone = 1;
        race.lines[3].speed = 100000;
        race.carSpeed = ratio;
        return race;
    }
    void SetUp() override {
        // The base set-up resets the record, so the key can be bound only after it.
        ControlsTest::SetUp();
        bind(kAcceleration, {kBindKey, 0, 0, 30, 0});
        fake.press('A');
    }
};

// Between 97000 and 105000 the limit is 2048 * (105000 - ratio) / 8000 - 1024, and a negative
// result becomes brake. At 104000 that is 256 - 1024 = -768: limit 0, brake 768. The formula meets
// the fixed values outside the band, 1024 at 97000 and full brake at 105000, so neither edge makes
// a jump.
TEST_F(BrakingAssistTest, ThrottleLimitFollowsTheSpeedRatio) {
    struct Case {
        int32_t ratio;
        int32_t limit;
        int32_t brake; // after the smoothing has settled
    } cases[] = {{96999, 1024, 0}, {97000, 1024, 0},  {101000, 0, 0},
                 {104000, 0, 768}, {105000, 0, 1024}, {105001, 0, 1024}};
    for (const Case& c : cases) {
        // Returns the smoothed pedal to 0 as well, so no case starts from the brake of the one
        // before. The held key lives in the fake and survives.
        ctrlResetState();
        bind(kAcceleration, {kBindKey, 0, 0, 30, 0});
        const DriverInputs* in = nullptr;
        // The smoothed pedal needs four steps of 256 to reach full scale; ten leave it settled.
        for (int i = 0; i < 10; ++i) in = &step(pitLane(c.ratio));
        EXPECT_EQ(in->throttleLimit, c.limit) << c.ratio;
        EXPECT_EQ(in->brake, c.brake) << c.ratio;
        EXPECT_EQ(in->assistActive, 1);
    }
}

TEST_F(BrakingAssistTest, BrakeIsReachedInStepsOf256) {
    // The pedal starts at 0 and aims at -768. A difference of exactly 256 still takes a whole
    // step, and smaller ones are closed at once. The throttle is 0 from the first step because the
    // smoothed pedal is already negative.
    int32_t expected[] = {256, 512, 768, 768};
    for (int32_t brake : expected) {
        const DriverInputs& in = step(pitLane(104000));
        EXPECT_EQ(in.throttle, 0);
        EXPECT_EQ(in.brake, brake);
    }
}

TEST_F(BrakingAssistTest, ASlowTargetLeavesTheThrottleFree) {
    ControlsRaceState race = pitLane(5000);
    // Just under 11720, where the ratio is fixed at 96999 instead of being divided out, so the
    // limit is full whatever the car's speed.
    race.lines[3].speed = 11719;
    const DriverInputs* in = nullptr;
    // The throttle rises by 256 a step and arrives on the fourth.
    for (int i = 0; i < 5; ++i) in = &step(race);
    EXPECT_EQ(in->throttleLimit, 1024);
    EXPECT_EQ(in->throttle, 1024);
}

TEST_F(BrakingAssistTest, TargetIsInterpolatedBetweenTheSortedLines) {
    // Lines given out of lateral order: 2000, 0, 1000.
    ControlsRaceState race;
    race.brakingAssist = 1;
    race.lines[0] = {2000, 300000};
    race.lines[1] = {0, 100000};
    race.lines[2] = {1000, 200000};
    // Expected targets use the same fixed-point helpers as the mapping, so rounding agrees. The
    // divisor is the gap plus one, 1001, which puts the midpoint slightly under the mean of both
    // speeds. Beyond the outer lines the speed falls by 5860 per 60000 units: 62000 is 60000 past
    // the line at 2000.
    struct Case {
        int32_t lateral;
        int32_t target;
    } cases[] = {
        {500, 100000 + fxMul30(fxMulDiv(1 << 30, 500, 1001), 100000)},
        {1500, 200000 + fxMul30(fxMulDiv(1 << 30, 500, 1001), 100000)},
        {-60000, 100000 - 5860},
        {62000, 300000 - 5860},
        {0, 100000},
    };
    for (const Case& c : cases) {
        race.carLateral = c.lateral;
        race.carSpeed = c.target; // ratio 100000: limit 256
        // The limit serves as a probe for the target: at ratio 100000 it is 2048 * 5000 / 8000 -
        // 1024 = 256. It is not smoothed, so the cases need no reset between them.
        EXPECT_EQ(step(race).throttleLimit, 256) << c.lateral;
    }
}

TEST_F(BrakingAssistTest, RunsOnSpeedwaysOnlyInThePitsOrWhenRaceControlHolds) {
    struct Case {
        int32_t option, speedway, pitZone, hold;
        int32_t active;
    } cases[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}, {1, 1, 0, 0, 0},
                 {1, 1, 1, 0, 1}, {0, 1, 0, 1, 1}};
    for (const Case& c : cases) {
        ControlsRaceState race = pitLane(100000);
        race.brakingAssist = c.option;
        race.speedway = c.speedway;
        race.inPitZone = c.pitZone;
        race.pitSpeedHold = c.hold;
        race.lines[0] = race.lines[1] = race.lines[2] = {0, 100000};
        EXPECT_EQ(step(race).assistActive, c.active);
    }
}

// Steering is compared with both its values, the other controls with keyOrDirection alone. An axis
// that steers holds 0 and 1 there and so collides with either half, while two pedals may share an
// axis from opposite sides. Buttons store 0 as direction, so two controls on one button match.
TEST(ControlsConflict, SharedInputsCollideButOppositeHalvesDoNot) {
    // Starts from the default record, so unchanged bindings take part in the comparison too. That
    // is why the opposite-halves case moves Reverse to axis 3: on axis 2 it would meet
    // Acceleration.
    auto with = [](std::initializer_list<std::pair<Control, ControlBinding>> changes) {
        ControlsRecord r = ctrlDefaultRecord();
        for (auto& [c, b] : changes) r.bindings[c] = b;
        return r;
    };
    struct Case {
        ControlsRecord record;
        int conflict;
        const char* why;
    } cases[] = {
        {ctrlDefaultRecord(), 0, "the built-in default"},
        {with({{kSteering, {kBindKey, 0, 0, 44, 44}}}), 1, "both steering keys the same"},
        {with({{kAcceleration, {kBindKey, 0, 0, SC_UP, 0}}}), 1, "Shift Up's key"},
        {with({{kSteering, {kBindKey, 0, 0, 44, 45}}, {kBraking, {kBindKey, 0, 0, 45, 0}}}), 1,
         "steering's second key"},
        {with({{kAcceleration, {kBindJoyAxis, 0, 2, 1, 0}}, {kBraking, {kBindJoyAxis, 0, 2, 0, 0}},
               {kReverse, {kBindJoyAxis, 0, 3, 1, 0}}}),
         0, "opposite halves of one axis"},
        {with({{kAcceleration, {kBindJoyAxis, 0, 2, 1, 0}}, {kBraking, {kBindJoyAxis, 0, 2, 1, 0}}}),
         1, "the same half"},
        {with({{kAcceleration, {kBindJoyAxis, 1, 2, 1, 0}}}), 0,
         "Reverse's axis on another joystick"},
        {with({{kSteering, {kBindMouseX, 0, 0, 0, 1}}, {kAcceleration, {kBindMouseX, 0, 0, 1, 0}}}),
         1, "mouse X against steering's opposite"},
        {with({{kAcceleration, {kBindMouseButton1, 0, 0, 0, 0}},
               {kBraking, {kBindMouseButton1, 0, 0, 0, 0}}}),
         1, "one mouse button for two pedals"},
        {with({{kAcceleration, {kBindJoyButton, 0, 2, 0, 0}}}), 1, "Braking's joystick button"},
    };
    for (const Case& c : cases) EXPECT_EQ(ControlsConflict(c.record), c.conflict) << c.why;
}

TEST(ControlsKeys, BindableKeysAndTheDegreeSign) {
    struct Case {
        int32_t scan;
        int bindable;
    } cases[] = {{1, 0},  {2, 0},  {11, 0}, {12, 1}, {16, 0}, {18, 1},  {31, 1}, {57, 0},
                 {59, 0}, {72, 1}, {83, 1}, {84, 0}, {96, 0}, {97, 1}, {111, 1}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(ctrlKeyBindable(c.scan), c.bindable) << c.scan;
    // The literals are split because C is a hex digit and would be read as part of the escape
    // \x83.
    char text[] = "21\x83" "C \x83";
    textFixDegreeSign(text);
    EXPECT_STREQ(text, "21\xB0" "C \xB0");
}

// Adds one round of detection: scan the devices, then ask what moved. The scan has to come first,
// as detection looks at the keys found by it.
class DetectionTest : public ControlsTest {
  protected:
    // Scans once with exactly these keys down, then polls the detection.
    int poll(int32_t control, int remaining, ControlBinding& b,
             std::initializer_list<uint8_t> keys = {}) {
        fake.keys.fill(0);
        for (uint8_t k : keys) fake.press(k);
        keyScan();
        joyRead();
        return DetectControlInput(control, remaining, b);
    }
};

TEST_F(DetectionTest, DigitsAreIgnoredEscCancelsAndABindableKeyIsTaken) {
    ControlBinding b{kBindJoyButton, 0, 1, 0, 0};
    const ControlBinding before = b;
    int remaining = DetectControlStart(kAcceleration);
    ASSERT_EQ(remaining, 1);
    EXPECT_EQ(poll(kAcceleration, remaining, b, {'5'}), 1) << "a digit is not bindable";
    // Cancelling returns 0 just as completion does; the untouched binding is what tells them
    // apart.
    EXPECT_EQ(poll(kAcceleration, remaining, b, {VK_ESCAPE}), 0);
    EXPECT_EQ(b.kind, before.kind);
    EXPECT_EQ(b.axisOrButton, before.axisOrButton);

    DetectControlStart(kAcceleration);
    EXPECT_EQ(poll(kAcceleration, 1, b, {'S'}), 0);
    EXPECT_EQ(b.kind, kBindKey);
    EXPECT_EQ(b.keyOrDirection, 31);
}

TEST_F(DetectionTest, SteeringKeysLeftThenRight) {
    ControlBinding b;
    int remaining = DetectControlStart(kSteering);
    ASSERT_EQ(remaining, 2);
    // The first key is only remembered. Both scan codes enter the binding together, when the
    // second key arrives with one input remaining.
    remaining = poll(kSteering, remaining, b, {'Z'});
    ASSERT_EQ(remaining, 1);
    remaining = poll(kSteering, remaining, b, {'X'});
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(b.kind, kBindKey);
    EXPECT_EQ(b.keyOrDirection, 44);
    EXPECT_EQ(b.secondKey, 45);
}

TEST_F(DetectionTest, AnAxisCountsOnceItMovesTwentyPercentFromRest) {
    ControlBinding b;
    // Set before the start, which notes 100 as this axis's rest position.
    setAxis(3, 100);
    DetectControlStart(kBraking);
    setAxis(3, 100 - 224); // 80 % of rest + 1024 is 899; 900 is not below it
    EXPECT_EQ(poll(kBraking, 1, b), 1);
    // Polling does not move the rest position, so the distance still counts from 100: -126 + 1024
    // = 898, below 899.
    setAxis(3, 100 - 226);
    EXPECT_EQ(poll(kBraking, 1, b), 0);
    EXPECT_EQ(b.kind, kBindJoyAxis);
    EXPECT_EQ(b.joystick, 0);
    EXPECT_EQ(b.axisOrButton, 3);
    EXPECT_EQ(b.keyOrDirection, 0) << "moved towards negative values";
}

// Axes are watched only if a fifth of the maximum is less than the range minus 2. For 0 to 2048
// that is 409 < 2046; for 1000 to 1200 it is 240 against 198, so the axes are ignored.
TEST_F(DetectionTest, AxesAreNotWatchedWithoutAUsableCalibration) {
    struct Case {
        int32_t minimum, maximum;
        bool watched;
        const char* why;
    } cases[] = {
        {0, 2048, true, "the calibration of the fixture"},
        {0, 0, false, "never calibrated: no range at all"},
        {1000, 1200, false, "a range within a fifth of the maximum"},
    };
    for (const Case& c : cases) {
        JoyCalibration t = identityCalibration();
        // Only X of the first joystick is altered, yet the movement below is on axis 2: this one
        // range decides for all axes.
        t.axes[0].minimum[0] = c.minimum;
        t.axes[0].maximum[0] = c.maximum;
        joySetCalibration(t);
        setAxes(0);
        ControlBinding b{kBindKey, 0, 0, 30, 0};
        // Started after the calibration is set, because the rest positions are noted as scaled
        // values.
        DetectControlStart(kBraking);
        setAxis(2, 600);
        EXPECT_EQ(poll(kBraking, 1, b), c.watched ? 0 : 1) << c.why;
        EXPECT_EQ(b.kind, c.watched ? kBindJoyAxis : kBindKey) << c.why;
    }
}

// The left movement stores its direction, the right one the opposite of its own. With left at 600
// the first gives 1; right at -600 has direction 0 and gives 1 - 0 = 1, so the second input
// confirms the first.
TEST_F(DetectionTest, SteeringInversionComesFromWhichWayLeftWent) {
    struct Case {
        int32_t left, right;
        int32_t inverted;
    } cases[] = {{-600, 600, 0}, {600, -600, 1}};
    for (const Case& c : cases) {
        ControlBinding b;
        setAxes(0);
        int remaining = DetectControlStart(kSteering);
        setAxis(1, c.left);
        remaining = poll(kSteering, remaining, b);
        ASSERT_EQ(remaining, 1);
        EXPECT_EQ(b.keyOrDirection, c.inverted) << "the left movement alone decides";
        setAxis(1, c.right);
        EXPECT_EQ(poll(kSteering, remaining, b), 0);
        EXPECT_EQ(b.kind, kBindJoyAxis);
        EXPECT_EQ(b.axisOrButton, 1);
        EXPECT_EQ(b.keyOrDirection, c.inverted);
        // The second field holds the other direction, which lets the conflict check see steering
        // as using both halves.
        EXPECT_EQ(b.secondKey, 1 - c.inverted);
    }
}

TEST_F(DetectionTest, ButtonsBindPedalsButNotSteering) {
    ControlBinding b;
    DetectControlStart(kAcceleration);
    // Leaves direction 1 in the binding and in the detection state, so the button that follows has
    // something to clear.
    setAxis(2, 600); // an axis pushed positive first: direction 1
    ASSERT_EQ(poll(kAcceleration, 1, b), 0);
    ASSERT_EQ(b.keyOrDirection, 1);
    setAxes(0);
    DetectControlStart(kAcceleration);
    fake.joysticks[0].reading.buttons = 0x4;
    EXPECT_EQ(poll(kAcceleration, 1, b), 0);
    EXPECT_EQ(b.kind, kBindJoyButton);
    EXPECT_EQ(b.axisOrButton, 3);
    EXPECT_EQ(b.keyOrDirection, 0) << "a button has no half; nothing is left of the axis";

    ControlBinding s{kBindKey, 0, 0, 44, 45};
    fake.joysticks[0].reading.buttons = 0;
    DetectControlStart(kSteering);
    fake.joysticks[0].reading.buttons = 0x1;
    // A button returns the remaining count unchanged and leaves the binding as it was, so the
    // prompt keeps waiting.
    EXPECT_EQ(poll(kSteering, 2, s), 2);
    EXPECT_EQ(s.kind, kBindKey);
}

TEST_F(DetectionTest, MouseMotionBindsTheMouseAxis) {
    ControlBinding b;
    // The start centres the mouse and discards one reading, so only motion after it counts.
    DetectControlStart(kReverse);
    fake.cursor.x += 70; // 70 x 2048 / 640 = 224, past 204
    EXPECT_EQ(poll(kReverse, 1, b), 0);
    EXPECT_EQ(b.kind, kBindMouseX);
    EXPECT_EQ(b.keyOrDirection, 1);
}

// A real joystick path: SDL's virtual joystick through the system devices.
TEST(ControlsWithSdl, AVirtualStickSteersThroughTheWholeRange) {
    // There is no fixture here, so the state is cleared by hand before and after, and passing
    // nullptr selects the system devices.
    inputSetDevices(nullptr);
    inputResetState();
    ctrlResetState();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    // Six axes, four buttons, no hats. The result is a device index, negative on failure.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);

    EXPECT_EQ(joyProbe(), 2);
    ctrlCopyRecordIn(ctrlDefaultRecord()); // steering on joystick 1's X axis
    ctrlPrepareMapping();
    // 255 steps of 257 span 65535, so the sweep lands exactly on both ends. The counter is wider
    // than Sint16 and can pass 32767 to end the loop.
    for (int32_t v = -32768; v <= 32767; v += 257) {
        SDL_JoystickSetVirtualAxis(stick, 0, Sint16(v));
        joyRead();
        // An empty race state means manual shifting and no braking assistance.
        ctrlReadDriverInputs({});
        // The reading is v + 32768; each half is scaled on its own.
        int32_t d = v + 32768;
        // The centre is 32768, leaving 32768 units to its left and 32767 to its right. Each half
        // needs its own divisor for both ends to reach exactly 1024.
        int32_t expected = d <= 32768 ? fxMulDiv(1024, d - 32768, 32768)
                                      : fxMulDiv(1024, d - 32768, 65535 - 32768);
        ASSERT_EQ(ctrlDriverInputs().steering, expected) << v;
    }
    // The sweep steps over the centre, from -129 to 128, so 0 is checked here along with the ends.
    const struct {
        Sint16 v;
        int32_t steering;
    } ends[] = {{-32768, -1024}, {0, 0}, {32767, 1024}};
    for (auto e : ends) {
        SDL_JoystickSetVirtualAxis(stick, 0, e.v);
        joyRead();
        ctrlReadDriverInputs({});
        EXPECT_EQ(ctrlDriverInputs().steering, e.steering);
    }

    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    joyGetNumDevs();
    // Balances the SDL_InitSubSystem call above; SDL counts these per subsystem.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    inputResetState();
    ctrlResetState();
}

} // namespace
