// The sliders are made in code, one below each axis label down to the next
// label (for the last, the OK button), as wide as the dialog less 20 pixels.
// A reading that fails leaves everything as it was.
#include "frontend/calibdlg.h"

#include "frontend/gamehelp.h"
#include "platform/ui/controls.h"
#include "resources/dialogs.h"

#include <algorithm>

namespace {

enum : int {
    idCalibrate = 5463,
    idFirstLabel = 5464,
    idFirstSlider = 10000,
    idReadTimer = 112,
    kReadPeriodMs = 100,
};

} // namespace

CalibratDialog::CalibratDialog(TWindow* parent, uint32_t joystick)
    : TDialog(parent, *resDialog(idCalibrate)), joystick_(joystick) {
    // When the capabilities cannot be read, the axes begin with no capability bits instead of
    // whatever the structure holds.
    JoyCaps caps;
    axes_ = calibBegin(joyGetDevCaps(joystick, caps) == JOYERR_NOERROR ? caps.caps : 0);
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 23200); });
}

void CalibratDialog::SetupWindow() {
    setWindowTitle(QString(Template().caption).replace("%d", QString::number(joystick_ + 1)));
    for (int a = 0; a < kCalibAxes; ++a) {
        QWidget* label = ChildWithId(idFirstLabel + a);
        if (!(axes_.present & (1u << a))) {
            label->hide();
            continue;
        }
        QWidget* below = a + 1 < kCalibAxes ? ChildWithId(idFirstLabel + a + 1) : ChildWithId(IDOK);
        // A label ending at 40 with the next starting at 70 gives a slider from 43 to 66, 23 high.
        // Where labels stand too close, the height stays at 8.
        const int top = label->geometry().bottom() + 3;
        const int bottom = below->geometry().top() - 4;
        sliders_[a] = new THSlider(this, idFirstSlider + a, 10, top, width() - 20, std::max(bottom - top, 8));
        sliders_[a]->Create();
    }
    SetTimer(idReadTimer, kReadPeriodMs);
}

void CalibratDialog::CleanupWindow() { KillTimer(idReadTimer); }

void CalibratDialog::EvTimer(int id) {
    if (id != idReadTimer) return;
    JoyInfoEx reading;
    if (joyGetPosEx(joystick_, reading) != JOYERR_NOERROR) return;
    const uint32_t grew = calibTrack(axes_, reading);
    for (int a = 0; a < kCalibAxes; ++a) {
        // An axis the stick lacks never got a slider in SetupWindow, so its entry is still null.
        if (!sliders_[a]) continue;
        // The range is widened before the position is set, so a reading that is itself a new
        // extreme already lies inside it.
        if (grew & (1u << a)) {
            sliders_[a]->SetRange(int(axes_.lowest[a]), int(axes_.highest[a]));
            sliders_[a]->repaint();
        }
        sliders_[a]->SetPosition(int(calibAxisValue(reading, a)));
    }
}

void CalibratDialog::CmOk() {
    JoyInfoEx reading;
    // If this reading fails, no centre is taken, yet the table is still stored and the dialog
    // still ends.
    if (joyGetPosEx(joystick_, reading) == JOYERR_NOERROR) calibTakeCentre(axes_, reading);
    // The whole table is fetched, changed and put back, so the other joysticks' entries survive.
    JoyCalibration table = joyGetCalibration();
    calibStore(axes_, joystick_, table);
    joySetCalibration(table);
    EndDialog(IDOK);
}
