// WORLD - the world tick and the orderings of the field.
//
// Once per world step raceWorldTick runs race control's per-tick checks,
// every car's controller (its `update` handler), integrates each car along
// and across the track, hands line crossings to the lap accounting, restores
// the road ring to distance order, recomputes the cars' world poses and
// records the running order. What it needs of race control, the computer
// drivers, collisions and the lap accounting goes through WorldParts, which
// those modules install.
//
// Orderings, all built from the links of the car records: the road ring of
// every car of the session sorted by distance (`roadAhead` towards larger
// distances; the road head is the rearmost past the line), the active ring of
// the cars still on the track (entered at the active anchor, which is null
// when no car is left), the race order (leader, `raceNext`) and the timing
// order (timing head, `timeNext`). Each tick ends by writing the running
// order (40 slot numbers) and the position map of each slot's place.
//
// Ring restoration: integration moves cars only a little, except those that
// cross the line. The cars that crossed forwards are brought to the rear of
// the ring and those that crossed backwards to its front; one insertion pass
// then sorts the rest, so a tick costs close to one walk of the ring. Each
// exchange on the road may change the race order (a pass on the same lap).
//
// Also here: the drawing snapshots of the cars (bank A after each world step,
// bank B being drawn, and the list of cars near the viewer that the frame
// gathers while the physics task is held back), the removal of wrecks, and
// saved-game module 11. Everything runs on the physics task except
// raceGatherVisibleCars and raceListVisibleCars, which the frame calls inside
// its held section and while drawing.
#include "sim/world.h"

#include <cstring>
#include <memory>

#include "sim/options.h"
#include "sim/physics.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/fxmath.h"
#include "support/netsvc.h"
#include "support/packing.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kSessionRace = 5;
constexpr int32_t kWreckClearDistance = 3600000;
constexpr int32_t kWreckClearPlayerSpeed = 5860;
constexpr int32_t kTakenOffLateral = -2993999;
constexpr int32_t kWheelSlowRate = 2514;
constexpr int32_t kWheelTurnPerRate = -854550;
constexpr uint32_t kWheelThirdTurn = 0x55555556u;

struct WorldState {
    std::array<int32_t, kCarSlots> runningOrder{};
    std::array<int32_t, kCarSlots> positionMap{};
    CarSnapshot bankA[kCarSlots]{};
    CarSnapshot bankB[kCarSlots]{};
    CarSnapshot visible[kCarSlots]{};
    int visibleCount = 0;
    int32_t wreckRemovalDelay = 0;
    int32_t wreckDelay = 0;
    RaceStateWords words{};
    // Each car's ground speed before the tick's dynamics recompute it (the
    // wreck slide brakes with it).
    std::array<int32_t, kCarSlots> groundSpeedBefore{};
    // Crossing marks of the tick being integrated.
    CarRecord* lastForward = nullptr;
    CarRecord* firstBackward = nullptr;
};

WorldState w;
WorldParts defaultParts;
WorldParts* parts = &defaultParts;

int carCount() {
    const int n = carSessionSetup().carCount;
    return n < 0 ? 0 : (n > kCarSlots ? kCarSlots : n);
}

bool joiner() { return netSvc().netRole() == NetRole::Joiner; }
bool host() { return netSvc().netRole() == NetRole::Host; }
bool inRace() { return carSessionSetup().sessionType == kSessionRace; }

int32_t wrapIntoLap(int32_t d, int32_t lap) {
    if (lap <= 0) return d;
    if (d < 0) d = wrapAdd(d, lap);
    if (d >= lap) d = wrapSub(d, lap);
    return d;
}

uint32_t magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

int32_t halfway(int32_t from, int32_t to) { return wrapAdd(from, wrapSub(to, from) / 2); }

bool crossedForward(const CarRecord* car) { return car->distStep > 0 && car->distance < car->distStep; }

bool crossedBackward(const CarRecord* car) {
    return car->distStep < 0 && wrapSub(car->distance, trackLapLength()) >= car->distStep;
}

void savePrevious(CarRecord* car) {
    car->prevSpeed = car->speed;
    car->prevLateralStep = car->lateralStep;
    car->prevYawStep = car->yawStep;
}

// Calls fn for every car of the road ring, from `start` towards smaller
// distances, start included.
template <typename Fn>
void forEachBehind(CarRecord* start, Fn fn) {
    if (!start) return;
    CarRecord* car = start;
    int guard = 0;
    do {
        CarRecord* next = car->roadBehind;
        fn(car);
        car = next;
    } while (car != start && ++guard < kCarSlots);
}

void moveWheel(CarRecord* car) {
    const uint32_t turn = magnitude(car->wheelRate) < static_cast<uint32_t>(kWheelSlowRate)
                              ? static_cast<uint32_t>(wrapMul(kWheelTurnPerRate, car->wheelRate))
                              : kWheelThirdTurn;
    car->wheelAngle += turn;
}

// Moves the distance by the step and notes a crossing of the line.
void advanceDistance(CarRecord* car) {
    const int32_t lap = trackLapLength();
    car->distance = wrapAdd(car->distance, car->distStep);
    if (lap <= 0) return;
    if (car->distance >= lap) {
        car->distance = wrapSub(car->distance, lap);
        w.lastForward = car;
        if (joiner()) {
            parts->lineCrossedFollower(*car);
        } else {
            const int32_t overshoot = car->distance;
            const int32_t time =
                wrapAdd(raceClockMs(), fxMulDiv(raceStepLength(), wrapSub(car->distStep, overshoot), car->distStep));
            parts->lineCrossedForward(*car, time);
        }
    } else if (car->distance < 0) {
        car->distance = wrapAdd(car->distance, lap);
        if (!w.firstBackward) w.firstBackward = car;
        parts->lineCrossedBackward(*car);
    }
}

void integrate(CarRecord* car, bool follower) {
    RaceRoots& roots = raceRoots();
    if (follower) {
        car->lateral = wrapAdd(car->lateral, car->lateralStep);
        car->heading = wrapAdd(car->heading, car->yawStep);
    } else {
        car->lateral = wrapAdd(car->lateral, wrapAdd(car->lateralAccel / 2, car->prevLateralStep));
        car->lateralStep = wrapAdd(car->lateralStep, car->lateralAccel);
        car->heading = wrapAdd(car->heading, car->prevYawStep);
    }
    if (car == roots.player) {
        car->distStep = trackDistDiff(car->distance, parts->playerTrackDistance(*car));
    } else if (!follower && !(host() && raceRole(car->index) == kRolePeer)) {
        car->distStep = parts->distanceStepAt(*car, car->prevSpeed);
        car->speed = wrapAdd(car->speed, car->speedStep);
        car->steerAngle = wrapMul(2, car->yawStep);
    }
    advanceDistance(car);
    moveWheel(car);
}

void integrateField(bool follower) {
    RaceRoots& roots = raceRoots();
    w.lastForward = nullptr;
    w.firstBackward = nullptr;
    if (!roots.roadHead) return;
    forEachBehind(roots.roadHead->roadBehind, [&](CarRecord* car) { integrate(car, follower); });
}

// Brings the cars that crossed the line to their ends of the ring, then sorts
// the ring by one insertion pass, recomputing every pose on the way.
void restoreRoadRing() {
    RaceRoots& roots = raceRoots();
    CarRecord* head = roots.roadHead;
    if (!head) return;
    CarRecord* m = w.lastForward ? w.lastForward : head;
    CarRecord* bk = w.firstBackward;

    if (!w.lastForward) {
        CarRecord* car = head;
        while (crossedBackward(car)) {
            if (car == bk) bk = nullptr;
            car = car->roadAhead;
            if (car == m) break;
        }
        head = m = car;
    }
    if (!bk) bk = head;
    if (m != head) {
        for (CarRecord* car = m->roadAhead; car != head;) {
            CarRecord* next = car->roadAhead;
            if (!crossedForward(car)) raceMoveBehind(m, car);
            car = next;
        }
    }
    for (CarRecord* car = head; car != bk;) {
        CarRecord* next = car->roadAhead;
        if (crossedBackward(car)) raceMoveBehind(m, car);
        car = next;
    }
    if (bk != m && crossedBackward(bk)) raceMoveBehind(m, bk);
    roots.roadHead = m;

    // The cars still to insert always run from `r` to the car before the
    // road head: each insertion moves a car only towards the head.
    carUpdatePose(roots.roadHead);
    for (CarRecord* r = roots.roadHead->roadAhead; r != roots.roadHead;) {
        CarRecord* next = r->roadAhead;
        carUpdatePose(r);
        while (r->roadBehind != roots.roadHead && r->distance < r->roadBehind->distance)
            raceSwapRoad(r->roadBehind, r);
        if (r != roots.roadHead && r->distance < r->roadBehind->distance) {
            raceSwapRoad(r->roadBehind, r);
            if (r->roadAhead == roots.roadHead) roots.roadHead = r;
        }
        r = next;
    }
}

void raceControlChecks() {
    RaceRoots& roots = raceRoots();
    const bool live = netSvc().netRole() == NetRole::Single || netSvc().mpSetReady(0);
    if (live && parts->cautionInForce()) {
        int32_t allowance = parts->cautionLapAllowance();
        if (allowance > 0) parts->setCautionLapAllowance(--allowance);
        const bool leaderRunning = roots.leader && !roots.leader->finished;
        if (allowance > 0 && parts->paceCarLeadsField() && leaderRunning) parts->keepPaceCarOut();
        if (allowance == 0 && parts->paceCarLeadsField() && leaderRunning && netSvc().mpStartHold() == 0)
            parts->showGreenFlag();
    }
    const int32_t countdown = parts->cautionCountdown();
    if (countdown > 0) {
        parts->setCautionCountdown(countdown - 1);
        if (countdown == 1) parts->showYellowFlag();
    }
    if (raceRoots().player && raceRoots().player->wreckNext) raceClearWrecks();
    if (parts->standingStartCountdown() && netSvc().mpStartHold() == 0) {
        parts->showGreenFlag();
        parts->clearStandingStart();
    }
    if (trackInfo().trackType == 4 && roots.leader) {
        bool thrown = false;
        forEachBehind(roots.leader, [&](CarRecord* car) {
            if (thrown) return;
            if (car->reasonOut == kReasonRunning && !parts->carInPitLane(*car) && parts->carDisabled(*car)) {
                parts->throwCaution();
                thrown = true;
            }
        });
    }
}

int carsOnTrack() {
    int n = 0;
    for (int i = 0; i < carCount(); ++i) n += raceCar(i)->outOfRace ? 0 : 1;
    return n;
}

// The joiner's start: the host decides everything but its own car.
void followerTick() {
    RaceRoots& roots = raceRoots();
    CarRecord* player = roots.player;
    if (parts->standingStartCountdown() && player) {
        const int place = w.positionMap[static_cast<size_t>(player->index)];
        CarRecord* ahead = player->activeAhead;
        const CarRecord* further = ahead ? ahead->activeAhead : nullptr;
        const bool aheadMoving =
            ahead && ahead != player && (ahead->distStep > 0 || (further != player && further->distStep > 0));
        if (carsOnTrack() < 3 || place < 2 || aheadMoving) parts->clearStandingStart();
    }
    parts->computerDynamics();
    if (player) player->update(player);
    for (int i = 0; i < carCount(); ++i) savePrevious(raceCar(i));
    parts->carCollisions();
    integrateField(true);
    restoreRoadRing();
    raceRebuildActiveRing();
}

bool isOnTrack(const CarRecord* car) { return car->outOfRace == 0; }

bool isAccidentWreck(const CarRecord* car) { return car->reasonOut == kReasonAccident; }

}  // namespace

int32_t WorldParts::carsAheadLimit() { return getOption(0, OPT_CARS_AHEAD); }
int32_t WorldParts::carsBehindLimit() { return getOption(0, OPT_CARS_BEHIND); }

void worldSetParts(WorldParts* p) { parts = p ? p : &defaultParts; }
WorldParts& worldParts() { return *parts; }

void raceWorldTick() {
    if (joiner()) {
        followerTick();
        return;
    }
    RaceRoots& roots = raceRoots();
    raceControlChecks();
    for (int i = 0; i < carCount(); ++i) w.groundSpeedBefore[static_cast<size_t>(i)] = raceCar(i)->groundSpeed;
    parts->computerDynamics();
    forEachBehind(roots.leader ? roots.leader : roots.roadHead, [](CarRecord* car) {
        car->update(car);
        savePrevious(car);
    });
    parts->carCollisions();
    integrateField(false);
    restoreRoadRing();
    raceRebuildActiveRing();
    raceRecordOrder();
}

void raceCarPlace(CarRecord* car, int32_t distance, int32_t lateral) {
    car->heading = 0;
    car->distance = distance;
    car->lateral = lateral;
    car->sectionHint = 0;
    carUpdatePose(car);
}

void carUpdatePose(CarRecord* car) {
    if (trackSectionCount() == 0) return;
    car->sectionHint = trackToWorldHint(car->sectionHint, &car->pose, car->distance, car->lateral);
}

void raceSwapRoad(CarRecord* behind, CarRecord* car) {
    if (behind == car) return;
    CarRecord* rear = nullptr;
    if (car->roadAhead != behind) {
        rear = behind->roadBehind;
        CarRecord* front = car->roadAhead;
        rear->roadAhead = car;
        car->roadBehind = rear;
        car->roadAhead = behind;
        behind->roadBehind = car;
        behind->roadAhead = front;
        front->roadBehind = behind;
    }
    if (host()) {
        netSvc().netSyncQueueCar(behind->index);
        netSvc().netSyncQueueCar(car->index);
        if (rear) netSvc().netSyncQueueCar(rear->index);
    }
    if (inRace() && !joiner() && behind->racePrev == car) {
        const bool sameLapPass = behind->distance >= car->distance && car->lapsToGo >= behind->lapsToGo;
        const bool acrossLine = behind->lapsToGo < car->lapsToGo;
        if (sameLapPass || acrossLine) raceSwapOrder(behind, car);
    }
}

void raceMoveBehind(CarRecord* anchor, CarRecord* car) {
    for (int guard = 0; car != anchor && car->roadAhead != anchor && guard < kCarSlots; ++guard)
        raceSwapRoad(car->roadBehind, car);
}

void raceSwapOrder(CarRecord* car, CarRecord* ahead) {
    if (!ahead || ahead->finished || car->racePrev != ahead) return;
    CarRecord* before = ahead->racePrev;
    CarRecord* after = car->raceNext;
    if (before) before->raceNext = car;
    car->racePrev = before;
    car->raceNext = ahead;
    ahead->racePrev = car;
    ahead->raceNext = after;
    if (after) after->racePrev = ahead;
    if (raceRoots().leader == ahead) raceRoots().leader = car;
}

void raceSendToBack(CarRecord* car) {
    RaceRoots& roots = raceRoots();
    if (!car->raceNext) return;
    CarRecord* next = car->raceNext;
    if (car->racePrev) car->racePrev->raceNext = next;
    next->racePrev = car->racePrev;
    if (roots.leader == car) roots.leader = next;
    CarRecord* tail = next;
    for (int guard = 0; tail->raceNext && guard < kCarSlots; ++guard) tail = tail->raceNext;
    tail->raceNext = car;
    car->racePrev = tail;
    car->raceNext = nullptr;
}

void raceRebuildActiveRing() {
    RaceRoots& roots = raceRoots();
    roots.activeAnchor = nullptr;
    CarRecord* head = roots.roadHead;
    if (!head) return;
    CarRecord* last = nullptr;
    CarRecord* car = head;
    int guard = 0;
    do {
        if (isOnTrack(car)) {
            if (!last) {
                roots.activeAnchor = car;
            } else {
                last->activeAhead = car;
                car->activeBehind = last;
            }
            last = car;
        }
        car = car->roadAhead;
    } while (car != head && ++guard < kCarSlots);
    if (last) {
        last->activeAhead = roots.activeAnchor;
        roots.activeAnchor->activeBehind = last;
    }
}

void raceRecordOrder() {
    if (joiner()) return;
    RaceRoots& roots = raceRoots();
    const bool race = inRace();
    size_t n = 0;
    for (CarRecord* car = race ? roots.leader : roots.timingHead; car && n < kCarSlots;
         car = race ? car->raceNext : car->timeNext)
        w.runningOrder[n++] = car->index;
    if (n < kCarSlots) w.runningOrder[n] = 0;
    raceBuildOrderMap();
}

void raceBuildOrderMap() {
    for (int i = 0; i < carCount(); ++i) w.positionMap[static_cast<size_t>(w.runningOrder[static_cast<size_t>(i)])] = i;
}

const std::array<int32_t, kCarSlots>& raceRunningOrder() { return w.runningOrder; }
const std::array<int32_t, kCarSlots>& racePositionMap() { return w.positionMap; }

void snapFill(CarSnapshot* snap, CarRecord* car) {
    snap->car = car;
    snap->model = car->model;
    snap->distance = car->distance;
    snap->lateral = car->lateral;
    snap->bodyHeight = car->bodyHeight;
    snap->heading = car->heading;
    snap->wheelRate = car->wheelRate;
    snap->wheelAngle = car->wheelAngle;
    snap->steerAngle = car->steerAngle;
    snap->damage = car->damage;
}

void snapAll() {
    for (int i = 0; i < carCount(); ++i) snapFill(&w.bankA[i], raceCar(i));
}

void snapHalfway() {
    const int32_t lap = trackLapLength();
    for (int i = 0; i < carCount(); ++i) {
        const CarSnapshot& a = w.bankA[i];
        const CarRecord* car = raceCar(i);
        CarSnapshot& b = w.bankB[i];
        b.distance = wrapIntoLap(wrapAdd(a.distance, trackDistDiff(a.distance, car->distance) / 2), lap);
        b.lateral = halfway(a.lateral, car->lateral);
        b.bodyHeight = halfway(a.bodyHeight, car->bodyHeight);
        b.heading = halfway(a.heading, car->heading);
        b.wheelRate = halfway(a.wheelRate, car->wheelRate);
        b.wheelAngle = static_cast<uint32_t>(
            halfway(static_cast<int32_t>(a.wheelAngle), static_cast<int32_t>(car->wheelAngle)));
        b.steerAngle = halfway(a.steerAngle, car->steerAngle);
        b.damage = car->damage;
    }
}

void snapDrawnAll() {
    for (int i = 0; i < carCount(); ++i) snapFill(&w.bankB[i], raceCar(i));
}

void snapInitDrawn() {
    for (int i = 0; i < kCarSlots; ++i) {
        w.bankB[i].car = raceCar(i);
        w.bankB[i].model = raceCar(i)->model;
    }
}

void snapReset() {
    for (CarSnapshot& s : w.bankA) s.car = nullptr;
    snapInitDrawn();
}

const CarSnapshot& snapBankA(int slot) { return w.bankA[slot]; }
const CarSnapshot& snapBankB(int slot) { return w.bankB[slot]; }

void raceGatherVisibleCars(int32_t a, int32_t h, int32_t range, int external) {
    w.visibleCount = 0;
    CarRecord* anchor = raceRoots().activeAnchor;
    if (!anchor) return;
    CarRecord* player = raceRoots().player;
    CarRecord* first = anchor;
    while (first->distance < a) {
        first = first->activeAhead;
        if (first == anchor) break;
    }

    const uint32_t turn = magnitude(h);
    const bool forwards = turn <= 0x1FFFFFFFu;
    const bool backwards = turn > 0x5FFFFFFFu;
    const int32_t frontLimit = parts->carsAheadLimit();
    const int32_t rearLimit = parts->carsBehindLimit();
    // Per walk: its limit and whether every car counts or only non-wrecks.
    const int32_t aheadLimit = backwards ? rearLimit : frontLimit;
    const bool aheadCountsAll = backwards;
    const int32_t behindLimit = forwards ? rearLimit : frontLimit;
    const bool behindCountsAll = forwards;

    auto append = [](CarRecord* car) {
        if (w.visibleCount < kCarSlots) w.visible[w.visibleCount++] = w.bankB[car->index];
    };
    int32_t aheadCount = 0;
    if (external) {
        append(first);
    } else if (first != player) {
        append(first);
        if (!isAccidentWreck(first)) ++aheadCount;
    }

    auto walk = [&](bool ahead, int32_t limit, bool countsAll, int32_t count) {
        for (CarRecord* car = ahead ? first->activeAhead : first->activeBehind; car != first;
             car = ahead ? car->activeAhead : car->activeBehind) {
            const int32_t d = ahead ? trackDistDiff(a, car->distance) : trackDistDiff(car->distance, a);
            if (d < 1 || d > range - 1 || count >= limit) return;
            if (!external && car == player) continue;
            append(car);
            if (countsAll || !isAccidentWreck(car)) ++count;
        }
    };
    walk(true, aheadLimit, aheadCountsAll, aheadCount);
    walk(false, behindLimit, behindCountsAll, 0);
}

void raceListVisibleCars() {
    for (int i = 0; i < w.visibleCount; ++i) {
        CarSnapshot& snap = w.visible[i];
        if (snap.lateral < kTakenOffLateral) continue;
        WorldPose place{};
        trackToWorldAbove(&place, snap.distance, snap.lateral, snap.bodyHeight);
        WorldPose orientation{};
        orientation.heading = wrapAdd(place.heading, snap.heading);
        trackAddTiltRotated(&orientation, place);
        parts->effectListAddCar(snap, place, orientation);
    }
    w.visibleCount = 0;
}

int raceVisibleCount() { return w.visibleCount; }
const CarSnapshot& raceVisibleCar(int index) { return w.visible[index]; }

void raceAddWreck(CarRecord* car, int32_t delay) {
    CarRecord* player = raceRoots().player;
    if (!player || car == player || raceIsWreck(car)) return;
    car->wreckNext = player->wreckNext;
    player->wreckNext = car;
    ++raceRoots().wreckCount;
    w.wreckDelay = w.wreckRemovalDelay = delay;
}

bool raceIsWreck(const CarRecord* car) {
    const CarRecord* player = raceRoots().player;
    int guard = 0;
    for (const CarRecord* m = player ? player->wreckNext : nullptr; m && guard < kCarSlots; m = m->wreckNext, ++guard)
        if (m == car) return true;
    return false;
}

namespace {

void takeOffWreckList(CarRecord* car) {
    CarRecord* prev = raceRoots().player;
    for (int guard = 0; prev && prev->wreckNext && guard < kCarSlots; prev = prev->wreckNext, ++guard) {
        if (prev->wreckNext == car) {
            prev->wreckNext = car->wreckNext;
            car->wreckNext = nullptr;
            --raceRoots().wreckCount;
            return;
        }
    }
}

}  // namespace

void raceClearWrecks() {
    if (w.wreckRemovalDelay > 0) {
        --w.wreckRemovalDelay;
        return;
    }
    const CarRecord* player = raceRoots().player;
    if (!player) return;
    for (int i = 0; i < carCount(); ++i) {
        CarRecord* car = raceCar(i);
        if (!raceIsWreck(car)) continue;
        const bool farAway = magnitude(trackDistDiff(player->distance, car->distance)) >
                             static_cast<uint32_t>(kWreckClearDistance);
        if (!farAway && player->speed >= kWreckClearPlayerSpeed) continue;
        takeOffWreckList(car);
        setCarState(car, kStateIdle, kSubParked);
        raceRemoveCar(i);
        carMarkOut(car);
        w.wreckDelay /= 2;
        w.wreckRemovalDelay = w.wreckDelay;
        raceRebuildActiveRing();
        return;
    }
}

namespace {

constexpr int32_t kRestGroundSpeed = 586;
constexpr uint32_t kRestYawStep = 47721858;
constexpr int32_t kRestTicks = 45;
constexpr int kHardSurface = 11;
constexpr int32_t kSlowSlide = 2928;
constexpr int32_t kSpinStep = 16000000;
constexpr int32_t kDebrisSpeed = 14650;
constexpr uint32_t kSmokeAngle = 214748364;
constexpr int kBodyPoints = 6;

// The sliding friction e x value / g1, never more than the value itself
// (which it brakes); with g1 at 0 the whole value.
int32_t friction(int32_t e, int32_t value, int32_t g1) {
    const int64_t cap = value < 0 ? -int64_t{value} : int64_t{value};
    if (g1 == 0) return value;
    const int64_t f = int64_t{e} * value / g1;
    if (f > cap) return static_cast<int32_t>(cap);
    if (f < -cap) return static_cast<int32_t>(-cap);
    return static_cast<int32_t>(f);
}

void slideWreck(CarRecord* car) {
    const bool atRest = magnitude(car->groundSpeed) < static_cast<uint32_t>(kRestGroundSpeed) &&
                        magnitude(car->yawStep) < kRestYawStep;
    if (atRest && car->stoppedTicks > kRestTicks)
        carMarkOut(car);
    const int32_t g = w.groundSpeedBefore[static_cast<size_t>(car->index)];
    const int32_t g1 = wrapAdd(g, 1);
    const int surface = trackSurfaceAt(car->distance, car->lateral);
    const int32_t e = fxMulDiv(surface > kHardSurface ? 742 : 426, car->grip, 853);

    car->lateralAccel = wrapSub(car->driveLateralAccel, friction(e, car->lateralStep, g1));
    car->speedStep = wrapSub(car->driveSpeedAccel, friction(e, car->speed, g1));

    const uint32_t yaw = magnitude(car->yawStep);
    const uint32_t step = g <= kSlowSlide ? static_cast<uint32_t>(kSpinStep) : yaw / static_cast<uint32_t>(g1) * 1800u;
    if (step >= yaw) {
        car->yawStep = 0;
    } else {
        car->yawStep = car->yawStep < 0 ? wrapAdd(car->yawStep, static_cast<int32_t>(step))
                                        : wrapSub(car->yawStep, static_cast<int32_t>(step));
    }
    car->wheelRate = 0;

    if (g1 > kDebrisSpeed) {
        parts->placeBodyPoints(*car);
        for (int point = 0; point < kBodyPoints; ++point) {
            if (point == 1) continue;
            if (surface > kHardSurface) {
                if (point == 0 && (car->damage & 3u) == 3u) {
                    parts->throwDebris(*car, point, WreckDebris::Sparks);
                } else if (magnitude(car->heading) > kSmokeAngle) {
                    parts->throwDebris(*car, point, WreckDebris::Smoke);
                }
            } else {
                parts->throwDebris(*car, point, WreckDebris::Dust);
            }
        }
    }

    car->distStep = parts->distanceStepAt(*car, wrapAdd(car->speed, car->speedStep));
    WorldMotion to{};
    to.distStep = car->distStep;
    to.distance = wrapIntoLap(wrapAdd(car->distance, car->distStep), trackLapLength());
    to.lateral = wrapAdd(car->lateral, wrapAdd(car->lateralStep, car->lateralAccel / 2));
    to.heading = wrapAdd(car->heading, car->yawStep);
    to.yawStep = car->yawStep;
    to.speed = car->speed;
    WorldMotion resolved = to;
    if (parts->resolveAgainstWalls(*car, to, &resolved)) {
        car->distStep = resolved.distStep;
        car->yawStep = resolved.yawStep;
        car->speed = resolved.speed;
        car->lateralStep = wrapSub(resolved.lateral, car->lateral);
        car->heading = wrapSub(resolved.heading, car->yawStep);
        car->lateralAccel = 0;
        car->speedStep = 0;
    }
}

// Back under control in a race: off the wreck list and on to the pits, the
// caution queue or racing.
void recoverWreck(CarRecord* car) {
    takeOffWreckList(car);
    car->stoppedTicks = 0;
    const bool repairs = parts->carNeedsRepairs(*car);
    const bool queue = raceRoots().cautionQueueHead != nullptr;
    int sub = kSubGreen;
    bool joins = false;
    if (parts->cautionInForce()) {
        if (repairs) {
            car->pitCountdown = queue ? 0 : 1;
            sub = queue ? kSubPitBound : kSubGreen;
            joins = queue;
        } else {
            sub = queue ? kSubCaution : kSubGreen;
            joins = queue;
        }
    } else if (repairs) {
        car->pitCountdown = 0;
        sub = kSubPitBound;
    }
    setCarState(car, kStateComputer, sub);
    if (joins) parts->joinCautionQueue(*car);
    car->update(car);
}

}  // namespace

void worldRegisterHandlers() { carSetStateHandlers(kStateComputer, kSubWrecked, {nullptr, wreckUpdate, nullptr}); }

void wreckUpdate(CarRecord* car) {
    if (carHasTrouble(car)) parts->throwCaution();
    if (parts->cautionInForce() && carHooks().leaveCautionQueue) carHooks().leaveCautionQueue(car);
    if (!inRace() || parts->carStillWrecked(*car)) {
        slideWreck(car);
    } else {
        recoverWreck(car);
    }
}

RaceStateWords& raceStateWords() { return w.words; }

namespace {

// Module 11: the field's words, the player's physics words, the running
// order and position map, then each slot's saved block.
constexpr size_t kOrderOffset = 10 * 4 + 1 + 4 + 4 + 16;
constexpr size_t kCarsOffset = kOrderOffset + 2 * 4 * kCarSlots;
static_assert(kCarsOffset + kCarSlots * kCarSavedBlockBytes == kRaceStateBytes);

void encodeRaceState(uint8_t* p) {
    const CarSessionSetup& s = carSessionSetup();
    const RaceStateWords& v = w.words;
    const int32_t head[10] = {v.finishUp,         carCount(),     s.qualifyingBegun, v.playerEndStage, s.sessionType,
                              raceClockMs(),      v.cautions,     v.paceHalfLaps,    v.leadChanges,    v.raceLaps};
    for (int i = 0; i < 10; ++i) packPutI32(p + 4 * i, head[i]);
    p[40] = raceRoots().player ? raceRoots().player->physFlags : 0;
    packPutI32(p + 41, v.physWord[0]);
    packPutI32(p + 45, v.physWord[1]);
    for (int i = 0; i < 4; ++i) packPutI32(p + 49 + 4 * i, v.physWheel[i]);
    for (size_t i = 0; i < kCarSlots; ++i) {
        packPutI32(p + kOrderOffset + 4 * i, w.runningOrder[i]);
        packPutI32(p + kOrderOffset + 4 * kCarSlots + 4 * i, w.positionMap[i]);
    }
    for (int i = 0; i < kCarSlots; ++i) carSavedBlockEncode(*raceCar(i), p + kCarsOffset + kCarSavedBlockBytes * i);
}

// Everything module 11 restores, checked before any of it is used.
struct StagedRaceState {
    int32_t head[10];
    RaceStateWords words;
    uint8_t physFlags;
    std::array<int32_t, kCarSlots> order, map;
    CarRecord cars[kCarSlots];
};

bool decodeRaceState(const uint8_t* p, int count, StagedRaceState* st) {
    for (int i = 0; i < 10; ++i) st->head[i] = packGetI32(p + 4 * i);
    if (st->head[1] != count) return false;
    if (st->head[4] < 0 || st->head[4] > kSessionRace) return false;
    RaceStateWords& v = st->words;
    v.finishUp = st->head[0];
    v.playerEndStage = st->head[3];
    v.cautions = st->head[6];
    v.paceHalfLaps = st->head[7];
    v.leadChanges = st->head[8];
    v.raceLaps = st->head[9];
    st->physFlags = p[40];
    v.physWord[0] = packGetI32(p + 41);
    v.physWord[1] = packGetI32(p + 45);
    for (int i = 0; i < 4; ++i) v.physWheel[i] = packGetI32(p + 49 + 4 * i);
    for (size_t i = 0; i < kCarSlots; ++i) {
        st->order[i] = packGetI32(p + kOrderOffset + 4 * i);
        st->map[i] = packGetI32(p + kOrderOffset + 4 * kCarSlots + 4 * i);
        const int32_t slotLimit = static_cast<int>(i) < count ? count : kCarSlots;
        if (st->order[i] < 0 || st->order[i] >= slotLimit) return false;
        if (st->map[i] < 0 || st->map[i] >= kCarSlots) return false;
    }
    const int32_t lap = trackLapLength();
    for (int i = 0; i < kCarSlots; ++i) {
        CarRecord& car = st->cars[i];
        car = *raceCar(i);
        // Slots outside the field keep whatever an earlier, larger session
        // left in them; only their links must stay inside the car array.
        const int linkLimit = i < count ? count : kCarSlots;
        if (!carSavedBlockDecode(p + kCarsOffset + kCarSavedBlockBytes * i, linkLimit, &car)) return false;
        if (i >= count) continue;
        if (car.distance < 0 || (lap > 0 && car.distance >= lap)) return false;
        if (i > kPaceCarSlot && raceRole(i) == kRoleComputer && car.pitInterval <= 0) return false;
    }
    return true;
}

// The saved block's fields of a staged car, queue link included.
void applySavedBlock(CarRecord* car, const CarRecord& staged) {
    car->finished = staged.finished;
    car->distance = staged.distance;
    car->lapsToGo = staged.lapsToGo;
    car->bestLap = staged.bestLap;
    car->sessionTime = staged.sessionTime;
    car->pitCountdown = staged.pitCountdown;
    car->lapsLed = staged.lapsLed;
    car->reasonOut = staged.reasonOut;
    car->cautionLap = staged.cautionLap;
    car->queueAhead = staged.queueAhead;
    std::memcpy(car->followGap, staged.followGap, sizeof car->followGap);
    std::memcpy(car->driverParam, staged.driverParam, sizeof car->driverParam);
    car->damage = staged.damage;
    car->pitInterval = staged.pitInterval;
}

}  // namespace

int32_t raceSaveRaceState(int mode, int32_t version, uint8_t bytes[kRaceStateBytes]) {
    if (version != kSaveVersion) return errFlag;
    const int count = carCount();
    if (mode == 0) {
        encodeRaceState(bytes);
        return errFlag;
    }
    auto staged = std::make_unique<StagedRaceState>();
    if (!decodeRaceState(bytes, count, staged.get())) {
        errFlag = 1;
        return errFlag;
    }
    CarSessionSetup& s = carSessionSetup();
    s.qualifyingBegun = 0;
    raceInitCars();
    if (CarRecord* player = raceRoots().player) raceCarPlace(player, 0, 0);
    physInit(raceRoots().player);
    if (CarRecord* player = raceRoots().player) player->physFlags = staged->physFlags;

    s.qualifyingBegun = staged->head[2];
    s.sessionType = staged->head[4];
    raceSetClock(staged->head[5]);
    w.words = staged->words;
    w.runningOrder = staged->order;
    w.positionMap = staged->map;
    for (int i = 0; i < kCarSlots; ++i) applySavedBlock(raceCar(i), staged->cars[i]);

    if (s.qualifyingBegun) parts->rebuildTimingOrder();
    if (inRace()) {
        parts->reformField();
        parts->restorePlayerPhysics();
        raceResetViewCopies();
    }
    return errFlag;
}

void worldReset() {
    w = WorldState{};
    parts = &defaultParts;
}
