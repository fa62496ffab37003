// The Driver Information dialog over a car set of four drivers: the lists
// and fields show the roster, leaving an entry and OK store its edits in the
// roster and drivers2.txt, Cancel and a read-only dialog store nothing.
#include "frontend/driverinfodlg.h"

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "support/hometree_testing.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <filesystem>

namespace {

TEST(DriverInfoRules, OtherListPositionsSkipThePlayersSlot) {
    struct Case {
        int position, slot;
    } cases[] = {{-1, -1}, {0, 0}, {1, 2}, {2, 3}, {38, 39}};
    for (const Case& c : cases) EXPECT_EQ(driverInfoOtherSlot(c.position), c.slot) << c.position;
}

TEST(DriverInfoRules, OnlyAWeekendNotYetUnderWayOfOurOwnIsEditable) {
    struct Case {
        int32_t phase;
        bool multiplayer, readOnly;
    } cases[] = {{0, false, false}, {1, false, false}, {9, false, false}, {10, false, false},
                 {2, false, true},  {6, false, true},  {8, false, true},  {0, true, true}};
    for (const Case& c : cases)
        EXPECT_EQ(driverInfoReadOnly(c.phase, c.multiplayer), c.readOnly) << c.phase << " " << c.multiplayer;
}

const char kDrivers[] = "VERSN 1\r\nNUMDR 4\r\nNUMCH 2\r\nCHASS Arvel Brenn\r\nNUMEN 2\r\nENGIN Dusk Embar\r\n"
                        "NUMT  3\r\nTIRES Fenn Gaud Holt\r\n"
                        "DINFO 0 0 0 0 1 2 1 2 1 2 1 2 Pace_Car Pace Lakeview Marrow MRW Officials\r\n"
                        "DINFO 7 1 0 2 1 2 1 2 1 2 1 2 Ana_Vell Vell Port_Kell Marrow MRW Blue_Rock\r\n"
                        "DINFO 12 0 1 1 1 2 1 2 1 2 1 2 Bo_Tarn Bo Eastwick Marrow MRW Tarn_Racing\r\n"
                        "DINFO 105 1 1 0 1 2 1 2 1 2 1 2 Cy_Orm Cyo Hollin Marrow MRW Orm_Works\r\n";

class DriverInfo : public HomeTree {
  protected:
    void SetUp() override {
        uiQtApp();
        HomeTree::SetUp();
        rosterReset();
        optReset();
        put("c/CARS/CARS95/DRIVERS.TXT", kDrivers);
        ASSERT_EQ(libInit(), 0);
        ASSERT_EQ(rosterLoadDrivers(), 0);
    }
    void TearDown() override {
        rosterReset();
        optReset();
        HomeTree::TearDown();
    }

    static TListBox& list(TDialog& d, int id) { return *static_cast<TListBox*>(d.ChildWithId(id)); }
    static TComboBox& combo(TDialog& d, int id) { return *static_cast<TComboBox*>(d.ChildWithId(id)); }
    static TControl& control(TDialog& d, int id) { return *static_cast<TControl*>(d.ChildWithId(id)); }
    static QString text(TDialog& d, int id) { return control(d, id).GetText(); }
    // Selects a line as the user's click does (the notification included).
    static void pick(TDialog& d, int listId, int position) {
        list(d, listId).Inner()->setFocus();
        qobject_cast<QListWidget*>(list(d, listId).Inner())->setCurrentRow(position);
    }
    bool drivers2Written() const { return std::filesystem::exists(host("c/CARS/CARS95/drivers2.txt")); }
};

using D = torvaDriverInfoDlg;

TEST_F(DriverInfo, TheListsAndFieldsShowTheRosterWithThePlayerFirst) {
    D dlg(nullptr, 22009, false);
    dlg.Create();
    EXPECT_EQ(dlg.windowTitle(), "Driver Information for: CARS95");
    ASSERT_EQ(list(dlg, D::idPlayerList).GetCount(), 1);
    EXPECT_EQ(list(dlg, D::idPlayerList).GetString(0), "#7 - Ana Vell");
    EXPECT_EQ(list(dlg, D::idPlayerList).GetSelIndex(), 0);
    ASSERT_EQ(list(dlg, D::idOtherList).GetCount(), 3);
    EXPECT_EQ(list(dlg, D::idOtherList).GetString(0), "#0 - Pace Car");
    EXPECT_EQ(list(dlg, D::idOtherList).GetString(1), "#12 - Bo Tarn");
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

    pick(dlg, D::idOtherList, 2);
    EXPECT_EQ(list(dlg, D::idPlayerList).GetSelIndex(), -1);
    Field cy[] = {{D::idName, "Cy Orm"}, {D::idTeam, "Orm Works"}, {D::idChassis, "Brenn"},
                  {D::idEngine, "Embar"}, {D::idTires, "Fenn"}};
    for (const Field& f : cy) EXPECT_EQ(text(dlg, f.id), f.shown) << f.id;
    pick(dlg, D::idPlayerList, 0);
    EXPECT_EQ(list(dlg, D::idOtherList).GetSelIndex(), -1);
    EXPECT_EQ(text(dlg, D::idName), "Ana Vell");
    EXPECT_FALSE(drivers2Written()) << "looking changes nothing";
    for (int id : {D::idSaveCar, D::idLoadCar, D::idPaintCar}) EXPECT_FALSE(control(dlg, id).isEnabled()) << id;
    dlg.Destroy();
}

TEST_F(DriverInfo, LeavingAnEntryAndOkStoreTheEditsAndTheFileReadsBack) {
    D dlg(nullptr, 22010, false);
    dlg.Create();
    pick(dlg, D::idOtherList, 1);
    control(dlg, D::idName).SetText("Bo Tarnwell-Hastings-Smythe-Ray");
    combo(dlg, D::idEngine).SetSelIndex(0);
    pick(dlg, D::idOtherList, 0);
    EXPECT_EQ(rosterDriverName(2), "Bo Tarnwell-Hastings-Smy") << "24 characters";
    EXPECT_EQ(rosterEngineIndex(2), 0);
    EXPECT_EQ(list(dlg, D::idOtherList).GetString(1), "#12 - Bo Tarnwell-Hastings-Smy");
    EXPECT_EQ(list(dlg, D::idOtherList).GetSelIndex(), 0) << "the new selection stays";
    EXPECT_EQ(text(dlg, D::idName), "Pace Car");
    EXPECT_TRUE(drivers2Written());

    pick(dlg, D::idPlayerList, 0);
    control(dlg, D::idName).SetText("Ana Vell-Orm");
    pick(dlg, D::idOtherList, 2);
    EXPECT_EQ(list(dlg, D::idPlayerList).GetString(0), "#7 - Ana Vell-Orm");
    pick(dlg, D::idPlayerList, 0);
    control(dlg, D::idTeam).SetText("Vell Motorsport");
    combo(dlg, D::idTires).SetSelIndex(1);
    dlg.SendCommand(D::idOk);
    EXPECT_FALSE(dlg.IsCreated());
    EXPECT_EQ(dlg.Result(), IDOK);

    rosterReset();
    ASSERT_EQ(rosterLoadDrivers(), 0);
    EXPECT_EQ(rosterDriverName(1), "Ana Vell-Orm");
    EXPECT_EQ(rosterTeam(1), "Vell Motorsport");
    EXPECT_EQ(rosterTireIndex(1), 1);
    EXPECT_EQ(rosterDriverName(2), "Bo Tarnwell-Hastings-Smy");
    EXPECT_EQ(rosterEngineIndex(2), 0);
    EXPECT_EQ(rosterDriverName(3), "Cy Orm");
}

TEST_F(DriverInfo, CancelAndAReadOnlyDialogStoreNothing) {
    {
        D dlg(nullptr, 22009, false);
        dlg.Create();
        control(dlg, D::idName).SetText("Someone Else");
        combo(dlg, D::idChassis).SetSelIndex(0);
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
