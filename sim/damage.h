// DAMAGE - a car's damage word (sixteen parts of two bits each), impacts
// rated by severity into part levels, the hull shrunk by lost parts, random
// mechanical failures and the pit stop's repairs (see damage.cpp). Physics
// task.
#pragma once

#include <cstdint>

#include "sim/car.h"

enum DamagePart : int {
    kPartWheelLeftFront,
    kPartWheelRightFront,
    kPartWheelLeftRear,
    kPartWheelRightRear,
    kPartWingLeft,
    kPartWingRight,
    kPartNose,
    kPartSuspLeftFront,
    kPartSuspRightFront,
    kPartSuspLeftRear,
    kPartSuspRightRear,
    kPartGearbox,
    kPartRearWing,
    kPartRearPiece,
    kPartEngine,
    kPartRearStructure,
    kPartCount
};
// Part levels: 0 none, 1 damaged, 2 badly damaged, 3 destroyed. Bit 31, the
// top bit of part 15's level, is also the car's disabled flag
// (kDamageDisabled).
constexpr int kLevelDestroyed = 3;
// A part's mass factor: a loose part flies, spins and slows by it.
inline constexpr int32_t kPartMass[kPartCount] = {40, 40, 40, 40, 15, 15, 28, 25, 25, 25, 25, 40, 30, 20, 100, 75};

int damageLevel(const CarRecord& car, int part);
// Only raises; returns the old level.
int raiseDamageLevel(CarRecord& car, int part, int level);
void dmgClear(CarRecord& car);
void dmgSetDisabled(CarRecord& car);
void dmgClearDisabled(CarRecord& car);
bool dmgIsDisabled(uint32_t word);

bool dmgNeedsPit(const CarRecord& car);
bool dmgMustStop(const CarRecord& car);
bool dmgWrecked(const CarRecord& car);
int dmgCountWheelsAtLeast(const CarRecord& car, int level);
int32_t dmgSpeedLoss(const CarRecord& car, int first, int last);
// The extra drag of the player's damaged front (parts 4..8) and rear (11..12).
int32_t dmgFrontDrag(const CarRecord& car);
int32_t dmgRearDrag(const CarRecord& car);
int32_t dmgDragAll(const CarRecord& car);

// The draws of the impact values and failures (tests inject their own;
// nullptr puts the game's generator back).
using DamageRandom = uint32_t (*)();
void dmgSetRandom(DamageRandom draw);

// False for the pace car, and for the player's car with car damage off or
// while spin recovery suppresses it.
bool dmgApplies(const CarRecord& car);
// The impact value of components (a, b), a quarter of it with arcade damage.
int32_t dmgImpactValue(int32_t a, int32_t b);
// The level an impact value gives a part of severity type `type` (the part's
// number; types without a table are always destroyed).
int dmgSeverityLevel(int type, int32_t s);
// Rates the impact for the part and raises it; returns the level rated (0
// for a computer car in formation).
int collDamagePart(CarRecord& car, int part, int32_t a, int32_t b);
// The part destroyed and thrown off as a loose piece (nothing when it was
// destroyed already).
void collThrowPart(CarRecord& car, int part, int32_t a, int32_t b);
// The handler of a contact point (kBodyTemplate's order), plain or heavy.
void dmgPointHit(CarRecord* car, int point, bool heavy, int32_t a, int32_t b);

// The failure kind (a reason-out code, 1..15) of draw k in 0..88.
int dmgFailureKind(int32_t k);
// The player's message of failure kind 2..15 ("" for any other).
const char* dmgFailureText(int kind);
void RollMechanicalFailure(CarRecord& car);

// Where the damaged body shows each wheel (damage parts 0-3: left front,
// right front, left rear, right rear): at its place up to level 1, knocked
// out of place and tilted at level 2 (angles in 32-bit binary angles), gone
// when destroyed.
struct WheelPlacement {
    bool shown;
    int32_t x, y, z;
    uint32_t yaw, pitch, roll;
};
struct WheelPlacements {
    WheelPlacement wheel[4];
};
WheelPlacements dmgPlaceWheels(uint32_t word);

// The repair time a part adds at a pit stop; the whole car's.
int32_t dmgRepairPart(CarRecord& car, int part);
int32_t dmgRepairAll(CarRecord& car);
