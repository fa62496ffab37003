// The Driver Information dialog over a car set of four drivers: the lists
// and fields show the roster, leaving an entry and OK store its edits in the
// roster and drivers2.txt, Cancel and a read-only dialog store nothing.
#include "frontend/driverinfodlg.h"

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "platform/win/paintlink.h"
#include "sim/options.h"
#include "sim/racelink_testing.h"
#include "sim/roster.h"
#include "support/hometree_testing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Position -1, a list with nothing selected, has to stay -1 so that the dialog takes it as no
// entry. From position 1 on the slot is one higher, because slot 1 is the player's: 1 gives 2, and
// 38 gives 39.
TEST(DriverInfoRules, OtherListPositionsSkipThePlayersSlot) {
    struct Case {
        int position, slot;
    } cases[] = {{-1, -1}, {0, 0}, {1, 2}, {2, 3}, {38, 39}};
    for (const Case& c : cases) EXPECT_EQ(driverInfoOtherSlot(c.position), c.slot) << c.position;
}

// Phases 0, 1, 9 and 10 leave the entries editable; 2, 6 and 8 stand for the rest. The last case
// shows that a multiplayer session is read-only even in phase 0.
TEST(DriverInfoRules, OnlyAWeekendNotYetUnderWayOfOurOwnIsEditable) {
    struct Case {
        int32_t phase;
        bool multiplayer, readOnly;
    } cases[] = {{0, false, false}, {1, false, false}, {9, false, false}, {10, false, false},
                 {2, false, true},  {6, false, true},  {8, false, true},  {0, true, true}};
    for (const Case& c : cases)
        EXPECT_EQ(driverInfoReadOnly(c.phase, c.multiplayer), c.readOnly) << c.phase << " " << c.multiplayer;
}

// The scale counts down from 100 and stops at the first percentage whose truncated width and
// height both fit. A room 639 wide gives 99, as 640 * 99 / 100 is 633; one 320 wide gives 50, as
// 51 still yields 326. A room of 0 x 0 ends at 1, the lower bound, although nothing fits.
TEST(DriverInfoRules, ThePreviewShrinksByPercentsUntilItFits) {
    struct Case {
        int32_t w, h, roomW, roomH;
        int want;
    } cases[] = {{640, 480, 640, 480, 100}, {640, 480, 700, 900, 100}, {640, 480, 320, 480, 50},
                 {640, 480, 639, 480, 99},  {640, 480, 640, 240, 50},  {640, 480, 0, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(driverPreviewScale(c.w, c.h, c.roomW, c.roomH), c.want) << c.roomW << " x " << c.roomH;
}

// The DINFO rows become roster slots 0 to 3 in this order, so Ana Vell in the second row is the
// player. After the car number come the chassis, engine and tyre indices into the maker lists
// above: her 1 0 2 means Brenn, Dusk and Holt. Underscores show as spaces.
const char kDrivers[] = "VERSN 1\r\nNUMDR 4\r\nNUMCH 2\r\nCHASS Arvel Brenn\r\nNUMEN 2\r\nENGIN Dusk Embar\r\n"
                        "NUMT  3\r\nTIRES Fenn Gaud Holt\r\n"
                        "DINFO 0 0 0 0 1 2 1 2 1 2 1 2 Pace_Car Pace Lakeview Marrow MRW Officials\r\n"
                        "DINFO 7 1 0 2 1 2 1 2 1 2 1 2 Ana_Vell Vell Port_Kell Marrow MRW Blue_Rock\r\n"
                        "DINFO 12 0 1 1 1 2 1 2 1 2 1 2 Bo_Tarn Bo Eastwick Marrow MRW Tarn_Racing\r\n"
                        "DINFO 105 1 1 0 1 2 1 2 1 2 1 2 Cy_Orm Cyo Hollin Marrow MRW Orm_Works\r\n";

// Each test starts from a home tree with one car set and its roster already read. The roster and
// the options are global state, so they are reset both before and after a test.
class DriverInfo : public HomeTree {
  protected:
    void SetUp() override {
        uiQtApp();
        HomeTree::SetUp();
        rosterReset();
        optReset();
        put("c/CARS/CARS95/DRIVERS.TXT", kDrivers);
        ASSERT_EQ(libInit(), 0);
        // With the roster read here, the dialog finds entries and skips its own loading of the
        // drivers.
        ASSERT_EQ(rosterLoadDrivers(), 0);
    }
    void TearDown() override {
        rosterReset();
        optReset();
        HomeTree::TearDown();
    }

    // These casts are unchecked: the id must belong to a control of the type asked for.
    static TListBox& list(TDialog& d, int id) { return *static_cast<TListBox*>(d.ChildWithId(id)); }
    static TComboBox& combo(TDialog& d, int id) { return *static_cast<TComboBox*>(d.ChildWithId(id)); }
    static TControl& control(TDialog& d, int id) { return *static_cast<TControl*>(d.ChildWithId(id)); }
    static QString text(TDialog& d, int id) { return control(d, id).GetText(); }
    // Selects a line as the user's click does (the notification included).
    static void pick(TDialog& d, int listId, int position) {
        list(d, listId).Inner()->setFocus();
        qobject_cast<QListWidget*>(list(d, listId).Inner())->setCurrentRow(position);
    }
    // The fixture puts only DRIVERS.TXT in place, so drivers2.txt exists only once a changed entry
    // has been stored.
    bool drivers2Written() const { return std::filesystem::exists(host("c/CARS/CARS95/drivers2.txt")); }
};

using D = torvaDriverInfoDlg;

TEST_F(DriverInfo, TheListsAndFieldsShowTheRosterWithThePlayerFirst) {
    D dlg(nullptr, 22009, false);
    // Create sets the dialog up and returns, so the test can drive the controls itself.
    dlg.Create();
    EXPECT_EQ(dlg.windowTitle(), "Driver Information for: CARS95");
    ASSERT_EQ(list(dlg, D::idPlayerList).GetCount(), 1);
    EXPECT_EQ(list(dlg, D::idPlayerList).GetString(0), "#7 - Ana Vell");
    EXPECT_EQ(list(dlg, D::idPlayerList).GetSelIndex(), 0);
    ASSERT_EQ(list(dlg, D::idOtherList).GetCount(), 3);
    // Position 0 is slot 0, and position 1 is already slot 2, the player's slot being left out.
    EXPECT_EQ(list(dlg, D::idOtherList).GetString(0), "#0 - Pace Car");
    EXPECT_EQ(list(dlg, D::idOtherList).GetString(1), "#12 - Bo Tarn");
    // The line uses the roster's text for the car number, which for 105 in the file is 05.
    EXPECT_EQ(list(dlg, D::idOtherList).GetString(2), "#05 - Cy Orm");
    EXPECT_EQ(list(dlg, D::idOtherList).GetSelIndex(), -1);

    struct Field {
        int id;
        const char* shown;
    } player[] = {{D::idName, "Ana Vell"},  {D::idTeam, "Blue Rock"}, {D::idNickname, "Vell"},
                  {D::idHometown, "Port Kell"}, {D::idChassis, "Brenn"}, {D::idEngine, "Dusk"},
                  {D::idTires, "Holt"}};
    for (const Field& f : player) EXPECT_EQ(text(dlg, f.id), f.shown) << f.id;
    EXPECT_EQ(combo(dlg, D::idTires).GetCount(), 3);

    // Position 2 is slot 3. Selecting in one list must clear the other, as the fields show a
    // single entry.
    pick(dlg, D::idOtherList, 2);
    EXPECT_EQ(list(dlg, D::idPlayerList).GetSelIndex(), -1);
    Field cy[] = {{D::idName, "Cy Orm"}, {D::idTeam, "Orm Works"}, {D::idChassis, "Brenn"},
                  {D::idEngine, "Embar"}, {D::idTires, "Fenn"}};
    for (const Field& f : cy) EXPECT_EQ(text(dlg, f.id), f.shown) << f.id;
    pick(dlg, D::idPlayerList, 0);
    EXPECT_EQ(list(dlg, D::idOtherList).GetSelIndex(), -1);
    EXPECT_EQ(text(dlg, D::idName), "Ana Vell");
    // Each pick above went through CommitEntry, but StoreEntry returns before writing when no
    // field differs from the roster.
    EXPECT_FALSE(drivers2Written()) << "looking changes nothing";
    // The dialog was given no car operations, which alone keeps all three car buttons disabled.
    for (int id : {D::idSaveCar, D::idLoadCar, D::idPaintCar}) EXPECT_FALSE(control(dlg, id).isEnabled()) << id;
    dlg.Destroy();
}

TEST_F(DriverInfo, LeavingAnEntryAndOkStoreTheEditsAndTheFileReadsBack) {
    D dlg(nullptr, 22010, false);
    dlg.Create();
    pick(dlg, D::idOtherList, 1);
    // The text has 31 characters and the edit is limited to 24, so it ends three letters into the
    // third part of the surname.
    control(dlg, D::idName).SetText("Bo Tarnwell-Hastings-Smythe-Ray");
    // Setting the combo stores nothing yet; its index is read when the entry is left.
    combo(dlg, D::idEngine).SetSelIndex(0);
    // The handler commits while the entry is still slot 2, and only then moves on to slot 0.
    pick(dlg, D::idOtherList, 0);
    EXPECT_EQ(rosterDriverName(2), "Bo Tarnwell-Hastings-Smy") << "24 characters";
    EXPECT_EQ(rosterEngineIndex(2), 0);
    EXPECT_EQ(list(dlg, D::idOtherList).GetString(1), "#12 - Bo Tarnwell-Hastings-Smy");
    // Renaming slot 2 refills the whole list, which would drop the selection if it were not put
    // back. The handler reads the selection after that, so losing it would leave the dialog with
    // no entry and empty fields.
    EXPECT_EQ(list(dlg, D::idOtherList).GetSelIndex(), 0) << "the new selection stays";
    EXPECT_EQ(text(dlg, D::idName), "Pace Car");
    EXPECT_TRUE(drivers2Written());

    pick(dlg, D::idPlayerList, 0);
    control(dlg, D::idName).SetText("Ana Vell-Orm");
    // This leaves the player's entry for the other list, so the changed line is the one in the
    // player's list.
    pick(dlg, D::idOtherList, 2);
    EXPECT_EQ(list(dlg, D::idPlayerList).GetString(0), "#7 - Ana Vell-Orm");
    pick(dlg, D::idPlayerList, 0);
    control(dlg, D::idTeam).SetText("Vell Motorsport");
    combo(dlg, D::idTires).SetSelIndex(1);
    // OK has to store the entry shown without any change of selection.
    dlg.SendCommand(D::idOk);
    EXPECT_FALSE(dlg.IsCreated());
    EXPECT_EQ(dlg.Result(), IDOK);

    // The roster is emptied and read again so that the values checked below come from the file and
    // not from memory.
    rosterReset();
    ASSERT_EQ(rosterLoadDrivers(), 0);
    EXPECT_EQ(rosterDriverName(1), "Ana Vell-Orm");
    EXPECT_EQ(rosterTeam(1), "Vell Motorsport");
    EXPECT_EQ(rosterTireIndex(1), 1);
    EXPECT_EQ(rosterDriverName(2), "Bo Tarnwell-Hastings-Smy");
    EXPECT_EQ(rosterEngineIndex(2), 0);
    // Slot 3 was shown but not edited, and must survive the rewriting of the file.
    EXPECT_EQ(rosterDriverName(3), "Cy Orm");
}

// Calling the preview's timer handler directly avoids waiting for the 50 ms tick. The
// single-player round shows that a dialog opened without a link is not cancelled for lacking one.
TEST_F(DriverInfo, ATwoPlayerDialogIsCancelledWhenTheLinkGoes) {
    for (const NetRole role : {NetRole::Host, NetRole::Single}) {
        // The link must be there before Create, because the dialog notes only once, while it is
        // set up, whether it has a link to watch.
        RecordingLink link(role);
        D dlg(nullptr, 22009, role != NetRole::Single);
        dlg.Create();
        dlg.CarPreview()->EvTimer(D::Preview::kTimer);
        // A result of 0 means that the dialog has not ended.
        EXPECT_EQ(dlg.Result(), 0) << int(role);
        link.role = NetRole::Single;
        dlg.CarPreview()->EvTimer(D::Preview::kTimer);
        EXPECT_EQ(dlg.Result(), role == NetRole::Single ? 0 : IDCANCEL) << int(role);
    }
}

TEST_F(DriverInfo, CancelAndAReadOnlyDialogStoreNothing) {
    {
        D dlg(nullptr, 22009, false);
        dlg.Create();
        control(dlg, D::idName).SetText("Someone Else");
        combo(dlg, D::idChassis).SetSelIndex(0);
        // Cancel goes past StoreEntry, so the edited name and chassis are dropped with the dialog.
        dlg.SendCommand(IDCANCEL);
        EXPECT_EQ(dlg.Result(), IDCANCEL);
    }
    EXPECT_EQ(rosterDriverName(1), "Ana Vell");
    EXPECT_EQ(rosterChassisIndex(1), 1);
    {
        D dlg(nullptr, 22009, true);
        dlg.Create();
        for (int id : {D::idName, D::idTeam, D::idNickname, D::idHometown, D::idChassis, D::idTires, D::idEngine})
            EXPECT_FALSE(control(dlg, id).isEnabled()) << id;
        EXPECT_TRUE(list(dlg, D::idOtherList).isEnabled()) << "the drivers can still be looked at";
        // The text is set from code although the edit is disabled. Both the pick and OK below then
        // reach StoreEntry, which must refuse because the dialog is read-only.
        control(dlg, D::idName).SetText("Someone Else");
        pick(dlg, D::idOtherList, 1);
        EXPECT_EQ(text(dlg, D::idName), "Bo Tarn");
        dlg.SendCommand(D::idOk);
        EXPECT_EQ(dlg.Result(), IDOK);
    }
    EXPECT_EQ(rosterDriverName(1), "Ana Vell");
    EXPECT_FALSE(drivers2Written());
}

} // namespace

namespace {

// The paint session against car operations that record their calls and a
// stand-in paint program (a script) that sends the notice the test asks for.
class DriverInfoPaint : public DriverInfo {
  protected:
    void SetUp() override {
        DriverInfo::SetUp();
        winResetMessageBoxes();
        ::setenv("TORVA_RUNTIME_DIR", host("run").c_str(), 1);
        // The exported file holds the slot number, so a later import can prove that it read this
        // very file.
        files.exportCar = [this](int slot, const std::string& path, std::string*) {
            exported.push_back({slot, path});
            std::ofstream(path) << "car " << slot;
            return true;
        };
        // The text is read during the call, since the dialog deletes the car file as soon as the
        // import returns.
        files.importCar = [this](int slot, const std::string& path, std::string*) {
            std::ifstream in(path);
            std::string text;
            std::getline(in, text);
            imported.push_back({slot, text});
            return true;
        };
        // The flag is read at each call, so a test can change it between dialogs.
        files.carSetWritable = [this] { return writable; };
        // Only the path is set here; the program exists once a test calls paintProgram.
        files.paintProgram = host("paint").string();
    }
    void TearDown() override {
        ::unsetenv("TORVA_RUNTIME_DIR");
        winResetMessageBoxes();
        DriverInfo::TearDown();
    }
    // The stand-in: notice is a Python expression of the topic (argv holds
    // the program's words), or empty for a program that only ends.
    void paintProgram(const std::string& notice) {
        std::string script = "#!/usr/bin/env python3\nimport os, socket, sys\n";
        // The socket's name carries the parent's process id, which is the test's own because the
        // dialog starts the script directly. The message is the marker text and the topic, each
        // ended by a zero byte.
        if (!notice.empty())
            script += "s = socket.socket(socket.AF_UNIX)\n"
                      "s.connect(os.environ['TORVA_RUNTIME_DIR'] + '/paint-%d.sock' % os.getppid())\n"
                      "s.sendall(b'pintora_new_car_data\\0' + (" + notice + ").encode() + b'\\0')\n"
                      "s.close()\n";
        put("paint", script);
        // Without the execute permission the script could not be started.
        std::filesystem::permissions(host("paint"), std::filesystem::perms::owner_all);
    }
    // The notice and the 250 ms watch on the program arrive through Qt's event loop, so events are
    // processed while waiting. The sleeps alone add up to 10 seconds (400 times 25 ms) before it
    // gives up.
    static bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 25);
            ::usleep(25 * 1000);
        }
        return done();
    }
    static bool enabled(TDialog& d, int id) { return control(d, id).IsWindowEnabled(); }
    // The home folder is where the dialog creates its temporary car file; subfolders are not
    // searched.
    bool carFilesLeft() const {
        for (const auto& e : std::filesystem::directory_iterator(host("c")))
            if (e.path().extension() == ".car") return true;
        return false;
    }

    // The dialog keeps a pointer to this, so it must outlive the dialogs, which are local to the
    // tests.
    DriverCarFiles files;
    bool writable = true;
    std::vector<std::pair<int, std::string>> exported, imported;
};

TEST_F(DriverInfoPaint, ThePaintedCarComesBackThroughTheNoticeAndTheSessionEnds) {
    // The script returns its first argument, the car file, only if the second is the marker word.
    // Otherwise the topic names no readable file and the imported text would not match.
    paintProgram("sys.argv[1] if sys.argv[2] == '" + std::string(kPaintMarkerWord) + "' else 'wrong words'");
    D dlg(nullptr, 22009, false, &files);
    dlg.Create();
    for (int id : {int(D::idPaintCar), int(D::idSaveCar), int(D::idLoadCar), int(D::idOk)}) EXPECT_TRUE(enabled(dlg, id)) << id;
    // No session pending: a notice is not taken.
    dlg.ImportCar("/elsewhere/a.car");
    EXPECT_TRUE(imported.empty());

    dlg.SendCommand(D::idPaintCar);
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0].first, 1); // the player's car
    EXPECT_EQ(std::filesystem::path(exported[0].second).parent_path(), host("c"));
    EXPECT_EQ(std::filesystem::path(exported[0].second).extension(), ".car");
    for (int id : {int(D::idPaintCar), int(D::idSaveCar), int(D::idLoadCar), int(D::idOk), int(IDCANCEL)})
        EXPECT_FALSE(enabled(dlg, id)) << id;

    // The button returns only when the link is closed and the program has been reaped, so the
    // import has been dealt with by then.
    ASSERT_TRUE(waitFor([&] { return enabled(dlg, D::idPaintCar); }));
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0], (std::pair<int, std::string>{1, "car 1"}));
    EXPECT_FALSE(carFilesLeft());
    EXPECT_TRUE(winMessageBoxLog().empty());
    // The session over, a late notice is not taken either.
    dlg.ImportCar(exported[0].second);
    EXPECT_EQ(imported.size(), 1u);
}

// The first round sends the no-car text as its notice. In the second the program just ends, and
// the watch finds the link still open and ends the session itself. Both must still delete the car
// file.
TEST_F(DriverInfoPaint, NoCarOrNoNoticeEndsTheSessionWithoutImporting) {
    for (const std::string& notice : {"'" + std::string(kNoCarFileText) + "'", std::string()}) {
        paintProgram(notice);
        D dlg(nullptr, 22009, false, &files);
        dlg.Create();
        dlg.SendCommand(D::idPaintCar);
        // No events have been processed since the start, so the session is still pending here.
        EXPECT_FALSE(enabled(dlg, D::idOk)) << notice;
        EXPECT_TRUE(waitFor([&] { return enabled(dlg, D::idOk); })) << notice;
        EXPECT_TRUE(imported.empty()) << notice;
        EXPECT_FALSE(carFilesLeft()) << notice;
    }
}

// No script is written, so the start fails after the car has been exported and the link opened;
// both must be undone. No waiting is needed, as the failure is handled within the command.
TEST_F(DriverInfoPaint, AProgramThatCannotStartIsReportedAndItsCarFileRemoved) {
    D dlg(nullptr, 22009, false, &files);
    dlg.Create();
    dlg.SendCommand(D::idPaintCar);
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].text, "An error occured when trying to run Pintora.");
    EXPECT_EQ(winMessageBoxLog()[0].caption, "Error Running Pintora");
    EXPECT_FALSE(carFilesLeft());
    EXPECT_TRUE(enabled(dlg, D::idPaintCar));
    EXPECT_TRUE(enabled(dlg, D::idOk));
}

// Saving needs only the car operations and an entry. Loading and painting also need a writable set
// and a dialog that is not read-only; the second and third cases each take away one of these.
TEST_F(DriverInfoPaint, TheCarButtonsFollowTheDialogTheSetAndTheEntry) {
    const struct {
        bool readOnly, writable;
        bool save, load, paint;
    } cases[] = {{false, true, true, true, true}, {false, false, true, false, false}, {true, true, true, false, false}};
    for (const auto& c : cases) {
        // This must precede Create, which asks for it when it first sets the buttons.
        writable = c.writable;
        D dlg(nullptr, 22009, c.readOnly, &files);
        dlg.Create();
        EXPECT_EQ(enabled(dlg, D::idSaveCar), c.save) << c.readOnly << c.writable;
        EXPECT_EQ(enabled(dlg, D::idLoadCar), c.load) << c.readOnly << c.writable;
        EXPECT_EQ(enabled(dlg, D::idPaintCar), c.paint) << c.readOnly << c.writable;
    }
    // Without the car operations, or without an entry, there is no car.
    D bare(nullptr, 22009, false);
    bare.Create();
    for (int id : {D::idPaintCar, D::idSaveCar, D::idLoadCar}) EXPECT_FALSE(enabled(bare, id)) << id;
    writable = true;
    D dlg(nullptr, 22009, false, &files);
    dlg.Create();
    // The buttons are worked out again for the new entry, and serve the other drivers as well as
    // the player.
    pick(dlg, D::idOtherList, 1);
    EXPECT_TRUE(enabled(dlg, D::idPaintCar));
}

} // namespace
