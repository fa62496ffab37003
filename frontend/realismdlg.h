// REALISMDLG - the Realism Options dialog: race length, driving aids,
// yellow flags, pace lap, breakdowns, damage, weather and the opponents,
// each kept in the option store (see realismdlg.cpp). OK stores every
// control and, with constant weather, rolls the session weather from the
// fixed values; Cancel stores nothing.
//
// State: the dialog's controls; the options are the store's. Main thread.
#pragma once

#include "platform/ui/dialog.h"

#include <cstdint>

class KnobControl;
class SpinControl;
class TCheckBox;
class TComboBox;

// The wind direction option (a binary angle) as the knob shows it, in
// degrees, and the option a knob angle stores; both round down.
int32_t realismWindShown(uint32_t option);
uint32_t realismWindStored(int32_t knobDegrees);

// Whether the race conditions are locked (only the driving aids editable):
// for the two-player joiner, once a session of the weekend has run (phase
// neither 0 nor 9) and in a championship.
bool realismLocked(bool joiner, int32_t phase, bool championship);

class torvaRealismDlg : public TDialog {
    Q_OBJECT
  public:
    torvaRealismDlg(TWindow* parent, int dialogId, bool lockRaceConditions);

    void CmOk() override;

  protected:
    void SetupWindow() override;

  private:
    void WeatherChanged();

    bool locked_;
    SpinControl* length_;
    SpinControl* temperature_;
    SpinControl* windSpeed_;
    SpinControl* opponents_;
    SpinControl* strength_;
    KnobControl* windDirection_;
    TComboBox* weather_;
    TComboBox* damage_;
};
