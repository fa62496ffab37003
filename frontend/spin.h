// SpinControl: a numeric field with an up and a down arrow at its right
// edge. The arrows step the value within the range, the field takes typed
// numbers, and a number outside the range is refused with a message when the
// field loses the focus or the dialog asks to close. Every change through
// the arrows or typing notifies the parent (id, kNotifyChange).
//
// SButton is the arrow: a press steps once when released; held, it repeats
// after the keyboard delay (WIN.INI [Windows] KeyboardDelay x 3 + 250 ms)
// every 100 ms, timed by the clock (winTimeGetTime), so a timer that comes
// late still gives the steps that were due.
//
// State: range, step, value and format (SpinControl), pressed flag and the
// times of the repeat (SButton). Main thread.
#pragma once

#include "platform/ui/controls.h"

#include <cstdint>
#include <string>

class SpinControl;

class SButton : public TControl {
    Q_OBJECT
  public:
    enum : int { kDelayTimer = 101, kRepeatTimer = 102, kRepeatMs = 100 };

    // direction 1 points up, any other value down.
    SButton(TWindow* parent, int id, int direction);

    bool IsPressed() const { return pressed_; }
    // KeyboardDelay x 3 + 250 milliseconds.
    static int RepeatDelay();

    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    void EvLButtonDown(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonDblClk(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonUp(Qt::KeyboardModifiers, QPoint) override;
    void EvTimer(int id) override;

  private:
    int direction_;
    bool pressed_ = false;
    uint32_t delayEnd_ = 0; // clock time the delay ends
    uint32_t lastStep_ = 0; // clock time of the last repeat step
};

// The field of a spin control.
class PSpinEdit : public TEdit {
    Q_OBJECT
  public:
    PSpinEdit(SpinControl* owner, int id);
    void EvKillFocus() override;

  private:
    SpinControl& owner_;
};

class SpinControl : public TControl {
    Q_OBJECT
  public:
    enum : int { kEditId = 390, kUpId = 391, kDownId = 392 };

    SpinControl(TWindow* parent, int id);

    // Refused (false) unless min + step <= max and min <= value <= max.
    bool SetRange(double max, double min, double value, double step);
    // Refused (false) outside the range.
    bool SetValue(double value);
    // The value moved 1e-7 away from zero, so that truncating it does not
    // fall one short.
    double GetValue() const;
    // Refused (false) when longer than 10 characters or not one conversion
    // of a double.
    bool SetFormat(const std::string& format);
    // The typed text taken: true when it is a number within the range; out
    // of range the message is shown and the value corrected to the nearer
    // end. An empty field fails without a message.
    bool Validate();

    void SetupWindow() override;
    bool CanClose() override;
    void EnableWindow(bool on) override;

  private:
    void Show();
    void Step(double delta);
    void Typed();

    double step_ = 1.0, value_ = 10.0, min_ = 10.0, max_ = 100.0;
    std::string format_ = "%.0f";
    bool validating_ = false;
    PSpinEdit* edit_;
    SButton* up_;
    SButton* down_;
};
