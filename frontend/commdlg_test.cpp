// The connection dialogs from a home tree: Communication Options shows the
// default connection's settings, OK writes the chosen connection's file whole
// and Cancel writes nothing; Direct Connect hides the modem controls; New
// refuses names that could reach other files and makes an entry the combo
// then lists; Delete removes an entry only after a Yes; the modem list
// loads, edits and deletes the definitions of modems.cfg.
#include "frontend/commdlg.h"
#include "frontend/moddlg.h"
#include "frontend/phonedel.h"
#include "frontend/phonenew.h"

#include "multiplayer/profiles_testing.h"
#include "multiplayer/serial.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "support/hometree_testing.h"
#include "support/lib.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// These ids reach four dialogs: idModel and idInit are looked up in the modem definition dialog,
// idNewName in the New dialog, idDeleteList in the Delete dialog, and the rest in Communication
// Options.
enum : int {
    idConnection = 1001,
    idPort = 681,
    idSpeed = 1010,
    idDataBits = 1009,
    idStopBits = 1008,
    idParity = 1007,
    idMethod = 1013,
    idNumber = 1017,
    idModems = 1037,
    idAdd = 1014,
    idEditModem = 1015,
    idDeleteModem = 1016,
    idModel = 1023,
    idInit = 1022,
    idNewName = 1004,
    idDeleteList = 1003,
};

// A full entry of fourteen lines whose values differ from those of a Direct Connect line, so a
// test can tell which file was loaded. Stop bits are in tenths: 15 shows as "1.5".
constexpr char kModemEntry[] = "DESCRIPT \r\nCONNECTION 1\r\nDATABITS 7\r\nSTOPBITS 15\r\nPARITY M\r\nPORT 3\r\nIRQ 4\r\n"
                               "BAUD 28800\r\nNUMBER 555-0142\r\nINIT ATZ^M\r\nPREFIX ATDT\r\nSUFFIX ^M\r\nHANG ATH0^M\r\n"
                               "ANSWER ATA^M\r\n";

class ConnectionDialogs : public ConnectionHome {
  protected:
    // Qt needs its application object before a widget is constructed, so uiQtApp comes before the
    // base set-up and the dialogs of the tests.
    void SetUp() override {
        uiQtApp();
        ConnectionHome::SetUp();
    }
    // The id must be that of a combo box in d: the cast is unchecked and the result is
    // dereferenced at once.
    static TComboBox& combo(TDialog& d, int id) { return *static_cast<TComboBox*>(d.ChildWithId(id)); }
    // Chooses an item as the user does, so that the dialog hears of it.
    static void choose(TDialog& d, int id, int index) {
        // The index is set on the inner QComboBox, which signals only a change of index; choosing
        // the item already current runs no handler.
        qobject_cast<QComboBox*>(combo(d, id).Inner())->setCurrentIndex(index);
    }
    // findText gives -1 for a text not in the list, and that would clear the selection, so the
    // text must be one of the items.
    static void chooseText(TDialog& d, int id, const QString& text) {
        choose(d, id, qobject_cast<QComboBox*>(combo(d, id).Inner())->findText(text));
    }
    static QStringList items(TDialog& d, int id) {
        QStringList out;
        for (int i = 0; i < combo(d, id).GetCount(); ++i) out << combo(d, id).GetString(i);
        return out;
    }
    // Runs fn on the modal dialog that the next step opens.
    static void onNextDialog(std::function<void(TDialog&)> fn) {
        // Call this before the step that opens the dialog: that step blocks in the dialog's own
        // event loop, where the zero timer then fires. fn has to close the dialog, or the step
        // doesn't return.
        QTimer::singleShot(0, [fn] {
            // The cast gives null both when no modal window is open and when it is not a TDialog;
            // the assertion catches either.
            auto* d = qobject_cast<TDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            fn(*d);
        });
    }
};

// Entries are listed without their extension, "Alpha.MDL" shows that an upper-case extension
// counts too, and notes.txt must stay out of the list.
TEST_F(ConnectionDialogs, SetUpShowsTheDefaultConnectionAndListsTheEntries) {
    put("c/lastdial.md1", kModemEntry);
    put("c/zeta.mdl", "CONNECTION 0\r\n");
    put("c/Alpha.MDL", "CONNECTION 0\r\n");
    put("c/notes.txt", "");
    pCommOptions dlg(nullptr);
    dlg.Create();
    EXPECT_EQ(items(dlg, idConnection), (QStringList{"Default", "Alpha", "zeta", "New", "Delete"}));
    EXPECT_EQ(combo(dlg, idConnection).GetSelIndex(), 0);
    // Each row pairs the combo index with its text, so a shifted list fails even if the index is
    // right. PORT 3, for example, is index 2 because the list starts at COM 1.
    const struct {
        int id, selection;
        const char* text;
    } shown[] = {{idPort, 2, "COM 3"},    {idSpeed, 3, "28800"}, {idDataBits, 2, "7"},
                 {idStopBits, 1, "1.5"},  {idParity, 3, "Mark"}, {idMethod, 1, "Modem"}};
    for (const auto& row : shown) {
        EXPECT_EQ(combo(dlg, row.id).GetSelIndex(), row.selection) << row.text;
        EXPECT_EQ(combo(dlg, row.id).GetText(), row.text);
    }
    EXPECT_EQ(static_cast<TEdit*>(dlg.ChildWithId(idNumber))->GetText(), "555-0142");
    // isVisibleTo asks whether the control would show if the dialog did, so the answer does not
    // depend on the dialog being on screen.
    EXPECT_TRUE(dlg.ChildWithId(idModems)->isVisibleTo(&dlg));
}

// The first dialog lives in its own block so that it is gone before the second is created, which
// then starts from the unchanged file rather than from the cancelled choices.
TEST_F(ConnectionDialogs, OkWritesTheDefaultConnectionWholeAndCancelWritesNothing) {
    put("c/lastdial.md1", kModemEntry);
    {
        pCommOptions dlg(nullptr);
        dlg.Create();
        choose(dlg, idMethod, 0);
        EXPECT_FALSE(dlg.ChildWithId(idModems)->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.ChildWithId(idNumber)->isVisibleTo(&dlg));
        // Hiding a widget does not clear its own enabled flag's meaning for the keyboard or for
        // code, so the disabled state of Add is checked apart from its visibility.
        EXPECT_FALSE(dlg.ChildWithId(idAdd)->isEnabled());
        choose(dlg, idPort, 0);
        choose(dlg, idParity, 1);
        dlg.CmCancel();
    }
    EXPECT_EQ(get("c/lastdial.md1"), kModemEntry);

    pCommOptions dlg(nullptr);
    dlg.Create();
    choose(dlg, idMethod, 0);
    choose(dlg, idPort, 0);
    choose(dlg, idSpeed, 4);
    choose(dlg, idDataBits, 3);
    choose(dlg, idStopBits, 2);
    choose(dlg, idParity, 1);
    dlg.CmOk();
    // Each index chosen comes back as a file value: speed 4 is 38400, data bits 3 is 8, stop bits
    // 2 is 20, parity 1 is E and port 0 is PORT 1. The IRQ stays 4, as COM 1 and COM 3 share it.
    // The number and the modem strings are kept although their controls were hidden.
    EXPECT_EQ(get("c/lastdial.md1"),
              "DESCRIPT \r\nCONNECTION 0\r\nDATABITS 8\r\nSTOPBITS 20\r\nPARITY E\r\nPORT 1\r\nIRQ 4\r\nBAUD 38400\r\n"
              "NUMBER 555-0142\r\nINIT ATZ^M\r\nPREFIX ATDT\r\nSUFFIX ^M\r\nHANG ATH0^M\r\nANSWER ATA^M\r\n");
    EXPECT_EQ(connectionSettings().kind, kLinkDirect);
    EXPECT_EQ(connectionSettings().baud, 38400);
}

// The default file has only two lines. Saving to it would write the full set of settings, so the
// comparison of its whole text shows that OK wrote to the club entry alone.
TEST_F(ConnectionDialogs, ANamedEntryIsLoadedAndSavedWithoutTouchingTheDefault) {
    put("c/lastdial.md1", "CONNECTION 0\r\nPORT 1\r\n");
    put("c/club.mdl", kModemEntry);
    pCommOptions dlg(nullptr);
    dlg.Create();
    EXPECT_EQ(combo(dlg, idMethod).GetSelIndex(), 0);
    chooseText(dlg, idConnection, "club");
    EXPECT_EQ(combo(dlg, idMethod).GetSelIndex(), 1);
    EXPECT_EQ(combo(dlg, idStopBits).GetText(), "1.5");
    static_cast<TEdit*>(dlg.ChildWithId(idNumber))->SetText("555-0199");
    dlg.CmOk();
    EXPECT_EQ(get("c/lastdial.md1"), "CONNECTION 0\r\nPORT 1\r\n");
    // One search finds the edited number; the other finds stop bits and parity, which nobody
    // touched, to show that they survive being loaded into the controls and read back.
    const std::string club = get("c/club.mdl");
    EXPECT_NE(club.find("NUMBER 555-0199\r\n"), std::string::npos) << club;
    EXPECT_NE(club.find("STOPBITS 15\r\nPARITY M\r\n"), std::string::npos) << club;
}

TEST_F(ConnectionDialogs, ADamagedFileChangesNoSetting) {
    // Binary noise, a port and a kind out of range: nothing a control shows.
    put("c/lastdial.md1", std::string("\x01\xff\0garbage\r\nPORT 9\r\nCONNECTION 7\n\n", 32) + pattern(300));
    pCommOptions dlg(nullptr);
    dlg.Create();
    // These are the selections that stand when the file gives no usable value. The settings are
    // checked as well as the controls, since an index out of range could be stored without being
    // shown.
    EXPECT_EQ(combo(dlg, idPort).GetSelIndex(), 0);
    EXPECT_EQ(combo(dlg, idMethod).GetSelIndex(), 1);
    EXPECT_EQ(combo(dlg, idSpeed).GetSelIndex(), 3);
    EXPECT_EQ(connectionSettings().portIndex, 0);
    EXPECT_EQ(connectionSettings().kind, kLinkModem);
}

// The refused names are empty, hold a path separator or a drive colon, start with a dot, or look
// like another file's full name. A space and an apostrophe are allowed.
TEST_F(ConnectionDialogs, NewConnectionRefusesNamesThatReachOtherFiles) {
    const struct {
        const char* name;
        bool allowed;
    } rows[] = {{"club", true},         {"Bob's modem", true}, {"", false},          {"gameopts.cfg", false},
                {"..", false},          {"../up", false},      {"a/b", false},       {"a\\b", false},
                {"C:club", false},      {".hidden", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(connectionNameAllowed(row.name), row.allowed);
        // The message log is shared by the rows, so it is emptied for each; otherwise one refusal
        // would count against the next name.
        winResetMessageBoxes();
        PPhoneNew dlg(nullptr);
        dlg.Create();
        static_cast<TEdit*>(dlg.ChildWithId(idNewName))->SetText(row.name);
        dlg.CmOk();
        // A refused name must both save nothing and tell the user; an allowed one must save and
        // stay silent.
        EXPECT_EQ(dlg.Saved().empty(), !row.allowed);
        EXPECT_EQ(winMessageBoxLog().empty(), row.allowed);
    }
    // The disk is checked too: from the folder c, "../up" with the entry extension would land at
    // "up.mdl" in the folder above.
    EXPECT_FALSE(std::filesystem::exists(host("c/gameopts.cfg")));
    EXPECT_FALSE(std::filesystem::exists(host("up.mdl")));
    EXPECT_TRUE(std::filesystem::exists(host("c/club.mdl")));
}

TEST_F(ConnectionDialogs, NewFromTheConnectionComboMakesAnEntryTheComboThenShows) {
    put("c/lastdial.md1", kModemEntry);
    pCommOptions dlg(nullptr);
    dlg.Create();
    // Direct Connect is chosen but not saved, so CONNECTION 0 in the new file can only come from
    // the controls; the default file still says 1.
    choose(dlg, idMethod, 0);
    onNextDialog([](TDialog& made) {
        static_cast<TEdit*>(made.ChildWithId(idNewName))->SetText("track day");
        made.SendCommand(IDOK);
    });
    // This call returns after the New dialog has closed, so the checks below see the refilled
    // combo.
    chooseText(dlg, idConnection, "New");
    EXPECT_EQ(items(dlg, idConnection), (QStringList{"Default", "track day", "New", "Delete"}));
    EXPECT_EQ(combo(dlg, idConnection).GetText(), "track day");
    EXPECT_NE(get("c/track day.mdl").find("CONNECTION 0\r\n"), std::string::npos);
    EXPECT_EQ(get("c/lastdial.md1"), kModemEntry);
}

TEST_F(ConnectionDialogs, DeleteRemovesTheEntryOnlyAfterYes) {
    put("c/club.mdl", kModemEntry);
    put("c/home.mdl", kModemEntry);
    // No has to come first: it leaves both entries in place, which the count of 2 in the second
    // pass relies on.
    for (int answer : {int(winIdNo), int(winIdYes)}) {
        winResetMessageBoxes();
        // The answer is scripted before CmOk because the question is asked inside that call.
        winScriptMessageBoxAnswer(answer);
        PPhoneDelete dlg(nullptr);
        dlg.Create();
        auto* list = static_cast<TListBox*>(dlg.ChildWithId(idDeleteList));
        ASSERT_EQ(list->GetCount(), 2);
        EXPECT_EQ(list->GetString(0), "club");
        list->SetSelIndex(0);
        dlg.CmOk();
        ASSERT_EQ(winMessageBoxLog().size(), 1u);
        EXPECT_EQ(winMessageBoxLog()[0].text, "Are you sure you want to delete club?");
        EXPECT_EQ(winMessageBoxLog()[0].caption, "Delete Connection");
        EXPECT_EQ(std::filesystem::exists(host("c/club.mdl")), answer == winIdNo);
    }
    EXPECT_TRUE(std::filesystem::exists(host("c/home.mdl")));
}

// Two definitions, each a MODEM line with its settings and a closing line of one space. The prefix
// ATDP differs from the ATDT of kModemEntry, which shows whether a modem's strings replaced those
// of the connection.
constexpr char kModems[] = "\r\nMODEM Fast 288\r\nINIT AT&F^M\r\nPREFIX ATDP\r\nSUFFIX ^M\r\nANSWER ATA^M\r\n"
                           "HANG ATH^M\r\nBAUD 28800\r\n \r\n"
                           "\r\nMODEM Slow 96\r\nINIT ATZ^M\r\nBAUD 9600\r\n \r\n";

TListBox& modemList(TDialog& d) { return *static_cast<TListBox*>(d.ChildWithId(idModems)); }
// As with the combos, the inner list is driven so that the dialog hears of the change of row.
void chooseModem(TDialog& d, int row) { qobject_cast<QListWidget*>(modemList(d).Inner())->setCurrentRow(row); }
QStringList modemNames(TDialog& d) {
    QStringList out;
    for (int i = 0; i < modemList(d).GetCount(); ++i) out << modemList(d).GetString(i);
    return out;
}
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping occurrences would count as
    // well.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(ConnectionDialogs, ChoosingAModemLoadsItsDefinitionAndEditKeepsOneBlockOfTheName) {
    put("c/lastdial.md1", kModemEntry);
    put("c/modems.cfg", kModems);
    pCommOptions dlg(nullptr);
    dlg.Create();
    EXPECT_EQ(modemNames(dlg), (QStringList{"Fast 288", "Slow 96"}));
    // Going to row 1 and then back to row 0 makes each pick a real change of row, and the speed
    // must follow both times.
    chooseModem(dlg, 1);
    EXPECT_EQ(combo(dlg, idSpeed).GetText(), "9600");
    chooseModem(dlg, 0);
    EXPECT_EQ(combo(dlg, idSpeed).GetText(), "28800");
    EXPECT_STREQ(connectionSettings().prefix, "ATDP");
    onNextDialog([](TDialog& def) {
        EXPECT_EQ(static_cast<TEdit*>(def.ChildWithId(idModel))->GetText(), "Fast 288");
        EXPECT_EQ(static_cast<TEdit*>(def.ChildWithId(idInit))->GetText(), "AT&F^M");
        static_cast<TEdit*>(def.ChildWithId(idInit))->SetText("AT&F1^M");
        def.SendCommand(IDOK);
    });
    // The command blocks until the handler queued above has changed the string and accepted the
    // dialog.
    dlg.SendCommand(idEditModem);
    const std::string modems = get("c/modems.cfg");
    // The old block must be gone, not just joined by a new one: the name occurs once and the
    // former INIT string not at all.
    EXPECT_EQ(count(modems, "MODEM Fast 288\r\n"), 1u) << modems;
    EXPECT_EQ(count(modems, "INIT AT&F1^M\r\n"), 1u) << modems;
    EXPECT_EQ(count(modems, "INIT AT&F^M\r\n"), 0u) << modems;
    // The edited definition now stands last in the file, so the list order changes from Fast, Slow
    // to Slow, Fast.
    EXPECT_EQ(modemNames(dlg), (QStringList{"Slow 96", "Fast 288"}));
}

TEST_F(ConnectionDialogs, DeletingAModemRemovesEveryBlockOfTheNameAfterYes) {
    // A second "Fast 288" block is added after "Slow 96", so removing only the block of the chosen
    // row would leave one behind.
    put("c/modems.cfg", std::string(kModems) + "\r\nMODEM Fast 288\r\nBAUD 14400\r\n");
    for (int answer : {int(winIdNo), int(winIdYes)}) {
        winResetMessageBoxes();
        winScriptMessageBoxAnswer(answer);
        pCommOptions dlg(nullptr);
        dlg.Create();
        chooseModem(dlg, 0);
        dlg.SendCommand(idDeleteModem);
        ASSERT_EQ(winMessageBoxLog().size(), 1u);
        EXPECT_EQ(winMessageBoxLog()[0].text, "Are you sure you want to delete Fast 288?");
        EXPECT_EQ(winMessageBoxLog()[0].caption, "Delete Modem Entry");
        // After No all three rows remain, duplicates included; after Yes a single row is left.
        const QStringList left =
            answer == winIdYes ? QStringList{"Slow 96"} : QStringList{"Fast 288", "Slow 96", "Fast 288"};
        EXPECT_EQ(modemNames(dlg), left);
    }
    EXPECT_EQ(count(get("c/modems.cfg"), "Fast 288"), 0u);
}

TEST_F(ConnectionDialogs, AModemDefinitionThatCannotBeSavedKeepsTheDialogOpen) {
    // A directory under the file's name makes opening it as a file fail.
    std::filesystem::create_directories(host("c/modems.cfg")); // neither read nor written
    // The definition dialog takes its first text from the current settings, so the description is
    // set before the dialog is created.
    connSetText(connectionSettings().description, "New model");
    PModList dlg(nullptr);
    dlg.Create();
    EXPECT_EQ(static_cast<TEdit*>(dlg.ChildWithId(idModel))->GetText(), "New model");
    dlg.CmOk();
    EXPECT_FALSE(dlg.Saved());
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_FALSE(winMessageBoxLog().empty());
    // Only the last message is compared, so earlier ones are allowed.
    EXPECT_EQ(winMessageBoxLog().back().text, "Can't find custom modem data file 'MODEMS.CFG'");
}

} // namespace
