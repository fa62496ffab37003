// RACECONTROL - the game's race control behind the weekend flow.
//
// The circuit is loaded by the game's track loader with the race view's steps
// for its art, then the roster and the field: the option's number of cars,
// at most what the circuit takes, the player's car in the slot the roster
// gives it (slot 1 in single play), the random generator seeded from the
// clock. Race control's season mode is the season code's championship flag;
// a championship race runs its calendar entry's laps and is taken into the
// season with the grid it started from. A session runs through the race loop with the player's car in the
// player state, its record following its physics, the physics reading the
// controls; in a two-player weekend the session runs over the connection.
#include "shell/racecontrol.h"

#include "input_sound/controls.h"
#include "multiplayer/session.h"
#include "platform/win/clock.h"
#include "presentation/carmodels.h"
#include "presentation/raceview.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/racelink.h"
#include "sim/raceloop.h"
#include "sim/racetick.h"
#include "sim/records.h"
#include "sim/roster.h"
#include "sim/savegame.h"
#include "sim/season.h"
#include "sim/session.h"
#include "sim/stand.h"
#include "sim/trackload.h"
#include "sim/tracklist.h"
#include "sim/weather.h"
#include "sim/weekend.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/shellsvc.h"

#include <algorithm>
#include <string>

namespace {

class Racing : public ShellServices {
  public:
    int isRacing() override { return 1; }
};

// The roster's name of a slot, held until the next call (the records copy it).
const char* rosterName(int slot) {
    static std::string name;
    name = rosterDriverName(slot);
    return name.c_str();
}

// The cars of the field the car-count option makes on the loaded circuit.
int32_t fieldCars(int32_t option) { return std::clamp(std::min(option, trackFieldSize()), 1, kCarSlots - 1); }

} // namespace

void GameRaceControl::setSessionPhase(int32_t sessionPhase) {
    weekendState().phase = sessionPhase;
    weekendPhaseLabel();
}

void GameRaceControl::setMark(WeekendMark mark, bool on) {
    WeekendState& w = weekendState();
    const int32_t v = on ? 1 : 0;
    switch (mark) {
    case WeekendMark::practice: w.practiceRun = v; break;
    case WeekendMark::testing: w.testingRun = v; break;
    case WeekendMark::qualifying: w.playerQualRun = v; break;
    case WeekendMark::race: w.raceRun = v; break;
    }
}

void GameRaceControl::setQualifyingBegun() { carSessionSetup().qualifyingBegun = 1; }

void GameRaceControl::setSessionType(int32_t type) { carSessionSetup().sessionType = type; }

int32_t GameRaceControl::loadTrack() {
    if (loaded_) return 0;
    trackSetLoadParts(&raceviewTrackParts());
    errClear();
    // The weekend's weather was drawn when the circuit was chosen and the
    // track pane shows it: the load's own draw gives way to it. A host's
    // draw at the load is the one its peer was sent, so the host keeps that.
    uint8_t chosenWeather[kWeatherRecordBytes];
    weatherPack(weatherCurrent(), chosenWeather);
    if (LoadTrack(trackDirName(trackCurrent())) != 0) {
        fileChdir(libHomeDir());
        errClear();
        return idsTrackDataFailed;
    }
    std::string why;
    if (!raceviewLoadCarSet(&why) || rosterLoadDrivers() != 0) {
        UnloadTrack();
        fileChdir(libHomeDir());
        errClear();
        return idsCarDefinitionsFailed;
    }
    if (raceLink().netRole() != NetRole::Host) weatherTake(chosenWeather, sizeof chosenWeather);
    fileChdir(libHomeDir());
    errClear();
    SessionField field;
    field.cars = fieldCars(getOption(0, OPT_CAR_COUNT));
    // Each weekend its own race: the clock's milliseconds, made odd as the
    // generator wants.
    field.seed = winTimeGetTime() * 2u + 1u;
    sessionPrepareField(field);
    // The player states follow the physics from here on: a session start puts
    // the player's car in one, and the car takes its update as it enters.
    carSetStateHandlers(kStatePlayer, kSubGreen, {nullptr, playerCarUpdate, nullptr});
    carSetStateHandlers(kStatePlayer, kSubCaution, {nullptr, playerCarUpdate, nullptr});
    rosterAssignPlayerSlot();
    playerSlot_ = carSessionSetup().playerSlot;
    // The body for the circuit's kind (type 3 takes the kest body), the
    // wheels of a standing car on the player's tyres.
    carSelectBodyStyle(trackInfo().trackType == 3 ? 1 : 0);
    carSetModelWheels(1, rosterTireIndex(playerSlot_));
    // The field as a new weekend finds it, the player's car in its stall
    // with its physics from the setup: what the garage shows before any
    // session has run.
    raceResetCarsForTrack();
    raceResetPlayerCar(true);
    loaded_ = true;
    return 0;
}

void GameRaceControl::garageClosed(int32_t phase, bool replay) {
    if (!loaded_ || phase == kPhaseRace) return;
    raceResetPlayerCar(true);
    if (replay) raceResetViewCopies();
}

void GameRaceControl::unloadTrack() {
    if (!loaded_) return;
    UnloadTrack();
    loaded_ = false;
    playerSlot_ = 0;
    grid_.clear();
}

// The set the circuit's load would draw: a championship race the one of the
// races run before it less one.
void GameRaceControl::rollWeather() { weatherRoll(seasonActive() ? seasonRacesDone() - 1 : 0); }

void GameRaceControl::initCarsForQualifying() {
    raceInitCars();
    raceBuildQualOrder();
}

void GameRaceControl::startSession(SessionStart how) {
    SessionState& s = session();
    switch (how) {
    case SessionStart::practice: raceStartPractice(); break;
    case SessionStart::testing: raceStartTesting(); break;
    case SessionStart::qualifying: raceStartQualifying(s.qualKind, s.qualCount); break;
    case SessionStart::race:
        // A championship race runs the laps its calendar entry chooses.
        s.raceLaps = trackRaceLaps(seasonActive() ? seasonCalendarLapsChoice(seasonRacesDone()) : 0,
                                   getOption(0, OPT_RACE_LENGTH));
        raceStartRace();
        grid_ = seasonGridOrder();
        break;
    default: // a session under way goes on where it stopped
        break;
    }
}

void GameRaceControl::initSession() { raceSessionInit(0); }

void GameRaceControl::syncTickPhase() { raceLoopSyncTickPhase(0); }

namespace {

// The field's parts and the racing flag while the world steps run.
class FieldRunning {
  public:
    FieldRunning() {
        worldSetParts(&field_);
        shellSetServices(&racing_);
    }
    ~FieldRunning() {
        shellSetServices(nullptr);
        worldSetParts(nullptr);
    }
    FieldRunning(const FieldRunning&) = delete;
    FieldRunning& operator=(const FieldRunning&) = delete;

  private:
    PlayerDrivenParts field_;
    Racing racing_;
};

// A race that does not end (the field held behind the pace car, say) is
// given up after this many steps, about two hours of race time: the weekend
// goes on to its end all the same.
constexpr int kMostAccelerateSteps = 30000;

} // namespace

int GameRaceControl::runDrivingSession() {
    FieldRunning running;
    physSetDriverInputs(&ctrlDriverInputs());
    const int failed = raceTwoPlayer() ? mpRunDrivingSession() : RunDrivingSession();
    physSetDriverInputs(nullptr);
    return failed;
}

void GameRaceControl::finishWithoutPlayer() {
    FieldRunning running;
    raceLoopAccelerateStart();
    raceLoopSetRunning(1);
    for (int n = 0; n < kMostAccelerateSteps && raceLoopAccelerateStep() == 0; ++n) {
    }
    raceLoopSetRunning(0);
}

bool GameRaceControl::restoreSavedGame() {
    PlayerDrivenParts field;
    worldSetParts(&field);
    const bool restored = saveRestoreGame() == 0;
    worldSetParts(nullptr);
    return restored;
}

bool GameRaceControl::savedGameFits(int32_t cars) {
    // The modules check the file's field against the count of the field
    // loaded; for the check alone it reads as the other field's.
    CarSessionSetup& s = carSessionSetup();
    const int32_t loaded = s.carCount;
    s.carCount = fieldCars(cars) + 1;
    const bool fits = saveCheckGame() == 0;
    s.carCount = loaded;
    return fits;
}

void GameRaceControl::startAccelerated() {
    FieldRunning running;
    raceLoopAccelerateStart();
}

bool GameRaceControl::accelerateStep() {
    FieldRunning running;
    raceLoopSetRunning(1);
    const bool over = raceLoopAccelerateStep() != 0;
    raceLoopSetRunning(0);
    return over;
}

void GameRaceControl::updateRecords(RecordsKind) { trackUpdateRecords(rosterName); }

bool GameRaceControl::sessionOver() { return standSessionOver() != 0; }

PlayerOutcome GameRaceControl::playerOutcome() {
    PlayerOutcome o;
    const CarRecord* player = raceRoots().player;
    if (!player) return o;
    o.retired = player->reasonOut != kReasonRunning;
    o.finished = !o.retired && standLapsToGo(player) == 0;
    o.won = o.finished && standPosition(player) == 1;
    // The season's last race decides the title on the standings it leaves.
    o.champion = seasonActive() && calendarRaces() > 0 && seasonRacesRun() >= calendarRaces() && seasonPlayerChampion();
    return o;
}

bool GameRaceControl::playerOut() {
    const CarRecord* player = raceRoots().player;
    return player && player->reasonOut != kReasonRunning;
}

void GameRaceControl::setSeasonMode(bool on) { seasonSetActive(on); }

int32_t GameRaceControl::seasonRacesRun() { return seasonRacesDone(); }

void GameRaceControl::countSeasonRace() { seasonSetRacesDone(seasonRacesDone() + 1); }

int32_t GameRaceControl::calendarRaces() { return seasonRaceCount(); }

void GameRaceControl::takeSeasonResult() {
    seasonTakeRaceResult(seasonRecordOfRace(grid_));
    errClear();
}
