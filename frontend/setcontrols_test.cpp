/*
 * Checks the wording of control bindings, then drives the Set Controls dialog and its helpers
 * through their command ids. The helpers opened by Load and Save As are modal, so a callback is
 * queued first and acts on the dialog once its event loop runs. What the dialogs did is judged by
 * the bytes of the files, the current record, the texts shown and the log of message boxes. Input
 * devices, current record and message log outlive a test, so the fixture resets them.
 */
#include "frontend/setcontrols.h"

#include "frontend/frontend_testing.h"
#include "input_sound/ctrlfile_testing.h"
#include "input_sound/input.h"
#include "platform/input/input_fake.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "support/hometree_testing.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <string>

namespace {

// The fields are kind, joystick, axis or button, key and second key. Key 127 is dropped as a
// second key because it is named like code 0, and kind 10 falls outside the known kinds and gives
// an empty text.
TEST(BindingText, EachKindReadsAsTheDialogShowsIt) {
    struct Case {
        ControlBinding binding;
        const char* text;
    } cases[] = {
        {{kBindKey, 0, 0, 75, 77}, "Key Control Pd4 Pd6"},
        {{kBindKey, 0, 0, 72, 0}, "Key Control Pd8"},
        {{kBindKey, 0, 0, 1, 14}, "Key Control Esc BkS"},
        {{kBindKey, 0, 0, 16, 43}, "Key Control `Q' '\\'"},
        {{kBindKey, 0, 0, 41, 96}, "Key Control ``' CtR"},
        {{kBindKey, 0, 0, 111, 84}, "Key Control Del"},
        {{kBindKey, 0, 0, 112, 127}, "Key Control ???"},
        {{kBindMouseX, 0, 0, 0, 0}, "Mouse X"},
        {{kBindMouseButton2, 0, 0, 0, 0}, "Mouse 2"},
        {{kBindJoyAxis, 1, 4, 0, 0}, "Joystick 2 Axis R"},
        {{kBindJoyButton, 15, 6, 0, 0}, "Joystick 16 Button 6"},
        {{kBindAuto, 0, 0, 0, 0}, "Auto Control"},
        {{kBindEsc, 0, 0, 0, 0}, "ESC Control"},
        {{10, 0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(controlBindingText(c.binding), c.text) << c.text;

    const char* defaults[kControlCount] = {"Joystick 1 Axis X",  "Joystick 1 Button 1", "Joystick 1 Button 2",
                                           "Key Control Pd8",    "Key Control Pd2",     "Joystick 1 Axis Y"};
    const ControlsRecord d = ctrlDefaultRecord();
    for (int c = 0; c < kControlCount; ++c) EXPECT_EQ(controlBindingText(d.bindings[c]), defaults[c]) << c;
}

// A record with keys on every control, none in conflict.
ControlsRecord keyRecord() {
    // Steering takes two keys, 30 and 32, and Reverse a joystick button. With linearSteering at 1,
    // the load test can expect the check box to be ticked.
    ControlsRecord r;
    r.bindings[kSteering] = {kBindKey, 0, 0, 30, 32};
    r.bindings[kAcceleration] = {kBindKey, 0, 0, 17, 0};
    r.bindings[kBraking] = {kBindKey, 0, 0, 31, 0};
    r.bindings[kShiftUp] = {kBindKey, 0, 0, 19, 0};
    r.bindings[kShiftDown] = {kBindKey, 0, 0, 33, 0};
    r.bindings[kReverse] = {kBindJoyButton, 1, 3, 0, 0};
    r.linearSteering = 1;
    return r;
}

// The record as the bytes a settings file holds, so files and records can be compared whole.
std::string bytesOf(const ControlsRecord& r) { return ctrlBytesOf(r); }
ControlsRecord current() { return ctrlCurrentRecord(); }

class SetControlsDialog : public HomeTree {
  protected:
    void SetUp() override {
        uiQtApp();
        HomeTree::SetUp();
        ASSERT_EQ(libInit(), 0);
        ctrlResetState();
        winResetMessageBoxes();
    }
    void TearDown() override {
        // A test's fake devices are locals and already destroyed by now, so the input code must
        // let go of them before anything else is reset.
        inputSetDevices(nullptr);
        inputResetState();
        ctrlResetState();
        winResetMessageBoxes();
        HomeTree::TearDown();
    }

    // Runs fn on the modal dialog that the next command opens.
    static void onNextDialog(std::function<void(TDialog&)> fn) {
        // The command that opens the dialog does not return until the dialog closes, so the work
        // is queued beforehand. The function is captured by value because this helper has returned
        // by the time it runs. A failing ASSERT leaves just the lambda.
        QTimer::singleShot(0, [fn] {
            auto* d = qobject_cast<TDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            fn(*d);
        });
    }
    static void saveAs(TDialog& dlg, const char* name) {
        onNextDialog([name](TDialog& save) {
            static_cast<TEdit*>(save.ChildWithId(646))->SetText(name);
            save.SendCommand(IDOK);
        });
        dlg.SendCommand(114);
    }
    // Picks the named entry of the Load list; records what the list held.
    static void load(TDialog& dlg, const char* name, QStringList* listed = nullptr) {
        onNextDialog([name, listed](TDialog& pick) {
            auto* list = static_cast<TListBox*>(pick.ChildWithId(1003));
            for (int i = 0; i < list->GetCount(); ++i) {
                if (listed) listed->push_back(list->GetString(i));
                // A name not in the list leaves the selection as it was.
                if (list->GetString(i) == name) list->SetSelIndex(i);
            }
            pick.SendCommand(IDOK);
        });
        dlg.SendCommand(115);
    }
    static QStringList texts(TDialog& dlg) {
        QStringList out;
        for (int c = 0; c < kControlCount; ++c) out.push_back(static_cast<TControl*>(dlg.ChildWithId(102 + c))->GetText());
        return out;
    }
    // Gives the texts expected for a record, in the same control order as texts() reads them from
    // the dialog.
    static QStringList textsOf(const ControlsRecord& r) {
        QStringList out;
        for (const ControlBinding& b : r.bindings) out.push_back(QString::fromStdString(controlBindingText(b)));
        return out;
    }
};

TEST_F(SetControlsDialog, ASavedFileLoadsBackTheSameBindingsAndOkMakesThemCurrent) {
    // The first dialog saves this record and is cancelled, so the file MINE.CF1 is its one lasting
    // trace.
    ctrlCopyRecordIn(keyRecord());
    {
        PSetControlsDialog dlg(nullptr);
        dlg.Create();
        EXPECT_EQ(texts(dlg), textsOf(keyRecord()));
        saveAs(dlg, "MINE");
        dlg.SendCommand(IDCANCEL);
    }
    EXPECT_EQ(get("c/MINE.CF1"), bytesOf(keyRecord()));
    EXPECT_FALSE(std::filesystem::exists(host("c/ctrlswin.cfg"))) << "Cancel writes nothing";

    // The current record is changed to the defaults, so when the second dialog shows the key
    // bindings they can have come from the file alone.
    ctrlCopyRecordIn(ctrlDefaultRecord());
    put("c/other.cf1", bytesOf(ctrlDefaultRecord()));
    put("c/notes.txt", "x");
    PSetControlsDialog dlg(nullptr);
    dlg.Create();
    QStringList listed;
    load(dlg, "MINE", &listed);
    // The list shows names without their extension, takes "other.cf1" in spite of its lower case
    // and leaves out "notes.txt".
    EXPECT_EQ(listed, (QStringList{"MINE", "other"}));
    EXPECT_EQ(texts(dlg), textsOf(keyRecord()));
    EXPECT_TRUE(static_cast<TCheckBox*>(dlg.ChildWithId(101))->GetCheck());
    EXPECT_EQ(bytesOf(current()), bytesOf(ctrlDefaultRecord())) << "only OK makes the working copy current";
    dlg.SendCommand(IDOK);
    EXPECT_FALSE(dlg.IsCreated());
    EXPECT_EQ(bytesOf(current()), bytesOf(keyRecord()));
    EXPECT_EQ(get("c/ctrlswin.cfg"), bytesOf(keyRecord()));
}

TEST_F(SetControlsDialog, AShortOrDamagedFileLeavesTheWorkingCopy) {
    ctrlCopyRecordIn(keyRecord());
    // Cut to 123 bytes, less than a whole record, so the read fails for its length, while the next
    // file fails for its content.
    put("c/BAD.CF1", bytesOf(ctrlDefaultRecord()).substr(0, 123));
    std::string damaged = bytesOf(ctrlDefaultRecord());
    damaged[0] = char(12); // Steering's kind: none such
    put("c/WORSE.CF1", damaged);
    PSetControlsDialog dlg(nullptr);
    dlg.Create();
    for (const char* name : {"BAD", "WORSE"}) {
        load(dlg, name);
        // Load clears the flag before reading, so the 1 seen for WORSE is not left over from BAD.
        EXPECT_EQ(errFlag, 1) << name;
        EXPECT_EQ(texts(dlg), textsOf(keyRecord())) << name;
    }
    dlg.SendCommand(IDOK);
    EXPECT_EQ(get("c/ctrlswin.cfg"), bytesOf(keyRecord()));
    EXPECT_TRUE(winMessageBoxLog().empty());
}

TEST_F(SetControlsDialog, AConflictKeepsTheDialogOpenButSaveAsStillSaves) {
    ControlsRecord clash = keyRecord();
    // Shift Down moves from key 33 to 19, which Shift Up already uses.
    clash.bindings[kShiftDown].keyOrDirection = 19; // Shift Up's key
    ctrlCopyRecordIn(clash);
    PSetControlsDialog dlg(nullptr);
    dlg.Create();
    dlg.SendCommand(IDOK);
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].text,
              "The current controls settings cannot be saved because 2 or more controls conflict.");
    EXPECT_TRUE(dlg.IsCreated());
    EXPECT_FALSE(std::filesystem::exists(host("c/ctrlswin.cfg")));
    // Saved after OK was refused, which shows that the refusal left the working copy as it was.
    saveAs(dlg, "clash.set");
    EXPECT_EQ(get("c/clash.set"), bytesOf(clash)) << "a name with a full stop is used as typed";
    dlg.SendCommand(IDCANCEL);
}

TEST_F(SetControlsDialog, SaveAsTakesPlainNamesOnly) {
    // The folder exists, so a name that got through with a separator would have somewhere to be
    // written; the check that it is still empty relies on this.
    std::filesystem::create_directories(host("c/SUB"));
    PSetControlsDialog dlg(nullptr);
    dlg.Create();
    for (const char* name : {"SUB\\X", "SUB/X", "C:X", ".."}) {
        winResetMessageBoxes();
        onNextDialog([name](TDialog& save) {
            static_cast<TEdit*>(save.ChildWithId(646))->SetText(name);
            save.SendCommand(IDOK);
            EXPECT_TRUE(save.IsCreated()) << name;
            // The refused OK leaves the box open, so the callback must cancel it too, or the
            // command that opened it would never return.
            save.SendCommand(IDCANCEL);
        });
        dlg.SendCommand(114);
        EXPECT_EQ(winMessageBoxLog().size(), 1u) << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(host("c/SUB")));
    dlg.SendCommand(IDCANCEL);
}

TEST_F(SetControlsDialog, ModifyDetectsTheNextInput) {
    FakeInputDevices fake;
    fake.press('G');
    inputSetDevices(&fake);
    PSetControlsDialog dlg(nullptr);
    dlg.Create();
    // Needs no queued callback: the prompt closes itself as soon as the detection has its input,
    // here the key that the fake holds down.
    dlg.SendCommand(108 + kShiftUp);
    EXPECT_EQ(static_cast<TControl*>(dlg.ChildWithId(102 + kShiftUp))->GetText(), "Key Control `G'");
    dlg.SendCommand(IDOK);
    // The binding stores the key's code, 34 for G, and not the letter.
    EXPECT_EQ(current().bindings[kShiftUp].keyOrDirection, 34);
}

} // namespace
