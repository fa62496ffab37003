// WORLD - the world tick.
//
// Once per world step raceWorldTick runs race control's per-tick checks,
// every car's controller (its `update` handler), integrates each car along
// and across the track, hands line crossings to the lap accounting, restores
// the road ring to distance order, recomputes the cars' world poses and
// records the running order. What it needs of race control, the computer
// drivers, collisions and the lap accounting goes through WorldParts, which
// those modules install. The orderings it keeps are ringorder's, the wrecks
// wreck's; the drawing snapshots and the saved race state have modules of
// their own (snapshots, racestate).
//
// Ring restoration: integration moves cars only a little, except those that
// cross the line. The cars that crossed forwards are brought to the rear of
// the ring and those that crossed backwards to its front; one insertion pass
// then sorts the rest, so a tick costs close to one walk of the ring.
//
// State: the crossing marks of the tick being integrated. Physics task.
#include "sim/world.h"

#include "sim/collide.h"
#include "sim/racelink.h"
#include "sim/racestate.h"
#include "sim/laps.h"
#include "sim/ringorder.h"
#include "sim/snapshots.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/worldstep.h"
#include "sim/wreck.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

// The wheels turn with the wheel rate up to kWheelSlowRate, beyond it a third
// of a turn per tick (so they look right at speed).
constexpr int32_t kWheelSlowRate = 2514;
constexpr int32_t kWheelTurnPerRate = -854550;
constexpr uint32_t kWheelThirdTurn = 0x55555556u;
constexpr int32_t kWheelRateNum = 15019;
constexpr int32_t kWheelRateDen = 117333;

// The joiner's standing start is called off with fewer cars on the track, or
// with the joiner's car in the front row (places 0 and 1).
constexpr int kStandingStartCars = 3;
constexpr int kStandingStartFrontRow = 2;

struct Crossings {
    CarRecord* lastForward = nullptr;
    CarRecord* firstBackward = nullptr;
};

Crossings w;
WorldParts defaultParts;
WorldParts* parts = &defaultParts;

bool joiner() { return raceLink().netRole() == NetRole::Joiner; }
bool host() { return raceLink().netRole() == NetRole::Host; }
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
    const uint32_t turn = wrapAbs(car->wheelRate) < static_cast<uint32_t>(kWheelSlowRate)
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
            lapAccounting().lineCrossedFollower(*car);
        } else {
            const int32_t time = raceCrossingTime(raceClockMs(), raceStepLength(), car->distStep, car->distance);
            lapAccounting().lineCrossedForward(*car, time);
        }
    } else if (car->distance < 0) {
        car->distance = wrapAdd(car->distance, lap);
        if (!w.firstBackward) w.firstBackward = car;
        lapAccounting().lineCrossedBackward(*car);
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
        car->distStep = trackDistDiff(car->distance, fieldMotion().playerTrackDistance(*car));
    } else if (!follower && !(host() && raceRole(car->index) == kRolePeer)) {
        car->distStep = fieldMotion().distanceStepAt(*car, car->prevSpeed);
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

    // Every walk below visits each car of the ring at most once.
    if (!w.lastForward) {
        CarRecord* car = head;
        for (int guard = 0; crossedBackward(car) && guard < kCarSlots; ++guard) {
            if (car == bk) bk = nullptr;
            car = car->roadAhead;
            if (car == m) break;
        }
        head = m = car;
    }
    if (!bk) bk = head;
    if (m != head) {
        int guard = 0;
        for (CarRecord* car = m->roadAhead; car != head && guard < kCarSlots; ++guard) {
            CarRecord* next = car->roadAhead;
            if (!crossedForward(car)) raceMoveBehind(m, car);
            car = next;
        }
    }
    int guard = 0;
    for (CarRecord* car = head; car != bk && guard < kCarSlots; ++guard) {
        CarRecord* next = car->roadAhead;
        if (crossedBackward(car)) raceMoveBehind(m, car);
        car = next;
    }
    if (bk != m && crossedBackward(bk)) raceMoveBehind(m, bk);
    roots.roadHead = m;

    // The cars still to insert always run from `r` to the car before the
    // road head: each insertion moves a car only towards the head.
    carUpdatePose(roots.roadHead);
    guard = 0;
    for (CarRecord* r = roots.roadHead->roadAhead; r != roots.roadHead && guard < kCarSlots; ++guard) {
        CarRecord* next = r->roadAhead;
        carUpdatePose(r);
        for (int moves = 0; moves < kCarSlots && r->roadBehind != roots.roadHead && r->distance < r->roadBehind->distance;
             ++moves)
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
    const bool live = raceLink().netRole() == NetRole::Single || raceLink().mpSetReady(0);
    if (live && raceControl().cautionInForce()) {
        int32_t allowance = raceControl().cautionLapAllowance();
        if (allowance > 0) raceControl().setCautionLapAllowance(--allowance);
        const bool leaderRunning = roots.leader && !roots.leader->finished;
        if (allowance > 0 && raceControl().paceCarLeadsField() && leaderRunning) raceControl().keepPaceCarOut();
        if (allowance == 0 && raceControl().paceCarLeadsField() && leaderRunning && raceLink().mpStartHold() == 0)
            raceControl().showGreenFlag();
    }
    const int32_t countdown = raceControl().cautionCountdown();
    if (countdown > 0) {
        raceControl().setCautionCountdown(countdown - 1);
        if (countdown == 1) raceControl().showYellowFlag();
    }
    if (raceRoots().player && raceRoots().player->wreckNext) raceClearWrecks();
    if (raceControl().standingStartCountdown() && raceLink().mpStartHold() == 0) {
        raceControl().showGreenFlag();
        raceControl().clearStandingStart();
    }
    if (trackInfo().trackType == kTrackTypeTimed && roots.leader) {
        bool thrown = false;
        forEachBehind(roots.leader, [&](CarRecord* car) {
            if (thrown) return;
            if (car->reasonOut == kReasonRunning && !raceControl().carInPitLane(*car) && raceControl().carDisabled(*car)) {
                raceControl().throwCaution();
                thrown = true;
            }
        });
    }
}

int carsOnTrack() {
    int n = 0;
    for (int i = 0; i < raceCarCount(); ++i) n += raceCar(i)->outOfRace ? 0 : 1;
    return n;
}

// The joiner's start: the host decides everything but its own car.
void followerTick() {
    RaceRoots& roots = raceRoots();
    CarRecord* player = roots.player;
    if (raceControl().standingStartCountdown() && player) {
        const int place = racePositionMap()[static_cast<size_t>(player->index)];
        CarRecord* ahead = player->activeAhead;
        const CarRecord* further = ahead ? ahead->activeAhead : nullptr;
        const bool aheadMoving =
            ahead && ahead != player && (ahead->distStep > 0 || (further != player && further->distStep > 0));
        if (carsOnTrack() < kStandingStartCars || place < kStandingStartFrontRow || aheadMoving)
            raceControl().clearStandingStart();
    }
    fieldMotion().computerDynamics();
    if (player) player->update(player);
    for (int i = 0; i < raceCarCount(); ++i) savePrevious(raceCar(i));
    runCarCollisions();
    integrateField(true);
    restoreRoadRing();
    raceRebuildActiveRing();
}

}  // namespace

int32_t worldWheelRate(int32_t step) { return fxMulDiv(step, kWheelRateNum, kWheelRateDen); }

void worldSetParts(WorldParts* p) { parts = p ? p : &defaultParts; }
RaceControlParts& raceControl() { return *parts; }
FieldMotionParts& fieldMotion() { return *parts; }
LapAccountingParts& lapAccounting() { return *parts; }

void raceWorldTick() {
    if (joiner()) {
        followerTick();
        return;
    }
    RaceRoots& roots = raceRoots();
    raceControlChecks();
    wreckNoteGroundSpeeds();
    fieldMotion().computerDynamics();
    forEachBehind(roots.leader ? roots.leader : roots.roadHead, [](CarRecord* car) {
        car->update(car);
        savePrevious(car);
    });
    runCarCollisions();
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

void worldReset() {
    w = Crossings{};
    parts = &defaultParts;
    raceOrdersReset();
    snapModuleReset();
    wreckReset();
    raceStateReset();
}
