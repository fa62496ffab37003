// SETUP - the car setup the player adjusts in the garage, at a pit stop and
// from the pit board: each setter clamps, stores and derives the physics
// terms; the read-outs of the running car for the dashboard and the pit
// board (see setup.cpp). Per-corner values take a garage corner.
#pragma once

#include <cstdint>

// Garage corners.
enum SetupCorner : int { kCornerRF = 0, kCornerRR = 1, kCornerLR = 2, kCornerLF = 3 };
// The physics wheel of a garage corner; an index above 3 gives wheel 0.
int setupWheelOf(int corner);

enum TyreCompound : int32_t { kCompoundSoft = 0, kCompoundMedium, kCompoundHard, kCompoundRain };

// The settings as stored; setupDefaults() is the built-in default setup.
struct CarSetup {
    int32_t compound[4];   // by corner
    int32_t pressure[4];   // psi
    int32_t camber[4];     // hundredths of a degree
    int32_t shock[4];      // percent
    int32_t fuel;          // fuel units, a multiple of 100
    int32_t tank;          // fuel x 20972 / 65536
    int32_t wing[2];       // front, rear: hundredths of a degree
    int32_t stagger;       // thousandths of an inch
    int32_t antiRoll[2];   // front, rear steps
    int32_t gearRatio[6];  // hundredths
    int32_t boost;         // 1..9
    int32_t brakeBias;     // 1..8
    int32_t steerLock;     // degrees
    int32_t crossWeight;   // 1/1550 around 775
};
CarSetup setupDefaults();
const CarSetup& setupCurrent();
// Applies every value of a setup through the setters.
void setupApply(const CarSetup& setup);

constexpr int32_t kLeftWeight = 775;
constexpr int32_t kRearWeight = 930;
constexpr int32_t kWeightUnits = 1550;

int32_t setupSetCompound(int corner, int32_t c);
int32_t setupGetCompound(int corner);
void setupNewTyre(int corner);
int32_t physTyreLifePct(int corner);
int32_t setupClampPressure(int32_t psi);
int32_t setupSetPressure(int corner, int32_t psi);
int32_t setupGetPressure(int corner);
int32_t physHotPressure(int corner);
int32_t setupRoundFuel(int32_t fuel);
int32_t setupSetFuel(int32_t fuel);
int32_t setupGetFuel();
int32_t physFuelNow();
int32_t setupClampWing(int32_t w);
int32_t setupSetWing(int rear, int32_t w);
int32_t setupGetWing(int rear);
int32_t setupClampStagger(int32_t s);
int32_t setupSetStagger(int32_t s);
int32_t setupGetStagger();
int32_t setupSetCamber(int corner, int32_t c);
int32_t setupGetCamber(int corner);
constexpr int32_t setupCamberMin() { return -300; }
constexpr int32_t setupCamberMax() { return 300; }
int32_t setupSetShock(int corner, int32_t s);
int32_t setupGetShock(int corner);
int32_t setupSetAntiRollBar(int rear, int32_t n);
int32_t setupGetAntiRollBar(int rear);
int32_t setupSetGearRatio(int gear, int32_t r); // gear 1..6
int32_t setupGetGearRatio(int gear);
constexpr int32_t setupGearRatioMin() { return 250; }
constexpr int32_t setupGearRatioMax() { return 1190; }
constexpr int32_t setupGearCount() { return 6; }
int32_t setupSetBoost(int32_t n);
int32_t setupGetBoost();
int32_t setupSetBrakeBias(int32_t n);
int32_t setupGetBrakeBias();
int32_t setupSetSteerLock(int32_t n);
int32_t setupGetSteerLock();
constexpr int32_t setupSteerLockMin() { return 5; }
constexpr int32_t setupSteerLockMax() { return 30; }
int32_t setupSetCrossWeight(int32_t x);
int32_t setupGetCrossWeight();
constexpr int32_t setupGetLeftWeight() { return kLeftWeight; }
constexpr int32_t setupGetRearWeight() { return kRearWeight; }

// The static weight share of each physics wheel, 2.30 (the four sum to 2^30).
int32_t setupWeightShare(int wheel);

// Read-outs of the running car.
int32_t physGearNumber();
int32_t physRpm();
bool physRpmOverLimit();
int32_t physEngineTemp();
bool physEngineHot();
bool physFuelLow();
int32_t physBoostInHg();
int32_t physSpeedReading();
struct TyreTemps {
    int32_t inner, middle, outer; // deg F
};
TyreTemps physTyreTemps(int corner);

// Back to the built-in default setup (tests; the physics reset calls it).
void setupReset();
