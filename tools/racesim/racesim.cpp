// racesim - runs driving sessions without a window.
//
// The home tree given on the command line becomes drive C; the circuit is
// loaded from TRACKS\<name> through the game's file layer (geometry, driving
// lines, information file), the session starters put the computer drivers
// where the session needs them (sim/session), and each session runs through
// the game's race loop, physics thread and race tick. The timer runs on the
// manual clock: each frame lets the next two ticks fall due, so a session
// runs as fast as the machine goes and always the same way for one seed.
// With --laps the race runs until every car has taken the flag (or a tick
// limit), qualifying until its time is up, else a session runs for the
// ticks given. After each session the race clock and its results are
// printed, as a table with the time texts or as CSV. --weekend runs the
// phases as the shell moves them, the race from qualifying's grid. With
// --player auto the player's car takes its place on the grid, driven by its
// physics with the pilot's inputs, and a line of its laps, best lap and top
// speed follows.
#include "tools/racesim/racesim.h"

#include <algorithm>
#include <cctype>

#include "platform/fs/dosfs.h"
#include "platform/pacer/pacer.h"
#include "shell/startup.h"
#include "sim/lines.h"
#include "sim/physics.h"
#include "sim/raceloop.h"
#include "sim/raceservices.h"
#include "sim/racetick.h"
#include "sim/ringorder.h"
#include "sim/session.h"
#include "sim/stand.h"
#include "sim/track.h"
#include "sim/weekend.h"
#include "sim/tracklist.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/cmdline.h"
#include "support/wrap.h"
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
constexpr int32_t kWeekendPracticeTicks = 30 * 60 * 3;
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

// The session kinds racesim runs, with their names in the results.
enum class Kind { Practice, Qualify, Warmup, Race };
const char* kindName(Kind kind) {
    static const char* const kNames[] = {"practice", "qualify", "warmup", "race"};
    return kNames[static_cast<int>(kind)];
}

// The session's end before its ticks run out: the race once every car has
// taken the flag, qualifying once its time is up.
bool sessionDone(Kind kind) {
    if (kind == Kind::Race) return standSessionOver() != 0;
    if (kind == Kind::Qualify) return raceQualTimeLeft() == 0;
    return false;
}

// The frame: nothing is drawn; presenting lets the next ticks fall due and
// ends the session once all of them have been worked off, or once the
// session is done.
class ManualFrames : public RaceDisplay {
public:
    ManualFrames(int32_t ticks, Kind kind) : toIssue_(ticks), kind_(kind) {}
    void gfxPresentFrame() override {
        if (sessionDone(kind_)) toIssue_ = 0;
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
    Kind kind_;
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
class PilotField : public SessionParts {
public:
    RaceSimPlayer player;
    bool active = false;

    int32_t playerTrackDistance(const CarRecord& car) override {
        return active ? physCar().distance : SessionParts::playerTrackDistance(car);
    }
    // A lap is a timed crossing after a timed crossing (the race clock
    // starts again when the race proper begins).
    RaceSimTrace* trace = nullptr;
    const char* session = "";

    void lineCrossedForward(CarRecord& car, int32_t time) override {
        const int32_t before = car.lineTime;
        SessionParts::lineCrossedForward(car, time);
        if (car.lineTime == before || before == kNoCrossing) return;
        if (trace && car.lineTime > before) trace->laps.push_back({session, car.index, car.lineTime - before});
        if (&car != raceRoots().player) return;
        const int32_t lapMs = car.lineTime - before;
        if (player.bestMs == 0 || lapMs < player.bestMs) player.bestMs = lapMs;
        ++player.laps;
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
    if (trackLoadGeometry((options.track + ".trk").c_str()) != 0) {
        std::fprintf(err, "racesim: %s/TRACKS/%s/%s.trk cannot be read\n", options.home.c_str(),
                     options.track.c_str(), options.track.c_str());
        return false;
    }
    lineLoadAll();
    errClear();
    if (trackReadInfo((options.track + ".txt").c_str()) != 0) {
        std::fprintf(err, "racesim: %s/TRACKS/%s/%s.txt cannot be read\n", options.home.c_str(),
                     options.track.c_str(), options.track.c_str());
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

// The driver's name of a slot: the roster fills it once the field has names.
std::string driverName(int32_t slot) {
    (void)slot;
    return "";
}

// A time in ms for the table, empty for none.
std::string msText(int32_t ms) {
    return ms < 0 || ms >= kNoTime ? "" : std::to_string(ms);
}

// The session's results: the race in race order, the other sessions in the
// timing order. Every car of the field (slots 1..) gets a row; the race's
// time is the clock at the car's last crossing, the other sessions' the
// session time (the qualifying time). Pit stops are not counted yet: the
// column reads 0.
void report(Kind kind, bool csv, bool heading, std::FILE* out, std::vector<RaceSimRow>* rows) {
    const bool race = kind == Kind::Race;
    if (csv && heading) std::fputs("session,pos,car,driver,laps,time_ms,best_ms,pits,status\n", out);
    if (!csv) {
        std::fprintf(out, "race clock: %d ms\n", static_cast<int>(raceClockMs()));
        std::fprintf(out, "%-8s %3s %3s %-16s %4s %10s %10s %8s %4s  %s\n", "session", "pos", "car", "driver",
                     "laps", "time", "best", "gap", "pits", "status");
    }
    const RaceRoots& roots = raceRoots();
    const CarRecord* first = race ? roots.leader : roots.timingHead;
    int pos = 0;
    int guard = 0;
    for (const CarRecord* car = first; car && guard < kCarSlots; car = race ? car->raceNext : car->timeNext, ++guard) {
        if (car->index == kPaceCarSlot) continue;
        RaceSimRow row;
        row.session = kindName(kind);
        row.pos = ++pos;
        row.car = car->index;
        // The race's laps done; elsewhere the laps timed in the session.
        row.laps = race ? std::max(standLapsDone(car), 0) : car->cautionLap;
        row.timeMs = race ? (row.laps > 0 ? car->lineTime : 0) : std::max(standSessionTime(car), 0);
        if (!race && row.timeMs >= kNoTime) row.timeMs = 0;
        const int32_t best = standBestLapTime(car);
        row.bestMs = best >= kNoTime ? -1 : best;
        row.status = reasonWord(car->reasonOut);
        const std::string name = driverName(car->index);
        if (csv) {
            std::fprintf(out, "%s,%d,%d,%s,%d,%d,%s,0,%s\n", row.session.c_str(), static_cast<int>(row.pos),
                         static_cast<int>(row.car), name.c_str(), static_cast<int>(row.laps),
                         static_cast<int>(row.timeMs), msText(row.bestMs).c_str(), row.status.c_str());
        } else {
            const int32_t lead = first ? (race ? standLapGap(first, car) : 0) : 0;
            const int32_t gapMs = race ? standTimeGap(first, car)
                                       : (first && car != first ? wrapSub(standSessionTime(car), standSessionTime(first))
                                                                : kNoTime);
            const std::string time = race ? standFormatTime("", row.laps > 0 ? row.timeMs : -1)
                                          : standFormatTime("", standSessionTime(car));
            std::fprintf(out, "%-8s %3d %3d %-16s %4d %10s %10s %8s %4d  %s\n", row.session.c_str(),
                         static_cast<int>(row.pos), static_cast<int>(row.car), name.c_str(),
                         static_cast<int>(row.laps), time.c_str(), standFormatTime("", best).c_str(),
                         car == first ? "" : standFormatGap("", lead, "+", gapMs).c_str(), 0, row.status.c_str());
        }
        if (rows) rows->push_back(row);
    }
}

// The field's slots in grid order: the front row first, from the cars' places.
std::vector<int32_t> gridOrder() {
    std::vector<const CarRecord*> cars;
    for (int i = 1; i < raceCarCount(); ++i) cars.push_back(raceCar(i));
    const int32_t lap = trackLapLength();
    // Further round the lap from the line ahead of the grid is further forward.
    auto ahead = [lap](const CarRecord* c) { return int64_t{-c->lapsToGo} * lap + c->distance; };
    std::stable_sort(cars.begin(), cars.end(),
                     [&](const CarRecord* a, const CarRecord* b) { return ahead(a) > ahead(b); });
    std::vector<int32_t> out;
    for (const CarRecord* c : cars) out.push_back(c->index);
    return out;
}

}  // namespace

void racesimUsage(std::FILE* out) {
    std::fputs("usage: racesim --home DIR --track NAME [--cars N] [--ticks T] [--laps N] [--seed S] [--csv]\n"
               "               [--player auto] [--session practice|qualify|race] [--weekend]\n"
               "  --home DIR     the game's home tree (as written by mkdata)\n"
               "  --track NAME   the circuit folder under TRACKS, e.g. LAKEVIEW\n"
               "  --cars N       cars in the field, 1-39 (default 10)\n"
               "  --ticks T      scheduler ticks to run, 30 a second (default 900; with --laps\n"
               "                 the limit of the race, default four hours)\n"
               "  --laps N       race N laps: run until every car has taken the flag\n"
               "  --seed S       seed of the game's random generator (default 1)\n"
               "  --csv          print the results as CSV\n"
               "  --player auto  the pilot drives the player's car\n"
               "  --session S    the session to run: practice, qualify or race (default race);\n"
               "                 practice runs for the ticks, qualifying for the circuit's time\n"
               "  --weekend      practice, qualifying, warm-up and race in turn; the race starts\n"
               "                 from qualifying's grid\n"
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
        cmdText("--session", &options->session),
        cmdFlag("--weekend", &options->weekend),
    };
    const CmdResult parsed = cmdParse("racesim", argc, argv, table, nullptr, err);
    *help = parsed == CmdResult::Help;
    if (parsed != CmdResult::Go) return *help;
    if (!player.empty() && player != "auto") {
        std::fprintf(err, "racesim: --player takes auto, not %s\n", cmdPrintable(player).c_str());
        return false;
    }
    options->pilot = !player.empty();
    if (options->session != "practice" && options->session != "qualify" && options->session != "race") {
        std::fprintf(err, "racesim: --session takes practice, qualify or race, not %s\n",
                     cmdPrintable(options->session).c_str());
        return false;
    }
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

namespace {

// The weekend's phases as the shell moves them, with the session each runs.
struct Phase {
    WeekendPhase phase;
    Kind kind;
};
constexpr Phase kWeekend[] = {
    {kPhasePractice, Kind::Practice},
    {kPhaseQualify, Kind::Qualify},
    {kPhaseWarmup, Kind::Warmup},
    {kPhaseRace, Kind::Race},
};

// Starts a session of the kind as the shell does when it enters the phase.
void startSession(Kind kind, int32_t raceLaps) {
    SessionState& s = session();
    switch (kind) {
    case Kind::Practice:
    case Kind::Warmup:
        raceStartPractice();
        break;
    case Kind::Qualify:
        // Entering qualifying: the cars with their predicted times, the
        // qualifying order, and the weekend's qualifying begun.
        carSessionSetup().sessionType = kSessionTimedQual;
        raceInitCars();
        raceBuildQualOrder();
        carSessionSetup().qualifyingBegun = 1;
        raceStartQualifying(s.qualKind, s.qualCount);
        break;
    case Kind::Race:
        s.raceLaps = raceLaps;
        raceStartRace();
        break;
    }
}

// A session's ticks: the ticks given, else the race's limit with --laps,
// qualifying's time, three minutes of practice in a weekend (time for a few
// laps), or the default.
int32_t sessionTicks(const RaceSimOptions& options, Kind kind) {
    if (options.ticks >= 0) return options.ticks;
    if (kind == Kind::Race && options.laps > 0) return kRaceTickLimit;
    if (kind == Kind::Qualify) return kRaceTickLimit;
    if (kind != Kind::Race && options.weekend) return kWeekendPracticeTicks;
    return kDefaultTicks;
}

} // namespace

int racesimRun(const RaceSimOptions& options, std::FILE* out, std::FILE* err, RaceSimPlayer* player,
               RaceSimTrace* trace) {
    if (!loadCircuit(options, err)) return 1;

    PilotField field;
    field.trace = trace;
    DriverInputs pilot;
    PilotKeys pilotKeys(&pilot);
    Racing shell;
    const RaceServices game = raceServices();
    worldSetParts(&field);
    shellSetServices(&shell);
    pacerUseManualClock(true);
    if (options.pilot) {
        field.active = true;
        pilotField = &field;
        physSetDriverInputs(&pilot);
    }

    SessionField setup;
    setup.cars = options.cars;
    setup.seed = static_cast<uint32_t>(options.seed);
    setup.playerSlot = options.pilot ? options.cars : 0;
    sessionPrepareField(setup);
    weekendReset();

    std::vector<Phase> phases;
    if (options.weekend) {
        phases.assign(std::begin(kWeekend), std::end(kWeekend));
    } else {
        const Kind kind = options.session == "practice" ? Kind::Practice
                          : options.session == "qualify" ? Kind::Qualify
                                                         : Kind::Race;
        phases.push_back({kind == Kind::Practice ? kPhasePractice : kind == Kind::Qualify ? kPhaseQualify : kPhaseRace,
                          kind});
    }
    int failed = 0;
    bool heading = true;
    for (const Phase& phase : phases) {
        weekendState().phase = phase.phase;
        weekendPhaseLabel();
        const int32_t ticks = sessionTicks(options, phase.kind);
        ManualFrames frames(ticks > 0 ? ticks - 1 : 0, phase.kind); // the session's first tick runs at once
        RaceServices services = game;
        services.display = &frames;
        if (options.pilot) services.keys = &pilotKeys;
        raceSetServices(services);
        startSession(phase.kind, options.laps > 0 ? options.laps : kOpenLaps);
        if (phase.kind == Kind::Race && trace) trace->grid = gridOrder();
        field.session = kindName(phase.kind);
        if (options.pilot) {
            carSetStateHandlers(kStatePlayer, kSubGreen, {nullptr, pilotCarUpdate, nullptr});
            setCarState(raceRoots().player, kStatePlayer, kSubGreen);
        }
        raceLoopSyncTickPhase(0);
        failed = ticks > 0 ? RunDrivingSession() : 0;
        raceSetServices(game);
        if (failed) break;
        if (phase.kind == Kind::Qualify && raceQualTimeLeft() == 0) {
            // The time is up: with no player's car to take the flag, the
            // session ends with the time.
            session().qualState = kQualComplete;
            raceBuildQualOrder();
        }
        report(phase.kind, options.csv, heading, out, trace ? &trace->rows : nullptr);
        heading = false;
        weekendState().phase = phase.phase + 1;
    }

    shellSetServices(nullptr);
    worldSetParts(nullptr);
    physSetDriverInputs(nullptr);
    pilotField = nullptr;
    if (failed) {
        std::fprintf(err, "racesim: the session could not be started\n");
        return 1;
    }
    if (options.pilot) {
        reportPlayer(field.player, out);
        if (player) *player = field.player;
    }
    return 0;
}
