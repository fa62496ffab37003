/*
 * Drives the standings windows without a real main window: a counting host takes its place, the
 * car and session modules are reset and filled with a three-car field, and commands and timer
 * ticks are sent by hand. Message box answers are scripted before the command that asks, and the
 * file dialog is replaced by a function. Expectations read the host's counters, the list and the
 * shared standings table, which TearDown resets so that no test sees another's rows.
 */
#include "frontend/standwin.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frontend/standtext.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/filedlg.h"
#include "platform/win/msgbox.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/carchain_testing.h"
#include "sim/racelink_testing.h"
#include "sim/roster.h"
#include "sim/session.h"
#include "sim/standtable.h"

namespace {

// Counts what the window asks; the accelerated race is over after
// `stepsToEnd` runs.
class FakeHost : public StandingsWindowHost {
  public:
    void accelerateStart() override { ++starts; }
    // The counter goes up before the comparison, so with stepsToEnd 7 the seventh call is the
    // first to answer true.
    bool accelerateStep() override { return ++steps >= stepsToEnd; }
    QString savedFolder() override { return QStringLiteral("/saved"); }
    void standingsCloseRequested() override { ++closeRequests; }
    int starts = 0, steps = 0, closeRequests = 0;
    int stepsToEnd = 1000;
};

// A race of 10 laps of three cars, the player (slot 2) second.
class StandingsWindow : public ::testing::Test {
  protected:
    // The modules are reset before the field is set up, since their state outlives a single test.
    // carCount is 4 although the chain links three cars, slots 1 to 3.
    void SetUp() override {
        uiQtApp();
        winRegisterStringTable(resStringLookup);
        winResetMessageBoxes();
        carResetModule();
        sessionReset();
        rosterReset();
        carSessionSetup().sessionType = kSessionRace;
        carSessionSetup().carCount = 4;
        carSessionSetup().playerSlot = 2;
        session().raceLaps = 10;
        linkCarChains({1, 2, 3});
        for (int slot : {1, 2, 3}) raceCar(slot)->lapsToGo = 10;
        // The ring of cars on the track.
        raceCar(1)->activeAhead = raceCar(3);
        // Ahead of 3 runs 2 and ahead of 2 runs 1, while the leader has the last car ahead of it,
        // which closes the ring.
        raceCar(3)->activeAhead = raceCar(2);
        raceCar(2)->activeAhead = raceCar(1);
        raceRoots().activeAnchor = raceCar(1);
    }
    void TearDown() override {
        // The Save As test installs a function that refers to its own local path, so it may not
        // stay behind for a later test.
        uiSetFileDialogBackEnd({});
        winResetMessageBoxes();
        carResetModule();
        sessionReset();
        standingsTableReset();
    }
    // Calls the handler directly, so the number of ticks is exact and no test waits for the real
    // timer.
    void tick(PRaceStandingsWindow& w, int times) {
        for (int i = 0; i < times; ++i) w.EvTimer(idStandingsTimer);
    }
    TButton* button(TWindow& w, int id) { return static_cast<TButton*>(w.ChildWithId(id)); }
    FakeHost host;
};

TEST_F(StandingsWindow, OpensOnTheFieldWithThePlayerSelected) {
    PRaceStandingsWindow w(nullptr, host);
    w.Create();
    ASSERT_EQ(w.List()->GetCount(), 3);
    // Row 1 counting from 0: the player's car is second in the chain.
    EXPECT_EQ(w.List()->GetSelIndex(), 1);
    EXPECT_TRUE(w.List()->GetString(0).startsWith(" 1\t#"));
    EXPECT_TRUE(button(w, idAccelerateTime)->IsWindowEnabled());
    EXPECT_FALSE(w.CloseRequested());
}

TEST_F(StandingsWindow, AccelerateTimeRunsTheRaceToItsEndAndCloses) {
    host.stepsToEnd = 7;
    PRaceStandingsWindow w(nullptr, host);
    w.Create();

    winScriptMessageBoxAnswer(winIdNo);
    w.SendCommand(idAccelerateTime);
    EXPECT_FALSE(w.Accelerating()) << "No changes nothing";
    EXPECT_EQ(host.starts, 0);
    tick(w, 2);
    EXPECT_EQ(host.steps, 0);

    winScriptMessageBoxAnswer(winIdYes);
    w.SendCommand(idAccelerateTime);
    ASSERT_TRUE(w.Accelerating());
    EXPECT_EQ(host.starts, 1);
    EXPECT_TRUE(button(w, idAccelerateTime)->isHidden());
    EXPECT_FALSE(button(w, idDecelerateTime)->isHidden());
    tick(w, 2);
    EXPECT_EQ(host.steps, 6) << "three runs a tick";
    EXPECT_EQ(host.closeRequests, 0);
    tick(w, 1);
    EXPECT_EQ(host.steps, 7) << "no run after the session is over";
    EXPECT_TRUE(w.CloseRequested());
    EXPECT_EQ(host.closeRequests, 1);
    // accelerating_ is still true at this point; the finished flag is what keeps later ticks from
    // running the race.
    tick(w, 3);
    EXPECT_EQ(host.steps, 7);
}

TEST_F(StandingsWindow, DecelerateStopsTheRunsAndTheCarStaysOut) {
    PRaceStandingsWindow w(nullptr, host);
    w.Create();
    winScriptMessageBoxAnswer(winIdYes);
    w.SendCommand(idAccelerateTime);
    tick(w, 1);
    w.SendCommand(idDecelerateTime);
    tick(w, 5);
    EXPECT_EQ(host.steps, 3);
    EXPECT_EQ(host.starts, 1);
    EXPECT_FALSE(button(w, idAccelerateTime)->isHidden());
}

TEST_F(StandingsWindow, AccelerateIsOffInTwoPlayerAndUnderTheChequeredFlag) {
    {
        session().shownFlag = kFlagChequered;
        PRaceStandingsWindow w(nullptr, host);
        w.Create();
        EXPECT_FALSE(button(w, idAccelerateTime)->IsWindowEnabled());
        EXPECT_EQ(w.FlagBitmap(), 9094);
    }
    session().shownFlag = kFlagYellow;
    // The link has to exist before Create, because SetupWindow asks once whether two are playing
    // and keeps the answer.
    RecordingLink link(NetRole::Host);
    PRaceStandingsWindow w(nullptr, host);
    w.Create();
    EXPECT_FALSE(button(w, idAccelerateTime)->IsWindowEnabled());
    EXPECT_EQ(w.FlagBitmap(), 9093);
    tick(w, 5);
    EXPECT_FALSE(w.CloseRequested());
    link.role = NetRole::Single; // the link has ended
    // The window still remembers a two-player race while the link now says single, and that
    // mismatch is what asks for the close.
    tick(w, 1);
    EXPECT_TRUE(w.CloseRequested());
    EXPECT_EQ(host.steps, 0);
}

TEST_F(StandingsWindow, SaveAsWritesTheReportOrSaysItCouldNot) {
    char pattern[] = "/tmp/torva-stn-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    PRaceStandingsWindow w(nullptr, host);
    w.Create();
    const std::string path = (dir / "race.stn").string();
    uiSetFileDialogBackEnd([&](const FileDialogRequest& r) -> std::optional<QString> {
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.defaultExtension, "stn");
        EXPECT_EQ(r.directory, "/saved");
        return QString::fromStdString(path);
    });
    w.SendCommand(cmStandingsSaveAs);
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, StandingsReport(standingsTable(), 3, {}));
    EXPECT_TRUE(winMessageBoxLog().empty());

    // The missing folder makes the write fail; the check above that the log is empty shows that
    // the one message counted next belongs to this attempt.
    EXPECT_FALSE(w.SaveReport(QString::fromStdString((dir / "no such folder" / "race.stn").string())));
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].text, "The standings file could not be written. The standings were not saved.");
    std::filesystem::remove_all(dir);
}

TEST_F(StandingsWindow, OkAndCloseAskTheHost) {
    PRaceStandingsWindow w(nullptr, host);
    w.Create();
    w.SendCommand(idStandingsOk);
    EXPECT_EQ(host.closeRequests, 1);
    w.close(); // the close box asks too, and destroys nothing itself
    EXPECT_EQ(host.closeRequests, 2);
    EXPECT_TRUE(w.IsCreated());
}

TEST_F(StandingsWindow, QualifyingListsTheSessionTimes) {
    carSessionSetup().sessionType = kSessionTimedQual;
    raceCar(1)->sessionTime = 61000;
    // A car without a time is still listed, so the count stays 3 and the player keeps a row to be
    // selected.
    raceCar(2)->sessionTime = kNoTime;
    PQualifyStandingsWindow w(nullptr, host);
    w.Create();
    ASSERT_EQ(w.List()->GetCount(), 3);
    EXPECT_EQ(w.List()->GetSelIndex(), 1);
    EXPECT_EQ(standingsTable().rows[0].sessionTime, 61000);
}

} // namespace
