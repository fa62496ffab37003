// racesim - runs a driving session without a window.
//
// The home tree given on the command line becomes drive C; the circuit is
// loaded from TRACKS\<name> by the game's track loader and the drivers from
// the car set the options name (the roster); the cars start in single file
// behind the line, each holding the race line at its own speed (the plain
// field of the tests), and the session runs through the game's
// race loop, physics thread and race tick. The timer runs on the manual
// clock: each frame lets the next two ticks fall due, so the session runs as
// fast as the machine goes and always the same way. At the end the race
// clock, each car's laps and the running order are printed.
#include "tools/racesim/racesim.h"

#include <algorithm>
#include <cctype>

#include "platform/fs/dosfs.h"
#include "platform/pacer/pacer.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/plainfield_testing.h"
#include "sim/raceloop.h"
#include "sim/racetick.h"
#include "sim/roster.h"
#include "sim/track.h"
#include "sim/trackload.h"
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
constexpr int32_t kGridSpacing = 240000;
constexpr int32_t kBaseSpeed = 50000;  // about 85 mph
constexpr int32_t kSpeedSpread = 300;
constexpr int32_t kRaceLaps = 1000;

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
class ManualFrames : public RaceSessionParts {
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

    // The pilot's inputs for the coming step.
    void ctrlReadDriverInputs() override {
        if (pilot_) *pilot_ = pilotInputs();
    }
    DriverInputs* pilot_ = nullptr;

private:
    int32_t toIssue_;
};

// The plain field with the player's car moved by its physics: its lap
// times, top speed and the steps a wheel ran off the road are kept.
class PilotField : public PlainField {
public:
    RaceSimPlayer player;
    int32_t lastCrossing = -1;
    bool active = false;

    int32_t playerTrackDistance(const CarRecord& car) override {
        return active ? physCar().distance : PlainField::playerTrackDistance(car);
    }
    void lineCrossedForward(CarRecord& car, int32_t time) override {
        const bool counted = car.armed;
        PlainField::lineCrossedForward(car, time);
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
    std::fputs("usage: racesim --home DIR --track NAME [--cars N] [--ticks T] [--player auto]\n"
               "  --home DIR    the game's home tree (as written by mkdata)\n"
               "  --track NAME  the circuit folder under TRACKS, e.g. LAKEVIEW\n"
               "  --cars N      cars in the field, 1-39 (default 10)\n"
               "  --ticks T     scheduler ticks to run, 30 a second (default 900)\n"
               "  --player auto the pilot drives the player's car\n"
               "  --help        show this text\n",
               out);
}

bool racesimParseArgs(int argc, const char* const* argv, RaceSimOptions* options, bool* help, std::FILE* err) {
    std::string player;
    const CmdOption table[] = {
        cmdText("--home", &options->home),
        cmdText("--track", &options->track),
        cmdWhole("--cars", &options->cars, 1, kCarSlots - 1),
        cmdWhole("--ticks", &options->ticks, 0, kMaxTicks),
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

    PilotField field;
    ManualFrames frames(options.ticks > 0 ? options.ticks - 1 : 0);  // the session's first tick runs at once
    DriverInputs pilot;
    Racing shell;
    worldSetParts(&field);
    raceTickSetParts(&frames);
    raceTickInstall();
    shellSetServices(&shell);
    pacerUseManualClock(true);
    if (options.pilot) {
        frames.pilot_ = &pilot;
        field.active = true;
        pilotField = &field;
        physSetDriverInputs(&pilot);
    }

    plainPlaceField(options.cars, kRaceLaps, kGridSpacing, kBaseSpeed, kSpeedSpread);
    if (options.pilot) {
        carSetStateHandlers(kStatePlayer, kSubGreen, {nullptr, pilotCarUpdate, nullptr});
        setCarState(raceRoots().player, kStatePlayer, kSubGreen);
    }
    raceLoopSyncTickPhase(0);
    const int failed = options.ticks > 0 ? RunDrivingSession() : 0;

    shellSetServices(nullptr);
    raceLoopSetParts(nullptr);
    raceTickSetParts(nullptr);
    worldSetParts(nullptr);
    physSetDriverInputs(nullptr);
    pilotField = nullptr;
    if (failed) {
        std::fprintf(err, "racesim: the session could not be started\n");
        return 1;
    }
    report(field, options.cars, out);
    if (options.pilot) {
        reportPlayer(field.player, out);
        if (player) *player = field.player;
    }
    return 0;
}
