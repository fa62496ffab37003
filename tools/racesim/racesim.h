// racesim - a headless driving session on a generated circuit (see
// racesim.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct RaceSimOptions {
    std::string home;
    std::string track;
    int32_t cars = 10;
    int32_t ticks = -1; // -1: 900, or the race limit with --laps
    int32_t laps = 0;   // 0: run for the ticks alone (with --load: the file's race length)
    int32_t seed = 1;
    bool csv = false;
    std::string out{};  // --out FILE: the CSV saved there as well
    bool pilot = false; // --player auto: the pilot drives the player's car
    std::string soundOut = {}; // --sound-out: the race heard, as a WAV file
    bool directSound = false;  // --sound dsound: the DirectSound back end, else the mixer
    int32_t crashTick = -1;    // --crash-at: a full crash at the player's car on that tick
    int32_t damage = 1;        // --damage: car damage 0 none, 1 realistic, 2 arcade
    bool yellow = false;       // --yellow on|off: the Yellow Flags option (cautions)
    bool paceLap = false;      // --pace-lap: the Pace Lap option (a rolling start)
    // The world steps on a physics thread as in the game, not inline (tests:
    // both give the same race).
    bool physicsThread = false;
    std::string session = "race"; // --session practice|qualify|race
    bool weekend = false;         // practice, qualifying, warm-up and race in turn
    int32_t saveAt = -1;          // --save-at TICK FILE: the race saved on that tick
    std::string saveFile{};       // a file of the home tree
    std::string loadFile{};       // --load FILE: the race restored from it
    int32_t season = 0;           // --season N: the first N races of the calendar
    std::string seasonOut{};      // --season-out FILE: the season game saved there after each race
    std::string replayOut{};      // --replay-out FILE.rpy: the last session's replay saved there
    bool carsGiven = false;       // --cars on the command line (--load takes the file's otherwise)
    std::string link{};           // --link DEVICE: a race against another racesim or game over a serial line
    bool linkHost = false;        // --host: this side runs the field; --join: it follows the host's
    int32_t damageAt = -1;        // --damage-at S: the player's car's nose damaged S seconds into the race
};

// One row of a session's results, as printed.
struct RaceSimRow {
    std::string session;
    int32_t pos = 0;
    int32_t car = 0;
    int32_t laps = 0;
    int32_t timeMs = 0;
    int32_t bestMs = -1; // -1 none
    int32_t pits = 0;    // the race's stops in the box
    std::string status;
};

// A timed lap of one car in one session.
struct RaceSimLap {
    std::string session;
    int32_t car = 0;
    int32_t ms = 0;
};

// What a run shows besides its text: the printed rows, the race's grid
// (slot numbers from the pole back, read from the cars' places on the grid)
// and every timed lap.
struct RaceSimTrace {
    std::vector<RaceSimRow> rows;
    std::vector<int32_t> grid;
    int32_t playerSlot = -1; // the player's car's slot in the race (0: none)
    std::vector<RaceSimLap> laps;
    // The race's cautions: declared, laps under caution, world ticks with the
    // pace car on the track ahead of the first car of the caution queue, and
    // cautions that ended with the green flag.
    int32_t cautions = 0;
    int32_t cautionLaps = 0;
    int32_t paceLeadTicks = 0;
    int32_t greensAfterCaution = 0;
    // The pace car's top speeds under caution, pacing and on its pit-road
    // run.
    int32_t paceTopPacing = 0;
    int32_t paceTopPitRoad = 0;
    // A rolling start: the computer cars' slots in the order they crossed
    // the line before the green flag, the times a computer car passed the
    // pace car before it released the field, and the pace car's distance
    // and place when the green flag came (-1: no green).
    std::vector<int32_t> formationCrossings;
    int32_t formationPasses = 0;
    int32_t greenPaceDistance = -1;
    bool greenPaceInPitLane = false;
    // The race's world ticks in which the player's car touched another car.
    int32_t playerContacts = 0;
};

// What the pilot's run gives: laps, the best lap in ms (0 none), the top
// speed in mph and the steps any wheel spent off the road.
struct RaceSimPlayer {
    int32_t laps = 0;
    int32_t bestMs = 0;
    int32_t topMph = 0;
    int32_t offRoadSteps = 0;
};

// Reads the command line; false with a message on err for anything it does
// not accept (help is not an error: `help` is set).
bool racesimParseArgs(int argc, const char* const* argv, RaceSimOptions* options, bool* help, std::FILE* err);
void racesimUsage(std::FILE* out);

// Runs the race and prints the race clock and the results table (CSV with
// --csv) on out; with --out the CSV is saved to that file too. Progress is
// shown on err when it is a terminal. 0, or 1 after reporting on err.
// With --season each race's results are followed by the standings.
// With the pilot, also prints "player: laps L best M:SS.mmm top S mph" and
// fills *player when given.
// Every module back to the state a fresh process starts in: between runs in
// one process (tests), and before a run goes on from the file it has just
// saved, so that it runs as a --load of the file does.
void racesimReset();

int racesimRun(const RaceSimOptions& options, std::FILE* out, std::FILE* err, RaceSimPlayer* player = nullptr,
               RaceSimTrace* trace = nullptr);
