#include "tools/racesim/racesim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs/dosfs.h"
#include "platform/pacer/pacer.h"
#include "sim/car.h"
#include "sim/physics.h"
#include "sim/raceloop.h"
#include "sim/racetick.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"
#include "support/timer.h"
#include "tools/mkdata/circuits_testing.h"
#include "tools/mkdata/mkdata.h"

namespace {

// The text a run printed.
std::string capture(const RaceSimOptions& options, int* rc, RaceSimPlayer* player = nullptr,
                    RaceSimTrace* trace = nullptr) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    *rc = racesimRun(options, out, err, player, trace);
    std::string text;
    for (std::FILE* f : {out, err}) {
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        std::fclose(f);
    }
    return text;
}

class RaceSim : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/torva-racesim-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home = pattern;
        std::FILE* sink = std::tmpfile();
        ASSERT_EQ(mkdataRun(mkdataSamplePaths(home), sink), 0);
        std::fclose(sink);
        resetAll();
    }
    void TearDown() override {
        resetAll();
        std::filesystem::remove_all(home);
    }
    static void resetAll() {
        raceLoopReset();
        timerReset();
        pacerReset();
        raceTickReset();
        carResetModule();
        worldReset();
        worldStepReset();
        physReset();
        trackFreeGeometry();
        fileReset();
        libReset();
        osReset();
        fsReset();
        errClear();
    }
    std::string home;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

RaceSimOptions race(const std::string& home, uint32_t seed) {
    RaceSimOptions o;
    o.home = home;
    o.track = "LAKEVIEW";
    o.cars = 20;
    o.laps = 10;
    o.seed = seed;
    o.csv = true;
    return o;
}

TEST_F(RaceSim, NineHundredTicksOnLakeviewAreThirtySecondsOfRaceClock) {
    int rc = 1;
    const std::string text = capture({home, "LAKEVIEW", 10, 900}, &rc);
    EXPECT_EQ(rc, 0) << text;
    EXPECT_NE(text.find("race clock: 30000 ms\n"), std::string::npos) << text;
    EXPECT_EQ(lines(text).size(), 12u) << text; // clock, heading, ten cars
}

// A ten-lap race of twenty runs to the flag: the leader on ten laps, every
// place once, every car on the lead lap or behind it and none out.
TEST_F(RaceSim, TenLapsOfLakeviewRunToTheFlag) {
    int rc = 1;
    const std::string text = capture(race(home, 1), &rc);
    ASSERT_EQ(rc, 0) << text;
    const std::vector<std::string> rows = lines(text);
    ASSERT_EQ(rows.size(), 21u) << text;
    EXPECT_EQ(rows[0], "session,pos,car,driver,laps,time_ms,best_ms,pits,status");
    std::set<int> cars;
    int32_t lastTime = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = fields(rows[i]);
        ASSERT_EQ(f.size(), 9u) << rows[i];
        EXPECT_EQ(f[0], "race");
        EXPECT_EQ(std::stoi(f[1]), static_cast<int>(i));
        cars.insert(std::stoi(f[2]));
        EXPECT_EQ(f[3], "");
        const int laps = std::stoi(f[4]);
        if (i == 1) {
            EXPECT_EQ(laps, 10) << rows[i];
        }
        EXPECT_GE(laps, 9) << rows[i];
        EXPECT_LE(laps, 10) << rows[i];
        if (laps == 10) {
            EXPECT_GE(std::stoi(f[5]), lastTime) << "the flag falls in race order: " << rows[i];
            lastTime = std::stoi(f[5]);
        }
        EXPECT_FALSE(f[6].empty()) << rows[i];
        EXPECT_EQ(f[8], "running");
    }
    EXPECT_EQ(cars.size(), 20u);
    EXPECT_EQ(*cars.begin(), 1);
    EXPECT_EQ(*cars.rbegin(), 20);
}

TEST_F(RaceSim, OneSeedRacesTheSameWayAndAnotherDiffers) {
    int rc = 1;
    const std::string first = capture(race(home, 1), &rc);
    ASSERT_EQ(rc, 0) << first;
    resetAll();
    const std::string again = capture(race(home, 1), &rc);
    ASSERT_EQ(rc, 0) << again;
    resetAll();
    const std::string other = capture(race(home, 7), &rc);
    ASSERT_EQ(rc, 0) << other;
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

// The pilot drives the player's car through its physics from a standing
// start on the grid, which stands past the line: the lap to the line, then
// a timed lap of the oval in three minutes of race clock; on the longer road
// circuit a lap takes about three minutes, and no wheel leaves the road on
// the way.
TEST_F(RaceSim, ThePilotLapsBothCircuits) {
    struct Row {
        const char* track;
        int32_t ticks;
    };
    for (const Row& row : {Row{"OVAL", 5400}, Row{"LAKEVIEW", 12600}}) {
        resetAll();
        int rc = 1;
        RaceSimPlayer player;
        RaceSimOptions options{home, row.track, 1, row.ticks};
        options.pilot = true;
        const std::string text = capture(options, &rc, &player);
        EXPECT_EQ(rc, 0) << text;
        EXPECT_GE(player.laps, 1) << row.track << "\n" << text;
        EXPECT_GT(player.topMph, 40) << row.track;
        EXPECT_EQ(player.offRoadSteps, 0) << row.track;
        char line[80];
        std::snprintf(line, sizeof line, "player: laps %d best %d:%02d.%03d top %d mph\n", int(player.laps),
                      int(player.bestMs / 60000), int(player.bestMs / 1000 % 60), int(player.bestMs % 1000),
                      int(player.topMph));
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
}

TEST_F(RaceSim, APilotWithoutALapShowsNoBestTime) {
    int rc = 1;
    RaceSimOptions options{home, "OVAL", 1, 300};
    options.pilot = true;
    const std::string text = capture(options, &rc);
    EXPECT_EQ(rc, 0) << text;
    EXPECT_NE(text.find("player: laps 0 best - top "), std::string::npos) << text;
}

// A weekend of twelve: practice, qualifying, warm-up and race, each table
// under its session's name. The race's grid, read from where the cars stand,
// is the qualifying order; each best lap qualifying prints is the car's best
// of the laps it ran there, and a car without one ran none better than its
// qualifying time.
TEST_F(RaceSim, AWeekendRacesFromTheQualifyingGrid) {
    RaceSimOptions options{home, "LAKEVIEW", 12};
    options.weekend = true;
    options.seed = 3;
    options.csv = true;
    RaceSimTrace trace;
    int rc = 1;
    const std::string text = capture(options, &rc, nullptr, &trace);
    ASSERT_EQ(rc, 0) << text;
    const std::vector<std::string> rows = lines(text);
    ASSERT_EQ(rows.size(), 1u + 4 * 12) << text;
    EXPECT_EQ(rows[0], "session,pos,car,driver,laps,time_ms,best_ms,pits,status");
    const char* const sessions[] = {"practice", "qualify", "warmup", "race"};
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(fields(rows[i])[0], sessions[(i - 1) / 12]) << rows[i];

    ASSERT_EQ(trace.rows.size(), 48u);
    std::vector<int32_t> qualifying;
    for (const RaceSimRow& row : trace.rows) {
        if (row.session != "qualify") continue;
        qualifying.push_back(row.car);
        int32_t best = -1;
        for (const RaceSimLap& lap : trace.laps)
            if (lap.session == "qualify" && lap.car == row.car && (best < 0 || lap.ms < best)) best = lap.ms;
        if (row.bestMs >= 0) {
            EXPECT_EQ(row.bestMs, best) << "car " << row.car;
            EXPECT_EQ(row.timeMs, row.bestMs) << "car " << row.car;
        } else if (best >= 0) {
            EXPECT_GE(best, row.timeMs) << "car " << row.car;
        }
    }
    EXPECT_EQ(trace.grid, qualifying);
    int practiceLaps = 0;
    for (const RaceSimLap& lap : trace.laps) practiceLaps += lap.session == "practice";
    EXPECT_GT(practiceLaps, 12) << "practice runs laps";
}

TEST_F(RaceSim, OneSessionAlone) {
    for (const char* session : {"practice", "qualify"}) {
        resetAll();
        RaceSimOptions options{home, "OVAL", 6, 2700};
        options.session = session;
        options.csv = true;
        int rc = 1;
        const std::string text = capture(options, &rc);
        ASSERT_EQ(rc, 0) << text;
        const std::vector<std::string> rows = lines(text);
        ASSERT_EQ(rows.size(), 7u) << text;
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(fields(rows[i])[0], session) << rows[i];
    }
}

TEST_F(RaceSim, MissingCircuitIsReported) {
    int rc = 0;
    const std::string text = capture({home, "NOWHERE", 3, 30}, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(text.find("no circuit NOWHERE"), std::string::npos) << text;
}

TEST(RaceSimArgs, CommandLinesOutsideTheRangesAreRefused) {
    struct Row {
        std::vector<const char*> args;
        bool ok;
    };
    const Row rows[] = {
        {{"racesim", "--home", "h", "--track", "OVAL"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--cars", "39", "--ticks", "0"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--cars", "40"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--cars", "0"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--ticks", "-1"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--ticks", "12x"}, false},
        {{"racesim", "--home", "h", "--track", "..\\OVAL"}, false},
        {{"racesim", "--home", "h", "--track", "TOOLONGNAME"}, false},
        {{"racesim", "--home", "h"}, false},
        {{"racesim", "--home", "h", "--track"}, false},
        {{"racesim", "--speed", "3"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--player", "auto"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--player", "joystick"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--laps", "10", "--seed", "2147483647", "--csv"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--laps", "0"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--seed", "-1"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--seed", "2147483648"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--session", "qualify"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--session", "practice", "--weekend"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--session", "warmup"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--session"}, false},
    };
    for (const Row& row : rows) {
        RaceSimOptions options;
        bool help = false;
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(racesimParseArgs(static_cast<int>(row.args.size()), row.args.data(), &options, &help, err), row.ok)
            << row.args.back();
        std::fclose(err);
    }
}

}  // namespace
