/*
 * Checks the standings text against whole expected strings, in both list and report form. The
 * fixture fills the global roster and track as well as a table of four cars, because names and
 * numbers come from the roster and speeds depend on the track. Tests then change single fields of
 * the table to reach each rule of a row.
 */
#include "frontend/standtext.h"

#include <gtest/gtest.h>

#include "platform/win/strings.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/roster.h"
#include "sim/track.h"
#include "sim/trackfixture_testing.h"
#include "sim/tracklist.h"

namespace {

// Four cars of a race on the test oval (a lap of 6,169,912 units): the
// leader on a 60 s average lap, a car 1:02.5 behind, a lapped car pitting,
// a car out with an engine failure.
class StandingsText : public ::testing::Test {
  protected:
    // The roster is reset before the four drivers go in, so nothing left by another test can show
    // up in a row. The oval must be installed for a lap time to turn into the expected speed of
    // 11.685.
    void SetUp() override {
        winRegisterStringTable(resStringLookup);
        rosterReset();
        trackInfoDefaults();
        trackInstallGeometry(fixture::oval());
        // Car 105 is there because its printed number differs from the stored one: it shows as
        // #05.
        const struct {
            int slot;
            int32_t number;
            const char* name;
        } drivers[] = {{3, 12, "Tomas Varga"}, {7, 105, "Ann Marie Kell"}, {1, 4, "Dale Orrin Jr"}, {9, 88, "Piet Hale"}};
        for (const auto& d : drivers) {
            RosterDriver driver;
            driver.carNumber = d.number;
            driver.name = d.name;
            rosterSetDriver(d.slot, driver);
        }
        // The leader's value is read from here; the gap of 0 in the leader's own row is not used.
        table.leaderTime = 60000;
        table.leaderLap = 6;
        table.rows[0] = row(3, 0, 0);
        table.rows[1] = row(7, 0, 62500);
        // Two laps behind and pitting at once, so clearing pitting in a test uncovers the laps.
        table.rows[2] = row(1, 2, kNoTime);
        table.rows[2].pitting = 1;
        table.rows[3] = row(9, -1, kNoTime);
        table.rows[3].reasonOut = kReasonEngine;
    }
    // Roster and track geometry are global and would otherwise reach the next test.
    void TearDown() override {
        trackFreeGeometry();
        rosterReset();
    }
    static StandingsRow row(uint8_t car, int16_t lapsBehind, int32_t timeBehind) {
        StandingsRow r;
        r.carIndex = car;
        r.lapsBehind = lapsBehind;
        r.timeBehind = timeBehind;
        return r;
    }
    // The default view is a race on a circuit that shows speeds.
    std::string list(int i, StandingsView v = {}) const { return StandingsRowText(table, i, StandingsForm::list, v); }
    std::string report(int i, StandingsView v = {}) const {
        return StandingsRowText(table, i, StandingsForm::report, v);
    }
    StandingsTable table;
};

// One row for each of four outcomes: speed, gap, pitting and out. The columns are fixed in width,
// so a changed format string or heading breaks the match.
constexpr char kGoldenReport[] =
    "    Pos   Car    Driver                              Speed\n"
    "-------------------------------------------------------------------------------\n"
    "      1   #12    Tomas Varga                         11.685\n"
    "      2   #05    Ann Marie Kell                      -1:02.500\n"
    "      3   #4     Dale Orrin Jr                       Pitting\n"
    "      4   #88    Piet Hale                           Engine\n";

TEST_F(StandingsText, TheReportOfAFourCarRaceMatchesItsGolden) {
    EXPECT_EQ(StandingsReport(table, 4, {}), kGoldenReport);
}

TEST_F(StandingsText, RaceRowsFollowTheirRules) {
    struct Case {
        const char* what;
        void (*change)(StandingsTable&);
        int row;
        bool timed;
        const char* list;
    };
    // The rules are tried in the order reason out, pitting, leader, laps behind, gap, and the
    // first that fits decides. The minus sign and the L come from the format strings, as the table
    // holds 2 and 62500. A damaged reason still uses the status format with an empty value, so its
    // row ends in a tab, while a row with no value has no last tab. For car index 250 the # and
    // the tabs remain because they too belong to the format.
    const Case cases[] = {
        {"the leader's speed", [](StandingsTable&) {}, 0, false, " 1\t#12\tTomas Varga\t11.685"},
        {"the leader's lap time on a timed circuit", [](StandingsTable&) {}, 0, true, " 1\t#12\tTomas Varga\t1:00.000"},
        {"a leader without a time has no value", [](StandingsTable& t) { t.leaderTime = kNoTime; }, 0, false,
         " 1\t#12\tTomas Varga"},
        {"a car on the lead lap: its gap", [](StandingsTable&) {}, 1, false, " 2\t#05\tAnn Marie Kell\t-1:02.500"},
        {"the gap is a time on any circuit", [](StandingsTable&) {}, 1, true, " 2\t#05\tAnn Marie Kell\t-1:02.500"},
        {"a lapped car: laps and L", [](StandingsTable& t) { t.rows[2].pitting = 0; }, 2, false,
         " 3\t#4\tDale Orrin Jr\t-2L"},
        {"pitting comes before the laps", [](StandingsTable&) {}, 2, false, " 3\t#4\tDale Orrin Jr\tPitting"},
        {"out: the reason, even when pitting", [](StandingsTable& t) { t.rows[3].pitting = 1; }, 3, false,
         " 4\t#88\tPiet Hale\tEngine"},
        {"a gap of no time has no value", [](StandingsTable& t) { t.rows[1].timeBehind = kNoTime; }, 1, false,
         " 2\t#05\tAnn Marie Kell"},
        {"a negative gap has no value", [](StandingsTable& t) { t.rows[1].timeBehind = -5; }, 1, false,
         " 2\t#05\tAnn Marie Kell"},
        {"a damaged reason shows blank", [](StandingsTable& t) { t.rows[3].reasonOut = 200; }, 3, false,
         " 4\t#88\tPiet Hale\t"},
        {"a damaged car index shows no number or name", [](StandingsTable& t) { t.rows[1].carIndex = 250; }, 1,
         false, " 2\t#\t\t-1:02.500"},
    };
    const StandingsTable base = table;
    for (const Case& c : cases) {
        // Each case starts from the untouched table, so changes do not add up and the order of
        // cases does not matter.
        table = base;
        c.change(table);
        EXPECT_EQ(list(c.row, {true, c.timed}), c.list) << c.what;
    }
}

// Outside a race the row reads only sessionTime. Row 0 gets the same 60000 as the leader's time,
// so the expected speed and lap time match those of the race.
TEST_F(StandingsText, SessionTimesShowASpeedOrALapTime) {
    table.rows[0].sessionTime = 60000;
    table.rows[1].sessionTime = kNoTime;
    EXPECT_EQ(list(0, {false, false}), " 1\t#12\tTomas Varga\t11.685");
    EXPECT_EQ(list(0, {false, true}), " 1\t#12\tTomas Varga\t1:00.000");
    EXPECT_EQ(list(1, {false, true}), " 2\t#05\tAnn Marie Kell");
    EXPECT_EQ(report(0, {false, true}), "      1   #12    Tomas Varga                         1:00.000");
    EXPECT_EQ(report(1, {false, true}), "      2   #05    Ann Marie Kell                  "); // the name padded to 32
}

TEST_F(StandingsText, AnEmptyRaceReportsOnlyItsHeading) {
    // A count of 0 skips the row loop but keeps both heading lines, here with the column name for
    // timed circuits.
    EXPECT_EQ(StandingsReport(table, 0, {true, true}),
              "    Pos   Car    Driver                              Time\n" + std::string(79, '-') + "\n");
    // Row 40 is past the end of the table and must give empty text without reading a row.
    EXPECT_EQ(StandingsRowText(table, 40, StandingsForm::list, {}), "");
}

} // namespace
