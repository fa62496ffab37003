// Race control on the sample data: each weekend's field is seeded from the
// clock, and a race under way can be run to its end without the player; the
// main window applies a garage setup named on the command line; the garage
// shows the car's tyres and fuel before any session and after a visit.
#include "shell/racecontrol.h"

#include "frontend/garage.h"

#include "platform/win/clock.h"
#include "presentation/carmodels.h"
#include "shell/mainwin_testing.h"
#include "sim/car.h"
#include "sim/physics.h"
#include "sim/roster.h"
#include "sim/setup.h"
#include "sim/setupfile.h"
#include "sim/options.h"
#include "sim/trackload.h"
#include "sim/weather.h"
#include "sim/weekend.h"
#include "support/fxmath.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

uint32_t clockNow = 0;
uint32_t manualClock() {
    return clockNow;
}

class SampleRace : public MainWindowTree {
  protected:
    void SetUp() override {
        MainWindowTree::SetUp();
        copySampleData();
        if (IsSkipped()) return;
        ASSERT_EQ(libInit(), 0);
        ASSERT_EQ(trackScanDirs(), 0);
    }
};

TEST_F(SampleRace, WeekendsStartedAtOtherTimesDrawOtherRandomNumbers) {
    winSetClock(manualClock);
    // The first number drawn after each weekend's load.
    const auto drawn = [](uint32_t now) {
        clockNow = now;
        GameRaceControl race;
        EXPECT_EQ(race.loadTrack(), 0);
        const uint32_t first = fxRandom();
        race.unloadTrack();
        return first;
    };
    const uint32_t a = drawn(1000), b = drawn(1001), again = drawn(1000);
    winSetClock(nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, again);
}

// The weather drawn when the circuit was chosen (and shown in the track
// pane) is the one the weekend races in: the load draws no other.
TEST_F(SampleRace, TheLoadKeepsTheWeatherDrawnAtTheChoice) {
    setOption(0, OPT_WEATHER_TYPE, 0);
    ASSERT_EQ(setOption(0, OPT_TEMPERATURE, 550), 550);
    for (const char* folder : {"LAKEVIEW", "OVAL"}) {
        SCOPED_TRACE(folder);
        trackSetCurrent(trackFindDir(folder));
        ASSERT_EQ(trackLoadInfo(trackCurrent()), 0);
        const WeatherRecord chosen{812, 0, 0, 0x20000000, 0, 0};
        uint8_t packed[kWeatherRecordBytes];
        weatherPack(chosen, packed);
        ASSERT_EQ(weatherTake(packed, sizeof packed), 0);
        GameRaceControl race;
        ASSERT_EQ(race.loadTrack(), 0);
        EXPECT_EQ(weatherCurrent().temperature, 812);
        EXPECT_EQ(weatherCurrent().direction, 0x20000000);
        race.unloadTrack();
    }
    optReset();
    weatherReset();
}

// The race's set-up puts the kest body on a circuit of type 3 and the road
// body on any other, with standing wheels of the player's tyre maker.
TEST_F(SampleRace, TheCarsBodyFollowsTheCircuitsType) {
    std::string info = get("c/TRACKS/OVAL/OVAL.txt");
    const size_t at = info.find("TTYPE 1");
    ASSERT_NE(at, std::string::npos);
    put("c/TRACKS/OVAL/OVAL.txt", info.replace(at, 7, "TTYPE 3"));
    for (const auto& [folder, body] : {std::pair{"LAKEVIEW", "roadcar"}, std::pair{"OVAL", "kestcar"},
                                       std::pair{"LAKEVIEW", "roadcar"}}) {
        SCOPED_TRACE(folder);
        trackSetCurrent(trackFindDir(folder));
        ASSERT_EQ(trackLoadInfo(trackCurrent()), 0) << "as choosing the circuit reads it";
        GameRaceControl race;
        ASSERT_EQ(race.loadTrack(), 0);
        ASSERT_NE(carCurrentBody(), nullptr);
        EXPECT_STREQ(carCurrentBody()->name, body);
        const ObjSlot wheel = objChildSlot(objGetItem(carCurrentBody(), 0));
        EXPECT_EQ(objSlotModel(wheel).object, carWheelModel(1, rosterTireIndex(race.PlayerSlot()), 0));
        race.unloadTrack();
    }
}

// Accelerate Time: the player is out of the race with its reason, and the
// field races on.
TEST_F(SampleRace, ARaceFinishedWithoutThePlayerRunsOnWithThePlayerRetired) {
    GameRaceControl race;
    ASSERT_EQ(race.loadTrack(), 0);
    race.startSession(SessionStart::race);
    race.initSession();
    ASSERT_FALSE(race.playerOut());
    // A computer car: the player drives slot 1.
    const CarRecord* other = raceCar(2);
    ASSERT_NE(carSessionSetup().playerSlot, 2);
    const int32_t lapsToGo = other->lapsToGo;
    const int32_t distance = other->distance;
    race.finishWithoutPlayer();
    EXPECT_TRUE(race.playerOut());
    EXPECT_TRUE(race.playerOutcome().retired);
    EXPECT_TRUE(other->lapsToGo < lapsToGo || other->distance != distance);
    race.unloadTrack();
}

// Every session puts the player's car in a player state whose update takes
// the physics into the record (speed, steering), so the field, the flags
// and the race view see the car the player drives.
TEST_F(SampleRace, ThePlayersCarFollowsItsPhysicsInEverySession) {
    for (const SessionStart how : {SessionStart::practice, SessionStart::qualifying, SessionStart::race}) {
        SCOPED_TRACE(int(how));
        GameRaceControl race;
        ASSERT_EQ(race.loadTrack(), 0);
        race.startSession(how);
        race.initSession();
        CarRecord* player = raceRoots().player;
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(carInState(player, kStatePlayer));
        PlayerCarPhysics& p = physCar();
        p.speed = 6400;
        p.steer = 900;
        player->update(player);
        EXPECT_EQ(player->speed, 6400 * 500 / 64);
        EXPECT_EQ(player->steerAngle, 900 * 65536);
        race.unloadTrack();
    }
}

// A setup file naming a circuit: that circuit is chosen, loaded, and the
// file's setup is on the car; one naming no installed circuit keeps the
// current one and says so.
TEST_F(SampleRace, ACommandLineSetupChoosesItsCircuitAndStaysOnTheCar) {
    const auto writeSetup = [&](const char* file, const char* track) {
        SetupRecord record = setupRecordCurrent();
        std::strcpy(record.comment, "From the command line");
        std::strncpy(record.trackName, track, kSetupTrackNameMax);
        uint8_t bytes[kSetupRecordBytes];
        setupRecordToBytes(record, bytes);
        std::ofstream(host(file), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes), kSetupRecordBytes);
        return host(file).string();
    };
    const std::string second = trackDisplayName(1);
    {
        torvaWindow window("ZOLT Zaruzu", steps);
        window.SetCommandLineSetup(writeSetup("c/mine.stg", second.c_str()));
        window.Create();
        EXPECT_EQ(trackCurrent(), 1);
        EXPECT_STREQ(setupGetComment(), "From the command line");
        EXPECT_TRUE(winMessageBoxLog().empty());
        window.Destroy();
    }
    setupRecordReset();
    {
        torvaWindow window("ZOLT Zaruzu", steps);
        window.SetCommandLineSetup(writeSetup("c/other.stg", "Nowhere Park"));
        window.Create();
        EXPECT_EQ(trackCurrent(), 0);
        ASSERT_EQ(winMessageBoxLog().size(), 1u);
        EXPECT_EQ(winMessageBoxLog()[0].caption, "Unknown Track");
        EXPECT_STREQ(setupGetComment(), "From the command line");
        window.Destroy();
    }
    setupRecordReset();
}

// What the garage shows: the temperature columns and hot pressures as the
// dialog writes them, the fuel spin as it reads.
struct GarageShows {
    QString temps[3][4];
    QString hot[4];
    int fuel;
};
GarageShows garageShows() {
    torvaGarageDlg dlg(nullptr);
    dlg.Create();
    GarageShows s{};
    const auto text = [&](int id) { return static_cast<TControl*>(dlg.ChildWithId(id))->GetText(); };
    for (int c = 0; c < 4; ++c) {
        for (int col = 0; col < 3; ++col) s.temps[col][c] = text(torvaGarageDlg::idTempOuter + 4 * col + c);
        s.hot[c] = text(torvaGarageDlg::idHotPressure + c);
    }
    s.fuel = int(static_cast<SpinControl*>(dlg.ChildWithId(torvaGarageDlg::idFuel))->GetValue());
    dlg.Destroy();
    return s;
}

// Before any session the garage shows new tyres at 150 deg F, the hot
// pressures the cold ones give and the setup's fuel.
TEST_F(SampleRace, TheGarageShowsTheCarBeforeAnySession) {
    GameRaceControl race;
    ASSERT_EQ(race.loadTrack(), 0);
    const GarageShows s = garageShows();
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        for (int col = 0; col < 3; ++col) EXPECT_EQ(s.temps[col][c], "150");
        EXPECT_EQ(s.hot[c].toInt(), physHotPressure(c));
        EXPECT_GT(s.hot[c].toInt(), setupGetPressure(c)) << "warmer than the air";
    }
    EXPECT_EQ(s.fuel, setupGetFuel() / 100);
    EXPECT_GT(s.fuel, 1);
    race.unloadTrack();
}

// Closing the garage puts the car back on new tyres and a full tank of the
// setup, except in the race phase, where the car stands on its grid place.
TEST_F(SampleRace, ClosingTheGarageResetsTheCarOutsideTheRacePhase) {
    struct Case {
        int32_t phase;
        const char* temp;
        int fuel;
    };
    for (const Case& c : {Case{kPhasePractice, "150", 22}, Case{kPhaseQualify, "150", 22}, Case{kPhaseRace, "230", 10}}) {
        SCOPED_TRACE(c.phase);
        GameRaceControl race;
        ASSERT_EQ(race.loadTrack(), 0);
        race.startSession(SessionStart::practice);
        race.initSession();
        setupSetFuel(2200);
        // Some laps run: hot tyres and a light tank.
        PlayerCarPhysics& p = physCar();
        for (PhysWheelState& w : p.wheel) w.inner = w.middle = w.outer = (230 + 459) * 32;
        p.fuel = 320 * 65536;
        race.garageClosed(c.phase, false);
        const GarageShows s = garageShows();
        for (int c4 = 0; c4 < 4; ++c4) EXPECT_EQ(s.temps[1][c4], c.temp) << c4;
        EXPECT_EQ(s.fuel, c.fuel);
        race.unloadTrack();
    }
    setupReset();
}

// The main window's Garage before any session: the circuit is loaded for
// it, so the dialog shows its default setup on new tyres.
TEST_F(SampleRace, TheMainWindowsGarageShowsTheCircuitsCarBeforeAnySession) {
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    QString temp, comment;
    int fuel = 0;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<torvaGarageDlg*>(QApplication::activeModalWidget());
        if (!dlg) return;
        temp = static_cast<TControl*>(dlg->ChildWithId(torvaGarageDlg::idTempMiddle))->GetText();
        comment = static_cast<TControl*>(dlg->ChildWithId(torvaGarageDlg::idComment))->GetText();
        fuel = int(static_cast<SpinControl*>(dlg->ChildWithId(torvaGarageDlg::idFuel))->GetValue());
        dlg->EndDialog(IDCANCEL);
    });
    window.SendCommand(111);
    EXPECT_EQ(temp, "150");
    EXPECT_EQ(fuel, setupGetFuel() / 100);
    EXPECT_GT(fuel, 1);
    EXPECT_EQ(comment, QString::fromLatin1(setupGetComment()));
    window.Destroy();
    setupRecordReset();
}

} // namespace
