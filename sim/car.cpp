// CAR - the car records and the car state machine.
//
// Every car of a session, the pace car in slot 0 included, is one CarRecord
// of a single array of 40. What a car does each world tick is decided by its
// controller: a state (who drives it) and a sub-state (what it is doing); each
// pair has an enter, an update and an exit handler in the state table, and
// setCarState is the one way to change pairs. The handlers of the computer
// drivers, the pace car, pit stops, caution and the network peer live in their
// own modules and register here; the built-in entries are the idle, park and
// stop-motion handlers of this module and the wreck's slide of the world tick
// (so a reset of the table keeps it). Empty entries hold a handler that does
// nothing, so `update` can always be called.
//
// State: the car array, the roles of the slots, the race-control roots, the
// session set-up that the session starters fill and the parts of the
// neighbouring modules. Records are written only by the physics task while a
// session runs, and by the shell between sessions. carResetModule puts all of
// it back to the start-up state (tests call it between cases).
//
// Stored forms: the whole record is 532 bytes and the saved-game block of a
// car is the 81 bytes from `finished` through `pitInterval`; both are written
// and read field by field through one visitor (carfields.h), so the layout
// exists once.
// Links are stored as slot numbers, -1 for none.
#include "sim/car.h"

#include <cstring>

#include "sim/carfields.h"
#include "sim/collide.h"
#include "sim/racelink.h"
#include "sim/raceservices.h"
#include "sim/ringorder.h"
#include "sim/tracklist.h"
#include "sim/world.h"
#include "sim/wreck.h"
#include "support/err.h"
#include "support/fxmath.h"
#include "support/packing.h"

namespace {

struct CarModule {
    CarRecord cars[kCarSlots];
    int32_t roles[kCarSlots];
    RaceRoots roots;
    CarSessionSetup setup;
    CarStateHandlers table[kStateCount][kSubStateCount];
};

CarModule m;
CarParts defaultParts;
CarParts* parts = &defaultParts;

void emptyHandler(CarRecord*) {}

CarStateHandlers builtInEntry(int state, int sub) {
    CarStateHandlers h{emptyHandler, emptyHandler, emptyHandler};
    if (state == kStateIdle && sub != kSubRetired) h.update = carIdleUpdate;
    if ((state == kStatePeer || state == kStateSpare) && sub == kSubParked)
        h.update = carStopMotion;
    if (state == kStateComputer && sub == kSubRetired) h.update = carParkUpdate;
    if (state == kStateComputer && sub == kSubWrecked) h.update = wreckUpdate;
    return h;
}

int32_t linkToSlot(const CarRecord* car) {
    return raceCarIndex(car);
}

// The two directions of the stored form (the field lists are in
// carfields.h): links go as slot numbers, handlers as a zero word.
class Writer : public PackPut {
  public:
    using PackPut::PackPut;
    void link(CarRecord* car) { word(linkToSlot(car)); }
    void handler(CarHandler) { word(0); }
};

class Reader : public PackGet {
  public:
    Reader(const uint8_t* in, int linkLimit) : PackGet(in), linkLimit_(linkLimit) {}
    void link(CarRecord*& car) {
        const int32_t slot = next();
        if (slot < -1 || slot >= linkLimit_) {
            ok_ = false;
            car = nullptr;
            return;
        }
        car = slot < 0 ? nullptr : raceCar(slot);
    }
    void handler(CarHandler&) { reserved(1); }
    bool ok() const { return ok_; }

  private:
    int linkLimit_;
    bool ok_ = true;
};

// A fresh draw modulo n; an empty range draws nothing.
int32_t drawBelow(int32_t n) {
    return n > 0 ? static_cast<int32_t>(fxRandom() % static_cast<uint32_t>(n)) : 0;
}

bool isQualifyingSession(int type) {
    return type >= 2 && type <= 4;
}

void selfLink(CarRecord* car) {
    car->roadBehind = car->roadAhead = car->activeAhead = car->activeBehind = car;
    car->raceNext = car->racePrev = nullptr;
}

} // namespace

void carRecordEncode(const CarRecord& car, uint8_t out[kCarRecordBytes]) {
    Writer w(out);
    carRecordFields(w, car);
}

bool carRecordDecode(const uint8_t in[kCarRecordBytes], CarRecord* car) {
    CarRecord copy = *car;
    Reader r(in, kCarSlots);
    carRecordFields(r, copy);
    const int state = (copy.stateWord >> 4) & 7;
    const int sub = copy.stateWord & 15;
    if (!r.ok() || copy.stateWord < 0 || copy.stateWord > 0x7F || state >= kStateCount ||
        sub >= kSubStateCount || copy.reasonOut >= kReasonCount)
        return false;
    copy.update = m.table[state][sub].update;
    *car = copy;
    return true;
}

void carSavedBlockEncode(const CarRecord& car, uint8_t out[kCarSavedBlockBytes]) {
    Writer w(out);
    carSavedBlockFields(w, car);
}

bool carSavedBlockDecode(const uint8_t in[kCarSavedBlockBytes], int carCount, CarRecord* car) {
    CarRecord copy = *car;
    Reader r(in, carCount);
    carSavedBlockFields(r, copy);
    if (!r.ok() || copy.reasonOut >= kReasonCount) return false;
    *car = copy;
    return true;
}

void carSetStateHandlers(int state, int subState, CarStateHandlers h) {
    ERR_ASSERT(state >= 0 && state < kStateCount && subState >= 0 && subState < kSubStateCount,
               "CAR");
    if (!h.enter) h.enter = emptyHandler;
    if (!h.update) h.update = emptyHandler;
    if (!h.exit) h.exit = emptyHandler;
    m.table[state][subState] = h;
}

const CarStateHandlers& carStateHandlers(int state, int subState) {
    return m.table[state][subState];
}

void carResetStateTable() {
    for (int s = 0; s < kStateCount; ++s) {
        for (int sub = 0; sub < kSubStateCount; ++sub) m.table[s][sub] = builtInEntry(s, sub);
    }
}

void setCarState(CarRecord* car, int state, int subState) {
    ERR_ASSERT(state >= 0 && state < kStateCount && subState >= 0 && subState < kSubStateCount,
               "CAR");
    if (carState(car) != kStateIdle) m.table[carState(car)][carSubState(car)].exit(car);
    const CarStateHandlers& next = m.table[state][subState];
    next.enter(car); // still sees the old stateWord
    car->update = next.update;
    car->stateWord = state << 4 | subState;
}

int carState(const CarRecord* car) {
    return (car->stateWord >> 4) & 7;
}
int carSubState(const CarRecord* car) {
    return car->stateWord & 15;
}
int carInState(const CarRecord* car, int state) {
    return carState(car) == state ? 1 : 0;
}
int carInSubState(const CarRecord* car, int subState) {
    return carSubState(car) == subState ? 1 : 0;
}

void carStopMotion(CarRecord* car) {
    car->speed = car->speedStep = 0;
    car->lateralStep = car->lateralAccel = 0;
    car->yawStep = car->wheelRate = 0;
}

void carParkUpdate(CarRecord* car) {
    carStopMotion(car);
    car->distStep = 0;
}

void carIdleUpdate(CarRecord* car) {
    car->bodyHeight = car->index == kPaceCarSlot ? kPaceCarBodyHeight : kCarBodyHeight;
    carParkUpdate(car);
}

CarRecord* raceCar(int slot) {
    ERR_ASSERT(slot >= 0 && slot < kCarSlots, "CAR");
    return &m.cars[slot];
}

int raceCarIndex(const CarRecord* car) {
    return car ? static_cast<int>(car - m.cars) : -1;
}
int32_t raceRole(int slot) {
    return m.roles[slot];
}
RaceRoots& raceRoots() {
    return m.roots;
}
CarSessionSetup& carSessionSetup() {
    return m.setup;
}
int raceCarCount() {
    const int n = m.setup.carCount;
    return n < 0 ? 0 : (n > kCarSlots ? kCarSlots : n);
}
bool raceIsRaceSession() {
    return m.setup.sessionType == kSessionRace;
}
void carSetParts(CarParts* p) {
    parts = p ? p : &defaultParts;
}

void carResetModule() {
    std::memset(static_cast<void*>(m.cars), 0, sizeof m.cars);
    for (int i = 0; i < kCarSlots; ++i) {
        CarRecord* car = &m.cars[i];
        car->index = i;
        car->model = car->body = -1;
        car->bestLap = car->sessionTime = kNoTime;
        selfLink(car);
    }
    std::memset(m.roles, 0, sizeof m.roles);
    m.roots = RaceRoots{};
    m.setup = CarSessionSetup{};
    parts = &defaultParts;
    carResetStateTable();
    for (CarRecord& car : m.cars) car.update = m.table[0][0].update;
}

void raceAssignRoles() {
    std::memset(m.roles, 0, sizeof m.roles);
    m.roles[m.setup.playerSlot] = kRolePlayer;
    const int32_t peer = raceLink().mpPeerCarSlot();
    if (raceLink().netRole() == NetRole::Host && peer > 0 && peer < kCarSlots) m.roles[peer] = kRolePeer;
    m.roles[kPaceCarSlot] = kRolePaceCar;
}

int raceLocalPlayerSlot(const CarRecord* car, int16_t* slot) {
    if (car == m.roots.player) {
        *slot = 0;
        return 1;
    }
    *slot = -1;
    return 0;
}

int32_t raceDrawStrength(int slot) {
    const CarAbilityRange* r = m.setup.ability[slot];
    // The third range is drawn first, then the first and the second.
    const uint32_t third = static_cast<uint32_t>(1000 - r[2].hi + drawBelow(r[2].hi - r[2].lo));
    const uint32_t first = static_cast<uint32_t>(r[0].lo + drawBelow(r[0].hi - r[0].lo));
    const uint32_t second = static_cast<uint32_t>(r[1].lo + drawBelow(r[1].hi - r[1].lo));
    const uint32_t sum = (third + first + second) * 100u / 3u;
    int32_t s = fxMulDiv(static_cast<int32_t>(sum), m.setup.opponentStrength, 100);
    if (s == 0) s = 1;
    return fxMulDiv(s, trackInfo().relativeStrength, 100);
}

int32_t racePredictQualTime(const CarRecord* car) {
    const int32_t k = m.setup.opponentStrength < 10 ? 10 : m.setup.opponentStrength;
    int32_t v = fxMulDiv(50000 - car->strength, 90, 1000) + 50000;
    v = fxMulDiv(v, 100, k);
    return fxMulDiv(trackInfo().referenceLap, v, 50000);
}

void raceInitCars() {
    CarSessionSetup& s = m.setup;
    RaceRoots& roots = m.roots;
    parts->clearRaceControl();
    roots.carsPlaced = 1;
    roots.player = raceCar(s.playerSlot);
    roots.roadHead = roots.activeAnchor = roots.player;
    roots.paceCar = raceCar(kPaceCarSlot);
    collReset();
    raceIncidentsReset();
    roots.fastestLap = kNoTime;
    roots.fastestLapHolder = roots.player;

    const bool joiner = raceLink().netRole() == NetRole::Joiner;
    const int32_t peerSlot = raceTwoPlayer() ? raceLink().mpPeerCarSlot() : -1;
    for (int i = 0; i < s.carCount && i < kCarSlots; ++i) {
        CarRecord* car = raceCar(i);
        car->index = i;
        carIdleUpdate(car);
        parts->clearPitRequest(i);
        car->damage = 0;
        car->bodyHeight = i == kPaceCarSlot ? kPaceCarBodyHeight : kCarBodyHeight;
        car->strength = raceDrawStrength(i);
        car->pendingReason = 0;
        car->accidentCountdown = 0;
        parts->setupComputerCar(car);
        selfLink(car);
        if (car == roots.player) {
            parts->putCautionInForce();
            setCarState(car, kStatePlayer, joiner ? kSubGreen : kSubCaution);
        } else if (i == kPaceCarSlot) {
            setCarState(car, kStatePaceCar, kSubParked);
        } else {
            setCarState(car, kStateIdle, kSubParked);
        }
        car->model = parts->modelForSlot(i);
        car->armed = 1;
        car->finished = 0;
        car->outOfRace = 0;
        car->lapsLed = car->lapsBehindLeader = car->timeBehindLeader = 0;
        car->reasonOut = kReasonRunning;
        if (joiner || i == s.playerSlot || i == peerSlot) {
            if (!s.qualifyingBegun) car->sessionTime = kNoTime;
        } else if (i != kPaceCarSlot && !s.qualifyingBegun && isQualifyingSession(s.sessionType)) {
            car->sessionTime = racePredictQualTime(car);
            if (car->sessionTime < roots.poleTime) {
                roots.poleTime = car->sessionTime;
                roots.poleHolder = car;
            }
        }
    }
    parts->selectModelVariant(trackInfo().trackType);
}

void raceResetAllCars() {
    raceServices().sound->sndResetEngines();
    m.setup.qualifyingBegun = 0;
    for (CarRecord& car : m.cars) {
        car.finished = 0;
        car.outOfRace = 0;
        car.bestLap = car.sessionTime = kNoTime;
        selfLink(&car);
        car.timeNext = car.timePrev = nullptr;
        car.sectionHint = 0;
    }
    CarRecord* player = raceCar(m.setup.playerSlot);
    m.roots.leader = m.roots.timingHead = m.roots.roadHead = player;
    raceInitCars();
}

void raceRemoveCar(int slot) {
    CarRecord* car = raceCar(slot);
    car->lateral = kOffTrackLateral;
    car->outOfRace = 1;
    car->distStep = car->speed = car->speedStep = 0;
    car->lateralStep = car->yawStep = car->lateralAccel = 0;
}

void carMarkOut(CarRecord* car) {
    car->damage |= 0x80000000u; // the disabled bit of the damage word
    if (!car->finished) car->reasonOut = kReasonAccident;
}

void raceRetirePlayer() {
    CarRecord* player = m.roots.player;
    if (!player) return;
    if (!player->finished) {
        if (raceControl().cautionInForce()) raceControl().leaveCautionQueue(*player);
        if (player->reasonOut != kReasonDq) player->reasonOut = kReasonDnf;
    }
    raceRemoveCar(raceCarIndex(player));
    setCarState(player, kStateIdle, kSubParked);
    parts->resetPlayerPhysics();
    raceRebuildActiveRing();
}

namespace {
// The table and the records start out in their reset state.
const bool moduleReady = (carResetModule(), true);
} // namespace

int carHasTrouble(const CarRecord* car) {
    const int level = parts->troubleLevel(car);
    return trackInfo().trackType == kTrackTypeTimed ? level > 4 : level > 0;
}
