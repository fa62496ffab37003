// racesim - runs a driving session without a window.
//
// The home tree given on the command line becomes drive C; the circuit is
// loaded from TRACKS\<name> through the game's file layer, the cars start in
// single file behind the line, each holding the race line at its own speed
// (the plain field of the tests), and the session runs through the game's
// race loop, physics thread and race tick. The timer runs on the manual
// clock: each frame lets the next two ticks fall due, so the session runs as
// fast as the machine goes and always the same way. At the end the race
// clock, each car's laps and the running order are printed.
#include "tools/racesim/racesim.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fs/dosfs.h"
#include "platform/pacer/pacer.h"
#include "shell/startup.h"
#include "sim/lines.h"
#include "sim/plainfield_testing.h"
#include "sim/raceloop.h"
#include "sim/raceservices.h"
#include "sim/racetick.h"
#include "sim/ringorder.h"
#include "sim/track.h"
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
constexpr int32_t kGridSpacing = 240000;
constexpr int32_t kBaseSpeed = 50000;  // about 85 mph
constexpr int32_t kSpeedSpread = 300;
constexpr int32_t kRaceLaps = 1000;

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
// ends the session once all of them have been worked off.
class ManualFrames : public RaceDisplay {
public:
    explicit ManualFrames(int32_t ticks) : toIssue_(ticks) {}
    void gfxPresentFrame() override {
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
    gameStartUp();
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
    lineLoadAll();
    errClear();
    return true;
}

void report(const PlainField& field, int cars, std::FILE* out) {
    std::fprintf(out, "race clock: %d ms\n", static_cast<int>(raceClockMs()));
    std::fprintf(out, "car  laps  distance  lateral\n");
    for (int k = 1; k <= cars; ++k) {
        const CarRecord* car = raceCar(k);
        std::fprintf(out, "%3d  %4d  %8d  %7d\n", k, static_cast<int>(field.laps[static_cast<size_t>(k)]),
                     static_cast<int>(car->distance), static_cast<int>(car->lateral));
    }
    std::fprintf(out, "running order:");
    for (int place = 0; place < cars; ++place) std::fprintf(out, " %d", static_cast<int>(raceRunningOrder()[place]));
    std::fprintf(out, "\n");
}

}  // namespace

void racesimUsage(std::FILE* out) {
    std::fputs("usage: racesim --home DIR --track NAME [--cars N] [--ticks T]\n"
               "  --home DIR    the game's home tree (as written by mkdata)\n"
               "  --track NAME  the circuit folder under TRACKS, e.g. LAKEVIEW\n"
               "  --cars N      cars in the field, 1-39 (default 10)\n"
               "  --ticks T     scheduler ticks to run, 30 a second (default 900)\n"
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

    PlainField field;
    ManualFrames frames(options.ticks > 0 ? options.ticks - 1 : 0);  // the session's first tick runs at once
    Racing shell;
    const RaceServices game = raceServices();
    RaceServices services = game;
    services.display = &frames;
    worldSetParts(&field);
    raceSetServices(services);
    shellSetServices(&shell);
    pacerUseManualClock(true);

    plainPlaceField(options.cars, kRaceLaps, kGridSpacing, kBaseSpeed, kSpeedSpread);
    raceLoopSyncTickPhase(0);
    const int failed = options.ticks > 0 ? RunDrivingSession() : 0;

    shellSetServices(nullptr);
    raceSetServices(game);
    worldSetParts(nullptr);
    if (failed) {
        std::fprintf(err, "racesim: the session could not be started\n");
        return 1;
    }
    report(field, options.cars, out);
    return 0;
}
