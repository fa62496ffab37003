/*
 * Keeps one number, value_, in step with a text field and two arrows. An arrow notifies on each
 * repeat and on release, and the control answers with Step, which clips the value to the range,
 * rewrites the text and notifies the parent. Typing goes through Typed, which takes numbers
 * without a range check, so value_ can lie outside the range until Validate runs, when the field
 * loses the focus or the dialog closes.
 */
#include "frontend/spin.h"

#include "frontend/ctrlfont.h"
#include "frontend/numtext.h"
#include "platform/ui/dialog.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "platform/win/profile.h"
#include "platform/win/strings.h"
#include "resources/rcdata.h"
#include "resources/strings.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kArrowWidth = 12;
constexpr int kSpinFontHeights = 7997; // RCDATA: i32 heights for layouts 999 and 666

// Two little-endian 32-bit heights, the one for layout 999 first. A resource too short for its
// entry gives 8 instead of a read past the end.
int spinFontHeight() {
    const auto bytes = resRcData(kSpinFontHeights);
    const size_t at = uiScreenLayout() == 999 ? 0 : 4;
    if (bytes.size() < at + 4) return 8;
    return static_cast<int>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
}

} // namespace

// ---- SButton ---------------------------------------------------------------

SButton::SButton(TWindow* parent, int id, int direction)
    : TControl(parent, id, {}, 0, 0, 1, 1), direction_(direction) {}

int SButton::RepeatDelay() {
    return winGetProfileInt("Windows", "KeyboardDelay", 2) * 3 + 250;
}

// The capture brings the release here even when the pointer has left the arrow. The delay's end is
// kept as a clock time so that EvTimer can tell an early timer from a due one.
void SButton::EvLButtonDown(Qt::KeyboardModifiers, QPoint) {
    SetCapture();
    pressed_ = true;
    Invalidate();
    const int delay = RepeatDelay();
    delayEnd_ = winTimeGetTime() + static_cast<uint32_t>(delay);
    SetTimer(kDelayTimer, delay);
}

// The second press of a quick pair comes as a double click; if it did not set pressed_, its
// release would be ignored and the step lost.
void SButton::EvLButtonDblClk(Qt::KeyboardModifiers m, QPoint p) {
    EvLButtonDown(m, p);
}

void SButton::EvTimer(int id) {
    if (!pressed_) return;
    const uint32_t now = winTimeGetTime();
    if (id == kDelayTimer) {
        // Differences of clock times, so that the clock may wrap.
        const int32_t left = static_cast<int32_t>(delayEnd_ - now);
        if (left > 0) {
            SetTimer(kDelayTimer, left); // early: wait for the rest
            return;
        }
        KillTimer(kDelayTimer);
        // Steps count from the planned end of the delay, not from now, so a late timer does not
        // put off the first one.
        lastStep_ = delayEnd_;
        SetTimer(kRepeatTimer, kRepeatMs);
    } else if (id == kRepeatTimer) {
        // 400 ms after the last step the loop runs four times. Adding kRepeatMs instead of storing
        // now keeps the remainder for the next timer, and pressed_ is tested each round because a
        // handler may end the press.
        while (static_cast<int32_t>(now - lastStep_) >= kRepeatMs && pressed_) {
            lastStep_ += kRepeatMs;
            Notify(kNotifyClicked);
        }
    }
}

// The press ends and both timers stop before the last notification, so no repeat can follow it.
void SButton::EvLButtonUp(Qt::KeyboardModifiers, QPoint) {
    if (!pressed_) return;
    if (HasCapture()) ReleaseCapture();
    pressed_ = false;
    Invalidate();
    KillTimer(kDelayTimer);
    KillTimer(kRepeatTimer);
    Notify(kNotifyClicked);
}

void SButton::Paint(QPainter& painter, bool, const QRect&) {
    const QPalette& pal = palette();
    const QRect c = GetClientRect();
    const int l = c.left(), t = c.top(), r = c.left() + c.width() - 1, b = c.top() + c.height() - 1;
    painter.fillRect(c, pal.color(QPalette::Button));
    int shift = 0;
    if (pressed_) {
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(l, t, r, t);
        painter.drawLine(l, t, l, b);
        shift = 1;
    } else {
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(l, t, r, t);
        painter.drawLine(l, t, l, b);
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(r, t, r, b);
        painter.drawLine(l, b, r, b);
    }
    // With a button 12 wide and 10 high, the base runs from x 4 to 8 and the tip is at x 6;
    // pointing up, the base is at y 6 and the tip at y 3.
    const int a = c.height() % 2 == 0 ? 4 : 3;
    const int cx = (l + r + 1) / 2 + shift;
    QPolygon arrow;
    if (direction_ == 1) {
        arrow << QPoint(l + 4 + shift, b + 1 - a + shift) << QPoint(r + 1 - 4 + shift, b + 1 - a + shift)
              << QPoint(cx, t + 3 + shift);
    } else {
        arrow << QPoint(l + 4 + shift, t + a + shift) << QPoint(r + 1 - 4 + shift, t + a + shift)
              << QPoint(cx, b + 1 - 3 + shift);
    }
    const QColor ink = IsWindowEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Dark);
    painter.setPen(ink);
    painter.setBrush(ink);
    painter.drawPolygon(arrow);
}

// ---- PSpinEdit -------------------------------------------------------------

PSpinEdit::PSpinEdit(SpinControl* owner, int id) : TEdit(owner, id, {}, 0, 0, 1, 1), owner_(*owner) {}

void PSpinEdit::EvKillFocus() {
    owner_.Validate();
}

// ---- SpinControl ------------------------------------------------------------

SpinControl::SpinControl(TWindow* parent, int id) : TControl(parent, id) {
    edit_ = new PSpinEdit(this, kEditId);
    up_ = new SButton(this, kUpId, 1);
    down_ = new SButton(this, kDownId, 0);
    setFocusProxy(edit_);
    // step_ is read when the arrow fires, so a step set later by SetRange applies.
    Bind(kUpId, [this] { Step(step_); });
    Bind(kDownId, [this] { Step(-step_); });
    BindNotify(kEditId, kNotifyChange, [this] { Typed(); });
}

void SpinControl::SetupWindow() {
    const QRect c = GetClientRect();
    const int w = c.width(), h = c.height();
    edit_->MoveWindow(0, 0, std::max(0, w - kArrowWidth), h);
    up_->MoveWindow(w - kArrowWidth, 0, kArrowWidth, h / 2);
    down_->MoveWindow(w - kArrowWidth, h / 2, kArrowWidth, h - h / 2);
    edit_->SetCharacterFilter(QStringLiteral("0123456789.+-"));
    edit_->setFont(controlFont(idsSpinFontFace, spinFontHeight()));
    Show();
}

void SpinControl::Show() {
    const QString text = numFormat(format_, value_);
    if (edit_->GetText().left(9) != text) edit_->SetText(text);
}

// Checked in full before anything is stored, so a refused call changes nothing. The negated form
// also refuses NaN, which fails every one of these comparisons.
bool SpinControl::SetRange(double max, double min, double value, double step) {
    if (!(min + step <= max && min <= value && value <= max)) return false;
    max_ = max;
    min_ = min;
    value_ = value;
    step_ = step;
    Show();
    return true;
}

bool SpinControl::SetValue(double value) {
    if (!(min_ <= value && value <= max_)) return false;
    value_ = value;
    Show();
    return true;
}

// Ten steps of 0.1 from 0 add up to 0.9999999999999999, which would truncate to 0; moved outward
// it truncates to 1.
double SpinControl::GetValue() const {
    if (value_ > 0) return value_ + 1e-7;
    if (value_ < 0) return value_ - 1e-7;
    return value_;
}

bool SpinControl::SetFormat(const std::string& format) {
    if (format.size() > 10 || (!format.empty() && !numFormatValid(format))) return false;
    format_ = format;
    Show();
    return true;
}

void SpinControl::EnableWindow(bool on) {
    up_->EnableWindow(on);
    down_->EnableWindow(on);
    edit_->EnableWindow(on);
    TControl::EnableWindow(on);
}

// The notification comes last, so the parent reads the new value, and it is sent even when the
// value was already at the end of the range.
void SpinControl::Step(double delta) {
    value_ = delta > 0 ? std::min(value_ + delta, max_) : std::max(value_ + delta, min_);
    Show();
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->SelectAll();
    Notify(kNotifyChange);
}

void SpinControl::Typed() {
    const QString text = edit_->GetText().left(9);
    if (text.isEmpty()) {
        Notify(kNotifyChange);
        return;
    }
    // A part of a number ("-", ".") waits for the rest.
    const auto x = numParse(text);
    // Text written by Show that parses back to value_ stops here and is not notified as typing.
    // The range is left to Validate, since 50 in a range of 10 to 100 starts as 5.
    if (!x || *x == value_) return;
    value_ = *x;
    Notify(kNotifyChange);
}

bool SpinControl::Validate() {
    const QString text = edit_->GetText().left(9);
    if (text.isEmpty()) return false;
    const auto x = numParse(text);
    if (x && min_ <= *x && *x <= max_) {
        value_ = *x;
        return true;
    }
    // The box moves the focus, which would validate again.
    if (validating_) return false;
    validating_ = true;
    char pattern[128], caption[64], message[256];
    winLoadString(idsValueInvalid, pattern, sizeof pattern);
    winLoadString(idsValueInvalidCaption, caption, sizeof caption);
    std::snprintf(message, sizeof message, pattern, numFormat(format_, min_).toLatin1().constData(),
                  numFormat(format_, max_).toLatin1().constData());
    WinMessageBox box;
    box.ownedByActiveWindow = true;
    box.text = message;
    box.caption = caption;
    box.icon = WinIcon::warning;
    winMessageBox(box);
    // Text that is no number at all keeps the value it had.
    if (x) value_ = *x >= min_ ? max_ : min_;
    // A number that got this far is below min_ or above max_, so one that is at least min_ was too
    // large: in 1 to 31, 250 becomes 31 and -4 becomes 1.
    edit_->SetText(numFormat(format_, value_));
    validating_ = false;
    return false;
}

// Validate returns false even after correcting the text, so the dialog stays open and the new
// number can be seen.
bool SpinControl::CanClose() {
    return Validate() && TControl::CanClose();
}
