#include "tools/racesim/racesim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "input_sound/sndcall.h"
#include "input_sound/sndmgr.h"
#include "platform/audio/output.h"
#include "platform/audio/wavfile.h"
#include "platform/fs/dosfs.h"
#include "platform/pacer/pacer.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/pacecar.h"
#include "sim/physics.h"
#include "sim/raceloop.h"
#include "sim/racetick.h"
#include "sim/roster.h"
#include "sim/season.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/file.h"
#include "support/handover.h"
#include "support/lib.h"
#include "support/os.h"
#include "support/timer.h"
#include "tools/mkdata/circuits_testing.h"
#include "tools/mkdata/mkdata.h"
#include "tools/racesim/pty_testing.h"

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
    static void resetAll() { racesimReset(); }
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

// The lines a race printed, its results alone: the lines counting the
// cautions and the incidents, which follow the race's rows, are checked and
// taken off.
constexpr const char* kNoCautions = "cautions: 0, laps under caution: 0";
std::vector<std::string> resultLines(const std::string& text) {
    std::vector<std::string> out = lines(text);
    EXPECT_GE(out.size(), 2u) << text;
    if (out.size() < 2) return out;
    EXPECT_EQ(out.back().rfind("incidents: ", 0), 0u) << text;
    out.pop_back();
    EXPECT_EQ(out.back().rfind("cautions: ", 0), 0u) << text;
    out.pop_back();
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

// (Practice: a race's clock starts again at the leader's first crossing.)
TEST_F(RaceSim, NineHundredTicksOnLakeviewAreThirtySecondsOfRaceClock) {
    int rc = 1;
    RaceSimOptions o{home, "LAKEVIEW", 10, 900};
    o.session = "practice";
    const std::string text = capture(o, &rc);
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
    const std::vector<std::string> rows = resultLines(text);
    ASSERT_EQ(rows.size(), 21u) << text;
    EXPECT_EQ(rows[0], "session,pos,car,driver,laps,time_ms,best_ms,pits,status");
    std::set<int> cars;
    std::set<std::string> drivers;
    int32_t lastTime = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = fields(rows[i]);
        ASSERT_EQ(f.size(), 9u) << rows[i];
        EXPECT_EQ(f[0], "race");
        EXPECT_EQ(std::stoi(f[1]), static_cast<int>(i));
        cars.insert(std::stoi(f[2]));
        EXPECT_EQ(f[3], rosterDriverName(std::stoi(f[2]))) << "the roster's driver of the car";
        drivers.insert(f[3]);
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
        EXPECT_EQ(f[7], "0") << "ten laps are within a tank: " << rows[i];
        EXPECT_EQ(f[8], "running");
    }
    EXPECT_EQ(cars.size(), 20u);
    EXPECT_EQ(drivers.size(), 20u);
    EXPECT_EQ(drivers.count(""), 0u);
    EXPECT_EQ(*cars.begin(), 1);
    EXPECT_EQ(*cars.rbegin(), 20);
}

TEST_F(RaceSim, AFieldOfThirtyThreeHasThirtyThreeDrivers) {
    int rc = 1;
    RaceSimOptions o{home, "OVAL", 33, 60};
    o.csv = true;
    const std::string text = capture(o, &rc);
    ASSERT_EQ(rc, 0) << text;
    const std::vector<std::string> rows = resultLines(text);
    ASSERT_EQ(rows.size(), 34u) << text;
    std::set<std::string> drivers;
    for (size_t i = 1; i < rows.size(); ++i) drivers.insert(fields(rows[i])[3]);
    EXPECT_EQ(drivers.size(), 33u) << text;
    EXPECT_EQ(drivers.count(""), 0u) << text;
}

// Sixty laps of OVAL are more than a tank (stints of 40 to 55 laps): every
// car that finishes has stopped, and the same seed stops the same way.
TEST_F(RaceSim, SixtyLapsOfOvalStopEveryFinisher) {
    RaceSimOptions o{home, "OVAL", 20};
    o.laps = 60;
    o.csv = true;
    int rc = 1;
    RaceSimTrace trace;
    const std::string text = capture(o, &rc, nullptr, &trace);
    ASSERT_EQ(rc, 0) << text;
    ASSERT_EQ(trace.rows.size(), 20u) << text;
    for (const RaceSimRow& row : trace.rows) {
        if (row.status != "running") continue;
        EXPECT_GE(row.pits, 1) << "car " << row.car << "\n" << text;
        EXPECT_LE(row.pits, 2) << "car " << row.car << "\n" << text;
    }
    resetAll();
    EXPECT_EQ(capture(o, &rc), text);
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
// a timed lap - two minutes of race clock on the oval, three on the longer
// road circuit - at race speeds, and no wheel leaves the road on the way.
TEST_F(RaceSim, ThePilotLapsBothCircuits) {
    for (const char* track : {"OVAL", "LAKEVIEW"}) {
        resetAll();
        int rc = 1;
        RaceSimPlayer player;
        RaceSimOptions options{home, track, 1, 3600};
        options.pilot = true;
        const std::string text = capture(options, &rc, &player);
        EXPECT_EQ(rc, 0) << text;
        EXPECT_GE(player.laps, 1) << track << "\n" << text;
        EXPECT_GT(player.topMph, 150) << track;
        EXPECT_EQ(player.offRoadSteps, 0) << track;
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

// The world stepped inline, by a physics thread whose hand-over answers
// while spinning, or by one that sleeps at once: the same steps in the same
// order, so a seeded race of a full field gives the same results byte for
// byte.
TEST_F(RaceSim, InlineAndThreadedStepsRaceAlike) {
    struct Way {
        bool physicsThread;
        std::chrono::nanoseconds spin;
    };
    const Way ways[] = {{false, {}}, {true, StepHandOver::kDefaultSpin}, {true, std::chrono::nanoseconds{0}}};
    RaceSimOptions options = race(home, 5);
    options.track = "OVAL";
    options.cars = 33;
    options.laps = 4;
    std::vector<std::string> results;
    for (const Way& way : ways) {
        resetAll();
        raceLoopSetHandOverSpin(way.spin);
        options.physicsThread = way.physicsThread;
        int rc = 1;
        results.push_back(capture(options, &rc));
        ASSERT_EQ(rc, 0) << results.back();
    }
    EXPECT_EQ(resultLines(results[0]).size(), 34u) << results[0];
    EXPECT_EQ(results[1], results[0]) << "threaded, spinning";
    EXPECT_EQ(results[2], results[0]) << "threaded, sleeping";
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// --out saves exactly the CSV that --csv prints, beside the table on the
// output, and replaces an older file whole.
TEST_F(RaceSim, OutSavesTheCsvOfTheResults) {
    RaceSimOptions options = race(home, 3);
    options.laps = 2;
    int rc = 1;
    const std::string csv = capture(options, &rc);
    ASSERT_EQ(rc, 0) << csv;
    const std::string path = home + "/results.csv";
    std::ofstream(path) << "an older file, longer than nothing at all\n";
    resetAll();
    options.csv = false;
    options.out = path;
    const std::string table = capture(options, &rc);
    ASSERT_EQ(rc, 0) << table;
    EXPECT_EQ(table.rfind("race clock: ", 0), 0u) << table;
    // The file holds the CSV alone, without the cautions and incidents lines.
    const std::string file = fileText(path);
    EXPECT_EQ(csv.rfind(file + kNoCautions + "\nincidents: ", 0), 0u) << csv;
}

std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().string());
    return names;
}

// A target that cannot take a file is refused with its reason and nothing
// is left beside it.
TEST_F(RaceSim, AnOutTargetThatIsAFolderIsRefused) {
    std::filesystem::create_directory(home + "/results");
    const std::set<std::string> before = entries(home);
    RaceSimOptions options = race(home, 3);
    options.laps = 1;
    options.out = home + "/results";
    int rc = 0;
    const std::string text = capture(options, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(text.find("racesim: " + options.out + ": "), std::string::npos) << text;
    EXPECT_EQ(entries(home), before);
    EXPECT_TRUE(std::filesystem::is_empty(home + "/results"));
}

// With standard error on a terminal the race's progress is shown there, up
// to the leader's last lap, and erased before the end; the results on
// standard output carry none of it.
TEST_F(RaceSim, ProgressGoesToATerminalAndNotIntoTheResults) {
    TestTerminal terminal;
    if (!terminal.open()) GTEST_SKIP() << "no pseudo-terminal";
    RaceSimOptions options = race(home, 3);
    options.laps = 3;
    std::FILE* out = std::tmpfile();
    ASSERT_EQ(racesimRun(options, out, terminal.slave), 0);
    const std::string shown = terminal.drain();
    EXPECT_NE(shown.find("race  lap 0 of 3  ["), std::string::npos) << shown;
    EXPECT_NE(shown.find("race  lap 3 of 3  [####################]"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K");
    std::rewind(out);
    std::string results;
    for (int c; (c = std::fgetc(out)) != EOF;) results += static_cast<char>(c);
    std::fclose(out);
    EXPECT_EQ(results.find('\r'), std::string::npos);
    EXPECT_EQ(resultLines(results).size(), 21u) << results;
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
    const std::vector<std::string> rows = resultLines(text);
    ASSERT_EQ(rows.size(), 1u + 4 * 12) << text;
    EXPECT_EQ(rows[0], "session,pos,car,driver,laps,time_ms,best_ms,pits,status");
    const char* const sessions[] = {"practice", "qualify", "warmup", "race"};
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(fields(rows[i])[0], sessions[(i - 1) / 12]) << rows[i];

    ASSERT_EQ(trace.rows.size(), 48u);
    // Before the race each session's laps and best lap are the laps the car
    // ran in it; the warm-up's time is its best lap.
    std::vector<int32_t> qualifying;
    for (const RaceSimRow& row : trace.rows) {
        if (row.session == "race") continue;
        if (row.session == "qualify") qualifying.push_back(row.car);
        int32_t best = -1;
        int laps = 0;
        for (const RaceSimLap& lap : trace.laps) {
            if (lap.session != row.session || lap.car != row.car) continue;
            ++laps;
            if (best < 0 || lap.ms < best) best = lap.ms;
        }
        EXPECT_EQ(row.laps, laps) << row.session << " car " << row.car;
        EXPECT_EQ(row.bestMs, best) << row.session << " car " << row.car;
        if (row.session == "warmup") {
            EXPECT_EQ(row.timeMs, std::max(best, 0)) << "car " << row.car;
        }
    }
    EXPECT_EQ(trace.grid, qualifying);
    // A car that stayed in the pits keeps its predicted time, and the
    // prediction is a pace the field drives: none beats the weekend's
    // fastest lap by more than the spread of the field.
    int32_t fastest = -1;
    for (const RaceSimLap& lap : trace.laps)
        if (fastest < 0 || lap.ms < fastest) fastest = lap.ms;
    ASSERT_GT(fastest, 0);
    for (const RaceSimRow& row : trace.rows) {
        if (row.session != "qualify") continue;
        EXPECT_GT(row.timeMs, fastest * 49 / 50) << "car " << row.car;
    }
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

// A full field with arcade damage runs to the flag; each car is running or
// out with the word of its reason.
TEST_F(RaceSim, ArcadeDamageRaceEndsWithEveryCarRunningOrOutWithAReason) {
    RaceSimOptions o = race(home, 5);
    o.cars = 33;
    o.laps = 20;
    o.damage = 2;
    int rc = 1;
    const std::string text = capture(o, &rc);
    ASSERT_EQ(rc, 0) << text;
    const std::vector<std::string> rows = resultLines(text);
    ASSERT_EQ(rows.size(), 34u) << text;
    int out = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = fields(rows[i]);
        ASSERT_EQ(f.size(), 9u) << rows[i];
        EXPECT_FALSE(f[8].empty()) << rows[i];
        EXPECT_NE(f[8], "out") << rows[i];
        out += f[8] != "running" ? 1 : 0;
    }
    EXPECT_GT(out, 0) << text; // seed 5 retires cars from failures
}

// A season of three races over the calendar (the oval, the road circuit,
// the oval again): each race's rows, its cautions and incidents lines are followed by
// the standings, which
// hand out every race's 82 points of a field of six (20 down to 8, the pole
// and the most laps led), are sorted by points, and come out the same for
// the same seed. The season game saved after the last race reads back with
// the standings printed.
TEST_F(RaceSim, ASeasonPrintsTheStandingsAfterEachRace) {
    RaceSimOptions o;
    o.home = home;
    o.season = 3;
    o.cars = 6;
    o.laps = 2;
    o.csv = true;
    o.seasonOut = "season.cmp";
    int rc = 1;
    const std::string text = capture(o, &rc);
    ASSERT_EQ(rc, 0) << text;
    const std::vector<std::string> rows = lines(text);
    ASSERT_EQ(rows.size(), 1u + 3u * (6u + 2u + 6u) + 1u) << text; // two headings
    EXPECT_EQ(rows[0], "session,pos,car,driver,laps,time_ms,best_ms,pits,status");
    EXPECT_EQ(rows[9], "standings,race,pos,car,driver,points,wins,top5,top10,poles");
    size_t at = 1;
    for (int race = 1; race <= 3; ++race) {
        std::set<int> finishers;
        for (int i = 0; i < 6; ++i, ++at) {
            const std::vector<std::string> f = fields(rows[at]);
            ASSERT_EQ(f[0], "race") << rows[at];
            finishers.insert(std::stoi(f[2]));
        }
        EXPECT_EQ(finishers.size(), 6u);
        EXPECT_EQ(rows[at++], kNoCautions);
        EXPECT_EQ(rows[at++].rfind("incidents: ", 0), 0u);
        if (race == 1) ++at;
        int total = 0;
        int last = 1000;
        std::set<int> cars;
        for (int i = 0; i < 6; ++i, ++at) {
            const std::vector<std::string> f = fields(rows[at]);
            ASSERT_EQ(f.size(), 10u) << rows[at];
            EXPECT_EQ(f[0], "standings");
            EXPECT_EQ(std::stoi(f[1]), race);
            EXPECT_EQ(std::stoi(f[2]), i + 1);
            cars.insert(std::stoi(f[3]));
            EXPECT_EQ(f[4], rosterDriverName(std::stoi(f[3])));
            const int points = std::stoi(f[5]);
            EXPECT_LE(points, last) << rows[at];
            last = points;
            total += points;
        }
        EXPECT_EQ(total, 82 * race) << text;
        EXPECT_EQ(cars.size(), 6u);
    }
    std::vector<std::string> printed(rows.end() - 6, rows.end());
    seasonReset();
    ASSERT_EQ(seasonLoadCalendar(), 0);
    ASSERT_EQ(seasonLoadStandings(o.seasonOut.c_str()), 0) << "the season game holds the season";
    EXPECT_EQ(seasonRacesDone(), 3);
    ASSERT_EQ(seasonStandings().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const SeasonStanding& st = seasonStandings()[i];
        const std::vector<std::string> f = fields(printed[i]);
        EXPECT_EQ(std::stoi(f[3]), st.car) << printed[i];
        EXPECT_EQ(std::stoi(f[5]), st.points) << printed[i];
        EXPECT_EQ(std::stoi(f[6]), st.wins) << printed[i];
        EXPECT_EQ(std::stoi(f[9]), st.poles) << printed[i];
    }
    resetAll();
    EXPECT_EQ(capture(o, &rc), text) << "the same seed races the same season";
}

TEST_F(RaceSim, ASeasonLongerThanTheCalendarIsRefused) {
    RaceSimOptions o;
    o.home = home;
    o.season = 9;
    int rc = 0;
    const std::string text = capture(o, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(text.find("--season 9: the calendar holds 8 races"), std::string::npos) << text;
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
        {{"racesim", "--home", "h", "--track", "OVAL", "--sound-out", "r.wav", "--sound", "dsound"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--sound-out", "r.wav", "--sound", "mixer", "--crash-at", "0"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--sound", "mixer"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--crash-at", "0"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--sound", "sb16"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--crash-at", "-3"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--out", "results.csv"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--out"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--damage", "0"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--damage", "2"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--yellow", "on"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--yellow", "off"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--yellow", "1"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--pace-lap"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--pace-lap", "on"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--damage", "3"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--damage", "-1"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--player", "auto", "--damage-at", "5"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--damage-at", "-1"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--damage-at", "5s"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--session", "qualify"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--session", "practice", "--weekend"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--session", "warmup"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--session"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--save-at", "9000", "r.rac"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--ticks", "900", "--save-at", "899", "r.rac"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--ticks", "900", "--save-at", "900", "r.rac"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--save-at", "9000"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--save-at", "9000", "r.rac", "s.rac"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--save-at", "9000", "r.rac", "--weekend"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--load", "r.rac"}, true},
        {{"racesim", "--home", "h", "--track", "OVAL", "--load", "r.rac", "--session", "qualify"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--load", "r.rac", "--save-at", "1", "s.rac"}, false},
        {{"racesim", "--home", "h", "--season", "8", "--cars", "33", "--laps", "5", "--csv"}, true},
        {{"racesim", "--home", "h", "--season", "0"}, false},
        {{"racesim", "--home", "h", "--season", "41"}, false},
        {{"racesim", "--season", "2"}, false},
        {{"racesim", "--home", "h", "--season", "2", "--track", "OVAL"}, false},
        {{"racesim", "--home", "h", "--season", "2", "--weekend"}, false},
        {{"racesim", "--home", "h", "--season", "2", "--player", "auto"}, false},
        {{"racesim", "--home", "h", "--season", "2", "--load", "r.rac"}, false},
        {{"racesim", "--home", "h", "--season", "2", "--season-out", "s.cmp"}, true},
        {{"racesim", "--home", "h", "--season", "2", "--season-out"}, false},
        {{"racesim", "--home", "h", "--track", "OVAL", "--season-out", "s.cmp"}, false},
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

// The race as heard, mixed down to one channel around 0.
std::vector<double> heardRace(const WavData& wav) {
    std::vector<double> mono;
    for (size_t i = 0; i + static_cast<size_t>(wav.channels) <= wav.samples.size(); i += static_cast<size_t>(wav.channels)) {
        double sum = 0;
        for (int c = 0; c < wav.channels; ++c) sum += wav.samples[i + static_cast<size_t>(c)] - 128.0;
        mono.push_back(sum / wav.channels);
    }
    return mono;
}

// The period (in samples) that best repeats within one second from `second`:
// the engine's firing tone, the loudest periodic part of the race.
int enginePeriod(const std::vector<double>& s, double second) {
    const size_t at = static_cast<size_t>(second * kAudioRate);
    int best = 0;
    double bestScore = -1e300;
    for (int lag = 40; lag <= 240; ++lag) {
        double score = 0;
        for (size_t i = at; i < at + 6000; ++i) score += s[i] * s[i + static_cast<size_t>(lag)];
        if (score > bestScore) bestScore = score, best = lag;
    }
    return best;
}

double peak(const std::vector<double>& s, double from, double to) {
    double p = 0;
    for (size_t i = static_cast<size_t>(from * kAudioRate); i < static_cast<size_t>(to * kAudioRate); ++i)
        p = std::max(p, std::abs(s[i]));
    return p;
}

// Thirty seconds of the oval heard from the pilot's car: the engine climbs
// from idle as the car gets going, and a crash at tick 450 stands out.
TEST_F(RaceSim, TheRaceIsHeardFromThePlayersCar) {
    const std::string wavPath = home + "/race.wav";
    RaceSimOptions options;
    options.home = home;
    options.track = "OVAL";
    options.cars = 8;
    options.ticks = 900;
    options.pilot = true;
    options.soundOut = wavPath;
    options.crashTick = 450;
    int rc = 1;
    const std::string text = capture(options, &rc);
    ASSERT_EQ(rc, 0) << text;

    WavData wav;
    std::string why;
    ASSERT_TRUE(wavReadFile(wavPath, &wav, &why)) << why;
    EXPECT_EQ(wav.rate, 11025u);
    const std::vector<double> s = heardRace(wav);
    EXPECT_EQ(s.size(), 900u * 11025 / 30) << "exactly the race's thirty seconds";
    EXPECT_GT(peak(s, 0, 30), 20) << "not silent";

    const int idle = enginePeriod(s, 1.0), later = enginePeriod(s, 9.0);
    EXPECT_LT(later * 10, idle * 9) << "the engine's tone rises: period " << idle << " then " << later;
    EXPECT_GT(peak(s, 15.0, 15.5), 1.8 * peak(s, 13.0, 14.5)) << "the crash is a burst";
}

// The DirectSound back end plays the same race; without a player the race
// is heard from the leader.
TEST_F(RaceSim, TheOtherBackEndAndTheLeaderAreHeardToo) {
    const std::string wavPath = home + "/race.wav";
    RaceSimOptions options;
    options.home = home;
    options.track = "OVAL";
    options.cars = 4;
    options.ticks = 150;
    options.soundOut = wavPath;
    options.directSound = true;
    int rc = 1;
    const std::string text = capture(options, &rc);
    ASSERT_EQ(rc, 0) << text;
    WavData wav;
    ASSERT_TRUE(wavReadFile(wavPath, &wav, nullptr));
    const std::vector<double> s = heardRace(wav);
    ASSERT_EQ(s.size(), 150u * 11025 / 30);
    EXPECT_GT(peak(s, 1, 5), 10);
    EXPECT_EQ(getOption(0, OPT_SOUND_BACK_END), 0);
}

}  // namespace

// Yellow flags on a 33-car, 30-lap oval race with the pilot in the field
// (long enough for cars in trouble to bring out the yellow): over ten seeds
// cautions are declared, the pace car comes out ahead of the queue and
// the green flag ends cautions, the pace car keeps its speed caps and a
// seed races the same way twice; with yellow flags off there is never a
// caution. The line after the results counts them.
TEST_F(RaceSim, YellowFlagsBringOutThePaceCarAndTheGreenComesBack) {
    int cautions = 0;
    int paceLeadTicks = 0;
    int greens = 0;
    for (const bool yellow : {true, false}) {
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            RaceSimOptions o = race(home, seed);
            o.track = "OVAL";
            o.cars = 33;
            o.laps = 30;
            o.pilot = true;
            o.yellow = yellow;
            RaceSimTrace trace;
            int rc = 1;
            const std::string text = capture(o, &rc, nullptr, &trace);
            ASSERT_EQ(rc, 0) << text;
            resetAll();
            const std::string line = "cautions: " + std::to_string(trace.cautions) +
                                     ", laps under caution: " + std::to_string(trace.cautionLaps);
            EXPECT_NE(text.find(line + "\n"), std::string::npos) << text;
            if (!yellow) {
                EXPECT_EQ(trace.cautions, 0) << "seed " << seed;
                EXPECT_EQ(trace.paceLeadTicks, 0) << "seed " << seed;
                continue;
            }
            EXPECT_LE(trace.paceTopPacing, kPaceSpeedCap) << "seed " << seed;
            EXPECT_LE(trace.paceTopPitRoad, kPacePitRoadCap) << "seed " << seed;
            if (seed == 8) {
                // The same seed races the same way, cautions and all.
                int again = 1;
                const std::string rerun = capture(o, &again);
                resetAll();
                EXPECT_EQ(rerun, text);
            }
            cautions += trace.cautions;
            paceLeadTicks += trace.paceLeadTicks;
            greens += trace.greensAfterCaution;
            if (trace.cautions > 0) {
                EXPECT_GT(trace.cautionLaps, 0) << "seed " << seed;
            }
        }
    }
    EXPECT_GE(cautions, 1);
    EXPECT_GT(paceLeadTicks, 0);
    EXPECT_GE(greens, 1);
}

// The Pace Lap option on both circuits: the field follows the pace car in
// its grid columns, crossing the line in grid order, no car gets ahead of
// the pacing pace car, the green flag comes once the pace car has pulled off
// (inside the green-flag window, or in the pit lane), the race runs to the
// flag, and the seed decides it all. Without a pace car (no player's car)
// the race starts standing.
TEST_F(RaceSim, APaceLapLeadsTheFieldInGridOrderToTheGreen) {
    for (const char* track : {"LAKEVIEW", "OVAL"}) {
        RaceSimOptions o = race(home, 3);
        o.track = track;
        o.laps = 4;
        o.pilot = true;
        o.paceLap = true;
        RaceSimTrace trace;
        int rc = 1;
        const std::string text = capture(o, &rc, nullptr, &trace);
        ASSERT_EQ(rc, 0) << text;
        const int32_t g = trackInfo().greenFlag;
        const int32_t lap = trackLapLength();
        resetAll();
        EXPECT_EQ(trace.formationPasses, 0) << track;
        ASSERT_GE(trace.greenPaceDistance, 0) << track << ": no green flag";
        EXPECT_TRUE(trace.greenPaceInPitLane || paceReleaseWindow(trace.greenPaceDistance, g, lap))
            << track << " green with the pace car at " << trace.greenPaceDistance;
        // The computer cars, the player's car driven by the pilot aside.
        std::vector<int32_t> grid = trace.grid;
        std::erase(grid, trace.playerSlot);
        ASSERT_EQ(grid.size(), 19u) << track;
        ASSERT_GE(trace.formationCrossings.size(), grid.size()) << track;
        for (size_t i = 0; i < trace.formationCrossings.size(); ++i)
            EXPECT_EQ(trace.formationCrossings[i], grid[i % grid.size()]) << track << " crossing " << i;
        ASSERT_EQ(trace.rows.size(), 20u) << track;
        EXPECT_EQ(trace.rows.front().laps, o.laps) << track;
        for (const RaceSimRow& row : trace.rows) EXPECT_FALSE(row.status.empty()) << track << " car " << row.car;
        int again = 1;
        EXPECT_EQ(capture(o, &again), text) << track;
        resetAll();

        o.pilot = false;
        RaceSimTrace standing;
        const std::string rolling = capture(o, &rc, nullptr, &standing);
        resetAll();
        o.paceLap = false;
        EXPECT_EQ(capture(o, &again), rolling) << track;
        resetAll();
        EXPECT_TRUE(standing.formationCrossings.empty()) << track;
    }
}

namespace {

// The 33-car races of the field's incidents, one test a seed: the race
// comes to its flag (every car finished, or out) well inside the four
// hours, and the incidents line follows the cautions line.
struct FieldRace {
    const char* track;
    int32_t laps;
};

void PrintTo(const FieldRace& race, std::ostream* os) { *os << race.track << ", " << race.laps << " laps"; }

class RaceSimField : public RaceSim, public ::testing::WithParamInterface<std::tuple<FieldRace, int>> {};

TEST_P(RaceSimField, TheRaceComesToItsFlagWithItsIncidents) {
    const auto& [field, seed] = GetParam();
    RaceSimOptions o = race(home, static_cast<uint32_t>(seed));
    o.track = field.track;
    o.cars = 33;
    o.laps = field.laps;
    o.pilot = true;
    o.yellow = true;
    o.damage = 2;
    o.csv = false;
    RaceSimTrace trace;
    int rc = 1;
    const std::string text = capture(o, &rc, nullptr, &trace);
    ASSERT_EQ(rc, 0) << text;
    int32_t clock = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "race clock: %d ms", &clock), 1) << text;
    EXPECT_LT(clock, 60 * 60 * 1000) << "the race ends at the flag\n" << text;
    const std::vector<std::string> all = lines(text);
    const auto cautions = std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("cautions: ", 0) == 0; });
    ASSERT_NE(cautions, all.end()) << text;
    ASSERT_NE(cautions + 1, all.end()) << text;
    int spins = -1;
    int wrecks = -1;
    char rest = 0;
    EXPECT_EQ(std::sscanf((cautions + 1)->c_str(), "incidents: %d spins, %d wrecks%c", &spins, &wrecks, &rest), 2)
        << *(cautions + 1);
    EXPECT_GE(wrecks, spins) << "a spun car is a wreck too";
    ASSERT_FALSE(trace.rows.empty()) << text;
    EXPECT_EQ(trace.rows.front().laps, field.laps) << text;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RaceSimField,
                         ::testing::Combine(::testing::Values(FieldRace{"LAKEVIEW", 15}, FieldRace{"OVAL", 10}),
                                            ::testing::Range(1, 11)),
                         [](const ::testing::TestParamInfo<std::tuple<FieldRace, int>>& info) {
                             return std::string(std::get<0>(info.param).track) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Cars race instead of running in trains: in a field of twenty without the
// player, no three cars share a best lap to within 5 ms, and a car faster
// than the car it crossed the line behind on the first lap is ahead of it at
// the flag.
TEST_F(RaceSim, FasterCarsGetPastSlowerOnes) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        RaceSimOptions o = race(home, seed);
        RaceSimTrace trace;
        int rc = 1;
        const std::string text = capture(o, &rc, nullptr, &trace);
        ASSERT_EQ(rc, 0) << text;
        resetAll();
        std::vector<int32_t> best;
        for (const RaceSimRow& row : trace.rows)
            if (row.bestMs > 0) best.push_back(row.bestMs);
        std::sort(best.begin(), best.end());
        for (size_t i = 2; i < best.size(); ++i)
            EXPECT_GT(best[i] - best[i - 2], 5) << "seed " << seed << ": three cars at " << best[i] << "\n" << text;

        // The order of the cars' first timed laps, and their places at the flag.
        std::vector<int32_t> firstLap;
        for (const RaceSimLap& lap : trace.laps)
            if (std::find(firstLap.begin(), firstLap.end(), lap.car) == firstLap.end()) firstLap.push_back(lap.car);
        std::map<int32_t, size_t> place;
        std::map<int32_t, int32_t> bestOf;
        for (size_t i = 0; i < trace.rows.size(); ++i) {
            place[trace.rows[i].car] = i;
            bestOf[trace.rows[i].car] = trace.rows[i].bestMs;
        }
        int passes = 0;
        for (size_t a = 0; a < firstLap.size(); ++a)
            for (size_t b = a + 1; b < firstLap.size(); ++b) {
                const int32_t ahead = firstLap[a];
                const int32_t behind = firstLap[b];
                if (place[behind] < place[ahead] && bestOf[behind] < bestOf[ahead]) ++passes;
            }
        EXPECT_GT(passes, 0) << "seed " << seed << "\n" << text;
    }
}

// A slow car is no train's head: the pilot's car, seconds a lap slower than
// every computer car, has most of the field past it by the flag.
TEST_F(RaceSim, TheFieldGetsPastASlowPlayersCar) {
    RaceSimOptions o = race(home, 2);
    o.pilot = true;
    RaceSimTrace trace;
    int rc = 1;
    const std::string text = capture(o, &rc, nullptr, &trace);
    ASSERT_EQ(rc, 0) << text;
    size_t at = 0;
    while (at < trace.rows.size() && trace.rows[at].car != trace.playerSlot) ++at;
    ASSERT_LT(at, trace.rows.size()) << text;
    EXPECT_EQ(trace.rows[at].status, "running") << text;
    EXPECT_GE(at, trace.rows.size() / 2) << text;
}

// In a full field with cautions and arcade damage the computer cars brake
// for the player's car instead of running into it, and pass it without
// squeezing it or cutting back across it: it runs to the flag. The pilot
// keeps its distance to the cars ahead in its path: its car touches another
// in at most two ticks a race.
TEST_F(RaceSim, AFullFieldDrivesRoundThePlayersCar) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        RaceSimOptions o = race(home, seed);
        o.cars = 33;
        o.laps = 15;
        o.pilot = true;
        o.yellow = true;
        o.damage = 2;
        RaceSimTrace trace;
        int rc = 1;
        const std::string text = capture(o, &rc, nullptr, &trace);
        ASSERT_EQ(rc, 0) << text;
        const auto row = std::find_if(trace.rows.begin(), trace.rows.end(),
                                      [&](const RaceSimRow& r) { return r.car == trace.playerSlot; });
        ASSERT_NE(row, trace.rows.end()) << text;
        EXPECT_EQ(row->status, "running") << "seed " << seed << "\n" << text;
        EXPECT_LE(trace.playerContacts, 2) << "seed " << seed;
    }
}

} // namespace

// The player's car in the game's wiring (racesim starts up as the game
// does, its pit stops included): in slot 1 as the roster gives it, it stops
// in its box for fuel and tyres during a 60-lap race of the oval and runs
// to the flag; after a rolling start it is not disqualified.
TEST_F(RaceSim, ThePlayersCarStopsInItsBoxAndRunsTheRace) {
    for (const bool paceLap : {false, true}) {
        RaceSimOptions o = race(home, 2);
        o.track = "OVAL";
        o.laps = 60;
        o.pilot = true;
        o.paceLap = paceLap;
        RaceSimTrace trace;
        int rc = 1;
        const std::string text = capture(o, &rc, nullptr, &trace);
        ASSERT_EQ(rc, 0) << text;
        resetAll();
        EXPECT_EQ(trace.playerSlot, 1) << text;
        const auto row = std::find_if(trace.rows.begin(), trace.rows.end(),
                                      [](const RaceSimRow& r) { return r.car == 1; });
        ASSERT_NE(row, trace.rows.end()) << text;
        EXPECT_GE(row->pits, 1) << text;
        EXPECT_EQ(row->status, "running") << text;
    }
}
