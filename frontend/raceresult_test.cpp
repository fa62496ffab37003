/*
 * Checks the texts and layout of a race result on their own, then the dialog that shows them. The
 * layout tests call the column, summary and reason functions directly and compare the answers with
 * figures worked out by hand. The dialog tests fill the global car, session and roster data,
 * create the dialog from its template and read back its rows, summary and result code. That data
 * outlives a test, so the dialog tests begin with resets.
 */
#include "frontend/raceresult.h"

#include <gtest/gtest.h>

#include "platform/ui/app.h"
#include "platform/win/strings.h"
#include "resources/dialogs.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/carchain_testing.h"
#include "sim/racelink_testing.h"
#include "sim/roster.h"
#include "sim/session.h"
#include "sim/standtable.h"

namespace {

TEST(RaceResultLayout, ColumnsOfEachKind) {
    // A table window at x 20, 567 pixels wide: 560 usable.
    const auto race = ResultColumns(ResultKind::race, 20, 567);
    // The size is asserted, not merely expected, because the lines below index the vector and a
    // shorter one would be read past its end.
    ASSERT_EQ(race.size(), 9u);
    EXPECT_EQ(race[0].left, 20);
    EXPECT_EQ(race[0].right, 20);
    EXPECT_EQ(race[1].left, 20);         // 0 %
    EXPECT_EQ(race[1].right, 20 + 44);   // 8 % of 560 = 44.8, cut
    EXPECT_EQ(race[1].middle, 20 + 22);
    EXPECT_EQ(race[4].left, 20 + 151);   // 27 % = 151.2
    EXPECT_EQ(race[4].right, 20 + 280);  // 50 %
    // Half of the whole-pixel width, (280 - 151) / 2 = 64.5, loses its fraction.
    EXPECT_EQ(race[4].middle, 20 + 151 + 64);
    EXPECT_EQ(race[7].right, 20 + 554);  // 99 % = 554.4
    EXPECT_EQ(race[8].left, 20 + 560);

    const auto season = ResultColumns(ResultKind::seasonRace, 20, 567);
    ASSERT_EQ(season.size(), 10u);
    // The two season kinds round to the nearest pixel where the race kind cuts: 33.6 gives 34
    // here, while 44.8 gave 44 above.
    EXPECT_EQ(season[1].right, 20 + 34);  // 6 % = 33.6, rounded
    EXPECT_EQ(season[2].left, 20 + 39);   // 7 % = 39.2
    EXPECT_EQ(season[7].right, 20 + 470);       // 84 % = 470.4
    EXPECT_EQ(season[7].middle, 20 + 381 + 44); // 68 % = 380.8 -> 381
    EXPECT_EQ(season[8].left, 20 + 476);        // 85 % = 476
    EXPECT_EQ(season[8].right, 20 + 554);
    EXPECT_EQ(season[9].left, 20 + 560);

    const auto standings = ResultColumns(ResultKind::seasonStandings, 20, 567);
    ASSERT_EQ(standings.size(), 10u);
    EXPECT_EQ(standings[3].left, 20 + 90);    // 16 % = 89.6, rounded
    EXPECT_EQ(standings[3].right, 20 + 274);  // 49 % = 274.4
    EXPECT_EQ(standings[4].left, 20 + 280);   // 50 %
    EXPECT_EQ(standings[8].left, 20 + 504);   // 90 %
    EXPECT_EQ(standings[8].middle, 20 + 504 + 25);
}

TEST(RaceResultLayout, SummaryTexts) {
    winRegisterStringTable(resStringLookup);
    RaceSummary s;
    s.track = "Lakeview";
    // The literal is split after \xB0 because a hex escape takes in every hex digit that follows,
    // and F is one.
    s.weather = "Sunny 70\xB0""F";
    s.laps = 20;
    s.raceTime = 754321; // 12:34.3
    // Speed and margin are in thousandths: 132925 reads 132.925, and 500 reads .500 with no zero
    // before the point.
    s.speed = 132925;
    s.margin = 500;
    s.cautions = 2;
    s.cautionLaps = 7;
    s.leadChanges = 4;
    const std::vector<std::string> want = {
        "Track - Lakeview",       "Weather - Sunny 70\xB0""F",       "Number of laps - 20",
        "Race time - 12:34.3",    "Average speed - 132.925",        "Margin of victory - .500",
        "Caution flags - 2 / 7 Laps", "# of lead changes - 4"};
    EXPECT_EQ(RaceSummaryTexts(s), want);

    struct Case {
        int32_t raceTime, margin;
        const char* time;
        const char* marginText;
    };
    // Times are in milliseconds and the tenths are cut: 3723456 is 1 h, 2 min and 3.456 s, shown
    // as 03.4, and 59999 stays at 59.9 instead of rounding up to a minute.
    const Case cases[] = {
        {3723456, 1786, "Race time - 1:2:03.4", "Margin of victory - 1.786"}, // hours: minutes without a zero
        {59999, -1, "Race time - 0:59.9", "Margin of victory - None"},       // no two finishers
        {0, 0, "Race time - 0:00.0", "Margin of victory - .000"},
    };
    for (const Case& c : cases) {
        s.raceTime = c.raceTime;
        s.margin = c.margin;
        const auto texts = RaceSummaryTexts(s);
        EXPECT_EQ(texts[3], c.time) << c.raceTime;
        EXPECT_EQ(texts[5], c.marginText) << c.margin;
    }
    EXPECT_STREQ(ResultReasonText(5), "Oil pump");
    EXPECT_STREQ(ResultReasonText(18), "DNS");
    // The number after DNS gives an empty string and not null; EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(ResultReasonText(19), "");
}

// The dialog over a classification that holds the pace car and a row a
// damaged table would give.
TEST(RaceResultDialog, ThePaceCarIsNotShownAndThePlacesCloseUp) {
    // The application object comes first because Qt widgets cannot be built without one.
    uiQtApp();
    winRegisterStringTable(resStringLookup);
    carResetModule();
    sessionReset();
    rosterReset();
    carSessionSetup().sessionType = kSessionRace;
    carSessionSetup().carCount = 4;
    // The laps a car has done are counted from this figure: 5 less its lapsToGo.
    session().raceLaps = 5;
    // The rows stand in the same order as the chain linked below: slot 2 leads, the pace car is
    // second and slot 3 is third.
    const struct {
        int slot;
        int32_t lapsToGo, lapsLed;
        uint32_t reason;
    } cars[] = {{2, 0, 5, kReasonRunning}, {kPaceCarSlot, 0, 0, kReasonRunning}, {3, 2, -1, kReasonGearbox}};
    linkCarChains({2, kPaceCarSlot, 3});
    for (const auto& c : cars) {
        CarRecord* car = raceCar(c.slot);
        car->lapsToGo = c.lapsToGo;
        car->lapsLed = c.lapsLed;
        car->reasonOut = c.reason;
    }
    RosterDriver d;
    d.carNumber = 7;
    d.name = "Tomas Varga";
    rosterSetDriver(3, d);

    const ui::DialogTemplate* tmpl = resDialog(22031);
    ASSERT_NE(tmpl, nullptr);
    torvaRaceResult dialog(nullptr, *tmpl);
    dialog.Create();
    ASSERT_EQ(dialog.ShownRows(), 2);
    // Slot 3 still has 2 of the 5 laps to go, so it shows 3 laps done; its number and name come
    // from the roster entry set above.
    EXPECT_EQ(dialog.RowTexts(1), (std::vector<std::string>{"2", "3", "#7", "Tomas Varga", "3", "0", "Gearbox"}))
        << "second place (the pace car skipped), third in the timing order, laps led -1 shown as 0";
    // An index past the shown rows gives an empty list.
    EXPECT_EQ(dialog.RowTexts(2), std::vector<std::string>{});
    EXPECT_EQ(dialog.SummaryTexts().size(), 8u);
    EXPECT_EQ(dialog.SummaryTexts()[2], "Number of laps - 5");
    dialog.Destroy();
    carResetModule();
    sessionReset();
    standingsTableReset();
}

// In a two-player session the result closes itself when the link ends; in
// a single-player game it waits for OK.
TEST(RaceResultDialog, ClosesByItselfWhenTheLinkEnds) {
    uiQtApp();
    winRegisterStringTable(resStringLookup);
    carResetModule();
    sessionReset();
    const ui::DialogTemplate* tmpl = resDialog(22031);
    ASSERT_NE(tmpl, nullptr);
    {
        torvaRaceResult single(nullptr, *tmpl);
        single.Create();
        // The handler is called directly, so the test does not wait for a real timer.
        single.EvTimer(111);
        EXPECT_EQ(single.Result(), 0) << "no link: the dialog stays";
        single.Destroy();
    }
    // The link is made after the single-player dialog is gone and before the second one is
    // created, so only the second dialog meets a link. That difference decides the outcome, as
    // both dialogs face their last tick with no link up.
    RecordingLink link(NetRole::Joiner);
    torvaRaceResult dialog(nullptr, *tmpl);
    dialog.Create();
    dialog.EvTimer(111);
    EXPECT_EQ(dialog.Result(), 0) << "the link is up";
    link.role = NetRole::Single; // the link has ended
    dialog.EvTimer(111);
    EXPECT_EQ(dialog.Result(), IDOK);
    dialog.Destroy();
    standingsTableReset();
}

} // namespace
