// racesim - runs a driving session without a window.
//
// The home tree given on the command line becomes drive C; the circuit is
// loaded from TRACKS\<name> by the game's track loader, with its information
// file, and the drivers from the roster of the car set the options name; the
// computer drivers start two by two behind the line under green
// (sim/racefield), and the session runs through the game's race loop and race
// tick. The timer runs on the manual clock: each frame lets the next two
// ticks fall due, and the world steps inline on this thread rather than on a
// physics thread (the same steps in the same order), so the session runs as
// fast as the machine goes and always the same way for one seed. With --laps
// the race runs until every car has taken the flag (or a tick limit), else
// for the ticks given. At the end the race clock and the results in race
// order are printed, as a table or as CSV. With --player auto the player's
// car starts at the back of the grid, driven by its physics with the
// pilot's inputs, and a line of its laps, best lap and top speed follows.
//
// With --sound-out the race is heard from the player's car through the
// game's sound manager: the audio stand-in's capture device takes the place
// of the sound card and is pumped with the samples of each frame's ticks, so
// the WAV file holds exactly the race's time. The replay ring records every
// world step as in the game.
//
// On a terminal, standard error shows the session's progress meanwhile;
// --out also saves the CSV to a file, whole or not at all.
#include "tools/racesim/racesim.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <span>

#include "input_sound/sndcars.h"
#include "input_sound/sndmgr.h"
#include "platform/audio/output.h"
#include "platform/fs/dosfs.h"
#include "platform/pacer/pacer.h"
#include "shell/startup.h"
#include "presentation/replay.h"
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
#include "support/outfile.h"
#include "support/shellsvc.h"
#include "support/timer.h"
#include "tools/racesim/pilot.h"
#include "tools/racesim/progress.h"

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
// has taken the flag. Each frame updates the progress line: the leader's laps
// of a race of laps, else the race seconds issued.
class ManualFrames : public RaceDisplay {
public:
    ManualFrames(int32_t ticks, int32_t laps, std::FILE* err, bool heard, int32_t crashTick)
        : ticks_(ticks), toIssue_(ticks), laps_(laps), progress_(err), heard_(heard), crashTick_(crashTick) {}
    void gfxPresentFrame() override {
        if (raceLapsAllFlagged()) toIssue_ = 0;
        if (toIssue_ > 0) {
            const int32_t n = std::min<int32_t>(2, toIssue_);
            pacerAdvance(n);
            toIssue_ -= n;
            issued_ += n;
        }
        if (crashTick_ >= 0 && issued_ >= crashTick_) {
            crashTick_ = -1;
            const CarRecord* player = raceRoots().player;
            if (player) sndPlayCrash(127, player->distance, player->lateral);
        }
        timerTickService();
        if (heard_) {
            // The samples of the ticks issued so far.
            const int64_t due = int64_t{issued_} * kAudioRate / kPacerTicksPerSecond;
            audioCapturePump(static_cast<uint32_t>(due - pumped_));
            pumped_ = due;
        }
        if (toIssue_ == 0 && timerPendingTicks() == 0) raceLoopRequestEnd(1);
        showProgress();
    }
    void endProgress() { progress_.clear(); }

private:
    void showProgress() {
        if (!progress_.active()) return;
        const CarRecord* leader = raceRoots().leader;
        if (laps_ > 0)
            progress_.show("race", "lap", leader ? raceLapsCompleted(*leader) : 0, laps_);
        else
            progress_.show("race", "second", (ticks_ - toIssue_) / kPacerTicksPerSecond,
                           ticks_ / kPacerTicksPerSecond);
    }

    const int32_t ticks_;
    int32_t toIssue_;
    const int32_t laps_;
    ProgressLine progress_;
    bool heard_;
    int32_t crashTick_;
    int32_t issued_ = 1; // the session's first tick runs at once
    int64_t pumped_ = 0;
};

// The race heard from the player's car, driven by the pilot: its engine and
// pose come from its physics as in the game. Without a player the race is
// heard from the leader's record, its engine from its speed through the
// other cars' gear model.
class HeardFromCar : public GameRaceSound {
public:
    explicit HeardFromCar(bool pilot) : pilot_(pilot) {}
    void sndSetListener(int32_t distance, int32_t lateral, int32_t heading) override {
        const CarRecord* car = raceRoots().leader;
        if (pilot_ || !car) return GameRaceSound::sndSetListener(distance, lateral, heading);
        sndSetEarCar(car);
        WorldPose road{};
        trackToWorld(&road, car->distance, car->lateral);
        sndSetEngine(sndGearPitch(std::abs(car->speed), 0, &gearRow_), 0, 110);
        ::sndSetListener(car->distance, car->lateral, static_cast<int32_t>(static_cast<uint32_t>(road.heading) +
                                                                            static_cast<uint32_t>(car->heading)));
    }
    void sndUpdateCarEngines(int32_t distance, int32_t lateral, int32_t height, int32_t heading, int32_t speed,
                             int32_t lateralStep) override {
        const CarRecord* car = raceRoots().leader;
        if (pilot_ || !car) return GameRaceSound::sndUpdateCarEngines(distance, lateral, height, heading, speed, lateralStep);
        WorldPose road{};
        trackToWorld(&road, car->distance, car->lateral);
        ::sndUpdateCarEngines(car->distance, car->lateral, car->bodyHeight,
                              static_cast<int32_t>(static_cast<uint32_t>(road.heading) + static_cast<uint32_t>(car->heading)),
                              car->speed, car->lateralStep);
    }

private:
    bool pilot_;
    int32_t gearRow_ = -3;
};

// Opens the sound on the capture device for --sound-out; false after
// reporting on err.
bool startSound(const RaceSimOptions& options, AudioCaptureConfig* capture, std::FILE* err) {
    capture->wavPath = options.soundOut;
    audioSetCapture(capture);
    setOption(0, OPT_SOUND_BACK_END, options.directSound ? 0 : 1);
    sndInit();
    if (!sndIsReady()) {
        std::fprintf(err, "racesim: the sound could not be started for %s\n", cmdPrintable(options.soundOut).c_str());
        audioSetCapture(nullptr);
        return false;
    }
    if (sndLoadEffects() != 0) std::fprintf(err, "racesim: the sound effects are missing; crashes are not heard\n");
    errClear();
    return true;
}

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

// The CSV saved by --out, the same as --csv prints.
bool saveResults(const std::string& path, std::FILE* err) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* csv = open_memstream(&text, &size);
    if (!csv) {
        std::fprintf(err, "racesim: %s: out of memory\n", path.c_str());
        return false;
    }
    report(true, csv);
    std::fclose(csv);
    std::string why;
    const bool saved = outFileSave(path, std::span(reinterpret_cast<const uint8_t*>(text), size), &why);
    std::free(text);
    if (!saved) std::fprintf(err, "racesim: %s: %s\n", path.c_str(), why.c_str());
    return saved;
}

}  // namespace

void racesimUsage(std::FILE* out) {
    std::fputs("usage: racesim --home DIR --track NAME [--cars N] [--ticks T] [--laps N] [--seed S] [--csv]\n"
               "               [--out FILE] [--player auto] [--sound-out FILE.wav [--sound mixer|dsound]]\n"
               "               [--crash-at T]\n"
               "  --home DIR     the game's home tree (as written by mkdata)\n"
               "  --track NAME   the circuit folder under TRACKS, e.g. LAKEVIEW\n"
               "  --cars N       cars in the field, 1-39 (default 10)\n"
               "  --ticks T      scheduler ticks to run, 30 a second (default 900; with --laps\n"
               "                 the limit of the race, default four hours)\n"
               "  --laps N       race N laps: run until every car has taken the flag\n"
               "  --seed S       seed of the game's random generator (default 1)\n"
               "  --csv          print the results as CSV\n"
               "  --out FILE     also save the results as CSV to FILE (whole or not at all)\n"
               "  --player auto  the pilot drives the player's car, last on the grid\n"
               "  --sound-out F  write the race as heard from the player's car to the WAV file F\n"
               "  --sound NAME   the sound back end for --sound-out: mixer (default) or dsound\n"
               "  --crash-at T   a crash at the player's car on tick T (heard with --sound-out)\n"
               "  --help         show this text\n",
               out);
}

bool racesimParseArgs(int argc, const char* const* argv, RaceSimOptions* options, bool* help, std::FILE* err) {
    std::string player, backEnd;
    const CmdOption table[] = {
        cmdText("--home", &options->home),
        cmdText("--track", &options->track),
        cmdWhole("--cars", &options->cars, 1, kCarSlots - 1),
        cmdWhole("--ticks", &options->ticks, 0, kMaxTicks),
        cmdWhole("--laps", &options->laps, 1, kMaxLaps),
        cmdWhole("--seed", &options->seed, 0, INT32_MAX),
        cmdFlag("--csv", &options->csv),
        cmdText("--out", &options->out),
        cmdText("--player", &player),
        cmdText("--sound-out", &options->soundOut),
        cmdText("--sound", &backEnd),
        cmdWhole("--crash-at", &options->crashTick, 0, kMaxTicks),
    };
    const CmdResult parsed = cmdParse("racesim", argc, argv, table, nullptr, err);
    *help = parsed == CmdResult::Help;
    if (parsed != CmdResult::Go) return *help;
    if (!player.empty() && player != "auto") {
        std::fprintf(err, "racesim: --player takes auto, not %s\n", cmdPrintable(player).c_str());
        return false;
    }
    options->pilot = !player.empty();
    if (!backEnd.empty() && backEnd != "mixer" && backEnd != "dsound") {
        std::fprintf(err, "racesim: --sound takes mixer or dsound, not %s\n", cmdPrintable(backEnd).c_str());
        return false;
    }
    options->directSound = backEnd == "dsound";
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
    AudioCaptureConfig capture;
    const bool heard = !options.soundOut.empty();
    if (heard && !startSound(options, &capture, err)) return 1;
    if (replayCreateBuffer(0) != 0) errClear();

    PilotField field;
    ManualFrames frames(ticks > 0 ? ticks - 1 : 0, options.laps, err, heard,
                        options.crashTick);  // the session's first tick runs at once
    HeardFromCar sound(options.pilot);
    DriverInputs pilot;
    PilotKeys pilotKeys(&pilot);
    Racing shell;
    const RaceServices game = raceServices();
    RaceServices services = game;
    services.display = &frames;
    services.sound = &sound;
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
    raceLoopStepInline(!options.physicsThread);
    const int failed = ticks > 0 ? RunDrivingSession() : 0;
    raceLoopStepInline(false);
    frames.endProgress();

    shellSetServices(nullptr);
    raceSetServices(game);
    worldSetParts(nullptr);
    physSetDriverInputs(nullptr);
    pilotField = nullptr;
    replayFreeBuffer();
    sndSetEarCar(nullptr);
    if (heard) {
        sndFreeEffects();
        sndShutdown();
        audioSetCapture(nullptr);
    }
    if (failed) {
        std::fprintf(err, "racesim: the session could not be started\n");
        return 1;
    }
    report(options.csv, out);
    if (options.pilot) {
        reportPlayer(field.player, out);
        if (player) *player = field.player;
    }
    if (!options.out.empty() && !saveResults(options.out, err)) return 1;
    return 0;
}
