/*
 * Runs the standings, race result and schedule dialogs on season data that has been through the
 * season code and its file. The fixture sets up circuits, calendar, roster and a new season;
 * raceOf turns a finishing order into a race record, and runRace books that record, writes the
 * file and reads the standings back. Races have to be run before a dialog is created, because the
 * dialog fills its rows, selection and captions while it is being set up. Season, roster, options
 * and track list are state shared between tests, so the fixture resets them before and after.
 */
#include "frontend/seasondlg.h"

#include "sim/season_testing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/win/strings.h"
#include "resources/dialogs.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/season.h"
#include "sim/tracklist.h"
#include "sim/weekend.h"
#include "support/hometree_testing.h"

namespace {

// A name of the file layer. In the fixture's tree the same file lies under "c/", which is where
// the unreadable-file test puts its five bytes.
constexpr const char* kSeasonFile = "season.cmp";

// One classified car, listed in finishing order. The 16-bit fields are signed so that a test can
// store values such as -3 laps or -1 laps led.
struct Finisher {
    uint8_t car, start;
    int16_t laps, led, reason;
};

// Fills a whole record from a track index and a finishing order; the values not passed in are
// fixed, and the summary test expects their printed forms. The track is an index into the scanned
// list, where 0 is Lakeview and 1 is Oval, not the race's place in the calendar.
SeasonRaceRecord raceOf(int track, std::initializer_list<Finisher> order) {
    SeasonRaceRecord r{};
    r.track = track;
    // The literal is split because a hex escape takes in every hex digit that follows, so "\x83F"
    // would swallow the F. The dialog is expected to show byte 0x83 as the degree sign 0xB0.
    std::snprintf(r.weather, sizeof r.weather, "Sunny 70\x83"
                                               "F");
    r.raceLaps = 10;
    // Milliseconds: 754321 is 12 minutes and 34.321 seconds, shown as "12:34.3". The margin of 500
    // is shown as ".500" in the same way.
    r.winnerTime = 754321;
    r.winnerAverageLap = kSeasonNoLap;
    r.margin = 500;
    r.cautions = 2;
    r.cautionLaps = -1; // 65535 laps as the record's 16 bits hold them
    r.leadChanges = 3;
    // Starts at 1 and rises to the largest laps led in the order, so a led value of -1 cannot pull
    // it down.
    r.mostLapsLed = 1;
    int n = 0;
    for (const Finisher& f : order) {
        // The position in the list is the finishing position; nothing else in the record states
        // it.
        r.entries[n++] = {f.car, f.start, f.laps, f.led, f.reason, 0};
        r.mostLapsLed = uint8_t(std::max<int>(r.mostLapsLed, f.led));
    }
    return r;
}

// Two circuits, a calendar of two races, a roster of four cars and a season
// file written by the season code: the shell's 11943 bytes, then the season.
class SeasonDialogs : public HomeTree {
  protected:
    // The circuit files and the calendar must be in place before the scan and the calendar load
    // read them, and the season file must be written before its standings can be loaded.
    void SetUp() override {
        HomeTree::SetUp();
        uiQtApp();
        winRegisterStringTable(resStringLookup);
        trackListReset();
        seasonReset();
        optReset();
        rosterReset();
        weekendReset();
        put("c/TRACKS/OVAL/OVAL.txt", "TNAME Oval\r\n");
        put("c/TRACKS/LAKEVIEW/LAKEVIEW.txt", "TNAME Lakeview\r\n");
        put("c/calendar", "2 19 0 3 OVAL 1995\r\n4 2 1 0 LAKEVIEW 1995\r\n");
        ASSERT_EQ(libInit(), 0);
        ASSERT_EQ(trackScanDirs(), 0);
        ASSERT_EQ(seasonLoadCalendar(), 0);
        const char* names[] = {"", "Pat Player", "Tomas Varga", "Ines Ruud"};
        // Slot 0 is left out, as the standings skip it for the pace car. The numbers come out as
        // 11, 21 and 31, so car 2 reads "#21" in the rows.
        for (int car = 1; car <= 3; ++car) {
            RosterDriver d;
            d.carNumber = car * 10 + 1;
            d.name = names[car];
            rosterSetDriver(car, d);
        }
        setOption(0, OPT_CAR_COUNT, 3);
        rosterSetCarSetCount(40);
        seasonBegin();
        writeSeasonFile(kSeasonFile);
        ASSERT_EQ(seasonLoadStandings(kSeasonFile), 0);
    }
    void TearDown() override {
        seasonReset();
        trackListReset();
        optReset();
        rosterReset();
        weekendReset();
        HomeTree::TearDown();
    }

    // The shell's step after a race: one more race run, its result written,
    // the standings read back.
    static void runRace(const SeasonRaceRecord& r) {
        // The count goes up before the result is handed over, so the first race is booked with the
        // count at 1. The schedule then shows a winner for race 0, since 0 is below 1. A failing
        // ASSERT here leaves this helper, not the test that called it.
        seasonSetRacesDone(seasonRacesDone() + 1);
        weekendState().phase = kPhaseRaceOver;
        ASSERT_EQ(seasonTakeRaceResult(r), 0);
        writeSeasonFile(kSeasonFile);
        // The standings dialog shows what was last read and loads nothing itself, so without this
        // read it would show the table from before the race.
        ASSERT_EQ(seasonLoadStandings(kSeasonFile), 0);
    }

    // Car 2 wins race 1 from the pole, the player second, car 3 out.
    static void runFirstRace() {
        runRace(raceOf(1, {{2, 1, 10, 7, 0}, {1, 3, 10, 3, 0}, {3, 2, 4, 0, kReasonGearbox}}));
    }
};

// Car 3 retired but still scores and counts as a top-5 and top-10 finish, because it is classified
// third. The points keep the two leading blanks that BuildRowTexts puts before them.
TEST_F(SeasonDialogs, StandingsRowsFollowThePoints) {
    runFirstRace();
    torvaSeasonStandings dialog(nullptr, *resDialog(22033));
    dialog.Create();
    ASSERT_EQ(dialog.ShownRows(), 3);
    EXPECT_EQ(dialog.RowTexts(0),
              (std::vector<std::string>{"1", "#21", "Tomas Varga", "  22", "1", "1", "1", "1"}))
        << "the winner: 20, the pole and the most laps led";
    EXPECT_EQ(dialog.RowTexts(1), (std::vector<std::string>{"2", "#11", "Pat Player", "  16", "0", "1", "1", "0"}));
    EXPECT_EQ(dialog.RowTexts(2), (std::vector<std::string>{"3", "#31", "Ines Ruud", "  14", "0", "1", "1", "0"}));
    EXPECT_TRUE(dialog.SummaryTexts().empty());
    dialog.Destroy();
}

TEST_F(SeasonDialogs, SeasonRaceResultSkipsThePaceCarAndBlanksDamagedValues) {
    // The pace car classified, a car outside the roster and a reason beyond
    // the table, as a damaged file would hold them.
    runRace(raceOf(0, {{2, 1, 10, 7, 0}, {kPaceCarSlot, 0, 10, 0, 0}, {200, 2, -3, 0, 77}, {3, 3, 4, -1, 4}}));
    // Entries are shown in stored order with the pace car dropped, and the rank counts the rows
    // shown: car 200 is the third entry but ranks 2.
    torvaSeasonRaceResult dialog(nullptr, *resDialog(22032), kSeasonFile, 0);
    dialog.Create();
    ASSERT_EQ(dialog.ShownRows(), 3);
    EXPECT_EQ(dialog.RowTexts(0),
              (std::vector<std::string>{"1", "1", "#21", "Tomas Varga", "10", "7", "Running", "22"}));
    EXPECT_EQ(dialog.RowTexts(1), (std::vector<std::string>{"2", "2", "", "", "0", "0", "", "0"}))
        << "car 200 and reason 77 blank, laps -3 as 0, no points outside the field";
    EXPECT_EQ(dialog.RowTexts(2), (std::vector<std::string>{"3", "3", "#31", "Ines Ruud", "4", "-1", "Gearbox", "0"}))
        << "the season's laps led as stored; the fourth entry is beyond the field of four";
    const std::vector<std::string> summary = {"Track - Lakeview",       "Weather - Sunny 70\xB0""F",
                                              "Number of laps - 10",    "Race time - 12:34.3",
                                              "Average speed - 0.000",  "Margin of victory - .500",
                                              "Caution flags - 2 / 65535 Laps", "# of lead changes - 3"};
    EXPECT_EQ(dialog.SummaryTexts(), summary);
    dialog.Destroy();
}

// With the season reset and a five-byte file there is nothing to list for race 3, yet the eight
// summary lines must still be there. The template is the second of the two layouts, so it gets
// exercised too.
TEST_F(SeasonDialogs, SeasonRaceResultOfAnUnreadableFileShowsNoCrash) {
    put(std::string("c/") + kSeasonFile, "short");
    seasonReset();
    torvaSeasonRaceResult dialog(nullptr, *resDialog(22052), kSeasonFile, 3);
    dialog.Create();
    EXPECT_EQ(dialog.ShownRows(), 0);
    EXPECT_EQ(dialog.SummaryTexts().size(), 8u);
    dialog.Destroy();
}

TEST_F(SeasonDialogs, ScheduleLines) {
    // The date's wording follows the system locale, so the search starts at the year rather than
    // comparing the whole line.
    EXPECT_NE(SeasonScheduleLine(0).find("1995\tOval\t****"), std::string::npos) << SeasonScheduleLine(0);
    EXPECT_NE(SeasonScheduleLine(1).find("\tLakeview\t****"), std::string::npos) << SeasonScheduleLine(1);
    // The calendar holds races 0 and 1, so 2 is the first index past its end; it and -1 give an
    // empty line without tabs.
    EXPECT_EQ(SeasonScheduleLine(2), "");
    EXPECT_EQ(SeasonScheduleLine(-1), "");
    runFirstRace();
    EXPECT_NE(SeasonScheduleLine(0).find("\tOval\tTomas Varga"), std::string::npos) << SeasonScheduleLine(0);
    EXPECT_NE(SeasonScheduleLine(1).find("\t****"), std::string::npos);
}

// The schedule's states as a season goes on: the selected race, whether its
// result can be opened, the first button's caption.
TEST_F(SeasonDialogs, ScheduleStates) {
    // The selection is the last race run, max(done - 1, 0): 0, 0 and 1 for these cases. The result
    // button needs the selected row to be below the count, and "Done" appears once the count
    // reaches the calendar's two races.
    const struct {
        int racesRun;
        int selected;
        bool resultEnabled;
        const char* next;
    } cases[] = {{0, 0, false, "&Next Race"}, {1, 0, true, "&Next Race"}, {2, 1, true, "Done"}};
    // The season carries over from case to case, so the cases must be in rising order of races
    // run; the inner loop adds just the races still lacking.
    for (const auto& c : cases) {
        while (seasonRacesDone() < c.racesRun) runFirstRace();
        torvaSelSeasonRaceDlg dialog(nullptr, *resDialog(22030), kSeasonFile);
        dialog.Create();
        auto* list = static_cast<TListBox*>(dialog.ChildWithId(521));
        auto* result = static_cast<TControl*>(dialog.ChildWithId(524));
        EXPECT_EQ(list->GetCount(), 2);
        EXPECT_EQ(list->GetSelIndex(), c.selected) << c.racesRun;
        EXPECT_EQ(result->isEnabled(), c.resultEnabled) << c.racesRun;
        EXPECT_EQ(static_cast<TControl*>(dialog.ChildWithId(IDOK))->GetText().toStdString(), c.next) << c.racesRun;
        dialog.Destroy();
    }
}

// A double click opens the result of a race run and nothing for a race to
// come; the selection decides the Race Result button.
TEST_F(SeasonDialogs, ScheduleOpensOnlyResultsOfRacesRun) {
    runFirstRace();
    torvaSelSeasonRaceDlg dialog(nullptr, *resDialog(22030), kSeasonFile);
    dialog.Create();
    auto* list = static_cast<TListBox*>(dialog.ChildWithId(521));
    int opened = 0;
    std::string firstRow;
    // Closes the result dialog the double click runs, noting what it shows.
    const auto closeResult = [&] {
        // The timer is queued before the double click, because opening the result blocks in its
        // modal loop until something ends it. The zero-delay call then fires inside that loop. If
        // no result dialog is up, it does nothing and the counter stays as it was.
        QTimer::singleShot(0, [&] {
            if (auto* shown = qobject_cast<torvaSeasonRaceResult*>(QApplication::activeModalWidget())) {
                ++opened;
                firstRow = shown->RowTexts(0).at(3);
                shown->EndDialog(IDOK);
            }
        });
    };
    list->SetSelIndex(1);
    dialog.SendCommand(521, kNotifySelChange);
    EXPECT_FALSE(dialog.ChildWithId(524)->isEnabled());
    closeResult();
    dialog.SendCommand(521, kNotifyDblClk);
    // No dialog opened, so no modal loop has run the queued timer. Handling events here uses it up
    // before the next double click queues its own.
    QApplication::processEvents();
    EXPECT_EQ(opened, 0) << "race 2 has not been run";
    list->SetSelIndex(0);
    dialog.SendCommand(521, kNotifySelChange);
    EXPECT_TRUE(dialog.ChildWithId(524)->isEnabled());
    closeResult();
    dialog.SendCommand(521, kNotifyDblClk);
    // The double click returned after the timer ended the dialog, so the counter is already up to
    // date without handling further events.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(firstRow, "Tomas Varga");
    dialog.Destroy();
}

} // namespace
