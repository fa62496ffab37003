/*
 * Drives a real line edit inside a host window with key clicks and focus events, then compares the
 * number held with the text shown. The fixture builds the control at its default range, and the
 * tests that type or select first set their own. Losing the focus is what makes typed text count,
 * so the typing helper ends with that event.
 */
#include "frontend/numedit.h"
#include "frontend/frontend_testing.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace {

constexpr int kEngines = 635;

class NumEditTest : public ControlTest {
  protected:
    NumEditTest() {
        edit->MoveWindow(10, 10, 60, 20);
        host.Create();
        field = qobject_cast<QLineEdit*>(edit->Inner());
    }
    void focus(QEvent::Type type) {
        QFocusEvent e(type, Qt::TabFocusReason);
        QApplication::sendEvent(field, &e);
    }
    void type(const char* text) {
        field->clear();
        QTest::keyClicks(field, text);
        focus(QEvent::FocusOut);
    }
    NotifyHost host;
    TNumEdit* edit = new TNumEdit(&host, kEngines, 9);
    QLineEdit* field = nullptr;
};

} // namespace

TEST_F(NumEditTest, RangeAndValueOutsideItAreRefused) {
    EXPECT_EQ(field->text(), "0") << "the default range 0..100 at 0";
    EXPECT_FALSE(edit->SetRange(7, 0, 8, 1));
    EXPECT_TRUE(edit->SetRange(7, 0, 3, 1));
    EXPECT_EQ(field->text(), "3");
    EXPECT_FALSE(edit->SetValue(-1));
    EXPECT_FALSE(edit->SetValue(7.01));
    EXPECT_TRUE(edit->SetValue(7));
    EXPECT_EQ(edit->Value(), 7);
}

TEST_F(NumEditTest, TypedTextIsTakenOnLeavingOrReplacedByThePreviousValue) {
    ASSERT_TRUE(edit->SetRange(100, 0, 5, 1));
    struct Case {
        const char* typed;
        double value;
        const char* shown;
    } cases[] = {
        {"7.5", 7.5, "7.5"}, // kept as typed until the value is shown again
        {"200", 7.5, "8"},   // out of range: the previous value, through "%.0f"
        {"", 7.5, ""},       // empty: nothing changes
        {"abc", 7.5, "8"},   // no number
        {"3x", 7.5, "8"},
        {" 42 ", 42, " 42 "},
        {"-0.5", 42, "42"},
        {"100", 100, "100"},
    };
    for (const Case& c : cases) {
        type(c.typed);
        EXPECT_EQ(edit->Value(), c.value) << c.typed;
        EXPECT_EQ(field->text().toStdString(), c.shown) << c.typed;
    }
}

TEST_F(NumEditTest, GettingTheFocusSelectsTheText) {
    ASSERT_TRUE(edit->SetRange(100, 0, 42, 1));
    // Clears any selection first, so that the one found below can only come from the focus event.
    field->deselect();
    focus(QEvent::FocusIn);
    EXPECT_EQ(field->selectedText(), "42");
}
