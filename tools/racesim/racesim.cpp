// racesim - runs driving sessions without a window.
//
// The home tree given on the command line becomes drive C; the circuit is
// loaded from TRACKS\<name> by the game's track loader, with its information
// file, and the drivers from the roster of the car set the options name; the
// session starters put the computer drivers
// where the session needs them (sim/session), and each session runs through
// the game's race loop and race tick. The timer runs on the manual clock:
// each frame lets the next two ticks fall due, and the world steps inline on
// this thread rather than on a physics thread (the same steps in the same
// order), so a session runs as fast as the machine goes and always the same
// way for one seed.
// With --laps the race runs until every car has taken the flag (or a tick
// limit), qualifying until its time is up, else a session runs for the
// ticks given. After each session the race clock and its results are
// printed, as a table with the time texts or as CSV. --weekend runs the
// phases as the shell moves them, the race from qualifying's grid. With
// --player auto the player's car takes its place on the grid, driven by its
// physics with the pilot's inputs, and a line of its laps, best lap and top
// speed follows.
//
// With --sound-out the race is heard from the player's car through the
// game's sound manager: the audio stand-in's capture device takes the place
// of the sound card and is pumped with the samples of each frame's ticks, so
// the WAV file holds exactly the sessions' time. The replay ring records every
// world step as in the game.
//
// --season N runs a championship over the home tree's calendar instead: its
// first N races, each on its circuit with the next seed, the result of each
// taken by the season code and the standings printed after the race's
// results. With --season-out the season game is saved after each race
// through the game's saved-game container, as the game saves it.
//
// --save-at runs the race to the tick given, saves it through the game's
// saved-game container and then goes on from the saved file exactly as
// --load does in a fresh process: a restored race starts again with the
// field reformed on the grid in its running order, so going on from the file
// is what makes the run and any later --load of the file agree. --load
// prepares the field of the command line, starts the race and restores the
// file over it; a file of another circuit or field size is refused.
//
// --link DEVICE --host|--join races another copy over a serial line: after
// the game's login and track exchange the host runs the field and the
// joiner follows it, each with its own car driven by the pilot; the race runs
// in real time, and both print the host's result (see netplay.h).
//
// On a terminal, standard error shows the session's progress meanwhile;
// --out also saves the CSV to a file, whole or not at all.
#include "tools/racesim/racesim.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <span>
#include <thread>

#include "input_sound/sndcall.h"
#include "input_sound/sndcars.h"
#include "input_sound/sndmgr.h"
#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "platform/audio/output.h"
#include "platform/fs/dosfs.h"
#include "platform/pacer/pacer.h"
#include "shell/startup.h"
#include "presentation/replay.h"
#include "presentation/replayfile.h"
#include "sim/collide.h"
#include "sim/damage.h"
#include "sim/drivers.h"
#include "sim/flags.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/pacecar.h"
#include "sim/physics.h"
#include "sim/pits.h"
#include "sim/raceloop.h"
#include "sim/raceservices.h"
#include "sim/racetick.h"
#include "sim/ringorder.h"
#include "sim/racestate.h"
#include "sim/roster.h"
#include "sim/savegame.h"
#include "sim/savemodules.h"
#include "sim/season.h"
#include "sim/session.h"
#include "sim/setupfile.h"
#include "sim/stand.h"
#include "sim/track.h"
#include "sim/trackload.h"
#include "sim/tracklist.h"
#include "sim/weather.h"
#include "sim/weekend.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "sim/wreck.h"
#include "support/cmdline.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"
#include "support/outfile.h"
#include "support/shellsvc.h"
#include "support/timer.h"
#include "support/wrap.h"
#include "tools/racesim/netplay.h"
#include "tools/racesim/pilot.h"
#include "tools/racesim/progress.h"

namespace {

constexpr int kDriveC = 2;
constexpr int32_t kMaxTicks = 100000000;
constexpr int32_t kDefaultTicks = 900;
constexpr int32_t kWeekendPracticeTicks = 30 * 60 * 6;
constexpr int32_t kRaceTickLimit = 30 * 60 * 60 * 4; // four hours of racing
constexpr int32_t kMaxLaps = 10000;
constexpr int32_t kLinkMaxLaps = 1000;
constexpr int32_t kOpenLaps = kRaceMaxLaps; // a race that ends by the ticks alone
constexpr int32_t kPilotStandingSpeed = 586;  // 1 mph
constexpr int32_t kPilotRetireSteps = 15 * 60; // a minute of world steps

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
// session is done. Each frame updates the progress line: the leader's laps of
// a race of laps, else the session's seconds issued.
class ManualFrames : public RaceDisplay {
public:
    ManualFrames(int32_t ticks, Kind kind, int32_t laps, ProgressLine* progress, bool heard, int32_t crashTick)
        : ticks_(ticks), toIssue_(ticks), kind_(kind), laps_(laps), progress_(progress), heard_(heard),
          crashTick_(crashTick) {}
    // A race over the link: the ticks fall due in real time, and the race
    // ends when the link says so (the joiner: once it holds the host's result).
    void raceOverLink(RaceSimNet* net) {
        net_ = net;
        start_ = std::chrono::steady_clock::now();
    }

    void gfxPresentFrame() override {
        if (net_) linkFrame();
        if (!net_ && sessionDone(kind_) && toIssue_ > 0) {
            toIssue_ = 0;
            endedEarly_ = true;
        }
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

    // The session came to its end before the ticks asked for.
    bool endedEarly() const { return endedEarly_; }

private:
    void linkFrame() {
        std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(1000000000LL * issued_ / kPacerTicksPerSecond));
        if (net_->netRole() != NetRole::Joiner || !net_->resultComplete() || toIssue_ == 0) return;
        if (leaveAt_ < 0) {
            net_->mpSendLeave(false);
            leaveAt_ = issued_;
        }
        // The host needs the leave to end its race; past the lost-link time it
        // is not coming back.
        std::scoped_lock lock(linkMutex());
        if (arqChannel().pendingBytes() == 0 || issued_ - leaveAt_ > kLeaveTicks) toIssue_ = 0;
    }

    void showProgress() {
        if (!progress_->active()) return;
        const CarRecord* leader = raceRoots().leader;
        if (kind_ == Kind::Race && laps_ > 0)
            progress_->show(kindName(kind_), "lap", leader ? std::max(standLapsDone(leader), 0) : 0, laps_);
        else
            progress_->show(kindName(kind_), "second", (ticks_ - toIssue_) / kPacerTicksPerSecond,
                            ticks_ / kPacerTicksPerSecond);
    }

    const int32_t ticks_;
    int32_t toIssue_;
    const Kind kind_;
    const int32_t laps_;
    ProgressLine* progress_;
    bool heard_;
    int32_t crashTick_;
    int32_t issued_ = 1; // the session's first tick runs at once
    int64_t pumped_ = 0;
    bool endedEarly_ = false;
    static constexpr int32_t kLeaveTicks = 150;
    RaceSimNet* net_ = nullptr;
    std::chrono::steady_clock::time_point start_{};
    int32_t leaveAt_ = -1;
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

// Opens the sound on the capture device for --sound-out, its WAV file
// written beside the target and put in its place when whole (endSound);
// false after reporting on err.
bool startSound(const RaceSimOptions& options, AudioCaptureConfig* capture, OutFile* wav, std::FILE* err) {
    std::string why;
    if (!outFileBegin(*wav, options.soundOut, &why)) {
        std::fprintf(err, "racesim: %s: %s\n", cmdPrintable(options.soundOut).c_str(), why.c_str());
        return false;
    }
    capture->wavPath = wav->temp;
    audioSetCapture(capture);
    setOption(0, OPT_SOUND_BACK_END, options.directSound ? 0 : 1);
    sndInit();
    if (!sndIsReady()) {
        std::fprintf(err, "racesim: the sound could not be started for %s\n", cmdPrintable(options.soundOut).c_str());
        audioSetCapture(nullptr);
        outFileEnd(*wav, false, &why);
        return false;
    }
    if (sndLoadEffects() != 0) std::fprintf(err, "racesim: the sound effects are missing; crashes are not heard\n");
    errClear();
    return true;
}

// Closes the sound and puts the WAV file in place when the run went well and
// every byte was written; false after reporting on err.
bool endSound(const RaceSimOptions& options, OutFile* wav, bool ok, std::FILE* err) {
    sndFreeEffects();
    sndShutdown();
    errno = audioCaptureError();
    if (errno) outFileFailed(*wav);
    audioSetCapture(nullptr);
    std::string why;
    if (outFileEnd(*wav, ok, &why) || !ok) return ok;
    std::fprintf(err, "racesim: %s: %s\n", cmdPrintable(options.soundOut).c_str(), why.c_str());
    return false;
}

// The player's controls: the pilot's inputs for the coming step.
class PilotKeys : public RaceKeys {
public:
    explicit PilotKeys(DriverInputs* inputs) : inputs_(inputs) {}
    void ctrlReadDriverInputs() override { *inputs_ = pilotInputs(); }

private:
    DriverInputs* inputs_;
};

// Each car's laps timed in the session and the best of them, as the tables
// of the sessions before the race show them (the car records keep the
// crossings of every session, and a qualifying lap slower than the predicted
// time is no best lap to them).
struct SessionLaps {
    int32_t laps = 0;
    int32_t best = kNoTime;
};
std::array<SessionLaps, kCarSlots> sessionLaps{};

void noteSessionLap(int slot, int32_t ms) {
    SessionLaps& s = sessionLaps[static_cast<size_t>(std::clamp(slot, 0, kCarSlots - 1))];
    ++s.laps;
    s.best = std::min(s.best, ms);
}

// The computer field with the player's car moved by its physics: its lap
// times, top speed and the steps a wheel ran off the road are kept.
class PilotField : public PlayerDrivenParts {
public:
    RaceSimPlayer player;
    bool active = false;
    int32_t standingSteps = 0; // the player's car at a standstill on the road in a race
    int32_t damageAtMs = -1;   // --damage-at: the race clock at which the nose is damaged

    int32_t playerTrackDistance(const CarRecord& car) override {
        return active ? PlayerDrivenParts::playerTrackDistance(car) : SessionParts::playerTrackDistance(car);
    }
    // A lap is a timed crossing after a timed crossing (the race clock
    // starts again when the race proper begins).
    RaceSimTrace* trace = nullptr;
    const char* session = "";

    // Each world tick: the pace car's lead and the green flag after a caution
    // (the caution in force before the start is not one, nor a caution that
    // ends with the leader's finish).
    bool wasCaution = false;
    void computerDynamics() override {
        SessionParts::computerDynamics();
        const bool caution = flagCautionActive();
        if (trace && wasCaution && !caution && ::session().cautionCount > 0 && ::session().shownFlag == kFlagGreen)
            ++trace->greensAfterCaution;
        wasCaution = caution;
        if (!trace) return;
        const CarRecord* pace = raceRoots().paceCar;
        // Its speeds while it leads a caution (after the finish the field's
        // traffic may push it).
        if (pace && caution && carInState(pace, kStatePaceCar)) {
            int32_t& top = carInSubState(pace, kSubPitRoad) ? trace->paceTopPitRoad : trace->paceTopPacing;
            top = std::max(top, pace->speed);
        }
        if (::session().paceLap && pace && !pace->outOfRace) traceRollingStart(*pace);
        const CarRecord* first = pace ? pace->queueBehind : nullptr;
        if (caution && first && raceRoots().cautionQueueHead == pace && paceOnTrack() &&
            carInState(pace, kStatePaceCar) && trackDistDiff(first->distance, pace->distance) > 0)
            ++trace->paceLeadTicks;
    }

    // A computer car that goes from behind the pace car to ahead of it
    // (within half a lap either way) has passed it.
    std::array<int32_t, kCarSlots> paceLead{};
    void traceRollingStart(const CarRecord& pace) {
        if (trace->greenPaceDistance >= 0) return;
        if (::session().shownFlag == kFlagGreen) {
            trace->greenPaceDistance = pace.distance;
            trace->greenPaceInPitLane = driverInPitLane(&pace);
            return;
        }
        for (int i = 0; i < raceCarCount(); ++i) {
            const CarRecord* car = raceCar(i);
            if (car == &pace || car->outOfRace || !carInState(car, kStateComputer)) continue;
            const int32_t lead = trackDistDiff(pace.distance, car->distance);
            int32_t& before = paceLead[static_cast<size_t>(i)];
            if (!paceReleased() && before < 0 && lead >= 0) ++trace->formationPasses;
            before = lead;
        }
    }

    void lineCrossedForward(CarRecord& car, int32_t time) override {
        const int32_t before = car.lineTime;
        if (trace && ::session().paceLap && trace->greenPaceDistance < 0 && carInState(&car, kStateComputer))
            trace->formationCrossings.push_back(car.index);
        SessionParts::lineCrossedForward(car, time);
        if (car.lineTime == before || before == kNoCrossing) return;
        if (car.lineTime > before) noteSessionLap(car.index, car.lineTime - before);
        if (trace && car.lineTime > before) trace->laps.push_back({session, car.index, car.lineTime - before});
        if (&car != raceRoots().player) return;
        const int32_t lapMs = car.lineTime - before;
        if (player.bestMs == 0 || lapMs < player.bestMs) player.bestMs = lapMs;
        ++player.laps;
    }
};
PilotField* pilotField = nullptr;

// The player's car record follows its physics each world tick. A car the
// pilot can no longer drive (disabled in a race) it retires, as a player
// leaves a race: standing on the track it would hold up the field.
void pilotCarUpdate(CarRecord* car) {
    playerCarUpdate(car);
    if (sessionType() == kSessionRace && !car->finished && dmgIsDisabled(car->damage)) {
        raceRetirePlayer();
        return;
    }
    const PlayerCarPhysics& p = physCar();
    const int32_t speed = car->speed;
    if (pilotField) {
        RaceSimPlayer& r = pilotField->player;
        r.topMph = std::max(r.topMph, speed / 586);
        if (pilotField->damageAtMs >= 0 && sessionType() == kSessionRace && raceClockMs() >= pilotField->damageAtMs) {
            pilotField->damageAtMs = -1;
            raiseDamageLevel(*car, kPartNose, 1);
        }
        for (const PhysWheelState& w : p.wheel)
            if (w.offTrack) {
                ++r.offRoadSteps;
                break;
            }
        // The pilot cannot back a car out of a wall it faces: a car that
        // has stood on the road for a minute retires, and the race comes
        // to its flag without it.
        int32_t& standing = pilotField->standingSteps;
        const bool stands = raceIsRaceSession() && !car->finished && speed < kPilotStandingSpeed && !pitInPitLane(car);
        standing = stands ? standing + 1 : 0;
        if (standing > kPilotRetireSteps) {
            standing = 0;
            raceRetirePlayer();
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

// The home tree as drive C, with the file layer started on it.
bool startHome(const RaceSimOptions& options, std::FILE* err) {
    gameStartUp();
    std::string why;
    if (!fsMapUserFolder(kDriveC, options.home, &why)) {
        std::fprintf(err, "racesim: home tree %s: %s\n", options.home.c_str(), why.c_str());
        return false;
    }
    fsSetCurrentDrive(kDriveC);
    if (libInit() != 0 || libSyncDir() != 0) {
        std::fprintf(err, "racesim: %s: the home tree cannot be used%s%s\n", options.home.c_str(),
                     libProblem().empty() ? "" : ": ", cmdPrintable(libProblem()).c_str());
        return false;
    }
    return true;
}

// The circuit of the folder with its information file, and the drivers.
bool loadCircuit(const RaceSimOptions& options, const std::string& track, std::FILE* err) {
    const std::string folder = "TRACKS\\" + track;
    if (fileChdir(libHomeDir()) != 0 || fileChdir(folder.c_str()) != 0) {
        std::fprintf(err, "racesim: no circuit %s in %s\n", track.c_str(), options.home.c_str());
        return false;
    }
    errClear();
    if (trackReadInfo((track + ".txt").c_str()) != 0) {
        std::fprintf(err, "racesim: %s/TRACKS/%s/%s.txt cannot be read\n", options.home.c_str(), track.c_str(),
                     track.c_str());
        return false;
    }
    if (const std::string key = trackInfoMissingKey(); !key.empty()) {
        std::fprintf(err, "racesim: %s/TRACKS/%s/%s.txt: no %s line (empty or cut short)\n", options.home.c_str(),
                     track.c_str(), track.c_str(), key.c_str());
        return false;
    }
    errClear();
    if (LoadTrack(track.c_str()) != 0) {
        std::fprintf(err, "racesim: %s/TRACKS/%s/%s cannot be read\n", options.home.c_str(), track.c_str(),
                     trackLoadFailedFile().c_str());
        return false;
    }
    if (rosterLoadDrivers() != 0) {
        if (*rosterDriversFile())
            std::fprintf(err, "racesim: %s/CARS/%s/%s: no drivers in it\n", options.home.c_str(),
                         getOptionText(0, OPT_CAR_SET), rosterDriversFile());
        else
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

// The driver's name of a slot, safe to print.
std::string driverName(int32_t slot) {
    return cmdPrintable(rosterDriverName(static_cast<int>(slot)));
}

// A text as one CSV field: quoted, with its quotes doubled, when it holds a
// comma or a quote.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}


// A time in ms for the table, empty for none.
std::string msText(int32_t ms) {
    return ms < 0 || ms >= kNoTime ? "" : std::to_string(ms);
}

// The session's results: the race in race order, the other sessions in the
// timing order. Every car of the field (slots 1..) gets a row; the race's
// time is the clock at the car's last crossing, the other sessions' the
// session time (the qualifying time); the pits column counts the race's
// stops in the box.
void report(Kind kind, bool csv, bool heading, std::FILE* out, std::vector<RaceSimRow>* rows) {
    const bool race = kind == Kind::Race;
    if (csv && heading) std::fputs("session,pos,car,driver,laps,time_ms,best_ms,pits,status\n", out);
    if (!csv) {
        std::fprintf(out, "race clock: %d ms\n", static_cast<int>(raceClockMs()));
        std::fprintf(out, "%-8s %3s %3s %-16s %4s %10s %10s %8s %4s  %s\n", "session", "pos", "car", "driver",
                     "laps", "time", "best", "gap", "pits", "status");
    }
    const RaceRoots& roots = raceRoots();
    // The race in its order; the sessions before it in the timing order, the
    // warm-up by its own best laps (its session times are qualifying's).
    std::vector<const CarRecord*> order;
    int guard = 0;
    for (const CarRecord* car = race ? roots.leader : roots.timingHead; car && guard < kCarSlots;
         car = race ? car->raceNext : car->timeNext, ++guard)
        if (car->index != kPaceCarSlot) order.push_back(car);
    const bool warmup = kind == Kind::Warmup;
    auto sessionBest = [](const CarRecord* car) { return sessionLaps[static_cast<size_t>(car->index)].best; };
    if (warmup)
        std::stable_sort(order.begin(), order.end(),
                         [&](const CarRecord* a, const CarRecord* b) { return sessionBest(a) < sessionBest(b); });
    const CarRecord* first = order.empty() ? nullptr : order.front();
    auto shownTime = [&](const CarRecord* car) { return warmup ? sessionBest(car) : standSessionTime(car); };
    int pos = 0;
    for (const CarRecord* car : order) {
        RaceSimRow row;
        row.session = kindName(kind);
        row.pos = ++pos;
        row.car = car->index;
        // The race's laps done; elsewhere the laps timed in the session.
        const SessionLaps& timed = sessionLaps[static_cast<size_t>(car->index)];
        row.laps = race ? std::max(standLapsDone(car), 0) : timed.laps;
        // A car with no crossing since a restore has no race time to show.
        const bool crossed = row.laps > 0 && car->lineTime != kNoCrossing;
        row.timeMs = race ? (crossed ? car->lineTime : 0) : std::max(shownTime(car), 0);
        if (!race && row.timeMs >= kNoTime) row.timeMs = 0;
        const int32_t best = race ? standBestLapTime(car) : timed.best;
        row.bestMs = best >= kNoTime ? -1 : best;
        row.status = reasonWord(car->reasonOut);
        row.pits = race ? pitStopCount(car->index) : 0;
        const std::string name = driverName(car->index);
        if (csv) {
            std::fprintf(out, "%s,%d,%d,%s,%d,%d,%s,%d,%s\n", row.session.c_str(), static_cast<int>(row.pos),
                         static_cast<int>(row.car), csvField(name).c_str(), static_cast<int>(row.laps),
                         static_cast<int>(row.timeMs), msText(row.bestMs).c_str(), static_cast<int>(row.pits),
                         row.status.c_str());
        } else {
            const int32_t lead = first ? (race ? standLapGap(first, car) : 0) : 0;
            const int32_t gapMs = race ? standTimeGap(first, car)
                                       : (first && car != first && shownTime(car) < kNoTime
                                              ? wrapSub(shownTime(car), shownTime(first))
                                              : kNoTime);
            const std::string time = race ? standFormatTime("", crossed ? row.timeMs : -1)
                                          : standFormatTime("", shownTime(car));
            std::fprintf(out, "%-8s %3d %3d %-16s %4d %10s %10s %8s %4d  %s\n", row.session.c_str(),
                         static_cast<int>(row.pos), static_cast<int>(row.car), name.c_str(),
                         static_cast<int>(row.laps), time.c_str(), standFormatTime("", best).c_str(),
                         car == first ? "" : standFormatGap("", lead, "+", gapMs).c_str(), static_cast<int>(row.pits),
                         row.status.c_str());
        }
        if (rows) rows->push_back(row);
    }
}

}  // namespace

void racesimUsage(std::FILE* out) {
    std::fputs("usage: racesim --home DIR --track NAME [--cars N] [--ticks T] [--laps N] [--seed S] [--csv]\n"
               "               [--out FILE] [--player auto] [--session practice|qualify|race] [--weekend]\n"
               "               [--sound-out FILE.wav [--sound mixer|dsound] [--crash-at T]]\n"
               "               [--damage 0|1|2] [--yellow on|off] [--pace-lap]\n"
               "               [--save-at TICK FILE | --load FILE] [--replay-out FILE.rpy]\n"
               "       racesim --home DIR --track NAME --link DEVICE --host|--join [--cars N] [--laps N] [--seed S]\n"
               "               [--csv] [--out FILE] [--damage-at S]\n"
               "       racesim --home DIR --season N [--season-out FILE.cmp] [--cars N] [--laps N] [--seed S]\n"
               "               [--csv] [--out FILE]\n"
               "  --home DIR     the game's home tree (as written by mkdata)\n"
               "  --track NAME   the circuit folder under TRACKS, e.g. LAKEVIEW\n"
               "  --cars N       cars in the field, 1-39 (default 10)\n"
               "  --ticks T      scheduler ticks to run, 30 a second (default 900; with --laps\n"
               "                 the limit of the race, default four hours)\n"
               "  --laps N       race N laps: run until every car has taken the flag\n"
               "  --seed S       seed of the game's random generator (default 1)\n"
               "  --csv          print the results as CSV\n"
               "  --out FILE     also save the results as CSV to FILE (whole or not at all)\n"
               "  --player auto  the pilot drives the player's car\n"
               "  --session S    the session to run: practice, qualify or race (default race);\n"
               "                 practice runs for the ticks, qualifying for the circuit's time\n"
               "  --weekend      practice, qualifying, warm-up and race in turn; the race starts\n"
               "                 from qualifying's grid\n"
               "  --sound-out F  write the sessions as heard from the player's car to the WAV file F\n"
               "  --sound NAME   the sound back end for --sound-out: mixer (default) or dsound\n"
               "  --crash-at T   a crash at the player's car on tick T (heard with --sound-out)\n"
               "  --damage L     car damage: 0 none, 1 realistic (default), 2 arcade\n"
               "  --yellow on|off  yellow flags: cautions behind the pace car (default off)\n"
               "  --pace-lap     the Pace Lap option: a rolling start behind the pace car, which\n"
               "                 comes with --player auto (default: the game's option, off)\n"
               "  --save-at T F  save the race on tick T to the file F of the home tree and go on\n"
               "                 from the saved race, as --load would\n"
               "  --load F       restore the race saved in the file F of the home tree and run it\n"
               "                 to its end (give the --track it was saved on; its field size and\n"
               "                 race length are the file's, and --cars or --laps must match them)\n"
               "  --season N     a championship of the first N races of the home tree's calendar\n"
               "                 (1-40): each race on its circuit and race length (or --laps),\n"
               "                 seeded S, S+1, ..., followed by the standings after it (with --csv\n"
               "                 as rows \"standings,race,pos,car,driver,points,wins,top5,top10,poles\")\n"
               "  --season-out F with --season: save the season game to the file F of the home tree\n"
               "                 after each race, as the game saves it (whole or not at all)\n"
               "  --replay-out F save the replay of the last session to the replay file F.rpy\n"
               "                 (whole or not at all)\n"
               "  --link DEVICE  race another racesim or game over a serial line: DEVICE is a path\n"
               "                 (/dev/ttyS0, a pseudo-terminal) or COM1-COM4 as the home tree's\n"
               "                 ports.cfg maps them; in real time, with --player auto\n"
               "  --host         over --link: this side runs the field (the other side dials)\n"
               "  --join         over --link: this side follows the host's field; give the same\n"
               "                 --track, --cars, --laps and --seed as the host\n"
               "  --damage-at S  with --player auto: the player's car's nose is damaged S seconds\n"
               "                 into the race (over --link the other side shows it: \"link: ...\")\n"
               "  --help         show this text\n",
               out);
}

bool racesimParseArgs(int argc, const char* const* argv, RaceSimOptions* options, bool* help, std::FILE* err) {
    std::string player, backEnd, yellow;
    bool linkJoin = false;
    const CmdOption table[] = {
        cmdText("--home", &options->home),
        cmdText("--track", &options->track),
        cmdWhole("--cars", &options->cars, 1, kCarSlots - 1),
        cmdWhole("--ticks", &options->ticks, 0, kMaxTicks),
        cmdWhole("--laps", &options->laps, 1, kMaxLaps),
        cmdWhole("--seed", &options->seed, 0, INT32_MAX),
        cmdFlag("--csv", &options->csv),
        cmdText("--player", &player),
        cmdText("--out", &options->out),
        cmdText("--session", &options->session),
        cmdFlag("--weekend", &options->weekend),
        cmdWhole("--season", &options->season, 1, kSeasonRaceMax),
        cmdNeeds(cmdText("--season-out", &options->seasonOut), "--season"),
        cmdText("--sound-out", &options->soundOut),
        cmdNeeds(cmdText("--sound", &backEnd), "--sound-out"),
        cmdNeeds(cmdWhole("--crash-at", &options->crashTick, 0, kMaxTicks), "--sound-out"),
        cmdWhole("--damage", &options->damage, 0, 2),
        cmdWhole("--save-at", &options->saveAt, 0, kMaxTicks),
        cmdText("--load", &options->loadFile),
        cmdText("--yellow", &yellow),
        cmdFlag("--pace-lap", &options->paceLap),
        cmdText("--replay-out", &options->replayOut),
        cmdText("--link", &options->link),
        cmdNeeds(cmdFlag("--host", &options->linkHost), "--link"),
        cmdNeeds(cmdFlag("--join", &linkJoin), "--link"),
        cmdWhole("--damage-at", &options->damageAt, 0, kMaxTicks / 30),
    };
    std::vector<std::string> words;
    const int32_t defaultCars = options->cars;
    options->cars = 0; // below the option's range: given or not
    const CmdResult parsed = cmdParse("racesim", argc, argv, table, &words, err);
    options->carsGiven = options->cars != 0;
    if (!options->carsGiven) options->cars = defaultCars;
    *help = parsed == CmdResult::Help;
    if (parsed != CmdResult::Go) return *help;
    // --save-at's second word, the file.
    if (options->saveAt >= 0 && words.size() == 1) options->saveFile = words.front();
    if (words.size() > (options->saveAt >= 0 ? 1u : 0u)) {
        std::fprintf(err, "racesim: stray word \"%s\" (see --help)\n", cmdPrintable(words.back()).c_str());
        return false;
    }
    if (options->saveAt >= 0 && options->saveFile.empty()) {
        std::fprintf(err, "racesim: --save-at takes a tick and a file\n");
        return false;
    }
    if (options->saveAt >= 0 && options->ticks >= 0 && options->saveAt >= options->ticks) {
        std::fprintf(err, "racesim: --save-at %d is not before the end of --ticks %d\n",
                     static_cast<int>(options->saveAt), static_cast<int>(options->ticks));
        return false;
    }
    const bool saved = options->saveAt >= 0 || !options->loadFile.empty();
    if (saved && (options->weekend || options->session != "race" || (options->saveAt >= 0 && !options->loadFile.empty()))) {
        std::fprintf(err, "racesim: --save-at or --load takes a race alone (no --weekend, --session or both)\n");
        return false;
    }
    if (!player.empty() && player != "auto") {
        std::fprintf(err, "racesim: --player takes auto, not %s\n", cmdPrintable(player).c_str());
        return false;
    }
    options->pilot = !player.empty();
    if (!yellow.empty() && yellow != "on" && yellow != "off") {
        std::fprintf(err, "racesim: --yellow takes on or off, not %s\n", cmdPrintable(yellow).c_str());
        return false;
    }
    options->yellow = yellow == "on";
    if (!backEnd.empty() && backEnd != "mixer" && backEnd != "dsound") {
        std::fprintf(err, "racesim: --sound takes mixer or dsound, not %s\n", cmdPrintable(backEnd).c_str());
        return false;
    }
    options->directSound = backEnd == "dsound";
    if (options->session != "practice" && options->session != "qualify" && options->session != "race") {
        std::fprintf(err, "racesim: --session takes practice, qualify or race, not %s\n",
                     cmdPrintable(options->session).c_str());
        return false;
    }
    if (!options->link.empty()) {
        if (options->linkHost == linkJoin) {
            std::fprintf(err, "racesim: --link takes one of --host and --join\n");
            return false;
        }
        // Each side drives its own car in one race, with the other's clock.
        if (options->weekend || options->session != "race" || options->season > 0 || saved ||
            !options->soundOut.empty() || !options->replayOut.empty()) {
            std::fprintf(err, "racesim: --link takes a race alone (no --weekend, --session, --season, --save-at,\n"
                              "         --load, --sound-out or --replay-out)\n");
            return false;
        }
        if (options->cars < 2) {
            std::fprintf(err, "racesim: --link needs --cars 2 or more: the joiner drives the second car\n");
            return false;
        }
        // The laps to go travel in 10 bits.
        if (options->laps < 1 || options->laps > kLinkMaxLaps) {
            std::fprintf(err, "racesim: --link needs --laps from 1 to %d\n", static_cast<int>(kLinkMaxLaps));
            return false;
        }
        options->pilot = true;
    }
    if (options->season > 0) {
        // The calendar names the circuits, and each race of a season is a
        // race of computer cars.
        if (!options->track.empty() || options->weekend || options->session != "race" || options->pilot ||
            !options->soundOut.empty() || saved) {
            std::fprintf(err, "racesim: --season takes none of --track, --weekend, --session, --player, --sound-out,\n"
                              "         --save-at, --load\n");
            return false;
        }
        if (options->home.empty()) {
            std::fprintf(err, "racesim: --home is needed (try --help)\n");
            return false;
        }
        return true;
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

// The race's laps: those given, a weekend's or a season race's the circuit's
// race length (the race-length option's share of the laps of the choice),
// else a race that ends by the ticks alone.
int32_t raceLaps(const RaceSimOptions& options, int lapsChoice) {
    if (options.laps > 0) return options.laps;
    if (options.weekend || options.season > 0) return trackRaceLaps(lapsChoice, getOption(0, OPT_RACE_LENGTH));
    return kOpenLaps;
}

// A session's ticks: the ticks given, else the race's limit with --laps, in
// a weekend or a season, qualifying's time, six minutes of practice in a
// weekend (a stop in the stall and a few laps), or the default.
int32_t sessionTicks(const RaceSimOptions& options, Kind kind) {
    if (options.ticks >= 0) return options.ticks;
    if (kind == Kind::Race && (options.laps > 0 || options.weekend || options.season > 0)) return kRaceTickLimit;
    if (kind == Kind::Qualify) return kRaceTickLimit;
    if (kind != Kind::Race && options.weekend) return kWeekendPracticeTicks;
    return kDefaultTicks;
}

// A file of the home tree as the file layer names it.
std::string homeFileName(const std::string& file) {
    std::string name = "C:\\" + file;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// The game (what: "race" or "season") saved to file of the home tree through
// the game's saved-game container: false after reporting on err (the
// container has shown its box).
bool saveGame(const std::string& file, const char* what, std::FILE* err) {
    saveSetModules(raceSaveModules());
    saveSetFileName(homeFileName(file).c_str());
    if (saveWriteGame() == 0) return true;
    std::fprintf(err, "racesim: the %s cannot be saved to %s\n", what, cmdPrintable(file).c_str());
    return false;
}

bool restoreRace(const RaceSimOptions& options, std::FILE* err) {
    saveSetModules(raceSaveModules());
    saveSetFileName(homeFileName(options.loadFile).c_str());
    if (!saveFileExists()) {
        std::fprintf(err, "racesim: no file %s in the home tree\n", cmdPrintable(options.loadFile).c_str());
        return false;
    }
    if (saveRestoreGame() == 0) return true;
    std::fprintf(err, "racesim: %s cannot be restored: damaged, or a race of another circuit or field\n",
                 cmdPrintable(options.loadFile).c_str());
    return false;
}

// The field size and race length of the race --load restores: the file's,
// or refused naming the option given with another. A file that does not hold
// them is left to the restore to name.
bool takeSavedShape(RaceSimOptions* options, std::FILE* err) {
    RaceShape shape{};
    if (!raceSavedShape(homeFileName(options->loadFile).c_str(), &shape)) return true;
    const int32_t cars = shape.carCount - 1;
    const std::string file = cmdPrintable(options->loadFile);
    if (options->carsGiven && cars != options->cars) {
        std::fprintf(err, "racesim: --cars %d: %s holds a race of %d cars\n", static_cast<int>(options->cars),
                     file.c_str(), static_cast<int>(cars));
        return false;
    }
    if (options->laps > 0 && shape.raceLaps != options->laps) {
        std::fprintf(err, "racesim: --laps %d: %s holds a race of %d laps\n", static_cast<int>(options->laps),
                     file.c_str(), static_cast<int>(shape.raceLaps));
        return false;
    }
    if (cars >= 1 && cars < kCarSlots) options->cars = cars;
    if (shape.raceLaps >= 1 && shape.raceLaps <= kMaxLaps) options->laps = shape.raceLaps;
    return true;
}

// What every session of a run shares: the field's parts, the services, the
// outputs and whether the results' heading is still to come.
struct Run {
    const RaceSimOptions& options;
    std::FILE* out;
    std::FILE* err;
    RaceSimTrace* trace;
    PilotField& field;
    HeardFromCar& sound;
    PilotKeys& pilotKeys;
    const RaceServices& game;
    ProgressLine& progress;
    bool heard;
    std::FILE* csvOut;
    bool heading = true;
    std::vector<int32_t> grid{}; // the last race's, from the pole back
    RaceSimNet* net = nullptr;   // a race over the link
};

// Runs one session of the phase and prints its results (with --save-at: runs
// to the tick and saves the race instead); false after reporting on err.
bool runSession(Run& run, const Phase& phase, int lapsChoice) {
    const RaceSimOptions& options = run.options;
    weekendState().phase = phase.phase;
    weekendPhaseLabel();
    const bool saving = options.saveAt >= 0;
    const int32_t ticks = saving ? options.saveAt : sessionTicks(options, phase.kind);
    ManualFrames frames(ticks > 0 ? ticks - 1 : 0, phase.kind, options.laps, &run.progress, run.heard,
                        options.crashTick); // the session's first tick runs at once
    RaceServices services = run.game;
    services.display = &frames;
    services.sound = &run.sound;
    if (options.pilot) services.keys = &run.pilotKeys;
    raceSetServices(services);
    sessionLaps = {};
    startSession(phase.kind, raceLaps(options, lapsChoice));
    if (!options.loadFile.empty() && !restoreRace(options, run.err)) {
        raceSetServices(run.game);
        return false;
    }
    if (phase.kind == Kind::Race) run.grid = seasonGridOrder();
    if (phase.kind == Kind::Race && run.trace) {
        run.trace->grid = run.grid;
        run.trace->playerSlot = raceRoots().player ? raceRoots().player->index : -1;
    }
    run.field.session = kindName(phase.kind);
    if (options.pilot) {
        carSetStateHandlers(kStatePlayer, kSubGreen, {nullptr, pilotCarUpdate, nullptr});
        carSetStateHandlers(kStatePlayer, kSubCaution, {nullptr, pilotCarUpdate, nullptr});
        setCarState(raceRoots().player, kStatePlayer, kSubGreen);
    }
    if (run.net) frames.raceOverLink(run.net);
    raceLoopSyncTickPhase(0);
    raceLoopStepInline(!options.physicsThread);
    const auto drive = [ticks] { return ticks > 0 ? RunDrivingSession() : 0; };
    // The players' login names and, on the joiner, the host's field.
    if (run.net) run.net->mpTakeField();
    const int failed = run.net ? netRaceDrive(*run.net, drive) : drive();
    raceLoopStepInline(false);
    // The joiner's laps are counted by the host and come with the running order.
    const CarRecord* own = raceRoots().player;
    if (run.net && run.net->netRole() == NetRole::Joiner && own) {
        run.field.player.laps = std::max(standLapsDone(own), 0);
        const int32_t best = standBestLapTime(own);
        run.field.player.bestMs = best < kNoTime ? best : 0;
    }
    if (run.net && run.net->endRequest() == kEndConnection) {
        run.progress.clear();
        raceSetServices(run.game);
        std::fprintf(run.err, "racesim: --link: the connection was lost\n");
        return false;
    }
    run.progress.clear();
    raceSetServices(run.game);
    if (failed) {
        std::fprintf(run.err, "racesim: the session could not be started\n");
        return false;
    }
    if (saving && frames.endedEarly()) {
        std::fprintf(run.err, "racesim: --save-at %d: the race ended before that tick; nothing was saved\n",
                     static_cast<int>(options.saveAt));
        return false;
    }
    if (saving) {
        // The game's weekend stands in its race-resume phase while a race
        // is under way (the block drops back to the start in the first laps).
        weekendState().phase = kPhaseRaceResume;
        return saveGame(options.saveFile, "race", run.err);
    }
    if (phase.kind == Kind::Qualify && raceQualTimeLeft() == 0) {
        // The time is up: with no player's car to take the flag, the
        // session ends with the time.
        session().qualState = kQualComplete;
        raceBuildQualOrder();
    }
    report(phase.kind, options.csv, run.heading, run.out, run.trace ? &run.trace->rows : nullptr);
    if (phase.kind == Kind::Race) {
        std::fprintf(run.out, "cautions: %d, laps under caution: %d\n", static_cast<int>(session().cautionCount),
                     static_cast<int>(flagLapsUnderCaution()));
        std::fprintf(run.out, "incidents: %d spins, %d wrecks\n", static_cast<int>(raceIncidents().spins),
                     static_cast<int>(raceIncidents().wrecks));
        if (run.trace) {
            run.trace->cautions = session().cautionCount;
            run.trace->cautionLaps = flagLapsUnderCaution();
            run.trace->playerContacts = collPlayerContacts();
        }
    }
    if (run.csvOut) report(phase.kind, true, run.heading, run.csvOut, nullptr);
    run.heading = false;
    weekendState().phase = phase.phase + 1;
    return true;
}

// The field of a session: the cars with their seed, the player's car placed
// for the pilot, the weekend at its start.
void prepareField(const RaceSimOptions& options, uint32_t seed) {
    SessionField setup;
    setup.cars = options.cars;
    setup.seed = seed;
    sessionPrepareField(setup);
    // A saved race records the car-count option the game makes its field from.
    setOption(0, OPT_CAR_COUNT, options.cars);
    if (options.pilot) rosterAssignPlayerSlot();
    pilotReset();
    weekendReset();
}

// The weekend's phases, or the one session asked for.
std::vector<Phase> phasesOf(const RaceSimOptions& options) {
    if (options.weekend) return {std::begin(kWeekend), std::end(kWeekend)};
    const Kind kind = options.session == "practice" ? Kind::Practice
                      : options.session == "qualify" ? Kind::Qualify
                                                     : Kind::Race;
    return {{kind == Kind::Practice ? kPhasePractice : kind == Kind::Qualify ? kPhaseQualify : kPhaseRace, kind}};
}

// The standings after race (from 1) of races, as a table or as CSV rows.
void reportStandings(int race, int races, bool csv, bool heading, std::FILE* out) {
    const char* circuit = trackDirName(seasonCalendar()[size_t(race - 1)].track);
    if (csv && heading) std::fputs("standings,race,pos,car,driver,points,wins,top5,top10,poles\n", out);
    if (!csv) {
        std::fprintf(out, "standings after race %d of %d (%s)\n", race, races, circuit);
        std::fprintf(out, "%3s %3s %-16s %6s %4s %4s %5s %5s\n", "pos", "car", "driver", "points", "wins", "top5",
                     "top10", "poles");
    }
    int pos = 0;
    for (const SeasonStanding& s : seasonStandings()) {
        const std::string name = driverName(s.car);
        if (csv)
            std::fprintf(out, "standings,%d,%d,%d,%s,%d,%d,%d,%d,%d\n", race, ++pos, s.car, csvField(name).c_str(),
                         static_cast<int>(s.points), s.wins, s.top5, s.top10, s.poles);
        else
            std::fprintf(out, "%3d %3d %-16s %6d %4d %4d %5d %5d\n", ++pos, s.car, name.c_str(),
                         static_cast<int>(s.points), s.wins, s.top5, s.top10, s.poles);
    }
}

// The championship: the first races of the calendar in turn, each on its
// circuit and laps with the next seed, its result taken by the season code
// (and the season game saved with --season-out) while the race's circuit is
// still loaded. false after reporting on err.
bool runSeason(Run& run, std::FILE* err) {
    const RaceSimOptions& options = run.options;
    if (trackScanDirs() != 0 || seasonLoadCalendar() != 0) {
        std::fprintf(err, "racesim: %s: no calendar of installed circuits\n", options.home.c_str());
        return false;
    }
    const int races = static_cast<int>(seasonCalendar().size());
    if (options.season > races) {
        std::fprintf(err, "racesim: --season %d: the calendar holds %d races\n", static_cast<int>(options.season),
                     races);
        return false;
    }
    // The season's field is the opponents and the player's slot; racesim
    // loads no car objects, so the car set bounds nothing.
    setOption(0, OPT_CAR_COUNT, options.cars);
    rosterSetCarSetCount(kCarSlots);
    seasonSetActive(true);
    seasonBegin();
    bool ok = true;
    const Phase race{kPhaseRace, Kind::Race};
    for (int k = 0; ok && k < options.season; ++k) {
        const CalendarEntry& entry = seasonCalendar()[size_t(k)];
        if (!loadCircuit(options, trackDirName(entry.track), err)) {
            ok = false;
            break;
        }
        trackSetCurrent(entry.track);
        prepareField(options, static_cast<uint32_t>(options.seed) + static_cast<uint32_t>(k));
        ok = runSession(run, race, entry.lapsChoice);
        if (ok) {
            weekendState().phase = kPhaseRaceOver;
            seasonSetRacesDone(k + 1);
            ok = seasonTakeRaceResult(seasonRecordOfRace(run.grid)) == 0 &&
                 (options.seasonOut.empty() || saveGame(options.seasonOut, "season", err));
        }
        UnloadTrack();
        if (!ok) break;
        reportStandings(k + 1, options.season, options.csv, k == 0, run.out);
        if (run.csvOut) reportStandings(k + 1, options.season, true, k == 0, run.csvOut);
    }
    seasonSetActive(false);
    errClear();
    return ok;
}

// The replay file of --replay-out, whole or not at all.
bool saveReplay(const std::string& name, const std::vector<uint8_t>& replay, std::FILE* err) {
    std::string why = "the session recorded no replay";
    if (!replay.empty() && outFileSave(name, replay, &why)) return true;
    std::fprintf(err, "racesim: %s: %s\n", cmdPrintable(name).c_str(), why.c_str());
    return false;
}

// A run of the sessions; with --save-at the race stops on its tick and is
// saved, and nothing is reported.
int runSessions(const RaceSimOptions& given, std::FILE* out, std::FILE* err, RaceSimPlayer* player,
                RaceSimTrace* trace) {
    if (!startHome(given, err)) return 1;
    RaceSimOptions options = given;
    if (!options.loadFile.empty() && !takeSavedShape(&options, err)) return 1;
    if (options.season == 0 && !loadCircuit(options, options.track, err)) return 1;
    // A saved race names its circuit by its place in the home tree's list,
    // as the game's list has it.
    if (options.saveAt >= 0 && options.season == 0) {
        if (trackScanDirs() == 0 && trackFindDir(options.track.c_str()) >= 0)
            trackSetCurrent(trackFindDir(options.track.c_str()));
        errClear();
        fileChdir(libHomeDir());
    }

    AudioCaptureConfig capture;
    OutFile wav;
    const bool heard = !options.soundOut.empty();
    if (heard && !startSound(options, &capture, &wav, err)) return 1;
    if (replayCreateBuffer(0) != 0) errClear();
    ProgressLine progress(err);
    // The CSV that --out saves, the same as --csv prints.
    char* csvText = nullptr;
    size_t csvSize = 0;
    std::FILE* csvOut = options.out.empty() ? nullptr : open_memstream(&csvText, &csvSize);
    if (!options.out.empty() && !csvOut) {
        std::fprintf(err, "racesim: %s: out of memory\n", cmdPrintable(options.out).c_str());
        return 1;
    }

    PilotField field;
    field.trace = trace;
    field.damageAtMs = options.damageAt >= 0 ? options.damageAt * 1000 : -1;
    HeardFromCar sound(options.pilot);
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

    setOption(0, OPT_CAR_DAMAGE, options.damage);
    setOption(0, OPT_YELLOW_FLAGS, options.yellow ? 1 : 0);
    if (options.paceLap) setOption(0, OPT_PACE_LAP, 1);
    Run run{options, out, err, trace, field, sound, pilotKeys, game, progress, heard, csvOut};
    std::unique_ptr<RaceSimNet> net;
    if (!options.link.empty()) {
        net = netplayConnect({options.link, options.linkHost, options.track, options.cars}, out, err);
        if (!net) {
            shellSetServices(nullptr);
            worldSetParts(nullptr);
            physSetDriverInputs(nullptr);
            pilotField = nullptr;
            if (csvOut) std::fclose(csvOut);
            std::free(csvText);
            return 1;
        }
        run.net = net.get();
    }
    bool ok = true;
    if (options.season > 0) {
        ok = runSeason(run, err);
    } else {
        prepareField(options, static_cast<uint32_t>(options.seed));
        for (const Phase& phase : phasesOf(options)) {
            ok = runSession(run, phase, 0);
            if (!ok) break;
        }
    }

    if (net && ok) {
        netplayReportLatency(out);
        netplayReportDamage(*net, out);
        netplayReportFlag(out);
    }
    if (net) netplayClose(net);
    shellSetServices(nullptr);
    worldSetParts(nullptr);
    physSetDriverInputs(nullptr);
    pilotField = nullptr;
    const std::vector<uint8_t> replay =
        options.replayOut.empty() ? std::vector<uint8_t>() : replayEncodeFile(replayOldestFrame(), nullptr);
    replayFreeBuffer();
    sndSetEarCar(nullptr);
    if (heard) ok = endSound(options, &wav, ok, err);
    if (csvOut) std::fclose(csvOut);
    const std::string csv = csvText ? std::string(csvText, csvSize) : std::string();
    std::free(csvText);
    if (!ok) return 1;
    if (options.saveAt >= 0) return 0;
    if (options.pilot) {
        reportPlayer(field.player, out);
        if (player) *player = field.player;
    }
    if (!options.replayOut.empty() && !saveReplay(options.replayOut, replay, err)) return 1;
    if (!options.out.empty()) {
        std::string why;
        if (!outFileSave(options.out, std::span(reinterpret_cast<const uint8_t*>(csv.data()), csv.size()), &why)) {
            std::fprintf(err, "racesim: %s: %s\n", cmdPrintable(options.out).c_str(), why.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int racesimRun(const RaceSimOptions& options, std::FILE* out, std::FILE* err, RaceSimPlayer* player,
               RaceSimTrace* trace) {
    if (options.saveAt < 0) return runSessions(options, out, err, player, trace);
    RaceSimOptions toSave = options;
    toSave.out.clear();
    toSave.soundOut.clear(); // the race is heard from where it goes on
    toSave.replayOut.clear();
    if (runSessions(toSave, out, err, nullptr, nullptr) != 0) return 1;
    racesimReset();
    RaceSimOptions rest = options;
    rest.saveAt = -1;
    rest.loadFile = options.saveFile;
    return runSessions(rest, out, err, player, trace);
}

void racesimReset() {
    raceLoopReset();
    timerReset();
    pacerReset();
    raceTickReset();
    carResetModule();
    worldReset();
    worldStepReset();
    physReset();
    pilotReset();
    collReset();
    trackFreeGeometry();
    sndReset();
    sosReset();
    optReset();
    sessionReset();
    weekendReset();
    weatherReset();
    raceStateReset();
    setupRecordReset();
    saveGameReset();
    fileReset();
    libReset();
    osReset();
    fsReset();
    errClear();
}
