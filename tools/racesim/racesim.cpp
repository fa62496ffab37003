// racesim - runs a driving session without a window.
//
// The home tree given on the command line becomes drive C; the circuit is
// loaded from TRACKS\<name> by the game's track loader, with its information
// file, and the drivers from the roster of the car set the options name; the
// computer drivers start two by two behind the line under green
// (sim/racefield), and the session runs through the game's
// race loop, physics thread and race tick. The timer runs on the manual
// clock: each frame lets the next two ticks fall due, so the session runs as
// fast as the machine goes and always the same way for one seed. With --laps
// the race runs until every car has taken the flag (or a tick limit), else
// for the ticks given. At the end the race clock and the results in race
// order are printed, as a table or as CSV. With --player auto the player's
// car starts at the back of the grid, driven by its physics with the
// pilot's inputs, and a line of its laps, best lap and top speed follows.
#include "tools/racesim/racesim.h"

#include <algorithm>
#include <cctype>

#include "platform/fs/dosfs.h"
#include "platform/pacer/pacer.h"
#include "shell/startup.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/racefield.h"
#include "sim/racelaps.h"
#include "sim/raceloop.h"
#include "sim/raceservices.h"
#include "sim/racetick.h"
#include "sim/ringorder.h"
#include "sim/roster.h"
#include "sim/track.h"
#include "sim/trackload.h"
#include "sim/tracklist.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/cmdline.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/shellsvc.h"
#include "support/timer.h"
#include "tools/racesim/pilot.h"

namespace {

constexpr int kDriveC = 2;
constexpr int32_t kMaxTicks = 100000000;
constexpr int32_t kDefaultTicks = 900;
constexpr int32_t kRaceTickLimit = 30 * 60 * 60 * 4; // four hours of racing
constexpr int32_t kMaxLaps = 10000;
constexpr int32_t kOpenLaps = 1000000; // a race that ends by the ticks alone

// A circuit folder name: 1-8 letters, digits or underscores.
bool validTrackName(const std::string& name) {
    auto allowed = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    return !name.empty() && name.size() <= 8 && std::all_of(name.begin(), name.end(), allowed);
}

class Racing : public ShellServices {
public:
    int isRacing() override { return 1; }
};

// The frame: nothing is drawn; presenting lets the next ticks fall due and
// ends the session once all of them have been worked off, or once every car
// has taken the flag.
class ManualFrames : public RaceDisplay {
public:
    explicit ManualFrames(int32_t ticks) : toIssue_(ticks) {}
    void gfxPresentFrame() override {
        if (raceLapsAllFlagged()) toIssue_ = 0;
        if (toIssue_ > 0) {
            const int32_t n = std::min<int32_t>(2, toIssue_);
            pacerAdvance(n);
            toIssue_ -= n;
        }
        timerTickService();
        if (toIssue_ == 0 && timerPendingTicks() == 0) raceLoopRequestEnd(1);
    }

private:
    int32_t toIssue_;
};

// The player's controls: the pilot's inputs for the coming step.
class PilotKeys : public RaceKeys {
public:
    explicit PilotKeys(DriverInputs* inputs) : inputs_(inputs) {}
    void ctrlReadDriverInputs() override { *inputs_ = pilotInputs(); }

private:
    DriverInputs* inputs_;
};

// The computer field with the player's car moved by its physics: its lap
// times, top speed and the steps a wheel ran off the road are kept.
class PilotField : public RaceFieldParts {
public:
    RaceSimPlayer player;
    int32_t lastCrossing = -1;
    bool active = false;

    int32_t playerTrackDistance(const CarRecord& car) override {
        return active ? physCar().distance : RaceFieldParts::playerTrackDistance(car);
    }
    void lineCrossedForward(CarRecord& car, int32_t time) override {
        const bool counted = car.armed;
        RaceFieldParts::lineCrossedForward(car, time);
        if (&car != raceRoots().player) return;
        if (counted && lastCrossing >= 0) {
            const int32_t lapMs = time - lastCrossing;
            if (player.bestMs == 0 || lapMs < player.bestMs) player.bestMs = lapMs;
            ++player.laps;
        }
        lastCrossing = time;
    }
};
PilotField* pilotField = nullptr;

// The player's car record follows its physics each world tick.
void pilotCarUpdate(CarRecord* car) {
    const PlayerCarPhysics& p = physCar();
    const int32_t speed = static_cast<int32_t>(int64_t{p.speed} * 500 / 64);
    car->speedStep = speed - car->speed;
    car->speed = speed;
    car->prevSpeed = speed;
    car->lateralStep = p.lateral - car->lateral;
    car->lateralAccel = 0;
    car->prevLateralStep = car->lateralStep;
    const int32_t heading = static_cast<int32_t>(static_cast<uint32_t>(p.heading - p.roadHeading) << 16);
    car->yawStep = heading - car->heading;
    car->prevYawStep = car->yawStep;
    if (pilotField) {
        RaceSimPlayer& r = pilotField->player;
        r.topMph = std::max(r.topMph, speed / 586);
        for (const PhysWheelState& w : p.wheel)
            if (w.offTrack) {
                ++r.offRoadSteps;
                break;
            }
    }
}

void reportPlayer(const RaceSimPlayer& r, std::FILE* out) {
    std::fprintf(out, "player: laps %d best ", static_cast<int>(r.laps));
    if (r.bestMs > 0)
        std::fprintf(out, "%d:%02d.%03d", static_cast<int>(r.bestMs / 60000), static_cast<int>(r.bestMs / 1000 % 60),
                     static_cast<int>(r.bestMs % 1000));
    else
        std::fprintf(out, "-");
    std::fprintf(out, " top %d mph\n", static_cast<int>(r.topMph));
}

bool loadCircuit(const RaceSimOptions& options, std::FILE* err) {
    gameStartUp();
    std::string why;
    if (!fsMapUserFolder(kDriveC, options.home, &why)) {
        std::fprintf(err, "racesim: home tree %s: %s\n", options.home.c_str(), why.c_str());
        return false;
    }
    fsSetCurrentDrive(kDriveC);
    if (libInit() != 0) {
        std::fprintf(err, "racesim: %s: the home tree cannot be used%s%s\n", options.home.c_str(),
                     libProblem().empty() ? "" : ": ", cmdPrintable(libProblem()).c_str());
        return false;
    }
    const std::string folder = "TRACKS\\" + options.track;
    if (fileChdir(folder.c_str()) != 0) {
        std::fprintf(err, "racesim: no circuit %s in %s\n", options.track.c_str(), options.home.c_str());
        return false;
    }
    errClear();
    if (trackReadInfo((options.track + ".txt").c_str()) != 0) {
        std::fprintf(err, "racesim: %s/TRACKS/%s/%s.txt cannot be read\n", options.home.c_str(),
                     options.track.c_str(), options.track.c_str());
        return false;
    }
    errClear();
    if (LoadTrack(options.track.c_str()) != 0) {
        std::fprintf(err, "racesim: %s/TRACKS/%s/%s cannot be read\n", options.home.c_str(),
                     options.track.c_str(), trackLoadFailedFile().c_str());
        return false;
    }
    if (rosterLoadDrivers() != 0) {
        std::fprintf(err, "racesim: %s/CARS/%s has no drivers file\n", options.home.c_str(),
                     getOptionText(0, OPT_CAR_SET));
        UnloadTrack();
        return false;
    }
    errClear();
    return true;
}

const char* reasonWord(uint32_t reason) {
    static const char* const kWords[kReasonCount] = {
        "running",    "accident", "engine",     "electrical", "gearbox",   "oil pump", "wheel bearing",
        "header",     "fuel pump", "suspension", "fire",      "water pump", "mechanical", "wastegate",
        "halfshaft",  "turbo",    "dnf",        "dq",         "dns"};
    return reason < kReasonCount ? kWords[reason] : "out";
}

// A text as one CSV field: quoted, with its quotes doubled, when it holds a
// comma or a quote.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The results in race order. Pit stops are not made yet: the column reads 0.
void report(bool csv, std::FILE* out) {
    if (csv) {
        std::fputs("session,pos,car,driver,laps,time_ms,best_ms,pits,status\n", out);
    } else {
        std::fprintf(out, "race clock: %d ms\n", static_cast<int>(raceClockMs()));
        std::fprintf(out, "%-8s %3s %3s %-16s %4s %9s %8s %4s  %s\n", "session", "pos", "car", "driver", "laps",
                     "time_ms", "best_ms", "pits", "status");
    }
    int pos = 0;
    int guard = 0;
    for (const CarRecord* car = raceRoots().leader; car && guard < kCarSlots; car = car->raceNext, ++guard) {
        ++pos;
        const std::string best = car->bestLap == kNoTime ? "" : std::to_string(car->bestLap);
        const int laps = static_cast<int>(raceLapsCompleted(*car));
        const int time = static_cast<int>(raceLapsTime(*car));
        const char* status = reasonWord(car->reasonOut);
        const std::string driver = cmdPrintable(rosterDriverName(static_cast<int>(car->index)));
        if (csv) {
            std::fprintf(out, "race,%d,%d,%s,%d,%d,%s,0,%s\n", pos, static_cast<int>(car->index),
                         csvField(driver).c_str(), laps, time, best.c_str(), status);
        } else {
            std::fprintf(out, "%-8s %3d %3d %-16s %4d %9d %8s %4d  %s\n", "race", pos, static_cast<int>(car->index),
                         driver.c_str(), laps, time, best.c_str(), 0, status);
        }
    }
}

}  // namespace

void racesimUsage(std::FILE* out) {
    std::fputs("usage: racesim --home DIR --track NAME [--cars N] [--ticks T] [--laps N] [--seed S] [--csv]\n"
               "               [--player auto]\n"
               "  --home DIR     the game's home tree (as written by mkdata)\n"
               "  --track NAME   the circuit folder under TRACKS, e.g. LAKEVIEW\n"
               "  --cars N       cars in the field, 1-39 (default 10)\n"
               "  --ticks T      scheduler ticks to run, 30 a second (default 900; with --laps\n"
               "                 the limit of the race, default four hours)\n"
               "  --laps N       race N laps: run until every car has taken the flag\n"
               "  --seed S       seed of the game's random generator (default 1)\n"
               "  --csv          print the results as CSV\n"
               "  --player auto  the pilot drives the player's car, last on the grid\n"
               "  --help         show this text\n",
               out);
}

bool racesimParseArgs(int argc, const char* const* argv, RaceSimOptions* options, bool* help, std::FILE* err) {
    std::string player;
    const CmdOption table[] = {
        cmdText("--home", &options->home),
        cmdText("--track", &options->track),
        cmdWhole("--cars", &options->cars, 1, kCarSlots - 1),
        cmdWhole("--ticks", &options->ticks, 0, kMaxTicks),
        cmdWhole("--laps", &options->laps, 1, kMaxLaps),
        cmdWhole("--seed", &options->seed, 0, INT32_MAX),
        cmdFlag("--csv", &options->csv),
        cmdText("--player", &player),
    };
    const CmdResult parsed = cmdParse("racesim", argc, argv, table, nullptr, err);
    *help = parsed == CmdResult::Help;
    if (parsed != CmdResult::Go) return *help;
    if (!player.empty() && player != "auto") {
        std::fprintf(err, "racesim: --player takes auto, not %s\n", cmdPrintable(player).c_str());
        return false;
    }
    options->pilot = !player.empty();
    if (options->home.empty() || options->track.empty()) {
        std::fprintf(err, "racesim: --home and --track are needed (try --help)\n");
        return false;
    }
    if (!validTrackName(options->track)) {
        std::fprintf(err, "racesim: --track %s is not a circuit folder name\n",
                     cmdPrintable(options->track).c_str());
        return false;
    }
    return true;
}

int racesimRun(const RaceSimOptions& options, std::FILE* out, std::FILE* err, RaceSimPlayer* player) {
    if (!loadCircuit(options, err)) return 1;

    const int32_t ticks = options.ticks >= 0 ? options.ticks : (options.laps > 0 ? kRaceTickLimit : kDefaultTicks);
    PilotField field;
    ManualFrames frames(ticks > 0 ? ticks - 1 : 0);  // the session's first tick runs at once
    DriverInputs pilot;
    PilotKeys pilotKeys(&pilot);
    Racing shell;
    const RaceServices game = raceServices();
    RaceServices services = game;
    services.display = &frames;
    if (options.pilot) services.keys = &pilotKeys;
    worldSetParts(&field);
    raceSetServices(services);
    shellSetServices(&shell);
    pacerUseManualClock(true);
    if (options.pilot) {
        field.active = true;
        pilotField = &field;
        physSetDriverInputs(&pilot);
    }

    RaceFieldSetup setup;
    setup.cars = options.cars;
    setup.laps = options.laps > 0 ? options.laps : kOpenLaps;
    setup.seed = static_cast<uint32_t>(options.seed);
    setup.playerSlot = options.pilot ? options.cars : 0;
    raceFieldStart(setup);
    if (options.pilot) {
        carSetStateHandlers(kStatePlayer, kSubGreen, {nullptr, pilotCarUpdate, nullptr});
        setCarState(raceRoots().player, kStatePlayer, kSubGreen);
    }
    raceLoopSyncTickPhase(0);
    const int failed = ticks > 0 ? RunDrivingSession() : 0;

    shellSetServices(nullptr);
    raceSetServices(game);
    worldSetParts(nullptr);
    physSetDriverInputs(nullptr);
    pilotField = nullptr;
    if (failed) {
        std::fprintf(err, "racesim: the session could not be started\n");
        return 1;
    }
    report(options.csv, out);
    if (options.pilot) {
        reportPlayer(field.player, out);
        if (player) *player = field.player;
    }
    return 0;
}
