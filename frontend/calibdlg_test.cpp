/*
 * Drives the calibration dialog against fake input devices. Each test sets what a fake joystick
 * reports, steps the reading by hand and then presses OK, after which the results are looked up in
 * the calibration table. One follows a stick with two axes through its travel, the other a stick
 * whose readings fail.
 */
#include "frontend/calibdlg.h"

#include "frontend/frontend_testing.h"
#include "input_sound/input.h"
#include "platform/input/input_fake.h"
#include "platform/ui/controls.h"

#include <QSlider>

namespace {

// The dialog with its timer's reading step reachable.
class Calibrating : public CalibratDialog {
  public:
    using CalibratDialog::CalibratDialog;
    // 112 is the dialog's own timer number; EvTimer ignores others. Calling it directly spares the
    // test the 100 ms wait.
    void Read() { EvTimer(112); }
};

class CalibrationDialog : public ControlTest {
  protected:
    // The devices go in before a test builds its dialog, because the dialog's constructor already
    // asks for the capabilities.
    CalibrationDialog() {
        fake.joysticks.resize(2);
        inputSetDevices(&fake);
    }
    // The fake is a member, so it is unhooked here before it is destroyed.
    ~CalibrationDialog() override {
        inputSetDevices(nullptr);
        inputResetState();
    }
    FakeInputDevices fake;
};

TEST_F(CalibrationDialog, ATwoAxisStickShowsXAndYAndOkWritesItsEntries) {
    FakeInputDevices::Joystick& stick = fake.joysticks[1];
    Calibrating dlg(nullptr, 1);
    dlg.Create();
    EXPECT_EQ(dlg.windowTitle(), "Calibrating joystick 2");
    // Absent axes have no slider at all, while their labels come from the dialog template and are
    // only hidden.
    for (int a = 0; a < 6; ++a) {
        EXPECT_EQ(dlg.ChildWithId(10000 + a) != nullptr, a < 2) << a;
        EXPECT_EQ(dlg.ChildWithId(5464 + a)->isVisible(), a < 2) << a;
    }
    // The last value lies between the first two, so the position moves to 32000 while the range
    // stays 20000 to 50000.
    for (uint32_t x : {20000u, 50000u, 32000u}) {
        stick.reading.xpos = x;
        dlg.Read();
    }
    auto* slider = static_cast<TSlider*>(dlg.ChildWithId(10000));
    EXPECT_EQ(slider->GetPosition(), 32000);
    EXPECT_EQ(slider->Slider()->minimum(), 20000);
    EXPECT_EQ(slider->Slider()->maximum(), 50000);

    dlg.SendCommand(IDCANCEL);
    EXPECT_TRUE(dlg.IsCreated()) << "Esc and Cancel keep it open";
    // No Read follows: CmOk takes its own reading, so 33000 becomes the centre, not 32000.
    stick.reading.xpos = 33000;
    dlg.SendCommand(IDOK);
    EXPECT_FALSE(dlg.IsCreated());
    const JoyCalibration t = joyGetCalibration();
    EXPECT_EQ(t.axes[0].minimum[1], 20000);
    EXPECT_EQ(t.axes[0].centre[1], 33000);
    EXPECT_EQ(t.axes[0].maximum[1], 50000);
    EXPECT_EQ(t.axes[1].centre[1], 32768);
    for (int a = 2; a < 6; ++a) {
        EXPECT_EQ(t.axes[a].minimum[1], -1);
        EXPECT_EQ(t.axes[a].centre[1], -1);
        EXPECT_EQ(t.axes[a].maximum[1], 0);
    }
    EXPECT_EQ(t.axes[0].centre[0], 32768) << "joystick 0 is not touched";
}

TEST_F(CalibrationDialog, AStickThatDoesNotAnswerLeavesTheCentresUnset) {
    fake.joysticks[0].answers = false;
    Calibrating dlg(nullptr, 0);
    dlg.Create();
    dlg.Read();
    dlg.SendCommand(IDOK);
    const JoyCalibration t = joyGetCalibration();
    EXPECT_EQ(t.axes[0].centre[0], -1);
    EXPECT_EQ(t.axes[0].minimum[0], -1);
    EXPECT_EQ(t.axes[0].maximum[0], 0);
}

} // namespace
