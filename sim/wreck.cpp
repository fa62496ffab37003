// WRECK - wrecked computer cars.
//
// A wrecked car slides on the surface's friction, throws sparks, smoke or
// dust from the points of its body and is resolved against the walls; at
// rest long enough it is marked out. In a race, once the collision code no
// longer holds it wrecked, it is back under control: to the pits, the caution
// queue or racing. Wrecks far from the player (or while the player is slow)
// are taken off the track one at a time, each removal halving the delay
// before the next. What the slide needs of race control, the drivers and the
// collisions goes through WorldParts. A failure's spin-out starts a wreck
// too; the session's spins and wrecks are counted.
//
// State: the removal delays, the ground speeds of the tick before and the
// incident counts. Physics task.
#include "sim/wreck.h"

#include <array>

#include "sim/collide.h"
#include "sim/lanes.h"
#include "sim/ringorder.h"
#include "sim/track.h"
#include "sim/world.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kWreckClearDistance = 3600000;
constexpr int32_t kWreckClearPlayerSpeed = 5860;
constexpr int32_t kRestGroundSpeed = 586;
constexpr uint32_t kRestYawStep = 47721858;
constexpr int32_t kRestTicks = 45;
constexpr int32_t kSlowSlide = 2928;
constexpr int32_t kSpinStep = 16000000;
constexpr int32_t kDebrisSpeed = 14650;
constexpr uint32_t kSmokeAngle = 214748364;
constexpr int kBodyPoints = 6;
// The body point that throws no debris.
constexpr int kQuietPoint = 1;
// The friction of the surface: hard surfaces (kinds above kTrackLooseSurfaceMax) grip
// more; both scale with the car's grip.
constexpr int32_t kHardGrip = 742;
constexpr int32_t kSoftGrip = 426;
constexpr int32_t kGripScale = 853;
// Above the slow slide the spin slows by the yaw step over the ground speed, times this.
constexpr uint32_t kSpinPerSpeed = 1800;
// A failure's spin-out: 5 degrees a tick more.
constexpr int32_t kSpinOutYaw = 59652322;

struct Wrecks {
    int32_t removalDelay = 0;
    int32_t delay = 0;
    // Each car's ground speed before the tick's dynamics recompute it.
    std::array<int32_t, kCarSlots> groundSpeedBefore{};
    RaceIncidents incidents;
};

Wrecks wk;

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
    const bool atRest = wrapAbs(car->groundSpeed) < static_cast<uint32_t>(kRestGroundSpeed) &&
                        wrapAbs(car->yawStep) < kRestYawStep;
    if (atRest && car->stoppedTicks > kRestTicks)
        carMarkOut(car);
    const int32_t g = wk.groundSpeedBefore[static_cast<size_t>(car->index)];
    const int32_t g1 = wrapAdd(g, 1);
    const int surface = trackSurfaceAt(car->distance, car->lateral);
    const int32_t e = fxMulDiv(surface > kTrackLooseSurfaceMax ? kHardGrip : kSoftGrip, car->grip, kGripScale);

    car->lateralAccel = wrapSub(car->driveLateralAccel, friction(e, car->lateralStep, g1));
    car->speedStep = wrapSub(car->driveSpeedAccel, friction(e, car->speed, g1));

    const uint32_t yaw = wrapAbs(car->yawStep);
    const uint32_t step = g <= kSlowSlide ? static_cast<uint32_t>(kSpinStep) : yaw / static_cast<uint32_t>(g1) * kSpinPerSpeed;
    if (step >= yaw) {
        car->yawStep = 0;
    } else {
        car->yawStep = car->yawStep < 0 ? wrapAdd(car->yawStep, static_cast<int32_t>(step))
                                        : wrapSub(car->yawStep, static_cast<int32_t>(step));
    }
    car->wheelRate = 0;

    if (g1 > kDebrisSpeed) {
        fieldMotion().placeBodyPoints(*car);
        for (int point = 0; point < kBodyPoints; ++point) {
            if (point == kQuietPoint) continue;
            if (surface > kTrackLooseSurfaceMax) {
                if (point == 0 && (car->damage & 3u) == 3u) {
                    fieldMotion().throwDebris(*car, point, WreckDebris::Sparks);
                } else if (wrapAbs(car->heading) > kSmokeAngle) {
                    fieldMotion().throwDebris(*car, point, WreckDebris::Smoke);
                }
            } else {
                fieldMotion().throwDebris(*car, point, WreckDebris::Dust);
            }
        }
    }

    car->distStep = fieldMotion().distanceStepAt(*car, wrapAdd(car->speed, car->speedStep));
    WorldMotion to{};
    to.distStep = car->distStep;
    to.distance = wrapIntoLap(wrapAdd(car->distance, car->distStep), trackLapLength());
    to.lateral = wrapAdd(car->lateral, wrapAdd(car->lateralStep, car->lateralAccel / 2));
    to.heading = wrapAdd(car->heading, car->yawStep);
    to.yawStep = car->yawStep;
    to.speed = car->speed;
    WorldMotion resolved = to;
    if (collResolveMotion(*car, to, &resolved)) {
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
    const bool repairs = fieldMotion().carNeedsRepairs(*car);
    repairNeedFactor(car);
    const bool queue = raceRoots().cautionQueueHead != nullptr;
    int sub = kSubGreen;
    bool joins = false;
    if (raceControl().cautionInForce()) {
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
    if (joins) raceControl().joinCautionQueue(*car);
    car->update(car);
}

}  // namespace

void raceAddWreck(CarRecord* car, int32_t delay) {
    CarRecord* player = raceRoots().player;
    if (!player || car == player || raceIsWreck(car)) return;
    car->wreckNext = player->wreckNext;
    player->wreckNext = car;
    ++raceRoots().wreckCount;
    ++wk.incidents.wrecks;
    wk.delay = wk.removalDelay = delay;
}

void carSpinOut(CarRecord* car) {
    car->yawStep = wrapAdd(car->yawStep, car->lineError < 0 ? -kSpinOutYaw : kSpinOutYaw);
    car->prevSpeed = car->speed;
    car->prevLateralStep = car->lateralStep;
    car->prevYawStep = car->yawStep;
    car->speedStep = 0;
    car->lateralAccel = 0;
    ++wk.incidents.spins;
    carStartWreck(car);
}

const RaceIncidents& raceIncidents() { return wk.incidents; }
void raceIncidentsReset() { wk.incidents = RaceIncidents{}; }

bool raceIsWreck(const CarRecord* car) {
    const CarRecord* player = raceRoots().player;
    int guard = 0;
    for (const CarRecord* m = player ? player->wreckNext : nullptr; m && guard < kCarSlots; m = m->wreckNext, ++guard)
        if (m == car) return true;
    return false;
}

void raceClearWrecks() {
    if (wk.removalDelay > 0) {
        --wk.removalDelay;
        return;
    }
    const CarRecord* player = raceRoots().player;
    if (!player) return;
    for (int i = 0; i < raceCarCount(); ++i) {
        CarRecord* car = raceCar(i);
        if (!raceIsWreck(car)) continue;
        const bool farAway = wrapAbs(trackDistDiff(player->distance, car->distance)) >
                             static_cast<uint32_t>(kWreckClearDistance);
        if (!farAway && player->speed >= kWreckClearPlayerSpeed) continue;
        takeOffWreckList(car);
        setCarState(car, kStateIdle, kSubParked);
        raceRemoveCar(i);
        carMarkOut(car);
        wk.delay /= 2;
        wk.removalDelay = wk.delay;
        raceRebuildActiveRing();
        return;
    }
}

void wreckUpdate(CarRecord* car) {
    if (carHasTrouble(car)) raceControl().throwCaution();
    if (raceControl().cautionInForce()) raceControl().leaveCautionQueue(*car);
    if (!raceIsRaceSession() || fieldMotion().carStillWrecked(*car)) {
        slideWreck(car);
    } else {
        recoverWreck(car);
    }
}

void wreckNoteGroundSpeeds() {
    for (int i = 0; i < raceCarCount(); ++i) wk.groundSpeedBefore[static_cast<size_t>(i)] = raceCar(i)->groundSpeed;
}

void wreckReset() { wk = Wrecks{}; }
