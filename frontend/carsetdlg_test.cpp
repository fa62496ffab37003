// The car sets over a home tree of two sets: the folder work (names,
// descriptions, the read-only mark, copies) and the dialog's choice of the
// current set.
#include "frontend/carsetdlg.h"

#include "frontend/gamehelp.h"
#include "platform/help/viewer.h"

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "sim/options.h"
#include "support/hometree_testing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// Runs the folder functions and both dialogs against files in a home tree of two sets, one with a
// description and one without. Folder and file names mix upper and lower case, so the tests also
// cover how names are matched and listed. The dialogs are driven through the Qt widgets inside
// their controls and through SendCommand, with message box answers scripted beforehand and the box
// log read afterwards. The callbacks from change() record in calls what the dialog asked of the
// main window, and in which order.
class CarSets : public HomeTree {
  protected:
    // Options and the message box log outlive a single test, so both are reset here. If libInit
    // fails, the fatal assertion keeps the test body from running.
    void SetUp() override {
        uiQtApp();
        HomeTree::SetUp();
        optReset();
        winResetMessageBoxes();
        put("c/CARS/CARS95/DRIVERS.TXT", "the 1995 drivers");
        put("c/CARS/CARS95/CARS95.DAT", "the 1995 cars");
        put("c/CARS/CARS95/DESCRIPT.TXT", "The 1995 field.\r\nTen teams.\r\n");
        put("c/CARS/Older/DRIVERS.TXT", "the older drivers");
        put("c/CARS/Older/OLDER.DAT", "the older cars");
        ASSERT_EQ(libInit(), 0);
    }
    // The options are reset here too, so a set made current by one test doesn't stay chosen after
    // it.
    void TearDown() override {
        optReset();
        HomeTree::TearDown();
    }
    // The cast is unchecked: the id must belong to a list box, and in control() to a TControl.
    static TListBox& list(TDialog& d) { return *static_cast<TListBox*>(d.ChildWithId(PCarSetsDialog::idList)); }
    static TControl& control(TDialog& d, int id) { return *static_cast<TControl*>(d.ChildWithId(id)); }
    // Typed as the user types: the change is notified.
    static void type(TDialog& d, const QString& text) {
        qobject_cast<QPlainTextEdit*>(control(d, PCarSetsDialog::idDescription).Inner())->setPlainText(text);
    }
    // Qt reports a row change only when the row differs, so picking the row already current
    // triggers nothing in the dialog.
    static void pick(TDialog& d, int position) {
        qobject_cast<QListWidget*>(list(d).Inner())->setCurrentRow(position);
    }
    std::vector<std::string> calls;
    // The phase is copied into its callback, while the other two write to this fixture's calls, so
    // a dialog using them must not outlive the fixture. With saveAnswer false the save offer acts
    // as cancelled.
    CarSetChange change(int32_t phase, bool saveAnswer = true) {
        return {false, [phase] { return phase; },
                [this, saveAnswer] {
                    calls.push_back("save offer");
                    return saveAnswer;
                },
                [this] { calls.push_back("reset"); }};
    }
};

TEST_F(CarSets, TheFoldersAreListedDescribedAndMarked) {
    // The folder on disk is "Older"; the list gives it in lower case.
    EXPECT_EQ(carSetNames(), (std::vector<std::string>{"cars95", "older"}));
    EXPECT_EQ(carSetDescription("cars95"), (std::vector<std::string>{"The 1995 field.", "Ten teams."}));
    EXPECT_TRUE(carSetDescription("older").empty());
    EXPECT_EQ(carSetSaveDescription("older", {"Line one", "", "Line three"}), CarSetWrite::written);
    // The empty middle line is kept as a bare CR LF, and the last line gets its line end too.
    EXPECT_EQ(get("c/CARS/Older/DESCRIPT.TXT"), "Line one\r\n\r\nLine three\r\n");
    // One character over the limit of 255. The file is read again afterwards to show that a
    // refused description leaves the earlier text whole.
    EXPECT_EQ(carSetSaveDescription("older", {std::string(256, 'x')}), CarSetWrite::lineTooLong);
    EXPECT_EQ(get("c/CARS/Older/DESCRIPT.TXT"), "Line one\r\n\r\nLine three\r\n");

    EXPECT_EQ(carSetReadOnly("older"), 0);
    ASSERT_TRUE(carSetSetReadOnly("older", true));
    EXPECT_EQ(carSetReadOnly("older"), 1);
    // A set that doesn't exist reads as -1, distinct from 0 for writable, and marking it reports
    // failure.
    EXPECT_EQ(carSetReadOnly("missing"), -1);
    EXPECT_FALSE(carSetSetReadOnly("missing", true));

    // CARS is made again but empty: a folder without sets gives an empty list.
    std::filesystem::remove_all(host("c/CARS"));
    std::filesystem::create_directories(host("c/CARS"));
    EXPECT_TRUE(carSetNames().empty());
}

TEST_F(CarSets, ACopyTakesItsNameAsTypedAndOverwritesNothing) {
    // In rows with taken false the last two columns are not compared. "FOO.DAT" shows that the
    // extension is recognised in either case and the typed case kept; ".dat" is refused because
    // nothing remains for the folder once the extension is dropped.
    const struct {
        const char* typed;
        bool taken;
        const char* folder;
        const char* data;
    } names[] = {
        {"foo", true, "foo", "foo.dat"},    {"foo.dat", true, "foo", "foo.dat"}, {"FOO.DAT", true, "FOO", "FOO.DAT"},
        {"foo.x", true, "foo.x", "foo.x.dat"}, {"", false, "", ""},         {".dat", false, "", ""},
        {"..\\x", false, "", ""},            {"a/b", false, "", ""},          {"c:x", false, "", ""},
        {"..", false, "", ""},
    };
    for (const auto& t : names) {
        std::string folder, data;
        // Fatal on purpose: after a wrong verdict the names below would mean nothing. The typed
        // text is printed to tell which row failed.
        ASSERT_EQ(carSetCopyNames(t.typed, folder, data), t.taken) << t.typed;
        if (!t.taken) continue;
        EXPECT_EQ(folder, t.folder) << t.typed;
        EXPECT_EQ(data, t.data) << t.typed;
    }

    put("c/CARS/CARS95/drivers2.txt", "the player's own entries");
    // The source is marked read-only so that the check on the copy below proves the mark is not
    // carried over.
    ASSERT_TRUE(carSetSetReadOnly("cars95", true));
    // "Mine.dat" names the folder Mine and the data file Mine.dat. The source's DRIVERS.TXT is
    // found under its upper-case name and arrives as drivers.txt.
    ASSERT_TRUE(carSetDuplicate("cars95", "Mine.dat"));
    EXPECT_EQ(get("c/CARS/Mine/drivers.txt"), "the 1995 drivers");
    EXPECT_EQ(get("c/CARS/Mine/drivers2.txt"), "the player's own entries");
    EXPECT_EQ(get("c/CARS/Mine/Mine.dat"), "the 1995 cars");
    EXPECT_EQ(carSetReadOnly("mine"), 0);
    // A second copy under the same name: the folder is there, nothing changes.
    put("c/CARS/CARS95/CARS95.DAT", "changed cars");
    // "mine" differs from the existing folder Mine only in case and still counts as the same set.
    EXPECT_FALSE(carSetDuplicate("cars95", "mine"));
    EXPECT_EQ(get("c/CARS/Mine/Mine.dat"), "the 1995 cars");
    // A set without drivers2.txt (no edits yet) copies whole; one without
    // its data file does not, but its drivers still come.
    EXPECT_TRUE(carSetDuplicate("older", "fresh"));
    // The data file takes the new set's name: OLDER.DAT becomes fresh.dat.
    EXPECT_EQ(get("c/CARS/fresh/fresh.dat"), "the older cars");
    EXPECT_FALSE(std::filesystem::exists(host("c/CARS/fresh/drivers2.txt")));
    std::filesystem::remove(host("c/CARS/Older/OLDER.DAT"));
    EXPECT_FALSE(carSetDuplicate("older", "broken"));
    EXPECT_EQ(get("c/CARS/broken/drivers.txt"), "the older drivers");
    // From c/CARS two steps up lead to the root of the home tree, which is where the next line
    // looks for a stray folder.
    EXPECT_FALSE(carSetDuplicate("cars95", "..\\..\\outside"));
    EXPECT_FALSE(std::filesystem::exists(host("outside")));
}

TEST_F(CarSets, OkMakesTheChosenSetCurrentAfterTheRestartQuestion) {
    // The weekend under way: No to the question keeps the dialog and the set.
    {
        PCarSetsDialog dlg(nullptr, change(3));
        dlg.Create();
        // The dialog opens on the current set; cars95 sorts before older, so it is row 0.
        EXPECT_EQ(list(dlg).GetSelIndex(), 0);
        EXPECT_STREQ(getOptionText(0, OPT_CAR_SET), "cars95"); // kept lower-cased
        // The edit gives plain line feeds, and the CR LF ending the file adds no empty third line.
        EXPECT_EQ(control(dlg, PCarSetsDialog::idDescription).GetText(), "The 1995 field.\nTen teams.");
        pick(dlg, 1);
        // The answer has to be scripted before the command, since the question is asked and
        // answered while SendCommand runs.
        winScriptMessageBoxAnswer(winIdNo);
        dlg.SendCommand(IDOK);
        // A result of 0 means the dialog has not ended, so the same one can take the second OK
        // below.
        EXPECT_EQ(dlg.Result(), 0);
        EXPECT_STREQ(getOptionText(0, OPT_CAR_SET), "cars95");
        ASSERT_EQ(winMessageBoxLog().size(), 1u);
        EXPECT_EQ(winMessageBoxLog()[0].caption, "Restart Session");
        // Yes: the save offer, the weekend reset, the new set.
        winScriptMessageBoxAnswer(winIdYes);
        dlg.SendCommand(IDOK);
        EXPECT_EQ(dlg.Result(), IDOK);
        EXPECT_STREQ(getOptionText(0, OPT_CAR_SET), "older");
        // One entry of each kind also shows that the earlier No reached neither callback, and that
        // saving is offered before the weekend is reset.
        EXPECT_EQ(calls, (std::vector<std::string>{"save offer", "reset"}));
    }
    // The current set chosen again: its edited description is saved, and
    // the dialog ends with Cancel (nothing to load).
    calls.clear();
    // A second dialog over the options the first one left: older is now current and stands in row
    // 1.
    PCarSetsDialog dlg(nullptr, change(0));
    dlg.Create();
    EXPECT_EQ(list(dlg).GetSelIndex(), 1);
    type(dlg, "Kept for the old cars");
    dlg.SendCommand(IDOK);
    EXPECT_EQ(dlg.Result(), IDCANCEL);
    // Older had no DESCRIPT.TXT until now, so the save also creates the file.
    EXPECT_EQ(get("c/CARS/Older/DESCRIPT.TXT"), "Kept for the old cars\r\n");
    EXPECT_TRUE(calls.empty());
}

TEST_F(CarSets, ALineTooLongKeepsTheOldSetAndTwoPlayersOnlyBrowse) {
    {
        PCarSetsDialog dlg(nullptr, change(0));
        dlg.Create();
        // 300 characters are over the limit of 255, so this description cannot be saved.
        type(dlg, QString(300, 'x'));
        // Leaving a set saves its description first. As that fails, the selection goes back to row
        // 0, where the text can still be shortened.
        pick(dlg, 1);
        EXPECT_EQ(list(dlg).GetSelIndex(), 0);
        ASSERT_EQ(winMessageBoxLog().size(), 1u);
        EXPECT_EQ(winMessageBoxLog()[0].text,
                  "The car set description could not be written because one of its lines is too long.");
        EXPECT_EQ(get("c/CARS/CARS95/DESCRIPT.TXT"), "The 1995 field.\r\nTen teams.\r\n");
    }
    CarSetChange browse = change(0);
    browse.twoPlayer = true;
    PCarSetsDialog dlg(nullptr, browse);
    dlg.Create();
    // The set is changed before the checks, so they also cover that showing another set does not
    // enable the controls again.
    pick(dlg, 1);
    EXPECT_FALSE(control(dlg, IDOK).isEnabled());
    EXPECT_FALSE(control(dlg, PCarSetsDialog::idDescription).isEnabled());
}

// Both dialogs' Help buttons are enabled and open the car sets' topic.
TEST_F(CarSets, HelpOpensTheCarSetsTopic) {
    // The help file has two topics, so landing on 21600 shows that the buttons ask for that one
    // and don't merely open the contents.
    put("c/TORVA.HLP", "HELPFILE 1\ntitle Torva\ntopic 1 Contents\ntopic 21600 Car sets\npara Pick a field.\n");
    PCarSetsDialog sets(nullptr, change(0));
    PDuplicateCarSetDlg duplicate(nullptr, "cars95");
    for (TDialog* dlg : std::initializer_list<TDialog*>{&sets, &duplicate}) {
        dlg->Create();
        TControl& help = control(*dlg, kIdHelpButton);
        ASSERT_TRUE(help.isEnabled());
        qobject_cast<QAbstractButton*>(help.Inner())->click();
        ASSERT_NE(helpWindow(), nullptr);
        EXPECT_EQ(helpWindow()->page(), (HelpWindow::Page{HelpWindow::Page::topic, 21600, 0}));
        // Help is ended after each dialog, so the second button must open the topic itself and
        // cannot pass on the first one's window.
        helpQuit();
    }
    EXPECT_TRUE(winMessageBoxLog().empty());
}

} // namespace
