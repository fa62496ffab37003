// The championship's dialogs as the main window opens them: Next Session
// after a season's race opens the race schedule and then makes the next
// race's circuit current; the race result of a season race is the season
// race result read back from the season file, followed by the standings.
#include "shell/mainwin_testing.h"

#include "frontend/seasondlg.h"
#include "shell/app.h"
#include "shell/weekendflow.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/season.h"
#include "sim/season_testing.h"
#include "sim/weekend.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class MainWindowSeason : public MainWindowTree {
  protected:
    void SetUp() override {
        MainWindowTree::SetUp();
        seasonReset();
        optReset();
        rosterReset();
        weekendReset();
    }
    void TearDown() override {
        seasonReset();
        optReset();
        rosterReset();
        weekendReset();
        MainWindowTree::TearDown();
    }

    // A season of two races (Millbrook Oval, then Lakeview Park) in
    // "season.cmp" with its first race run.
    void seasonAfterItsFirstRace() {
        put("c/calendar", "2 19 0 3 OVAL 1995\r\n4 2 1 0 LAKE 1995\r\n");
        ASSERT_EQ(trackScanDirs(), 0);
        ASSERT_EQ(seasonLoadCalendar(), 0);
        setOption(0, OPT_CAR_COUNT, 3);
        rosterSetCarSetCount(40);
        seasonBegin();
        SeasonRaceRecord r{};
        r.track = seasonCalendar()[0].track;
        r.raceLaps = 10;
        r.winnerAverageLap = kSeasonNoLap;
        r.mostLapsLed = 10;
        r.entries[0] = {2, 1, 10, 10, 0, 0};
        r.entries[1] = {1, 2, 10, 0, 0, 0};
        r.entries[2] = {3, 3, 9, 0, 0, 0};
        seasonSetRacesDone(1);
        weekendState().phase = kPhaseRaceOver;
        ASSERT_EQ(seasonTakeRaceResult(r), 0);
        writeSeasonFile("season.cmp");
        ASSERT_EQ(seasonLoadStandings("season.cmp"), 0);
    }

    // The game's main window in the restored game type on a circuit, after
    // a race; Next Session, the dialog it opens closed.
    void nextSessionAfterARace(int32_t gameType, int track) {
        torvaApp app(steps);
        app.InitMainWindow();
        torvaWindow& window = *app.MainWindow();
        window.Create();
        trackSetCurrent(track);
        window.Flow().TakeRestored(gameType, kShellPhaseRaceOver);
        window.Flow().SetSavedGamePath(host("c/season.cmp").string());
        closeModal();
        window.SendCommand(112);
        QApplication::processEvents();
    }

    // Closes the modal dialog that opens next, noting its title.
    std::vector<std::string> shown;
    void closeModal() {
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            shown.push_back(dialog->windowTitle().toStdString());
            dialog->EndDialog(IDOK);
        });
    }
};

TEST_F(MainWindowSeason, NextSessionAfterASeasonRaceOpensTheScheduleThenTheNextCircuit) {
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    ASSERT_NO_FATAL_FAILURE(seasonAfterItsFirstRace());
    const int oval = seasonCalendar()[0].track, lake = seasonCalendar()[1].track;
    ASSERT_NE(oval, lake);
    nextSessionAfterARace(kGameChampionship, oval);
    EXPECT_EQ(shown, std::vector<std::string>{"Championship Season Race Schedule"});
    EXPECT_EQ(trackCurrent(), lake) << "the next race's circuit";
}

TEST_F(MainWindowSeason, SinglePlayerNextSessionAfterARaceOpensNoSchedule) {
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    ASSERT_NO_FATAL_FAILURE(seasonAfterItsFirstRace());
    nextSessionAfterARace(kGameSingleRace, seasonCalendar()[0].track);
    EXPECT_TRUE(shown.empty());
}

} // namespace
