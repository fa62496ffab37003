// TNumEdit: an edit field that holds one number within a range and shows it
// through a printf format ("%.0f"). Typed text is taken when the field
// loses the focus: a number within the range becomes the value (the field
// keeps the text as typed); anything else, out of range or no number, is
// replaced by the previous value. Getting the focus selects the text.
//
// State: range, step, value, format; the defaults again at window set-up.
// Main thread.
#pragma once

#include "platform/ui/controls.h"

#include <string>

class TNumEdit : public TEdit {
    Q_OBJECT
  public:
    TNumEdit(TWindow* parent, int id, int textLength);

    // Refused (false) unless min <= value <= max.
    bool SetRange(double max, double min, double value, double step);
    // Refused (false) outside the range.
    bool SetValue(double value);
    void ParseText();
    double Value() const { return value_; }

    void SetupWindow() override;
    void EvSetFocus() override;
    void EvKillFocus() override;

  private:
    void Show();

    double max_ = 100.0, min_ = 0, step_ = 1.0, value_ = 0;
    std::string format_ = "%.0f";
    int textLength_;
};
