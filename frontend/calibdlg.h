// CALIBDLG - the joystick calibration dialog: while the user moves the
// stick through its whole travel, each axis shows as a slider whose range
// grows to the extremes seen; OK, with the stick at rest, takes the centre
// and writes the joystick's entries of the calibration table (see
// calibdlg.cpp). The shell runs it modally and saves the table afterwards.
//
// State: the joystick number, what has been seen of its axes, the sliders
// of the axes it has. A 100 ms timer reads the stick while the dialog is up.
// Main thread only.
#pragma once

#include "input_sound/calibrate.h"
#include "platform/ui/dialog.h"

class THSlider;

class CalibratDialog : public TDialog {
    Q_OBJECT
  public:
    CalibratDialog(TWindow* parent, uint32_t joystick);

    void CmOk() override;
    // Esc and Cancel keep the dialog open: only OK ends it.
    void CmCancel() override {}

  protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    void EvTimer(int id) override;

  private:
    uint32_t joystick_;
    AxisCalibration axes_;
    THSlider* sliders_[kCalibAxes] = {};
};
