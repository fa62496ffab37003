/*
 * Writes and reads the calibration file in a test home tree with two fake joysticks attached. One
 * test saves a table whose values are all different, inspects the words in the file, then loads it
 * over the defaults; the other feeds in files of wrong and right size. The fixture restores the
 * default calibration around each test, since that table outlives it.
 */
#include "input_sound/calibfile.h"

#include "platform/input/input_fake.h"
#include "support/hometree_testing.h"
#include "support/packing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Values that tell joystick, axis and field apart.
JoyCalibration distinctTable() {
    JoyCalibration t = joyDefaultCalibration();
    for (int a = 0; a < 6; ++a)
        for (uint32_t j = 0; j < kJoyMaxDevices; ++j) {
            // Joystick 1, Y maximum becomes 1000 + 10 + 3 = 1013. The axis and field part stays
            // below 1000, so no two entries are equal and a swapped index shows up.
            t.axes[a].minimum[j] = int32_t(1000 * j + 10 * a + 1);
            t.axes[a].centre[j] = int32_t(1000 * j + 10 * a + 2);
            t.axes[a].maximum[j] = int32_t(1000 * j + 10 * a + 3);
        }
    return t;
}

class CalibrationFile : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libInit(), 0);
        // Two devices against room for sixteen, so the tests can tell reported joysticks from
        // unused records.
        fake.joysticks.resize(2);
        inputSetDevices(&fake);
        joySetCalibration(joyDefaultCalibration());
    }
    void TearDown() override {
        // Detaches the fake before the fixture that owns it is destroyed.
        inputSetDevices(nullptr);
        joySetCalibration(joyDefaultCalibration());
        HomeTree::TearDown();
    }
    FakeInputDevices fake;
};

TEST_F(CalibrationFile, RecordsGoJoystickByJoystickAndOnlyTheDevicesAreWritten) {
    joySetCalibration(distinctTable());
    ASSERT_EQ(calibWriteFile(), 0);
    const std::string file = get("c/calibwin.val");
    ASSERT_EQ(file.size(), 1152u);
    auto word = [&](int i) { return packGetI32(reinterpret_cast<const uint8_t*>(file.data()) + 4 * i); };
    EXPECT_EQ(word(0), 1) << "joystick 0, X minimum";
    EXPECT_EQ(word(1), 2) << "joystick 0, X centre";
    // Word 5 is 3 * 1 + 2, the third value of the second axis; word 18 starts the next joystick.
    EXPECT_EQ(word(5), 13) << "joystick 0, Y maximum";
    EXPECT_EQ(word(17), 53) << "joystick 0, V maximum";
    EXPECT_EQ(word(18), 1001) << "joystick 1, X minimum";
    // Two records of 18 words end at 36. The table held values for all sixteen joysticks, so zeros
    // here prove the count was respected.
    for (int i = 36; i < 288; ++i) ASSERT_EQ(word(i), 0) << "beyond the two devices, word " << i;

    // Puts the defaults back so that the values compared below can only have come from the file.
    joySetCalibration(joyDefaultCalibration());
    ASSERT_EQ(calibReadFile(), 0);
    const JoyCalibration back = joyGetCalibration(), want = distinctTable(), def = joyDefaultCalibration();
    for (int a = 0; a < 6; ++a) {
        for (uint32_t j = 0; j < 2; ++j) {
            EXPECT_EQ(back.axes[a].minimum[j], want.axes[a].minimum[j]);
            EXPECT_EQ(back.axes[a].centre[j], want.axes[a].centre[j]);
            EXPECT_EQ(back.axes[a].maximum[j], want.axes[a].maximum[j]);
        }
        // The file holds zeros for joystick 2, which would replace the default if its record were
        // taken.
        EXPECT_EQ(back.axes[a].maximum[2], def.axes[a].maximum[2]) << "joystick 2 is not a device";
    }
}

TEST_F(CalibrationFile, OnlyAWholeFileIsTaken) {
    uint8_t bytes[kCalibFileSize];
    calibToBytes(distinctTable(), 2, bytes);
    const std::string whole(reinterpret_cast<char*>(bytes), sizeof bytes);
    // One byte short, one byte long, and empty.
    for (const std::string& wrong : {whole.substr(0, 1151), whole + "x", std::string()}) {
        put("c/CALIBWIN.VAL", wrong);
        EXPECT_EQ(calibReadFile(), 1) << wrong.size();
        EXPECT_EQ(joyGetCalibration().axes[0].centre[0], joyDefaultCalibration().axes[0].centre[0]) << wrong.size();
        errClear();
    }
    std::filesystem::remove(host("c/CALIBWIN.VAL"));
    EXPECT_EQ(calibReadFile(), 1) << "no file";
    errClear();
    // The same name with the right size is accepted, which shows that the refusals above came from
    // the size and not from the upper-case name.
    put("c/CALIBWIN.VAL", whole);
    EXPECT_EQ(calibReadFile(), 0);
    EXPECT_EQ(joyGetCalibration().axes[0].centre[0], 2);
}

} // namespace
