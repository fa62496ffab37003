// SESSION - the session starters and the grid.
//
// Each starter initialises the cars and puts them where its session needs
// them: in their pit stalls (testing, practice), out on the lap (about half
// the computer cars in timed qualifying) or on the grid (the race), builds
// the road ring and the orders and sets the session's counters. The grid
// comes from the circuit's PACEA line: cars per row, the distance of the
// front row and the lateral offset of each column from the pace line. Cars
// of a row stand 500 units apart, rows 240000; a row that would stand just
// past the line goes to the last unit before it, and every car behind the
// line has one lap more to go.
//
// Without the Pace Lap option the race has a standing start and the pace
// car (pacecar.cpp) waits in its pit stall until a caution calls it out.
// With it the pace car stands on the pace line ahead of the grid, the
// field follows it in its grid columns under caution (formation.cpp) for
// the pace lap, one lap more to go, and the green flag comes once the pace
// car has pulled off. The boxes and the stops in them are the pit module's.
//
// Module state: the session counters; the cars and roots are car.cpp's.
#include "sim/session.h"

#include <algorithm>

#include "sim/cardyn.h"
#include "sim/caution.h"
#include "sim/collide.h"
#include "sim/damage.h"
#include "sim/drivers.h"
#include "sim/flags.h"
#include "sim/formation.h"
#include "sim/lanes.h"
#include "sim/laps.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/pacecar.h"
#include "sim/pacequeue.h"
#include "sim/physics.h"
#include "sim/pits.h"
#include "sim/raceservices.h"
#include "sim/ringorder.h"
#include "sim/roster.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/weekend.h"
#include "sim/worldstep.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kGridColumnStep = 500;
constexpr int32_t kGridRowStep = 240000;
constexpr int32_t kGridNearLine = 2000;
constexpr int32_t kTimedQualLaps = 1024;
constexpr int32_t kStandingStartCountdown = 15;
constexpr int32_t kFirstLaps = 3;
constexpr int32_t kQualOutChance = 0x80; // (random & 0xF0) below this: out on the track

SessionState st;

int fieldCount() {
    return raceCarCount();
}

// Laps at the start of testing, practice and qualifying: positive when the
// line lies ahead of the car within half a lap.
int32_t lineAhead(const CarRecord* car) {
    return trackDistDiff(car->distance, 0);
}

void zeroMotion(CarRecord* car) {
    car->speed = car->distStep = car->speedStep = 0;
    car->lateralStep = car->lateralAccel = car->heading = car->yawStep = 0;
    car->prevSpeed = car->prevLateralStep = car->prevYawStep = 0;
    car->wheelAngle = 0;
    car->wheelRate = car->steerAngle = 0;
    car->bodyHeight = car->index == kPaceCarSlot ? kPaceCarBodyHeight : kCarBodyHeight;
}

// The road ring of the cars placed so far, in distance order from the road
// head.
void sortRoadRing() {
    CarRecord* sorted[kCarSlots] = {};
    int n = 0;
    for (int i = 0; i < fieldCount(); ++i) {
        CarRecord* car = raceCar(i);
        if (car->outOfRace) continue;
        if (carInState(car, kStateIdle) && car != raceRoots().player) continue;
        int j = n++;
        for (; j > 0 && sorted[j - 1]->distance > car->distance; --j) sorted[j] = sorted[j - 1];
        sorted[j] = car;
    }
    for (int i = 0; i < n; ++i) {
        sorted[i]->roadAhead = sorted[(i + 1) % n];
        sorted[i]->roadBehind = sorted[(i + n - 1) % n];
    }
    raceRoots().roadHead = n > 0 ? sorted[0] : nullptr;
}

// A race started behind the pace car.
bool rollingStart() {
    return sessionType() == kSessionRace && st.paceLap != 0;
}

// The pace car's place before a session: on the pace line ahead of the grid
// for a rolling start, else in its box beside the pit lane. A field whose
// player's record is slot 0's keeps it off the track.
void racePlacePaceCar() {
    RaceRoots& roots = raceRoots();
    CarRecord* pace = roots.paceCar;
    if (!pace || pace == roots.player) {
        raceRemoveCar(kPaceCarSlot);
        return;
    }
    if (rollingStart()) {
        const int32_t lap = trackLapLength();
        const int32_t d = lap > 0 ? static_cast<int32_t>((int64_t{raceGridFront()} + kPaceAheadOfGrid) % lap) : 0;
        raceCarPlace(pace, d, lineLateralAt(kLinePace, d));
        pace->lineMode = kLinePace;
    } else {
        paceParkInBox(pace);
        pace->lineMode = kLinePit;
    }
    pace->lineOffset = 0;
    pace->driverFlags &= ~kFlagPacePlaced;
}

// Into the road ring (placed cars are sorted into it), disabled so that the
// damage and trouble rules pass it by, and started in the state of its
// session: pacing the field under caution for a rolling start, waiting in
// the pits in another race, parked otherwise. Its handlers are the pace
// car's module's.
void racePaceCarStart() {
    CarRecord* pace = raceRoots().paceCar;
    if (!pace || pace->outOfRace) return;
    pace->damage |= kDamageDisabled;
    paceCallIn();
    const bool rolling = rollingStart();
    setCarState(pace, kStatePaceCar, rolling ? kSubGrid : sessionType() == kSessionRace ? kSubPitStall : kSubParked);
    if (rolling) flagCautionOn();
    ++st.carsOnTrack;
}

// The running order of the session: the timing order in qualifying, the race
// order in the race, slot order otherwise.
void raceSetOrder() {
    RaceRoots& roots = raceRoots();
    const int type = sessionType();
    if (type == kSessionRace || (type >= kSessionTimedQual && type <= kSessionNetQual)) {
        CarRecord* prev = nullptr;
        int guard = 0;
        for (CarRecord* car = roots.timingHead; car && guard < kCarSlots; car = car->timeNext, ++guard) {
            car->racePrev = prev;
            car->raceNext = nullptr;
            if (prev) prev->raceNext = car;
            prev = car;
        }
        roots.leader = roots.timingHead;
    } else {
        CarRecord* prev = nullptr;
        for (int i = 1; i < fieldCount(); ++i) {
            CarRecord* car = raceCar(i);
            car->racePrev = prev;
            car->raceNext = nullptr;
            if (prev) prev->raceNext = car;
            prev = car;
        }
        roots.leader = fieldCount() > 1 ? raceCar(1) : roots.player;
    }
    raceRecordOrder();
}

// Testing, practice and qualifying: no caution (the car set-up put one in
// force for the player's car).
void finishStart() {
    flagCautionOff();
    if (sessionType() == kSessionTesting) raceRemoveCar(kPaceCarSlot);
    else racePlacePaceCar();
    racePaceCarStart();
    sortRoadRing();
    raceRebuildActiveRing();
    raceSetOrder();
    raceClockReset();
    raceSessionInit(0);
}

void placeOnGridColumn(CarRecord* car, int column, int32_t distance, int32_t laps) {
    const int32_t* pace = trackInfo().pace;
    const int perRow = std::clamp(pace[0], 1, 3);
    const int32_t offset = perRow == 1 ? pace[2] : perRow == 2 ? pace[2 + std::min(column, 1)] : pace[2 + column];
    car->driverFlags = (car->driverFlags & ~(3u << kFlagGridColumnShift)) |
                       (static_cast<uint32_t>(column) << kFlagGridColumnShift);
    const int32_t d = wrapSub(distance, kGridColumnStep * column);
    raceCarPlace(car, d, wrapAdd(lineLateralAt(kLinePace, d), offset));
    car->lapsToGo = laps;
    car->lineMode = kLinePace;
    car->lineOffset = offset;
}

} // namespace

SessionState& session() {
    return st;
}

int sessionType() {
    return carSessionSetup().sessionType;
}

void raceParkInPitStall(CarRecord* car) {
    car->distStep = 0;
    raceCarPlace(car, car->pitCentre, trackPitArea(car->pitArea).value[PitAreaValue::kLaneLateral]);
    zeroMotion(car);
    car->cautionLap = 0;
    car->lapsToGo = 0;
    car->lineTime = car->prevLineTime = kNoCrossing;
    if (car == raceRoots().player) flagPlayerPlaced(car);
}

void raceResetPlayerCar(bool full) {
    CarRecord* player = raceRoots().player;
    if (!player) return;
    const int32_t laps = player->lapsToGo;
    raceParkInPitStall(player);
    player->lapsToGo = laps;
    if (full) {
        dmgClear(*player);
        physInitFromSetup(player);
    } else {
        physPlaceFromCar(player);
    }
    racePitRearmClear();
}

void raceInsertByTime(CarRecord* car) {
    RaceRoots& roots = raceRoots();
    car->timeNext = car->timePrev = nullptr;
    if (!roots.timingHead) {
        roots.timingHead = car;
        return;
    }
    CarRecord* prev = nullptr;
    CarRecord* at = roots.timingHead;
    int guard = 0;
    while (at && at->sessionTime <= car->sessionTime && guard++ < kCarSlots) {
        prev = at;
        at = at->timeNext;
    }
    car->timePrev = prev;
    car->timeNext = at;
    if (at) at->timePrev = car;
    if (prev) prev->timeNext = car;
    else roots.timingHead = car;
}

void raceBuildQualOrder() {
    RaceRoots& roots = raceRoots();
    roots.timingHead = nullptr;
    if (roots.player && roots.player->index != kPaceCarSlot) raceInsertByTime(roots.player);
    for (int i = 1; i < fieldCount(); ++i) {
        CarRecord* car = raceCar(i);
        if (car != roots.player) raceInsertByTime(car);
    }
}

namespace {

int noteLap(CarRecord* car, int32_t* best, int32_t* sessionBest, CarRecord** holder) {
    const int32_t lap = wrapSub(car->lineTime, car->prevLineTime);
    if (lap <= 0 || lap >= *best) return 0;
    *best = lap;
    if (lap < *sessionBest) {
        *sessionBest = lap;
        *holder = car;
    }
    return 1;
}

} // namespace

int raceNoteBestLap(CarRecord* car) {
    RaceRoots& roots = raceRoots();
    return noteLap(car, &car->bestLap, &roots.fastestLap, &roots.fastestLapHolder);
}

int raceNoteQualLap(CarRecord* car) {
    RaceRoots& roots = raceRoots();
    return noteLap(car, &car->sessionTime, &roots.poleTime, &roots.poleHolder);
}

int raceShouldPit(CarRecord* car) {
    const CarRecord* leader = raceRoots().leader;
    if (carInSubState(car, kSubWrecked) || (leader && leader->lapsToGo == 1)) return 0;
    if (carHasTrouble(car) || (leader && leader->finished)) return 1;
    if (car->pitCountdown >= car->lapsToGo) return 0;
    if (car->pitCountdown <= 0) return 1;
    // Under a caution, once per caution: in when the rest of the race is a
    // short stint, else by chance the more of the stint is used.
    if (!raceControl().cautionInForce() || (car->driverFlags & kFlagCautionPitDecided)) return 0;
    car->driverFlags |= kFlagCautionPitDecided;
    const int32_t low = trackInfo().speedwayLaps[0];
    const int32_t high = trackInfo().speedwayLaps[1];
    if (wrapAdd(low, fxMulDiv(80, wrapSub(high, low), 100)) >= car->lapsToGo) return 1;
    if (car->pitInterval <= 0) return 0; // a damaged interval decides nothing
    const int32_t used = fxMulDiv(100, car->pitCountdown, car->pitInterval);
    return static_cast<int32_t>(fxRandom() % 34) + 66 < fxMulDiv(110, 100 - used, 100);
}

void raceQualTimeLimitSet(int32_t ms) {
    st.qualTimeLimit = ms;
}

int32_t raceQualTimeLeft() {
    return std::max(wrapSub(st.qualTimeLimit, raceClockMs()), 0);
}

int raceQualComplete() {
    return st.qualState == kQualComplete;
}

int raceQualBegun() {
    return carSessionSetup().qualifyingBegun;
}

int raceInFirstLaps() {
    const CarRecord* leader = raceRoots().leader;
    return leader && wrapSub(st.raceLaps, leader->lapsToGo) < kFirstLaps;
}

// The testing and practice starters differ in the session type, the pole
// and the computer cars in their stalls.
namespace {

void startInPits(int type) {
    CarSessionSetup& s = carSessionSetup();
    raceServices().sound->sndResetEngines();
    RaceRoots& roots = raceRoots();
    s.sessionType = type;
    if (type == kSessionTesting || !s.qualifyingBegun) {
        roots.poleTime = kNoTime;
        roots.poleHolder = raceCar(s.playerSlot);
    }
    raceInitCars();
    raceBuildQualOrder();
    st.carsOnTrack = 1;
    st.standingStart = 0;
    CarRecord* player = roots.player;
    raceParkInPitStall(player);
    setCarState(player, kStatePlayer, kSubGreen);
    player->lapsToGo = lineAhead(player) < 1 ? 1 : 2;
    roots.leader = player;
    if (type == kSessionPractice) {
        for (int i = 1; i < fieldCount(); ++i) {
            CarRecord* car = raceCar(i);
            if (raceRole(i) != kRoleComputer || car == player) continue;
            ++st.carsOnTrack;
            raceParkInPitStall(car);
            setupComputerDriver(car);
            car->pitCountdown = 2 + static_cast<int32_t>(fxRandom() % 8);
            setCarState(car, kStateComputer, kSubGreen);
            setCarState(car, kStateComputer, kSubPitStall);
        }
    }
    finishStart();
}

} // namespace

void raceStartTesting() {
    startInPits(kSessionTesting);
}

void raceStartPractice() {
    startInPits(kSessionPractice);
}

void raceStartQualifying(int32_t kind, int32_t count) {
    // The player has qualified this weekend: back to the stall, the field
    // keeps its times.
    if (weekendState().playerQualRun) {
        raceResetPlayerCar(true);
        return;
    }
    CarSessionSetup& s = carSessionSetup();
    raceServices().sound->sndResetEngines();
    RaceRoots& roots = raceRoots();
    s.sessionType = kSessionTimedQual;
    roots.poleTime = kNoTime;
    roots.poleHolder = raceCar(s.playerSlot);
    raceInitCars();
    st.qualLaps = kind == kQualKindTimed ? kTimedQualLaps : count;
    st.qualState = kQualNotRunning;
    st.carQualState.fill(kQualNotRunning);
    st.carsOnTrack = 1;
    st.standingStart = 0;
    CarRecord* player = roots.player;
    raceParkInPitStall(player);
    const int32_t ahead = lineAhead(player) > 0 ? 1 : 0;
    player->lapsToGo = ahead + st.qualLaps + 2;
    setCarState(player, kStatePlayer, kSubGreen);
    roots.leader = player;
    const int32_t lap = trackLapLength();
    if (kind == kQualKindTimed) {
        st.qualState = kQualRunning;
        player->lapsToGo = ahead + st.qualLaps;
        raceQualTimeLimitSet(wrapMul(count, 60000));
        for (int i = 0; i < fieldCount(); ++i) {
            CarRecord* car = raceCar(i);
            car->bestLap = kNoTime;
            if (raceRole(i) != kRoleComputer || car == player || i == kPaceCarSlot) continue;
            if ((fxRandom() & 0xF0) >= kQualOutChance) continue;
            ++st.carsOnTrack;
            raceParkInPitStall(car);
            setCarState(car, kStateComputer, kSubGreen);
            const int32_t d = lap > 0 ? static_cast<int32_t>(
                                            (int64_t{fxMulDiv(i, lap, kCarSlots)} + player->distance) % lap)
                                      : 0;
            car->speed = car->distStep = fxMulDiv(lineSpeedAt(kLineRace, d) / 100, car->strength, 1000);
            raceCarPlace(car, d, lineLateralAt(kLineRace, d));
            car->lapsToGo = 1 + static_cast<int32_t>(fxRandom() % 3);
        }
    } else if (kind == kQualKindAverage) {
        s.sessionType = kSessionAverageQual;
        st.qualLapTotal = 0;
    } else {
        s.sessionType = kSessionNetQual;
        st.qualState = kQualRunning;
    }
    player->bestLap = kNoTime;
    raceBuildQualOrder();
    finishStart();
}

void raceStartRace() {
    CarSessionSetup& s = carSessionSetup();
    raceServices().sound->sndResetEngines();
    RaceRoots& roots = raceRoots();
    s.sessionType = kSessionRace;
    if (!s.qualifyingBegun) {
        roots.poleTime = kNoTime;
        roots.poleHolder = raceCar(s.playerSlot);
    }
    // The grid follows the timing order the session before left.
    CarRecord* order[kCarSlots] = {};
    int n = 0;
    for (CarRecord* car = roots.timingHead; car && n < kCarSlots; car = car->timeNext) order[n++] = car;
    raceInitCars();
    s.qualifyingBegun = 1;
    if (n == 0 || n != fieldCount() - 1) {
        raceBuildQualOrder();
        n = 0;
        for (CarRecord* car = roots.timingHead; car && n < kCarSlots; car = car->timeNext) order[n++] = car;
    }
    st.raceEndStage = kRaceEndRunning;
    st.shownFlag = kFlagNone;
    // A rolling start needs the pace car: a field whose player's record is
    // slot 0's has none and starts standing.
    const bool paceCar = roots.paceCar && roots.paceCar != roots.player;
    st.paceLap = paceCar && getOption(0, OPT_PACE_LAP) != 0 ? 1 : 0;
    formationReset();
    const int32_t lap = trackLapLength();
    int32_t distance = raceGridFront();
    // The first crossing after the grid is no race lap, wherever the grid
    // stands: it starts the race clock (docs/world.md), so the race is its
    // full number of timed laps.
    int32_t laps = std::max(1 + st.raceLaps + st.paceLap, 2);
    const int perRow = std::clamp(trackInfo().pace[0], 1, 3);
    st.carsOnTrack = 1;
    roots.roadHead = nullptr;
    paceQueuePrepareGrid();
    racePlacePaceCar();
    int column = 0;
    for (int k = 0; k < n; ++k) {
        CarRecord* car = order[k];
        placeOnGridColumn(car, column, distance, laps);
        zeroMotion(car);
        car->bestLap = kNoTime;
        car->lineTime = car->prevLineTime = kNoCrossing;
        car->finished = 0;
        car->lapsLed = 0;
        if (raceRole(car->index) == kRoleComputer && car != roots.player) {
            setCarState(car, kStateComputer, kSubGrid);
            ++st.carsOnTrack;
            setupComputerDriver(car);
            car->lineMode = kLinePace;
            car->lineOffset = wrapSub(car->lateral, lineLateralAt(kLinePace, car->distance));
        }
        if (car == roots.player) flagPlayerPlaced(car);
        paceQueueJoinGrid(car);
        if (st.paceLap) formationJoinColumn(car, column);
        if (++column == perRow) {
            column = 0;
            const int32_t m = wrapSub(distance, kGridRowStep);
            if (m < kGridNearLine) {
                distance = m < 0 ? wrapAdd(m, lap) : lap - 1;
                laps = wrapAdd(laps, 1);
            } else {
                distance = m;
            }
        }
    }
    // Race order := timing order.
    for (int k = 0; k < n; ++k) {
        order[k]->racePrev = k > 0 ? order[k - 1] : nullptr;
        order[k]->raceNext = k + 1 < n ? order[k + 1] : nullptr;
    }
    racePaceCarStart();
    sortRoadRing();
    roots.leader = roots.timingHead;
    st.leadMemory = roots.leader;
    st.leadChanges = st.cautionCount = st.paceHalfLaps = 0;
    raceRebuildActiveRing();
    st.standingStart = st.paceLap ? 0 : kStandingStartCountdown;
    raceRecordOrder();
    raceClockReset();
    raceSessionInit(0);
}

int32_t raceGridFront() {
    const int32_t lap = trackLapLength();
    return lap > 0 ? std::clamp(trackInfo().pace[1], 0, lap - 1) : 0;
}

void raceReformField() {
    CarSessionSetup& s = carSessionSetup();
    raceServices().sound->sndResetEngines();
    RaceRoots& roots = raceRoots();
    s.qualifyingBegun = 1;
    st.shownFlag = kFlagNone;
    formationReset();
    // The race order from the saved running order, the cars out behind the
    // cars running (they cannot gain a place again); cars out leave the track.
    CarRecord* order[kCarSlots] = {};
    int n = 0;
    for (const bool running : {true, false}) {
        for (int32_t slot : raceRunningOrder()) {
            if (slot <= kPaceCarSlot || slot >= fieldCount() || n >= kCarSlots) continue;
            CarRecord* car = raceCar(slot);
            if ((car->reasonOut == kReasonRunning) != running || std::find(order, order + n, car) != order + n)
                continue;
            order[n++] = car;
        }
    }
    for (int k = 0; k < n; ++k) {
        order[k]->racePrev = k > 0 ? order[k - 1] : nullptr;
        order[k]->raceNext = k + 1 < n ? order[k + 1] : nullptr;
    }
    if (n == 0) return;
    CarRecord* leader = order[0];
    roots.leader = leader;
    const int32_t lap = trackLapLength();
    const int32_t offset = trackInfo().pace[2];
    int32_t distance = raceGridFront();
    const int32_t leaderAt = leader->distance;
    // Once the leader has taken the flag, every car's next counted crossing
    // is its last: a finished car's laps stand, and a car still running
    // finishes the lap it was on, with no lap credited or added for where
    // the re-form puts it.
    const bool flagShown = leader->finished != 0;
    int32_t wraps = 0;
    for (int k = 0; k < n; ++k) {
        CarRecord* car = order[k];
        const bool computer = raceRole(car->index) == kRoleComputer && car != roots.player;
        if (car->reasonOut != kReasonRunning) {
            // A car out keeps its laps and the time of its last crossing.
            if (computer) setCarState(car, kStateIdle, kSubParked);
            raceRemoveCar(car->index);
            zeroMotion(car);
            continue;
        }
        if (!flagShown)
            car->lapsToGo = wrapAdd(car->lapsToGo, st.paceLap + wraps - (leaderAt < car->distance ? 1 : 0));
        placeOnGridColumn(car, 0, distance, car->lapsToGo);
        // Placed behind the line, the car's run to it is no lap of the race:
        // the crossing only arms it, so the lap it was on is run again.
        if (trackDistDiff(car->distance, 0) > 0) car->armed = 0;
        if (computer) {
            ++st.carsOnTrack;
            setCarState(car, kStateComputer, kSubGrid);
            setupComputerDriver(car);
            car->lineMode = kLinePace;
            car->lineOffset = offset;
        }
        if (st.paceLap) formationJoinColumn(car, 0);
        distance = wrapSub(distance, kGridRowStep);
        if (distance < 0) {
            distance = wrapAdd(distance, lap);
            wraps = wrapAdd(wraps, 1);
        }
        zeroMotion(car);
        car->lineTime = car->prevLineTime = kNoCrossing;
    }
    racePlacePaceCar();
    racePaceCarStart();
    sortRoadRing();
    st.leadMemory = leader;
    raceRebuildActiveRing();
    st.standingStart = st.paceLap ? 0 : kStandingStartCountdown;
    raceRecordOrder();
}

namespace {

// The computer cars' set-up and each car's object as the car initialisation
// asks for them.
class FieldCars : public CarParts {
  public:
    void clearRaceControl() override {
        flagsReset();
        paceReset();
    }
    void putCautionInForce() override { flagCautionOn(); }
    int troubleLevel(const CarRecord* car) override { return dmgTroubleLevel(car); }
    void clearPitRequest(int slot) override { pitClearSlot(slot); }
    void setupComputerCar(CarRecord* car) override { computerCarSetup(car); }
    int32_t modelForSlot(int slot) override { return rosterCarItem(slot); }
};
FieldCars fieldCars;

} // namespace

void sessionPrepareField(const SessionField& field) {
    const int cars = std::clamp(field.cars, 1, kCarSlots - 1);
    carResetModule();
    driversReset();
    lanesReset();
    cardynReset();
    pitReset();
    sessionReset();
    fxRandomSeed(field.seed);
    driversTrackLoad();
    driversLinesLoaded();
    CarSessionSetup& s = carSessionSetup();
    s.carCount = cars + 1;
    const bool player = field.playerSlot >= 1 && field.playerSlot <= cars;
    s.playerSlot = player ? field.playerSlot : kPaceCarSlot;
    for (auto& slot : s.ability)
        for (CarAbilityRange& r : slot) r = field.ability;
    carSetParts(&fieldCars);
    driversRegisterHandlers();
    cautionRegisterHandlers();
    formationRegisterHandlers();
    paceRegisterHandlers();
    carSetStateHandlers(kStateComputer, kSubPitStall, {pitStallEnter, pitStallUpdate, nullptr});
    st.qualKind = std::clamp(trackInfo().qualifyKind, 0, 2);
    st.qualCount = trackInfo().qualifyAmount > 0 ? trackInfo().qualifyAmount : 10;
}

void SessionParts::computerDynamics() {
    updateComputerCarDynamics();
}

int32_t SessionParts::distanceStepAt(const CarRecord& car, int32_t speed) {
    return carDistanceStep(car, speed);
}

void SessionParts::lineCrossedForward(CarRecord& car, int32_t time) {
    raceLineCrossing(&car, time);
}

void SessionParts::lineCrossedBackward(CarRecord& car) {
    raceLineBackward(&car);
}

void SessionParts::lineCrossedFollower(CarRecord& car) {
    raceLineCrossingFollower(&car);
}

void SessionParts::rebuildTimingOrder() {
    raceBuildQualOrder();
}

void SessionParts::reformField() {
    raceReformField();
}

int32_t SessionParts::standingStartCountdown() {
    return st.standingStart;
}

void SessionParts::clearStandingStart() {
    st.standingStart = 0;
}

bool SessionParts::carStillWrecked(const CarRecord& car) { return carShouldWreck(car); }

void SessionParts::throwDebris(const CarRecord& car, int point, WreckDebris kind) {
    if (point < 0 || point >= kBodyPoints) return;
    // The point at the car's place, turned by its heading on the track.
    const BodyPointRest& at = kBodyTemplate[point];
    const int64_t c = fxCos(BinaryAngle(car.heading)), s = fxSin(BinaryAngle(car.heading));
    const int32_t distance = trackWrap(wrapAdd(car.distance, int32_t((at.x * c - at.y * s) >> 30)));
    const int32_t lateral = wrapAdd(car.lateral, int32_t((at.x * s + at.y * c) >> 30));
    RaceCameras& effects = *raceServices().cameras;
    switch (kind) {
    case WreckDebris::Sparks: effects.effectSpawnSparks(distance, lateral); break;
    case WreckDebris::Smoke: effects.effectSpawnSmoke(distance, lateral, 0, 0); break;
    case WreckDebris::Dust: effects.effectSpawnDust(distance, lateral, 0, 0); break;
    }
}
bool SessionParts::carNeedsRepairs(const CarRecord& car) { return dmgNeedsPit(car); }

bool SessionParts::cautionInForce() {
    return flagCautionActive();
}

int32_t SessionParts::cautionLapAllowance() {
    return flagCautionLapAllowance();
}

void SessionParts::setCautionLapAllowance(int32_t value) {
    flagSetCautionLapAllowance(value);
}

// The pace car leads the field while it has released it: pulled off inside
// the green-flag window, or waiting in its stall.
bool SessionParts::paceCarLeadsField() {
    return paceReleased();
}

void SessionParts::keepPaceCarOut() {
    paceKeepOut();
}

int32_t SessionParts::cautionCountdown() {
    return flagCautionCountdown();
}

void SessionParts::setCautionCountdown(int32_t value) {
    flagSetCautionCountdown(value);
}

void SessionParts::showYellowFlag() {
    flagShowYellow();
    st.cautionCount = wrapAdd(st.cautionCount, 1);
}

void SessionParts::throwCaution() {
    flagThrowCaution();
}

bool SessionParts::carDisabled(const CarRecord& car) {
    return car.index != kPaceCarSlot && dmgIsDisabled(car.damage);
}

bool SessionParts::carInPitLane(const CarRecord& car) {
    return pitInPitLane(&car);
}

void SessionParts::joinCautionQueue(CarRecord& car) {
    paceQueueInsert(&car);
}

void SessionParts::leaveCautionQueue(CarRecord& car) {
    paceQueueRemove(&car);
}

// Green: the field under caution and the cars on the grid race.
void SessionParts::showGreenFlag() {
    flagGoGreen();
    for (int i = 0; i < fieldCount(); ++i) {
        CarRecord* car = raceCar(i);
        if (carInState(car, kStateComputer) && carInSubState(car, kSubGrid)) setCarState(car, kStateComputer, kSubGreen);
    }
}

void sessionReset() {
    st = SessionState{};
}

int32_t PlayerDrivenParts::playerTrackDistance(const CarRecord&) { return physCar().distance; }

void playerCarUpdate(CarRecord* car) {
    physUpdateCarRecord(car);
    flagPlayerUpdate(car);
}
