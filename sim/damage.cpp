// DAMAGE - part n of the damage word uses bits 2n and 2n+1. An impact's two
// components are rated into a severity value; each part of the corner hit
// takes the level its type's thresholds give, and a destroyed part is gone:
// the hull point it carried moves in, a lost suspension or gearbox takes more
// parts with it, a lost gearbox or rear structure stops the car. Mechanical
// failures are drawn with the weights of the fifteen reason-out kinds.
#include "sim/damage.h"

#include <algorithm>
#include <cstdlib>

#include "sim/collide.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/raceservices.h"
#include "sim/roster.h"
#include "sim/world.h"
#include "sim/wreck.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

DamageRandom drawFn = fxRandom;
int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
uint32_t draw() { return drawFn(); }

// Level thresholds per severity type: a value v reaches level n when it is
// above the n-th bound (bounds given as the largest value of the level below).
struct Bounds {
    int32_t b[3];
};
constexpr Bounds kSeverity[kPartCount] = {
    {{4687, 7031, 18165}},   {{4687, 7031, 18165}},   {{5859, 11719, 25197}},  {{5859, 11719, 25197}},
    {{2929, 4101, 5859}},    {{2929, 4101, 5859}},    {{4101, 7031, 14649}},   {{5859, 10547, 29299}},
    {{5859, 10547, 29299}},  {{5859, 10547, 29299}},  {{5859, 10547, 29299}},  {{11719, 20509, 32229}},
    {{8789, 14649, 23439}},  {{-1, -1, -1}},          {{14649, 23439, 52739}}, {{14649, 23439, 43949}},
};

// Failure weights of kinds 1..14; the rest of the 89 is kind 15.
constexpr int32_t kFailureWeights[] = {31, 16, 8, 6, 3, 3, 3, 4, 3, 1, 3, 1, 1, 4};
constexpr int32_t kFailureDraws = 89;
constexpr uint32_t kFailureChance = 100;
constexpr uint32_t kFailureOdds = 1800000;
// A pending accident happens above about 70 mph to a car whose line error
// exceeds its traction less 1 g.
constexpr int32_t kAccidentSpeed = 41020;
constexpr int32_t kAccidentGrip = 853;

// Hull moves of lost parts: a point only ever moves inward.
constexpr int32_t kHullInset = 4372;
constexpr int32_t kNoseBack = 40356;

void hullPullIn(CarRecord& car, int point) {
    // Only the car's own body: the collision code keeps one per car slot.
    CollisionBody* body = collBodyOf(car);
    if (!body) return;
    ContactPoint& p = body->points[point];
    p.scratchY = p.scratchY < 0 ? std::max(p.scratchY, -kHullInset) : std::min(p.scratchY, kHullInset);
}

// Along the car: the nose point back, the rear points forward.
void hullInAlong(CarRecord& car, int point, int32_t x) {
    CollisionBody* body = collBodyOf(car);
    if (!body) return;
    ContactPoint& p = body->points[point];
    p.scratchX = p.rest.x > 0 ? std::min(p.scratchX, x) : std::max(p.scratchX, x);
}

bool inFormation(const CarRecord& car) {
    return carInState(&car, kStateComputer) && carInSubState(&car, kSubGrid);
}

// The engine stops (the player's physics hears of it) and the car is out.
void disable(CarRecord& car) {
    physEngineDamaged(&car);
    dmgSetDisabled(car);
}

// The physics numbers its wheels rear first.
constexpr int kPhysWheelOf[4] = {kWheelLF, kWheelRF, kWheelLR, kWheelRR};

int damageWheel(CarRecord& car, int wheel, int32_t a, int32_t b) {
    const int r = collDamagePart(car, wheel, a, b);
    if (r > 0) physWheelDamaged(&car, kPhysWheelOf[wheel]);
    return r;
}

// A wing's part raised from `old` to `level`: the player's downforce follows
// (a damaged front half costs a fifth, a lost one five eighths; the rear
// wing two fifths, all of it when lost).
void wingRaised(CarRecord& car, int part, int old, int level) {
    if (level <= old) return;
    if (part == kPartWingLeft || part == kPartWingRight) physFrontDownforceDamage(&car, level == kLevelDestroyed);
    if (part == kPartRearWing) physRearDownforceDamage(&car, level == kLevelDestroyed);
}

constexpr int64_t kThrowImpactMax = 70320;

// The part flies off from the impact point: the impact's velocity scaled by
// 84..99 % and scattered, plus the car's own; lighter parts fly higher.
void throwLoosePiece(CarRecord& car, int part, int32_t a, int32_t b) {
    const int64_t f = std::min<int64_t>(std::llabs(int64_t{a}) + std::llabs(int64_t{b}), kThrowImpactMax);
    const auto component = [&](int32_t v) {
        const int64_t scaled = int64_t{v} * (84 + draw() % 16) / 100;
        return scaled + f * (draw() % 32) / 96 - f / 6;
    };
    const int64_t vx = component(a), vy = component(b);
    const int64_t lift = f * (10 + draw() % 28) / 96 * 50 / kPartMass[part];
    const auto heading = static_cast<BinaryAngle>(wrapAdd(car.pose.heading, car.heading));
    const int64_t c = fxCos(heading), s = fxSin(heading);
    const int64_t ownX = (int64_t{car.speed} * c - int64_t{car.lateralStep} * s) >> 30;
    const int64_t ownY = (int64_t{car.speed} * s + int64_t{car.lateralStep} * c) >> 30;
    const TrackPosition at = collImpactPoint();
    LoosePart piece{};
    piece.carIndex = car.index;
    piece.part = part;
    piece.distance = at.distance;
    piece.lateral = at.lateral;
    piece.vx = clamp32(vx + ownX);
    piece.vy = clamp32(vy + ownY);
    piece.vz = clamp32(lift);
    piece.heading = car.heading;
    if (part <= kPartWheelRightRear) {
        piece.tyreMaker = car.index >= 0 && car.index < kCarSlots ? rosterTireIndex(car.index) : 0;
        piece.wheelAngle = static_cast<int32_t>(car.wheelAngle);
    }
    raceServices().cameras->effectSpawnLoosePart(piece);
}

// A destroyed nose takes both wing halves with it; true when destroyed.
bool damageNose(CarRecord& car, int32_t a, int32_t b) {
    if (collDamagePart(car, kPartNose, a, b) != kLevelDestroyed) return false;
    hullInAlong(car, 1, kNoseBack);
    collThrowPart(car, kPartWingLeft, a, b);
    collThrowPart(car, kPartWingRight, a, b);
    return true;
}

// The front corner of one side: wheel, suspension, wing half, nose.
void frontCorner(CarRecord& car, int wheel, int susp, int wing, int point, int32_t a, int32_t b) {
    if (damageWheel(car, wheel, a, b) >= 2 && collDamagePart(car, susp, a, b) >= 2 &&
        damageLevel(car, wheel) == kLevelDestroyed && damageLevel(car, susp) == kLevelDestroyed) {
        hullPullIn(car, point);
        if (dmgSeverityLevel(kPartEngine, dmgImpactValue(a, b)) >= 2) disable(car);
    }
    collDamagePart(car, wing, a, b);
    damageNose(car, a, b);
}

void tail(CarRecord& car, int32_t a, int32_t b) {
    collDamagePart(car, kPartRearWing, a, b);
    if (collDamagePart(car, kPartGearbox, a, b) < 2) return;
    if (dmgSeverityLevel(kPartEngine, dmgImpactValue(a, b)) > 0) disable(car);
    if (damageLevel(car, kPartGearbox) != kLevelDestroyed) return;
    for (int point = 3; point <= 5; ++point) hullInAlong(car, point, -30267);
    hullPullIn(car, 3);
    hullPullIn(car, 5);
    collThrowPart(car, kPartRearWing, a, b);
    collThrowPart(car, kPartWheelLeftRear, a / 2, b / 2);
    collThrowPart(car, kPartWheelRightRear, a / 2, b / 2);
    if (collDamagePart(car, kPartRearStructure, a, b) == kLevelDestroyed) {
        for (int point = 3; point <= 5; ++point) hullInAlong(car, point, -16815);
        disable(car);
        for (int part : {kPartSuspLeftRear, kPartRearPiece, kPartSuspRightRear}) collThrowPart(car, part, a, b);
    }
    if (collDamagePart(car, kPartEngine, a, b) == kLevelDestroyed)
        for (int point = 3; point <= 5; ++point) hullInAlong(car, point, -3363);
}

void rearCorner(CarRecord& car, int wheel, int susp, int point, int otherSusp, int32_t a, int32_t b) {
    if (damageWheel(car, wheel, a, b) >= 2 && collDamagePart(car, susp, a, b) >= 2 &&
        damageLevel(car, wheel) == kLevelDestroyed && damageLevel(car, susp) == kLevelDestroyed)
        hullPullIn(car, point);
    tail(car, a, b);
    if (damageLevel(car, susp) == kLevelDestroyed) {
        collThrowPart(car, kPartRearPiece, a, b);
        collThrowPart(car, otherSusp, a, b);
    }
}

}  // namespace

int damageLevel(const CarRecord& car, int part) { return static_cast<int>((car.damage >> (2 * part)) & 3u); }

int raiseDamageLevel(CarRecord& car, int part, int level) {
    const int old = damageLevel(car, part);
    if (level > old) car.damage = (car.damage & ~(3u << (2 * part))) | (static_cast<uint32_t>(level) << (2 * part));
    return old;
}

void dmgClear(CarRecord& car) {
    car.damage = 0;
    if (CollisionBody* body = collBodyOf(car)) collRestoreShape(*body);
    physRestoreWing(&car, 0);
    physRestoreWing(&car, 1);
}

void dmgSetDisabled(CarRecord& car) { car.damage |= kDamageDisabled; }
void dmgClearDisabled(CarRecord& car) { car.damage &= ~kDamageDisabled; }
bool dmgIsDisabled(uint32_t word) { return (word & kDamageDisabled) != 0; }

int dmgCountWheelsAtLeast(const CarRecord& car, int level) {
    int n = 0;
    for (int w = kPartWheelLeftFront; w <= kPartWheelRightRear; ++w) n += damageLevel(car, w) >= level ? 1 : 0;
    return n;
}

bool dmgNeedsPit(const CarRecord& car) {
    for (int w = kPartWheelLeftFront; w <= kPartWheelRightRear; ++w)
        if (damageLevel(car, w) == 1) return true;
    for (int p = kPartWingLeft; p <= kPartNose; ++p)
        if (damageLevel(car, p) > 0) return true;
    return false;
}

bool dmgMustStop(const CarRecord& car) {
    if (car.index == kPaceCarSlot) return false;
    if (dmgIsDisabled(car.damage) || dmgCountWheelsAtLeast(car, 2) > 0) return true;
    for (int p = kPartSuspLeftFront; p < kPartCount; ++p)
        if (damageLevel(car, p) > 0) return true;
    return false;
}

bool dmgWrecked(const CarRecord& car) {
    if (dmgCountWheelsAtLeast(car, kLevelDestroyed) > 0) return true;
    for (int p = kPartSuspLeftFront; p < kPartCount; ++p)
        if (damageLevel(car, p) == kLevelDestroyed) return true;
    return false;
}

int32_t dmgSpeedLoss(const CarRecord& car, int first, int last) {
    int32_t loss = 0;
    for (int p = first; p <= last; ++p) {
        const int level = damageLevel(car, p);
        loss += level == 2 ? 80 : (level != 0 ? 40 : 0);
    }
    return loss;
}

int32_t dmgFrontDrag(const CarRecord& car) { return dmgSpeedLoss(car, kPartWingLeft, kPartSuspRightFront); }
int32_t dmgRearDrag(const CarRecord& car) { return dmgSpeedLoss(car, kPartGearbox, kPartRearWing); }
int32_t dmgDragAll(const CarRecord& car) { return dmgFrontDrag(car) + dmgRearDrag(car); }

void dmgSetRandom(DamageRandom d) { drawFn = d ? d : fxRandom; }

bool dmgApplies(const CarRecord& car) {
    if (car.index == kPaceCarSlot || &car == raceRoots().paceCar) return false;
    if (&car == raceRoots().player && (getOption(-1, OPT_CAR_DAMAGE) == 0 || physDamageSuppressed())) return false;
    return true;
}

int32_t dmgImpactValue(int32_t a, int32_t b) {
    const int64_t ma = std::llabs(int64_t{a}), mb = std::llabs(int64_t{b});
    const int64_t first = draw() % static_cast<uint64_t>(ma + 10);
    const int64_t s = first + (ma + mb) / 2 + draw() % static_cast<uint64_t>(mb + 10);
    const int64_t v = getOption(-1, OPT_CAR_DAMAGE) == 2 ? s / 4 : s;
    return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX));
}

int dmgSeverityLevel(int type, int32_t s) {
    if (type < 0 || type >= kPartCount || kSeverity[type].b[0] < 0) return kLevelDestroyed;
    int level = 0;
    for (int32_t bound : kSeverity[type].b) level += s > bound ? 1 : 0;
    return level;
}

int collDamagePart(CarRecord& car, int part, int32_t a, int32_t b) {
    if (inFormation(car)) return 0;
    const int r = dmgSeverityLevel(part, dmgImpactValue(a, b));
    if (r == kLevelDestroyed) {
        collThrowPart(car, part, a, b);
    } else {
        wingRaised(car, part, raiseDamageLevel(car, part, r), r);
    }
    return r;
}

void collThrowPart(CarRecord& car, int part, int32_t a, int32_t b) {
    const int old = raiseDamageLevel(car, part, kLevelDestroyed);
    if (old == kLevelDestroyed) return;
    wingRaised(car, part, old, kLevelDestroyed);
    throwLoosePiece(car, part, a, b);
}

void dmgPointHit(CarRecord* car, int point, bool heavy, int32_t a, int32_t b) {
    if (!car) return;
    // The heavy handlers differ only here: a hard hit on the pace car's rear.
    if (heavy && point >= 3 && (car->index == kPaceCarSlot || car == raceRoots().paceCar)) physArmDelayedSound();
    if (!dmgApplies(*car)) return;
    switch (point) {
    case 0:
        frontCorner(*car, kPartWheelLeftFront, kPartSuspLeftFront, kPartWingLeft, 0, a, b);
        break;
    case 1:
        collDamagePart(*car, kPartWingLeft, a, b);
        collDamagePart(*car, kPartWingRight, a, b);
        if (damageNose(*car, a, b)) {
            frontCorner(*car, kPartWheelLeftFront, kPartSuspLeftFront, kPartWingLeft, 0, a / 2, b / 2);
            frontCorner(*car, kPartWheelRightFront, kPartSuspRightFront, kPartWingRight, 2, a / 2, b / 2);
        }
        break;
    case 2:
        frontCorner(*car, kPartWheelRightFront, kPartSuspRightFront, kPartWingRight, 2, a, b);
        break;
    case 3:
        rearCorner(*car, kPartWheelRightRear, kPartSuspRightRear, 3, kPartSuspLeftRear, a, b);
        break;
    case 4:
        tail(*car, a, b);
        break;
    default:
        rearCorner(*car, kPartWheelLeftRear, kPartSuspLeftRear, 5, kPartSuspRightRear, a, b);
        break;
    }
}

const char* dmgFailureText(int kind) {
    static const char* const kText[] = {
        "Engine failure",      "Electrical system failure", "Gearbox failure",    "Oil pump failure",
        "Wheel bearing failure", "Header failure",          "Fuel pump failure",  "Suspension failure",
        "Fire!",               "Water pump failure",        "Mechanical failure", "Wastegate failure",
        "Halfshaft failure",   "Turbo failure",
    };
    constexpr int kFirst = kReasonEngine, kLast = kReasonTurbo;
    if (kind < kFirst || kind > kLast) return "";
    return kText[kind - kFirst];
}

int dmgFailureKind(int32_t k) {
    int kind = 1;
    for (int32_t w : kFailureWeights) {
        if (k < w) return kind;
        k -= w;
        ++kind;
    }
    return kReasonTurbo;
}

void RollMechanicalFailure(CarRecord& car) {
    CarRecord* player = raceRoots().player;
    if (car.pendingReason == kReasonAccident && &car != player) {
        // The accident waits for a fast car pushing past its grip.
        const bool pushing = car.speed > kAccidentSpeed && std::llabs(int64_t{car.lineError}) > int64_t{car.traction} - kAccidentGrip;
        if (pushing && --car.accidentCountdown <= 0) {
            // It has happened: nothing more is pending.
            car.pendingReason = 0;
            carSpinOut(&car);
        }
        return;
    }
    if (car.pendingReason != 0) return;
    if ((draw() >> 8) % kFailureOdds > kFailureChance) return;
    const int kind = dmgFailureKind(static_cast<int32_t>((draw() >> 8) % kFailureDraws));
    if (&car == player) {
        if (kind == kReasonAccident) return;
        car.pendingReason = kind;
        disable(car);
        physPostFailure(&car, dmgFailureText(kind));
        return;
    }
    car.pendingReason = kind;
    if (kind == kReasonAccident) {
        car.accidentCountdown = static_cast<int32_t>(draw() % 5 + 2);
        return;
    }
    // Any other failure brings the car in at the end of this lap, and ends
    // its race in the stall.
    if (car.pitCountdown > 1) car.pitCountdown = 1;
}

WheelPlacements dmgPlaceWheels(uint32_t word) {
    constexpr WheelPlacement kInPlace[4] = {
        {true, 32284, 17497, -2253, 0, 0, 0},
        {true, 32284, -17497, -2253, 0, 0, 0},
        {true, -29426, 16248, -2253, 0, 0, 0},
        {true, -29426, -16248, -2253, 0, 0, 0},
    };
    constexpr WheelPlacement kKnocked[4] = {
        {true, 29784, 13997, 247, 0x10000000u, 0x20000000u, 0xF5555556u},
        {true, 28784, -12997, -253, 0x75555556u, 0x40000000u, 0x12492492u},
        {true, -26926, 12248, -753, 0xF6DB6DB7u, 0x2AAAAAAAu, 0x0BA2E8BAu},
        {true, -31426, -12748, 247, 0x8CCCCCCCu, 0x19999999u, 0xF6DB6DB7u},
    };
    WheelPlacements out{};
    for (int w = 0; w < 4; ++w) {
        const auto level = static_cast<int>((word >> (2 * w)) & 3u);
        if (level < 2) out.wheel[w] = kInPlace[w];
        if (level == 2) out.wheel[w] = kKnocked[w];
    }
    return out;
}

int32_t dmgRepairPart(CarRecord& car, int part) {
    const int level = damageLevel(car, part);
    if (part <= kPartWheelRightRear) {
        if (level != 1) return 0;
        car.damage &= ~(3u << (2 * part));
        return 1;
    }
    if (part > kPartNose) return 0;
    car.damage &= ~(3u << (2 * part));
    if (CollisionBody* body = collBodyOf(car)) collRestoreShape(*body);
    physRestoreWing(&car, 0);
    return static_cast<int32_t>(draw() % 10 + 10);
}

int32_t dmgRepairAll(CarRecord& car) {
    int32_t time = 0;
    for (int p = 0; p < kPartCount; ++p)
        if (p < kPartWingLeft || p > kPartNose) time += dmgRepairPart(car, p);
    const bool nose = damageLevel(car, kPartNose) > 0;
    const bool left = damageLevel(car, kPartWingLeft) > 0;
    const bool right = damageLevel(car, kPartWingRight) > 0;
    const int32_t noseTime = dmgRepairPart(car, kPartNose);
    const int32_t leftTime = dmgRepairPart(car, kPartWingLeft);
    const int32_t rightTime = dmgRepairPart(car, kPartWingRight);
    if (nose) return time + noseTime;
    if (left) return time + leftTime;
    if (right) return time + rightTime;
    return time;
}
