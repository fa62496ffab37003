/*
 * Pairs a stored number with the text on screen: the setters check the range, store and redraw
 * through Show, while typing changes the value only through ParseText. SetupWindow restores the
 * defaults, so a range has to be set after it.
 */
#include "frontend/numedit.h"

#include "frontend/numtext.h"

namespace {

constexpr int kShownLength = 11;

} // namespace

TNumEdit::TNumEdit(TWindow* parent, int id, int textLength) : TEdit(parent, id), textLength_(textLength) {}

void TNumEdit::SetupWindow() {
    max_ = 100.0;
    min_ = 0;
    step_ = 1.0;
    value_ = 0;
    format_ = "%.0f";
    LimitText(textLength_);
    Show();
}

void TNumEdit::Show() {
    SetText(numFormat(format_, value_, kShownLength));
}

bool TNumEdit::SetRange(double max, double min, double value, double step) {
    // Written as a negated test so that a NaN, which fails either comparison, is refused too.
    if (!(min <= value && value <= max)) return false;
    max_ = max;
    min_ = min;
    value_ = value;
    step_ = step;
    Show();
    return true;
}

bool TNumEdit::SetValue(double value) {
    if (!(min_ <= value && value <= max_)) return false;
    value_ = value;
    Show();
    return true;
}

void TNumEdit::ParseText() {
    const QString text = GetText().left(9);
    if (text.isEmpty()) return;
    const auto x = numParse(text);
    if (x && min_ <= *x && *x <= max_) {
        value_ = *x;
    } else {
        Show();
    }
}

void TNumEdit::EvSetFocus() {
    SelectAll();
}

void TNumEdit::EvKillFocus() {
    ParseText();
}
