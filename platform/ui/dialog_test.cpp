// Dialogs from templates: layouts, control placement, binding by id and the
// ways a modal dialog ends.
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ui;

namespace {

// One dialog in two layouts; the 666 one is smaller in dialog units.
constexpr DialogItem kItems999[] = {
    {-1, kClassStatic, "Name", WS_VISIBLE, 8, 8, 40, 10},
    {101, kClassEdit, "", WS_VISIBLE | WS_TABSTOP, 52, 6, 80, 12},
    {102, "KnobControl", "", WS_VISIBLE, 8, 24, 40, 40},
    {103, kClassButton, "Keep", WS_VISIBLE | BS_AUTOCHECKBOX, 52, 24, 60, 10},
    {104, kClassButton, "Hidden", BS_AUTOCHECKBOX, 52, 36, 60, 10},
    {IDOK, kClassButton, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON, 20, 70, 40, 14},
    {IDCANCEL, kClassButton, "Cancel", WS_VISIBLE, 70, 70, 40, 14},
    {22004, kClassButton, "Credits", WS_VISIBLE, 120, 70, 40, 14},
};
// Same ids in the same order as kItems999, so TestDialog's controls bind in either layout.
// Measures are roughly 0.8 of the larger ones (width 80 becomes 64), which larger base units make
// up for.
constexpr DialogItem kItems666[] = {
    {-1, kClassStatic, "Name", WS_VISIBLE, 6, 6, 32, 8},
    {101, kClassEdit, "", WS_VISIBLE | WS_TABSTOP, 41, 4, 64, 10},
    {102, "KnobControl", "", WS_VISIBLE, 6, 19, 32, 32},
    {103, kClassButton, "Keep", WS_VISIBLE | BS_AUTOCHECKBOX, 41, 19, 48, 8},
    {104, kClassButton, "Hidden", BS_AUTOCHECKBOX, 41, 28, 48, 8},
    {IDOK, kClassButton, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON, 16, 56, 32, 11},
    {IDCANCEL, kClassButton, "Cancel", WS_VISIBLE, 56, 56, 32, 11},
    {22004, kClassButton, "Credits", WS_VISIBLE, 96, 56, 32, 11},
};
// Static storage matters here, since a TDialog refers to its template for as long as it lives.
constexpr DialogTemplate kDialog999{900, "Test", WS_VISIBLE, 10, 10, 170, 90, kItems999};
// At 10 x 20 this is 136 * 10 / 4 = 340 by 72 * 20 / 8 = 180 pixels, the same as 170 by 90 at 8 x
// 16.
constexpr DialogTemplate kDialog666{901, "Test", WS_VISIBLE, 8, 8, 136, 72, kItems666};

// A custom control, bound by id before the dialog is made.
class Knob : public TControl {
  public:
    // Gives no rectangle: the position comes from the template item when CreateChildren attaches
    // the control.
    Knob(TWindow* parent, int id) : TControl(parent, id) {}
};

// Constructs the controls for 101 and 102 itself and leaves the other items to stock controls, so
// both ways of filling a template are exercised by one dialog.
class TestDialog : public TDialog {
  public:
    TestDialog(const DialogTemplate& t)
        : TDialog(nullptr, t), knob(new Knob(this, 102)), edit(new TEdit(this, 101)) {
        // EndDialog does not ask CanClose, so this button closes the dialog even while allowClose
        // is false.
        Bind(22004, [this] { EndDialog(22004); });
    }
    bool CanClose() override { return allowClose; }
    // Needs the edit to exist already; a test reads this text back to check that order.
    void SetupWindow() override { edit->SetText("set up"); }

    // Both controls are children of the dialog, which deletes them, so these pointers are good
    // only while it lives.
    Knob* knob;
    TEdit* edit;
    bool allowClose = true;
};

class DialogTest : public ::testing::Test {
  protected:
    // Widgets cannot be constructed before the Qt application exists.
    void SetUp() override { uiQtApp(); }
    // The override is global and would carry over into the next test; the default size is empty,
    // which brings the font's units back.
    void TearDown() override { uiSetDialogBaseUnits({}); }
};

// Clicks the push button with that id once the dialog's loop runs.
void clickLater(TDialog& dlg, int id) {
    // A zero timer fires only when an event loop runs, here the one inside Execute. With the
    // dialog as context, the call is dropped if the dialog is gone by then.
    QTimer::singleShot(0, &dlg, [&dlg, id] {
        auto* b = qobject_cast<TButton*>(dlg.ChildWithId(id));
        ASSERT_NE(b, nullptr);
        // The click goes to the inner Qt button, so it takes the same path as a user's click.
        QTest::mouseClick(b->PushButton(), Qt::LeftButton);
    });
}

} // namespace

TEST_F(DialogTest, ScreenLayout_IsChosenByTheDialogBaseUnits) {
    struct Case {
        QSize units;
        int layout;
    } cases[] = {
        {{8, 16}, 999},  // the small-fonts system font
        {{10, 20}, 666}, // large fonts
        {{8, 15}, 666},  // only an exact 8 x 16 gives 999
        {{7, 16}, 666},
    };
    for (const Case& c : cases) {
        // Fixed units keep the result independent of the fonts installed on the machine.
        uiSetDialogBaseUnits(c.units);
        EXPECT_EQ(uiScreenLayout(), c.layout) << c.units.width() << "x" << c.units.height();
    }
}

TEST_F(DialogTest, Dialog_EachLayoutPutsTheControlsWhereItsTemplateSays) {
    struct Case {
        const DialogTemplate* tmpl;
        QSize units;
        // In the second case the edit's x is 41 * 10 / 4 = 102.5, rounded to 103; the knob's y is
        // 19 * 20 / 8 = 47.5, rounded to 48; the OK button's height is 11 * 20 / 8 = 27.5, rounded
        // to 28.
        QRect edit, knob, ok; // pixels
    } cases[] = {
        // 8 x 16: x * 2, y * 2.
        {&kDialog999, {8, 16}, {104, 12, 160, 24}, {16, 48, 80, 80}, {40, 140, 80, 28}},
        // 10 x 20 with the smaller template: x * 2.5, y * 2.5, rounded.
        {&kDialog666, {10, 20}, {103, 10, 160, 25}, {15, 48, 80, 80}, {40, 140, 80, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl->id);
        uiSetDialogBaseUnits(c.units);
        TestDialog dlg(*c.tmpl);
        dlg.Create();
        EXPECT_EQ(dlg.ChildWithId(101)->geometry(), c.edit);
        EXPECT_EQ(dlg.knob->geometry(), c.knob);
        EXPECT_EQ(dlg.ChildWithId(IDOK)->geometry(), c.ok);
        // Only the size is compared, so the origin passed to the conversion does not matter.
        EXPECT_EQ(dlg.size(), uiDialogUnitsToPixels(0, 0, c.tmpl->cx, c.tmpl->cy).size());
        dlg.Destroy();
    }
}

TEST_F(DialogTest, Dialog_BoundControlsTakeTheirItemsAndStockControlsFillTheRest) {
    uiSetDialogBaseUnits({8, 16});
    TestDialog dlg(kDialog999);
    dlg.Create();
    // The controls the code made are the dialog's, not copies.
    EXPECT_EQ(dlg.ChildWithId(102), dlg.knob);
    EXPECT_EQ(dlg.ChildWithId(101), dlg.edit);
    EXPECT_TRUE(dlg.knob->IsAttached());
    // SetupWindow ran after the controls existed.
    EXPECT_EQ(dlg.edit->GetText(), "set up");
    // The cast succeeds only if the stock control was chosen by the item's button style, not just
    // by its class.
    auto* keep = qobject_cast<TCheckBox*>(dlg.ChildWithId(103));
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->GetText(), "Keep");
    // Qt reports a child as visible only when its window is shown too, so this also covers Create
    // showing the dialog.
    EXPECT_TRUE(keep->isVisible());
    // An item without the visible style stays hidden.
    EXPECT_FALSE(dlg.ChildWithId(104)->isVisible());
    dlg.Destroy();
}

TEST_F(DialogTest, ModalDialog_ClickedButtonEndsItWithItsId) {
    // The three ids end the dialog by different routes: OK through CmOk and CanClose, Cancel
    // through CmCancel, and 22004 through TestDialog's own binding.
    for (int id : {IDOK, IDCANCEL, 22004}) {
        TestDialog dlg(kDialog999);
        // Queued beforehand, because Execute does not return until the dialog has ended.
        clickLater(dlg, id);
        EXPECT_EQ(dlg.Execute(), id);
        EXPECT_FALSE(dlg.IsCreated());
    }
}

TEST_F(DialogTest, ModalDialog_OkRefusedByCanCloseKeepsItOpenAndEscapeCancels) {
    TestDialog dlg(kDialog999);
    dlg.allowClose = false;
    QTimer::singleShot(0, &dlg, [&dlg] {
        // CmOk calls CloseWindow, which stops at CanClose and leaves both the window and the loop
        // running.
        dlg.SendCommand(IDOK);
        EXPECT_TRUE(dlg.IsCreated());
        // Escape becomes IDCANCEL in EvKeyDown and ends in EndDialog, so the refusal does not hold
        // it back; without this key Execute would go on waiting.
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
}

TEST_F(DialogTest, ModalDialog_DestroyedByItsOwnerEndsAsCancelled) {
    // Declared before the dialog, so that it outlives the dialog that has it as parent.
    TWindow owner;
    owner.Create();
    TDialog dlg(&owner, kDialog999);
    // No result is set on this route, so Execute returns the IDCANCEL it stored before showing the
    // dialog.
    QTimer::singleShot(0, &owner, [&owner] { owner.Destroy(); });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    EXPECT_FALSE(dlg.IsCreated());
}

TEST_F(DialogTest, Controls_ReportUserChangesButNotTheProgramsOwn) {
    uiSetDialogBaseUnits({8, 16});
    TestDialog dlg(kDialog999);
    int changes = 0;
    // Bound before Create, so a notification from SetupWindow's own SetText would be counted as
    // well.
    dlg.BindNotify(101, kNotifyChange, [&] { ++changes; });
    dlg.Create();
    dlg.edit->SetText("quiet");
    EXPECT_EQ(changes, 0);
    // Typed into the inner widget as a user would; each of the two characters makes one
    // notification and lands after the existing text.
    QTest::keyClicks(dlg.edit->Inner(), "ab");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(dlg.edit->GetText(), "quietab");
    dlg.Destroy();
}

// An edit that counts its focus changes.
class FocusEdit : public TEdit {
  public:
    using TEdit::TEdit;
    void EvSetFocus() override { ++in; }
    void EvKillFocus() override { ++out; }
    int in = 0, out = 0;
};

TEST_F(DialogTest, Edit_FilterRefusesOtherCharactersAndFocusReachesTheControl) {
    TWindow host;
    // Constructed with its text and rectangle, so it needs no template item; the host creates it
    // along with itself.
    auto* edit = new FocusEdit(&host, 101, "", 0, 0, 80, 20);
    host.Create();
    edit->SetCharacterFilter("0123456789.");
    // The letter and the minus sign are refused one by one while the rest passes, leaving "12.5".
    QTest::keyClicks(edit->Inner(), "1a2.-5");
    EXPECT_EQ(edit->GetText(), "12.5");
    edit->SetCharacterFilter("");
    QTest::keyClicks(edit->Inner(), "x");
    EXPECT_EQ(edit->GetText(), "12.5x");
    // Focus events are made by hand, so the test does not depend on the platform activating the
    // window.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QApplication::sendEvent(edit->Inner(), &in);
    QApplication::sendEvent(edit->Inner(), &out);
    EXPECT_EQ(edit->in, 1);
    EXPECT_EQ(edit->out, 1);
    edit->SelectAll();
    EXPECT_EQ(qobject_cast<QLineEdit*>(edit->Inner())->selectedText(), "12.5x");
}

TEST_F(DialogTest, Controls_RadioGroupsEndAtTheNextGroupItemAndListsNotifyUserChoices) {
    // Static because the constexpr template below points into this array. 301 opens one group and
    // 302 joins it; 303 opens the next, which 304 joins.
    static constexpr DialogItem items[] = {
        {301, kClassButton, "A", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 4, 4, 40, 10},
        {302, kClassButton, "B", WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 16, 40, 10},
        {303, kClassButton, "C", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 50, 4, 40, 10},
        {304, kClassButton, "D", WS_VISIBLE | BS_AUTORADIOBUTTON, 50, 16, 40, 10},
        {305, kClassComboBox, "", WS_VISIBLE | CBS_DROPDOWNLIST, 4, 30, 60, 40},
        {306, kClassSlider, "", WS_VISIBLE, 4, 46, 80, 12},
    };
    static constexpr DialogTemplate tmpl{902, "Groups", WS_VISIBLE, 0, 0, 100, 64, items};
    uiSetDialogBaseUnits({8, 16});
    TDialog dlg(nullptr, tmpl);
    std::vector<std::pair<int, int>> notes; // {id, code}
    for (int id : {302, 305, 306}) {
        // Every code is bound for every id, so a notification of the wrong kind would show up in
        // notes too.
        for (int code : {kNotifyClicked, kNotifySelChange, kNotifyScroll}) {
            dlg.BindNotify(id, code, [&notes, id, code] { notes.push_back({id, code}); });
        }
    }
    dlg.Create();
    auto radio = [&](int id) { return qobject_cast<TRadioButton*>(dlg.ChildWithId(id)); };
    ASSERT_NE(radio(301), nullptr);
    // One button is checked in each group first, so the click on 302 has one to clear in its own
    // group and one to leave alone in the other.
    radio(301)->SetCheck(true);
    radio(303)->SetCheck(true);
    qobject_cast<QAbstractButton*>(radio(302)->Inner())->click();
    EXPECT_TRUE(radio(302)->GetCheck());
    EXPECT_FALSE(radio(301)->GetCheck());
    EXPECT_TRUE(radio(303)->GetCheck()) << "the next group is left alone";

    auto* combo = qobject_cast<TComboBox*>(dlg.ChildWithId(305));
    auto* slider = qobject_cast<TSlider*>(dlg.ChildWithId(306));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(slider, nullptr);
    combo->AddString("None");
    combo->AddString("Realistic");
    // The selection, range and position set by the program must leave no entry in notes.
    combo->SetSelIndex(0);
    slider->SetRange(0, 10);
    slider->SetPosition(5);
    // Down moves the selection from 0 to 1, and Right moves the slider one step, from 5 to 6.
    QTest::keyClick(combo->Inner(), Qt::Key_Down);
    QTest::keyClick(slider->Slider(), Qt::Key_Right);
    EXPECT_EQ(combo->GetSelIndex(), 1);
    EXPECT_EQ(slider->GetPosition(), 6);
    // Compared whole, so order counts and a repeated or extra notification fails the test.
    const std::vector<std::pair<int, int>> want = {
        {302, kNotifyClicked}, {305, kNotifySelChange}, {306, kNotifyScroll}};
    EXPECT_EQ(notes, want);
    dlg.Destroy();
}
