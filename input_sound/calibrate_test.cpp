/*
 * Checks how joystick readings become calibration entries and what those entries do to later
 * readings. The first test follows readings through tracking, centre and table for one joystick's
 * slot. The second installs the finished table, feeds a fake joystick and reads back scaled
 * values, so the two ends of the calibration are tested together.
 */
#include "input_sound/calibrate.h"

#include "platform/input/input_fake.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

JoyInfoEx at(uint32_t x, uint32_t y, uint32_t z = 500) { return {x, y, z, z, z, z, 0}; }

TEST(JoystickCalibration, ExtremesFollowTheReadingsOfThePresentAxesOnly) {
    struct Step {
        JoyInfoEx reading;
        uint32_t grew;
    };
    // X and Y are present without a capability bit, so the Z bit alone gives axes 0 to 2, mask
    // 0x7.
    AxisCalibration axes = calibBegin(JOYCAPS_HASZ);
    EXPECT_EQ(axes.present, 0x7u);
    const std::vector<Step> steps = {
        {at(30000, 32000, 100), 0x7}, // the first reading sets every range
        {at(30000, 32000, 100), 0x0},
        {at(60000, 32000, 100), 0x1},
        {at(100, 65535, 90), 0x7},
        {at(200, 1000, 95), 0x2},
    };
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(calibTrack(axes, steps[i].reading), steps[i].grew) << i;
    EXPECT_EQ(axes.lowest[0], 100u);
    EXPECT_EQ(axes.highest[0], 60000u);
    EXPECT_EQ(axes.lowest[1], 1000u);
    EXPECT_EQ(axes.highest[1], 65535u);
    EXPECT_EQ(axes.lowest[2], 90u);
    EXPECT_EQ(axes.highest[2], 100u);
    EXPECT_EQ(axes.highest[3], 0u) << "R is absent";

    // The centre is a separate reading and does not widen the range: the minimum of X stays 100.
    calibTakeCentre(axes, at(31000, 33000, 95));
    JoyCalibration table = joyDefaultCalibration();
    calibStore(axes, 3, table);
    EXPECT_EQ(table.axes[0].minimum[3], 100);
    EXPECT_EQ(table.axes[0].centre[3], 31000);
    EXPECT_EQ(table.axes[0].maximum[3], 60000);
    EXPECT_EQ(table.axes[2].centre[3], 95);
    // An absent axis stores 0xFFFFFFFF, which the signed table entries show as -1.
    for (int a = 3; a < kCalibAxes; ++a) {
        EXPECT_EQ(table.axes[a].minimum[3], -1) << a;
        EXPECT_EQ(table.axes[a].centre[3], -1) << a;
        EXPECT_EQ(table.axes[a].maximum[3], 0) << a;
    }
    EXPECT_EQ(table.axes[0].centre[2], joyDefaultCalibration().axes[0].centre[2]) << "other joysticks stay";
}

TEST(JoystickCalibration, AStickMovedOnlyRightScalesFullLeftForAnyReadingLeftOfRest) {
    AxisCalibration axes = calibBegin(0);
    for (uint32_t x : {32768u, 40000u, 65535u}) calibTrack(axes, at(x, 32768));
    // The centre equals the lowest X seen, so the left half has no width and one unit left of it
    // already scales to -1024. The right half spans 32767: 49151 is 16383 past centre, and 16383 *
    // 1024 / 32767 truncates to 511.
    calibTakeCentre(axes, at(32768, 32768));
    JoyCalibration table = joyDefaultCalibration();
    calibStore(axes, 0, table);

    FakeInputDevices fake;
    fake.joysticks.resize(1);
    inputSetDevices(&fake);
    joySetCalibration(table);
    joyProbe();
    struct Case {
        uint32_t x;
        int32_t scaled;
    } cases[] = {{32768, 0}, {32767, -1024}, {0, -1024}, {65535, 1024}, {49151, 511}};
    for (const Case& c : cases) {
        fake.joysticks[0].reading.xpos = c.x;
        joyRead();
        EXPECT_EQ(joyInputValue(kJoyValueAxis, 0, 1), c.scaled) << c.x;
    }
    // The fake is a local, so its pointer is withdrawn before it goes out of scope.
    inputSetDevices(nullptr);
    inputResetState();
}

} // namespace
