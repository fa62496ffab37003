// racesim - runs a driving session without a window.
//
// The home tree given on the command line becomes drive C; the circuit is
// loaded from TRACKS\<name> through the game's file layer (geometry, driving
// lines, information file), the computer drivers start two by two behind the
// line under green (sim/racefield), and the session runs through the game's
// race loop, physics thread and race tick. The timer runs on the manual
// clock: each frame lets the next two ticks fall due, so the session runs as
// fast as the machine goes and always the same way for one seed. With --laps
// the race runs until every car has taken the flag (or a tick limit), else
// for the ticks given. At the end the race clock and the results in race
// order are printed, as a table or as CSV.
#include "tools/racesim/racesim.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fs/dosfs.h"
#include "platform/pacer/pacer.h"
#include "sim/lines.h"
#include "sim/raceloop.h"
#include "sim/racefield.h"
#include "sim/racelaps.h"
#include "sim/racetick.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/shellsvc.h"
#include "support/timer.h"

namespace {

constexpr int kDriveC = 2;
constexpr int32_t kMaxTicks = 100000000;
constexpr int32_t kDefaultTicks = 900;
constexpr int32_t kRaceTickLimit = 30 * 60 * 60 * 4; // four hours of racing
constexpr int32_t kMaxLaps = 10000;
constexpr int32_t kOpenLaps = 1000000; // a race that ends by the ticks alone

bool parseSeed(const char* text, uint32_t* value) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno || end == text || *end || *text == '-' || v > UINT32_MAX) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

bool parseCount(const char* text, int32_t low, int32_t high, int32_t* value) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < low || v > high) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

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
class ManualFrames : public RaceSessionParts {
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

bool loadCircuit(const RaceSimOptions& options, std::FILE* err) {
    fsMapDrive(kDriveC, options.home);
    fsSetCurrentDrive(kDriveC);
    if (libInit() != 0) {
        std::fprintf(err, "racesim: %s: the home tree cannot be used\n", options.home.c_str());
        return false;
    }
    const std::string folder = "TRACKS\\" + options.track;
    if (fileChdir(folder.c_str()) != 0) {
        std::fprintf(err, "racesim: no circuit %s in %s\n", options.track.c_str(), options.home.c_str());
        return false;
    }
    errClear();
    if (trackLoadGeometry((options.track + ".trk").c_str()) != 0) {
        std::fprintf(err, "racesim: %s.trk cannot be read\n", options.track.c_str());
        return false;
    }
    if (lineLoadAll() != 0) {
        std::fprintf(err, "racesim: the driving lines of %s cannot be read\n", options.track.c_str());
        return false;
    }
    if (trackReadInfo((options.track + ".txt").c_str()) != 0) {
        std::fprintf(err, "racesim: %s.txt cannot be read\n", options.track.c_str());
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
        if (csv) {
            std::fprintf(out, "race,%d,%d,,%d,%d,%s,0,%s\n", pos, static_cast<int>(car->index), laps, time,
                         best.c_str(), status);
        } else {
            std::fprintf(out, "%-8s %3d %3d %-16s %4d %9d %8s %4d  %s\n", "race", pos, static_cast<int>(car->index),
                         "", laps, time, best.c_str(), 0, status);
        }
    }
}

}  // namespace

void racesimUsage(std::FILE* out) {
    std::fputs("usage: racesim --home DIR --track NAME [--cars N] [--ticks T] [--laps N] [--seed S] [--csv]\n"
               "  --home DIR    the game's home tree (as written by mkdata)\n"
               "  --track NAME  the circuit folder under TRACKS, e.g. LAKEVIEW\n"
               "  --cars N      cars in the field, 1-39 (default 10)\n"
               "  --ticks T     scheduler ticks to run, 30 a second (default 900; with --laps\n"
               "                the limit of the race, default four hours)\n"
               "  --laps N      race N laps: run until every car has taken the flag\n"
               "  --seed S      seed of the game's random generator (default 1)\n"
               "  --csv         print the results as CSV\n"
               "  --help        show this text\n",
               out);
}

bool racesimParseArgs(int argc, const char* const* argv, RaceSimOptions* options, bool* help, std::FILE* err) {
    *help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            *help = true;
            return true;
        }
        if (arg == "--csv") {
            options->csv = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(err, "racesim: %s needs a value (try --help)\n", arg.c_str());
            return false;
        }
        const char* value = argv[++i];
        if (arg == "--home") {
            options->home = value;
        } else if (arg == "--track") {
            options->track = value;
        } else if (arg == "--cars") {
            if (!parseCount(value, 1, kCarSlots - 1, &options->cars)) {
                std::fprintf(err, "racesim: --cars takes 1 to %d, not %s\n", kCarSlots - 1, value);
                return false;
            }
        } else if (arg == "--ticks") {
            if (!parseCount(value, 0, kMaxTicks, &options->ticks)) {
                std::fprintf(err, "racesim: --ticks takes 0 to %d, not %s\n", kMaxTicks, value);
                return false;
            }
        } else if (arg == "--laps") {
            if (!parseCount(value, 1, kMaxLaps, &options->laps)) {
                std::fprintf(err, "racesim: --laps takes 1 to %d, not %s\n", kMaxLaps, value);
                return false;
            }
        } else if (arg == "--seed") {
            if (!parseSeed(value, &options->seed)) {
                std::fprintf(err, "racesim: --seed takes 0 to %u, not %s\n", UINT32_MAX, value);
                return false;
            }
        } else {
            std::fprintf(err, "racesim: unknown argument %s (try --help)\n", arg.c_str());
            return false;
        }
    }
    if (options->home.empty() || options->track.empty()) {
        std::fprintf(err, "racesim: --home and --track are needed (try --help)\n");
        return false;
    }
    if (!validTrackName(options->track)) {
        std::fprintf(err, "racesim: %s is not a circuit folder name\n", options->track.c_str());
        return false;
    }
    return true;
}

int racesimRun(const RaceSimOptions& options, std::FILE* out, std::FILE* err) {
    if (!loadCircuit(options, err)) return 1;

    const int32_t ticks = options.ticks >= 0 ? options.ticks : (options.laps > 0 ? kRaceTickLimit : kDefaultTicks);
    RaceFieldParts field;
    ManualFrames frames(ticks > 0 ? ticks - 1 : 0);  // the session's first tick runs at once
    Racing shell;
    worldSetParts(&field);
    raceTickSetParts(&frames);
    raceTickInstall();
    shellSetServices(&shell);
    pacerUseManualClock(true);

    RaceFieldSetup setup;
    setup.cars = options.cars;
    setup.laps = options.laps > 0 ? options.laps : kOpenLaps;
    setup.seed = options.seed;
    raceFieldStart(setup);
    raceLoopSyncTickPhase(0);
    const int failed = ticks > 0 ? RunDrivingSession() : 0;

    shellSetServices(nullptr);
    raceLoopSetParts(nullptr);
    raceTickSetParts(nullptr);
    worldSetParts(nullptr);
    if (failed) {
        std::fprintf(err, "racesim: the session could not be started\n");
        return 1;
    }
    report(options.csv, out);
    return 0;
}
