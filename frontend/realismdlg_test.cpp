/*
 * Tests the wind-angle conversions, the lock rule and the Realism dialog itself. The first two are
 * plain functions run over tables of cases. The dialog tests share a fixture that fills the option
 * store with known values; each then creates the dialog, reads or changes controls by id, sends OK
 * or Cancel and looks at the store again. Several options are scaled or shifted on the way, so the
 * expected numbers differ between control and store.
 */
#include "frontend/realismdlg.h"

#include "frontend/frontend_testing.h"
#include "frontend/knob.h"
#include "frontend/spin.h"
#include "platform/ui/controls.h"
#include "sim/options.h"

namespace {

TEST(RealismWind, KnobDegreesAndTheStoredAngleRoundDownBothWays) {
    EXPECT_EQ(realismWindStored(0), 0x40000000u) << "the knob at 0 stores 90 degrees";
    EXPECT_EQ(realismWindStored(90), 0u);
    struct Case {
        // Angles that do not convert exactly drift by a degree: knob 359 is stored as a little
        // under 91 degrees, reads as 90 and shows 0. Multiples of 45 convert exactly and come back
        // unchanged.
        int32_t knob, shownAgain;
    } cases[] = {{45, 45}, {90, 90}, {10, 11}, {180, 180}, {270, 270}, {359, 0}, {1, 2}};
    for (const Case& c : cases) EXPECT_EQ(realismWindShown(realismWindStored(c.knob)), c.shownAgain) << c.knob;
    struct Shown {
        uint32_t option;
        int32_t degrees;
    } shown[] = {{0, 90}, {0x40000000u, 0}, {0x80000000u, 270}, {0xC0000000u, 180}, {0xFFFFFFFFu, 90}};
    for (const Shown& s : shown) EXPECT_EQ(realismWindShown(s.option), s.degrees) << s.option;
}

TEST(RealismLocks, OnlyAFreshWeekendOfOurOwnLeavesTheRaceConditionsOpen) {
    // Phases 0 and 9 are open by themselves; the last three rows show that a joiner or a
    // championship locks even those.
    struct Case {
        bool joiner;
        int32_t phase;
        bool championship, locked;
    } cases[] = {
        {false, 0, false, false}, {false, 9, false, false}, {false, 1, false, true}, {false, 6, false, true},
        {true, 0, false, true},   {false, 0, true, true},   {false, 9, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(realismLocked(c.joiner, c.phase, c.championship), c.locked)
            << c.joiner << " " << c.phase << " " << c.championship;
}

class RealismDialog : public ControlTest {
  protected:
    RealismDialog() {
        optReset();
        // Pairs of option number and stored value: 700 is 70 degrees, 120 is 12 MPH, and 12 in
        // option 20 means 11 opponents.
        for (auto [id, value] : std::initializer_list<std::pair<int32_t, int32_t>>{
                 {17, 50}, {11, 1}, {12, 0}, {51, 1}, {23, 1}, {18, 0}, {22, 1}, {33, 0}, {35, 700},
                 {37, 120}, {36, int32_t(realismWindStored(45))}, {20, 12}, {16, 95}, {21, 2}})
            setOption(0, id, value);
    }
    // The option store is global, so it is reset for the tests that follow.
    ~RealismDialog() override { optReset(); }
    static TControl* control(TDialog& dlg, int id) { return static_cast<TControl*>(dlg.ChildWithId(id)); }
    static double spin(TDialog& dlg, int id) { return static_cast<SpinControl*>(dlg.ChildWithId(id))->GetValue(); }
};

TEST_F(RealismDialog, ControlsShowTheOptionsAndOkStoresThem) {
    torvaRealismDlg dlg(nullptr, 22012, false);
    dlg.Create();
    EXPECT_EQ(int(spin(dlg, 212)), 50);
    EXPECT_EQ(int(spin(dlg, 211)), 70);
    EXPECT_EQ(int(spin(dlg, 208)), 12);
    EXPECT_EQ(int(spin(dlg, 209)), 11);
    EXPECT_EQ(int(spin(dlg, 210)), 95);
    EXPECT_EQ(static_cast<KnobControl*>(dlg.ChildWithId(207))->Angle(), 45);
    EXPECT_EQ(static_cast<TComboBox*>(dlg.ChildWithId(204))->GetSelIndex(), 2);
    EXPECT_EQ(static_cast<TComboBox*>(dlg.ChildWithId(213))->GetText(), "Constant");
    EXPECT_TRUE(control(dlg, 211)->isEnabled()) << "constant weather: the temperature is the user's";

    static_cast<TCheckBox*>(dlg.ChildWithId(202))->SetCheck(true);
    static_cast<SpinControl*>(dlg.ChildWithId(209))->SetValue(20);
    // 10 degrees does not survive the round trip, hence the 11 expected below.
    static_cast<KnobControl*>(dlg.ChildWithId(207))->SetAngle(10);
    dlg.SendCommand(IDOK);
    EXPECT_FALSE(dlg.IsCreated());
    EXPECT_EQ(getOption(0, 12), 1);
    EXPECT_EQ(getOption(0, 20), 21);
    // A control left alone writes back what it loaded: 70 x 10 = 700.
    EXPECT_EQ(getOption(0, 35), 700);
    EXPECT_EQ(getOption(0, 17), 50);
    EXPECT_EQ(realismWindShown(uint32_t(getOption(0, 36))), 11);
}

TEST_F(RealismDialog, LockedRaceConditionsLeaveOnlyTheDrivingAidsAndCancelStoresNothing) {
    setOption(0, 33, 1);
    torvaRealismDlg dlg(nullptr, 22013, true);
    dlg.Create();
    for (int id : {201, 202, 215}) EXPECT_TRUE(control(dlg, id)->isEnabled()) << id;
    for (int id : {203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213})
        EXPECT_FALSE(control(dlg, id)->isEnabled()) << id;
    // This changes the control only; the store keeps its 1 because Cancel never reaches CmOk.
    static_cast<TCheckBox*>(dlg.ChildWithId(201))->SetCheck(false);
    dlg.SendCommand(IDCANCEL);
    EXPECT_EQ(getOption(0, 11), 1);
}

} // namespace
