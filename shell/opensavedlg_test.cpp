// The saved games' dialog on a fixture folder: its lists and the selected
// file's description (a race, a season, a damaged file), the names OK takes,
// refuses or only lists, the overwrite question, Cancel and Help.
#include "shell/opensavedlg.h"

#include "frontend/gamehelp.h"
#include "platform/help/viewer.h"
#include "platform/ui/controls.h"
#include "shell/mainwin_testing.h"
#include "shell/weekendflow.h"
#include "sim/roster.h"
#include "sim/savegame.h"
#include "sim/sessionblock.h"
#include "support/packing.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the sorting of typed names without a dialog. An extension of either kind is kept, so
// "season.rac" stays as it is under "cmp", and ".." is refused even as the start of a longer name
// such as "..race".
TEST(SavedGameTypedName, PlainNamesTakeTheKindsExtension) {
    using Kind = SavedGameTyped::Kind;
    const struct {
        const char* typed;
        const char* extension;
        Kind kind;
        const char* name;
    } cases[] = {
        {"foo", "rac", Kind::file, "foo.rac"},
        {"foo.txt", "rac", Kind::file, "foo.txt.rac"},
        {"foo.", "rac", Kind::file, "foo.rac"},
        {"FOO.RAC", "rac", Kind::file, "FOO.RAC"},
        {"  season  ", "cmp", Kind::file, "season.cmp"},
        {"season.rac", "cmp", Kind::file, "season.rac"},
        {"*.cmp", "rac", Kind::pattern, "*.cmp"},
        {"*", "rac", Kind::pattern, "*.rac"},
        {"r?ce", "rac", Kind::pattern, "r?ce.rac"},
        {"", "rac", Kind::none, ""},
        {"   ", "rac", Kind::none, ""},
        {"old\\race", "rac", Kind::refused, "old\\race"},
        {"old/race", "rac", Kind::refused, "old/race"},
        {"c:race", "rac", Kind::refused, "c:race"},
        {"..", "rac", Kind::refused, ".."},
        {"..race", "rac", Kind::refused, "..race"},
        {"/etc/passwd", "rac", Kind::refused, "/etc/passwd"},
    };
    for (const auto& c : cases) {
        // For blank input both fields keep their defaults, kind none and an empty name.
        const SavedGameTyped got = SavedGameTypedName(c.typed, c.extension);
        EXPECT_EQ(got.kind, c.kind) << c.typed;
        EXPECT_EQ(got.name, c.name) << c.typed;
    }
}

// Builds the bytes of a minimal saved game: a header holding only the version, then a session
// block holding only the fields the description tests need. Each standing is given as car and
// points, in order of place.
std::string blockFile(int32_t type, int32_t phase, int32_t track, int32_t field = 0,
                      std::vector<std::pair<uint8_t, int32_t>> standings = {}) {
    // All bytes start at zero, so whatever is not set below reads as 0, including a third standing
    // when field is 3 and only two are given.
    std::vector<uint8_t> bytes(kSaveHeaderBytes + kSessionBlockBytes, 0);
    packPutI32(bytes.data() + 4, kSaveVersion);
    uint8_t* block = bytes.data() + kSaveHeaderBytes;
    packPutI32(block + kBlockGameType, type);
    packPutI32(block + kBlockPhase, phase);
    packPutI32(block + kBlockTrackIndex, track);
    packPutI32(block + kBlockFieldSize, field);
    for (size_t i = 0; i < standings.size(); ++i) {
        // A standing's record starts with the points as a 32-bit number, and the car's number is
        // the byte at offset 4. {{2, 20}, {1, 10}} therefore puts car 2 with 20 points in the
        // first record and car 1 with 10 in the second.
        packPutI32(block + kBlockSeasonStandings + kSeasonStandingBytes * i, standings[i].second);
        block[kBlockSeasonStandings + kSeasonStandingBytes * i + 4] = standings[i].first;
    }
    return {bytes.begin(), bytes.end()};
}

// Gives each test a fresh file tree with two tracks, two roster drivers and a SAVED folder holding
// a race, a season, a cut-off race, a text file and a subfolder. Tests drive a real dialog through
// its Qt widgets, and what it hands to take lands in taken.
class OpenSaveDialog : public MainWindowTree {
  protected:
    void SetUp() override {
        // The base class goes first, because the tracks and files below are put into the tree it
        // sets up.
        MainWindowTree::SetUp();
        twoCircuits();
        // The descriptions look up track names by index, so the tracks must be scanned before a
        // test runs.
        ASSERT_EQ(trackScanDirs(), 0);
        ASSERT_EQ(trackCount(), 2);
        // The roster is shared by the whole process, so it is emptied here and again in TearDown
        // to keep drivers from leaking between tests.
        rosterReset();
        RosterDriver pat;
        pat.name = "Pat Player";
        rosterSetDriver(1, pat);
        RosterDriver ines;
        ines.name = "Ines Ruud";
        rosterSetDriver(2, ines);
        // The track is looked up by name, so the file does not depend on the order in which the
        // scan found the tracks.
        put("c/SAVED/race.rac", blockFile(kGameSingleRace, 2, trackIndex("Lakeview Park")));
        put("c/SAVED/season.cmp", blockFile(kGameChampionship, 0, 0, 3, {{2, 20}, {1, 10}}));
        // A hundred bytes are too few for the header and the session block, so this file is listed
        // but has no description.
        put("c/SAVED/broken.rac", blockFile(kGameSingleRace, 2, 1).substr(0, 100));
        // This file matches neither game pattern and must not turn up in a file list. The race in
        // OLD must not turn up in SAVED's list either, as a search covers one folder only.
        put("c/SAVED/notes.txt", "x");
        put("c/SAVED/OLD/old.rac", blockFile(kGameSingleRace, 0, 0));
    }
    void TearDown() override {
        rosterReset();
        MainWindowTree::TearDown();
    }
    static int trackIndex(const char* name) {
        for (int n = 0; n < trackCount(); ++n)
            if (std::string(trackDisplayName(n)) == name) return n;
        // A track that is not there gives -1.
        return -1;
    }

    static std::vector<std::string> items(TListBox* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetString(i).toStdString());
        return out;
    }
    // A click on the list's entry of that text, as the user makes it.
    static void pick(TListBox* list, const std::string& text) {
        const std::vector<std::string> all = items(list);
        const auto at = std::find(all.begin(), all.end(), text);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_NE(at, all.end()) << text;
        // Changing the current row raises the selection notification, so the dialog's own handler
        // runs just as after a click.
        static_cast<QListWidget*>(list->Inner())->setCurrentRow(int(at - all.begin()));
    }
    static void doubleClick(TListBox* list, const std::string& text) {
        // The entry is selected first, because the signal needs a current item and the dialog's
        // handler reads the selected index.
        pick(list, text);
        auto* widget = static_cast<QListWidget*>(list->Inner());
        emit widget->itemDoubleClicked(widget->currentItem());
    }
    static void type(torvaOpenSaveDlg& dlg, const QString& text) {
        // Sets the text without picking an entry of the list, so FileChosen does not run and only
        // CmOk interprets the name.
        static_cast<QComboBox*>(dlg.NameBox()->Inner())->setEditText(text);
    }
    std::string description(torvaOpenSaveDlg& dlg) { return dlg.Description()->GetText().toStdString(); }

    // A dialog whose take records the host paths and answers with takeAnswer.
    std::unique_ptr<torvaOpenSaveDlg> dialog(SavedGameDialog kind, int32_t gameType, const std::string& current = {}) {
        auto dlg = std::make_unique<torvaOpenSaveDlg>(nullptr, kind, gameType, current, [this](const std::string& path) {
            // The path is recorded relative to the tree's top and with forward slashes, so the
            // expected values do not depend on where the tree lies.
            taken.push_back(std::filesystem::path(path).lexically_relative(top).generic_string());
            return takeAnswer;
        });
        // Create returns with the dialog up and not in a modal loop, which lets the test operate
        // it step by step.
        dlg->Create();
        return dlg;
    }
    std::vector<std::string> taken;
    bool takeAnswer = true;
};

TEST_F(OpenSaveDialog, ListsTheFolderAndDescribesTheSelectedFile) {
    auto dlg = dialog(SavedGameDialog::open, kGameSingleRace);
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Open");
    EXPECT_EQ(dlg->Folder(), "C:\\SAVED");
    ASSERT_EQ(dlg->TypeBox()->GetCount(), 2);
    EXPECT_EQ(dlg->TypeBox()->GetString(0).toStdString(), "Single Race (*.rac)") << "the game's own kind first";
    EXPECT_EQ(dlg->NameBox()->GetText().toStdString(), "*.rac");
    // Only the two ".rac" files of SAVED match the starting pattern. The damaged one is listed
    // too, since listing does not look inside a file.
    EXPECT_EQ(items(dlg->FileList()), (std::vector<std::string>{"broken.rac", "race.rac"}));
    EXPECT_EQ(items(dlg->FolderList()), (std::vector<std::string>{"[.]", "[..]", "[OLD]"}));

    pick(dlg->FileList(), "race.rac");
    EXPECT_EQ(dlg->NameBox()->GetText().toStdString(), "race.rac");
    // Phase 2 is shown as Qualify, and the lines end in a bare line feed because the dialog strips
    // the carriage returns.
    EXPECT_EQ(description(*dlg),
              "race\n================\nMode: Single Race\nSession: Qualify\nTrack: Lakeview Park\n");
    pick(dlg->FileList(), "broken.rac");
    EXPECT_EQ(description(*dlg), "") << "a file cut short describes nothing";

    // The season kind lists the seasons; the season's standings name the roster's drivers.
    static_cast<QComboBox*>(dlg->TypeBox()->Inner())->setCurrentIndex(1);
    EXPECT_EQ(dlg->NameBox()->GetText().toStdString(), "*.cmp");
    EXPECT_EQ(items(dlg->FileList()), (std::vector<std::string>{"season.cmp"}));
    pick(dlg->FileList(), "season.cmp");
    const std::string season = description(*dlg);
    EXPECT_NE(season.find("Mode: Championship Season\n"), std::string::npos) << season;
    // Car 2 is Ines Ruud and car 1 is Pat Player in the roster, so the standings written in
    // blockFile come out with their names in order of place.
    EXPECT_NE(season.find(" 1)\tInes Ruud\t20\n 2)\tPat Player\t10\n"), std::string::npos) << season;

    // Into a folder and back up by the folder list; the root has no way up.
    doubleClick(dlg->FolderList(), "[OLD]");
    EXPECT_EQ(dlg->Folder(), "C:\\SAVED\\OLD");
    EXPECT_EQ(description(*dlg), "");
    // OLD does hold a race, but the pattern is still "*.cmp" from the type change and does not
    // match it.
    EXPECT_TRUE(items(dlg->FileList()).empty());
    doubleClick(dlg->FolderList(), "[..]");
    // The first step up leads from C:\SAVED\OLD to C:\SAVED, the second to C:\.
    doubleClick(dlg->FolderList(), "[..]");
    EXPECT_EQ(dlg->Folder(), "C:\\");
    EXPECT_EQ(items(dlg->FolderList()), (std::vector<std::string>{"[SAVED]", "[TRACKS]"}));
    dlg->Destroy();

    // The drive list holds the mapped drives, the folder's own selected.
    mapDataDisc();
    put("d/disc.rac", blockFile(kGameSingleRace, 0, 0));
    dlg = dialog(SavedGameDialog::open, kGameSingleRace);
    ASSERT_EQ(dlg->DriveBox()->GetCount(), 2);
    EXPECT_EQ(dlg->DriveBox()->GetString(dlg->DriveBox()->GetSelIndex()).toStdString(), "[-c-]");
    // The drives are listed in letter order, so entry 1 is D. Choosing it moves the dialog to that
    // drive's root and refills the lists with the same pattern.
    static_cast<QComboBox*>(dlg->DriveBox()->Inner())->setCurrentIndex(1);
    EXPECT_EQ(dlg->Folder(), "D:\\");
    EXPECT_EQ(items(dlg->FileList()), std::vector<std::string>{"disc.rac"});
    dlg->Destroy();
}

// Without a SAVED folder Open lists the home folder, and the first save makes it.
TEST_F(OpenSaveDialog, TheFirstSaveMakesTheSavedGamesFolder) {
    std::filesystem::remove_all(host("c/SAVED"));
    auto open = dialog(SavedGameDialog::open, kGameSingleRace);
    // Open must fall back to the home folder without making SAVED, which the next check confirms
    // on disk.
    EXPECT_EQ(open->Folder(), "C:\\");
    EXPECT_FALSE(std::filesystem::exists(host("c/SAVED")));
    open->Destroy();
    auto save = dialog(SavedGameDialog::saveAs, kGameSingleRace);
    EXPECT_EQ(save->Folder(), "C:\\SAVED");
    EXPECT_TRUE(std::filesystem::is_directory(host("c/SAVED")));
    save->Destroy();
}

TEST_F(OpenSaveDialog, OkTakesAPlainNameInTheFolder) {
    // Each row is one press of OK. "RACE.RAC" must raise the question although the file on disk is
    // in lower case, and a new season gets ".cmp" although the game type is a single race. "none"
    // never reaches take, while "broken" does, because the dialog checks only that a file can be
    // opened.
    const struct {
        const char* what;
        SavedGameDialog kind;
        int32_t gameType;
        const char* typed;
        int overwriteAnswer; // 0: no question expected
        bool takeAnswer;
        const char* taken; // empty: nothing handed on
        bool ended;
        const char* box;
    } cases[] = {
        {"a new race", SavedGameDialog::saveAs, kGameSingleRace, "new", 0, true, "c/SAVED/new.rac", true, ""},
        {"a new season", SavedGameDialog::newSeason, kGameSingleRace, "year", 0, true, "c/SAVED/year.cmp", true, ""},
        {"over a race, Yes", SavedGameDialog::saveAs, kGameSingleRace, "race", winIdYes, true, "c/SAVED/race.rac", true,
         "File already exists. Overwrite?"},
        {"over a race, No", SavedGameDialog::saveAs, kGameSingleRace, "RACE.RAC", winIdNo, true, "", false,
         "File already exists. Overwrite?"},
        {"a save that fails", SavedGameDialog::saveAs, kGameSingleRace, "new", 0, false, "c/SAVED/new.rac", false, ""},
        {"a folder in the name", SavedGameDialog::saveAs, kGameSingleRace, "OLD/old", 0, true, "", false,
         "A file name may not hold a folder, a drive or \"..\": choose the folder in the Directories list."},
        {"out of the folder", SavedGameDialog::saveAs, kGameChampionship, "..\\..\\x", 0, true, "", false,
         "A file name may not hold a folder, a drive or \"..\": choose the folder in the Directories list."},
        {"a wildcard", SavedGameDialog::saveAs, kGameSingleRace, "*.cmp", 0, true, "", false, ""},
        {"open a race", SavedGameDialog::open, kGameSingleRace, "race", 0, true, "c/SAVED/race.rac", true, ""},
        {"open a season", SavedGameDialog::open, kGameSingleRace, "season.cmp", 0, true, "c/SAVED/season.cmp", true, ""},
        {"open a missing file", SavedGameDialog::open, kGameSingleRace, "none", 0, true, "", false, ""},
        {"open a refused file", SavedGameDialog::open, kGameSingleRace, "broken", 0, false, "c/SAVED/broken.rac", false,
         ""},
    };
    // All rows share one tree. The take function only records paths and writes nothing, so "new"
    // still does not exist when the failing save uses it again, and no question is expected there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the log of boxes, so the text checked below can only come from this row.
        winResetMessageBoxes();
        taken.clear();
        takeAnswer = c.takeAnswer;
        if (c.overwriteAnswer) winScriptMessageBoxAnswer(c.overwriteAnswer);
        auto dlg = dialog(c.kind, c.gameType);
        type(*dlg, c.typed);
        dlg->CmOk();
        // Comparing the whole list also catches a second call of take.
        EXPECT_EQ(taken, (*c.taken ? std::vector<std::string>{c.taken} : std::vector<std::string>{}));
        // A dialog that ended is no longer created, which is how the test tells it from one that
        // stayed open.
        EXPECT_EQ(!dlg->IsCreated(), c.ended);
        if (c.ended) {
            EXPECT_EQ(dlg->Result(), IDOK);
        }
        EXPECT_EQ(winMessageBoxLog().empty() ? "" : winMessageBoxLog().back().text, c.box);
        if (!c.ended) {
            EXPECT_EQ(dlg->Folder(), "C:\\SAVED") << "the dialog stays where it was";
        }
        dlg->Destroy();
    }
}

TEST_F(OpenSaveDialog, TheCurrentGameIsWrittenOverWithoutAQuestion) {
    auto dlg = dialog(SavedGameDialog::saveAs, kGameSingleRace, host("c/SAVED/race.rac").string());
    // "race" becomes "race.rac", the very file passed as the current game, so the path goes to
    // take without a box.
    type(*dlg, "race");
    dlg->CmOk();
    EXPECT_EQ(taken, std::vector<std::string>{"c/SAVED/race.rac"});
    EXPECT_TRUE(winMessageBoxLog().empty());
}

TEST_F(OpenSaveDialog, AWildcardListsWhatMatchesAndReturnTakesTheName) {
    auto dlg = dialog(SavedGameDialog::saveAs, kGameChampionship);
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Save As");
    ASSERT_EQ(dlg->TypeBox()->GetCount(), 1) << "a season is saved as a season only";
    EXPECT_EQ(items(dlg->FileList()), std::vector<std::string>{"season.cmp"});
    type(*dlg, "*");
    // "*" takes the season's extension and is shown completed as "*.cmp", while the dialog stays
    // open.
    dlg->CmOk();
    EXPECT_TRUE(dlg->IsCreated());
    EXPECT_EQ(dlg->NameBox()->GetText().toStdString(), "*.cmp");
    type(*dlg, "*.rac");
    dlg->CmOk();
    // A pattern with its own extension is kept, so races can be listed even when a season is being
    // saved.
    EXPECT_EQ(items(dlg->FileList()), (std::vector<std::string>{"broken.rac", "race.rac"}));
    EXPECT_TRUE(taken.empty());
    // Return in the name's field is OK.
    auto* field = static_cast<QComboBox*>(dlg->NameBox()->Inner())->lineEdit();
    // The list still shows races at this point, but the extension comes from the selected type and
    // not from the pattern, so "next" becomes "next.cmp".
    field->setText("next");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    EXPECT_EQ(taken, std::vector<std::string>{"c/SAVED/next.cmp"});
    EXPECT_FALSE(dlg->IsCreated());
}

TEST_F(OpenSaveDialog, CancelTakesNothing) {
    for (SavedGameDialog kind : {SavedGameDialog::open, SavedGameDialog::saveAs, SavedGameDialog::newSeason}) {
        auto dlg = dialog(kind, kGameSingleRace);
        // A new season lists only ".cmp" files, while the other two modes start with "*.rac" for a
        // single race.
        pick(dlg->FileList(), kind == SavedGameDialog::newSeason ? "season.cmp" : "race.rac");
        dlg->SendCommand(IDCANCEL);
        EXPECT_FALSE(dlg->IsCreated());
        EXPECT_EQ(dlg->Result(), IDCANCEL);
    }
    EXPECT_TRUE(taken.empty());
    EXPECT_TRUE(winMessageBoxLog().empty());
    // The file is compared byte for byte with a freshly built one, which shows that the cancelled
    // dialogs did not write to it.
    EXPECT_EQ(get("c/SAVED/race.rac"), blockFile(kGameSingleRace, 2, trackIndex("Lakeview Park")));
}

// Help opens the Open topic in the Open dialog and the Save topic in both
// saving forms.
TEST_F(OpenSaveDialog, HelpOpensTheTopicOfTheDialogsMode) {
    // The help file needs both topics, so that each mode can reach its own.
    put("c/TORVA.HLP", "HELPFILE 1\ntitle Torva\ntopic 1 Contents\ntopic 22400 Open\ntopic 22500 Save\n");
    const struct {
        SavedGameDialog kind;
        int32_t context;
    } cases[] = {{SavedGameDialog::open, 22400}, {SavedGameDialog::saveAs, 22500}, {SavedGameDialog::newSeason, 22500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        // The game type is a season in each row, so the topic can depend on the dialog's mode
        // alone.
        auto dlg = dialog(c.kind, kGameChampionship);
        auto* help = static_cast<TControl*>(dlg->ChildWithId(kIdHelpButton));
        // Clicking a disabled button does nothing, so this is asserted before the click.
        ASSERT_TRUE(help->isEnabled());
        static_cast<QAbstractButton*>(help->Inner())->click();
        ASSERT_NE(helpWindow(), nullptr);
        EXPECT_EQ(helpWindow()->page(), (HelpWindow::Page{HelpWindow::Page::topic, c.context, 0}));
        // Closing help after each row makes sure the next row sees a window opened by its own
        // click.
        helpQuit();
    }
    EXPECT_TRUE(winMessageBoxLog().empty());
}

} // namespace
