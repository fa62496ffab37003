// SETUP - the accessor layer between the garage, the pit crew and the pit
// board on one side and the player's physics record on the other. Setters
// clamp to the ranges the garage offers, store the setting and derive the
// physics terms at once, so the record always matches the setup.
#include "sim/setup.h"

#include <algorithm>
#include <iterator>

#include "sim/physics.h"

namespace {

// Holds one live setup in current and mirrors it into the player's physics record, physCar(). A
// setter limits its value, stores it by garage corner or axle, then writes the derived word to the
// matching physics wheel, so a getter after a setter sees the limited value. setupApply sends a
// whole setup down the same path. The read-outs near the end go the other way, turning raw physics
// words into display units. Cross weight alone has no physics word here: setupWeightShare works
// from the stored value when asked.
constexpr int kWheelOfCorner[4] = {kWheelRF, kWheelRR, kWheelLR, kWheelLF};
constexpr int32_t kPressureUnit = 444;
constexpr int32_t kColdPressureLow = 10240;
constexpr int32_t kColdPressureHigh = 20480;
constexpr int32_t kOne30 = 1 << 30;

CarSetup current = setupDefaults();

// A corner outside 0..3 falls back to the left rear, as in setupWheelOf, so the stored setting and
// the physics wheel still belong to the same corner.
int cornerIndex(int corner) { return corner >= 0 && corner < 4 ? corner : kCornerLR; }

}  // namespace

int setupWheelOf(int corner) { return corner >= 0 && corner < 4 ? kWheelOfCorner[corner] : kWheelLR; }

CarSetup setupDefaults() {
    CarSetup s{};
    for (int c = 0; c < 4; ++c) {
        s.compound[c] = kCompoundSoft;
        s.pressure[c] = 23;
        s.camber[c] = 0;
    }
    s.shock[kCornerRF] = s.shock[kCornerLF] = 50;
    s.shock[kCornerRR] = s.shock[kCornerLR] = 0;
    s.fuel = 4000;
    // The tank holds 32 units per 100 of fuel: 4000 * 20972 / 65536 truncates to 1280, and
    // setupGetFuel turns 1280 * 3200 / 1024 back into exactly 4000.
    s.tank = static_cast<int32_t>(int64_t{4000} * 20972 / 65536);
    s.wing[0] = s.wing[1] = 1800;
    s.stagger = 0;
    s.antiRoll[0] = 2;
    s.antiRoll[1] = 1;
    const int32_t ratios[6] = {990, 750, 590, 490, 415, 410};
    std::copy(std::begin(ratios), std::end(ratios), s.gearRatio);
    s.boost = 9;
    s.brakeBias = 5;
    s.steerLock = 18;
    s.crossWeight = 0;
    return s;
}

const CarSetup& setupCurrent() { return current; }

void setupApply(const CarSetup& s) {
    for (int c = 0; c < 4; ++c) {
        // The compound goes first because it fits a new tyre with fresh temperatures, and
        // setupSetPressure then derives the hot pressure from the tyre's middle temperature.
        // Applying a setup therefore also discards tyre wear.
        setupSetCompound(c, s.compound[c]);
        setupSetPressure(c, s.pressure[c]);
        setupSetCamber(c, s.camber[c]);
        setupSetShock(c, s.shock[c]);
    }
    // The tank value in s is not read; setupSetFuel derives it again from the rounded fuel.
    setupSetFuel(s.fuel);
    setupSetWing(0, s.wing[0]);
    setupSetWing(1, s.wing[1]);
    setupSetStagger(s.stagger);
    setupSetAntiRollBar(0, s.antiRoll[0]);
    setupSetAntiRollBar(1, s.antiRoll[1]);
    for (int g = 1; g <= 6; ++g) setupSetGearRatio(g, s.gearRatio[g - 1]);
    setupSetBoost(s.boost);
    setupSetBrakeBias(s.brakeBias);
    setupSetSteerLock(s.steerLock);
    setupSetCrossWeight(s.crossWeight);
}

int32_t setupSetCompound(int corner, int32_t c) {
    const int k = cornerIndex(corner);
    // Stored before physNewTyre, which is told the wheel but not the compound.
    current.compound[k] = std::clamp(c, 0, 3);
    physNewTyre(setupWheelOf(corner));
    return current.compound[k];
}
int32_t setupGetCompound(int corner) { return current.compound[cornerIndex(corner)]; }
void setupNewTyre(int corner) { physNewTyre(setupWheelOf(corner)); }

int32_t physTyreLifePct(int corner) {
    const int w = setupWheelOf(corner);
    const PlayerCarPhysics& p = physCar();
    const int32_t reference = physTyreLife(setupGetCompound(corner));
    // A set status bit for the wheel, or a reference life of zero, reads as 0 percent; the second
    // test also guards the division below.
    if ((p.status >> w) & 1 || reference <= 0) return 0;
    // The product needs 64 bits: a life of 1158 * 65536 times 100 is about 7.6 billion.
    return static_cast<int32_t>(int64_t{100} * p.wheel[w].life / reference);
}

int32_t setupClampPressure(int32_t psi) { return std::clamp(psi, 23, 45); }

int32_t setupSetPressure(int corner, int32_t psi) {
    const int k = cornerIndex(corner);
    current.pressure[k] = setupClampPressure(psi);
    PlayerCarPhysics& p = physCar();
    PhysWheelState& w = p.wheel[setupWheelOf(corner)];
    // At 23 psi the product is 10212, so the lower limit lifts it to 10240; at 45 psi it is 19980
    // and passes unchanged.
    w.coldPressure = std::clamp(current.pressure[k] * kPressureUnit, kColdPressureLow, kColdPressureHigh);
    // Pressure rises in proportion to absolute temperature. At 30 psi the cold word is 13320; with
    // a middle of 19488 (150 deg F) and an ambient of 16928 (70 deg F) the hot word is 15334.
    // Without a positive ambient the old hot pressure stays.
    if (p.ambient > 0) w.hotPressure = static_cast<int32_t>(int64_t{w.coldPressure} * w.middle / p.ambient);
    return current.pressure[k];
}
int32_t setupGetPressure(int corner) { return current.pressure[cornerIndex(corner)]; }

int32_t physHotPressure(int corner) {
    const int w = setupWheelOf(corner);
    const PlayerCarPhysics& p = physCar();
    if ((p.status >> w) & 1) return 0;
    // Half a unit is added to round to the nearest psi: 15334 + 222 over 444 gives 35.
    return (p.wheel[w].hotPressure + kPressureUnit / 2) / kPressureUnit;
}

int32_t setupRoundFuel(int32_t f) {
    // The limits are tested before rounding, which also keeps f + 50 from overflowing. Both are
    // multiples of 100, so rounding cannot leave the range: 1249 gives 1200 and 1250 gives 1300.
    if (f > 4000) return 4000;
    if (f < 100) return 100;
    return (f + 50) / 100 * 100;
}

int32_t setupSetFuel(int32_t f) {
    current.fuel = setupRoundFuel(f);
    current.tank = static_cast<int32_t>(int64_t{current.fuel} * 20972 / 65536);
    physLoadFuel();
    return current.fuel;
}
int32_t setupGetFuel() { return static_cast<int32_t>(int64_t{current.tank} * 3200 / 1024); }
// The record keeps fuel as tank units times 65536, so the whole units are taken out before the
// scaling used by setupGetFuel.
int32_t physFuelNow() { return static_cast<int32_t>(int64_t{physCar().fuel / 65536} * 3200 / 1024); }

int32_t setupClampWing(int32_t w) { return std::clamp(w, 300, 1800); }

int32_t setupSetWing(int rear, int32_t w) {
    const int k = rear ? 1 : 0;
    current.wing[k] = setupClampWing(w);
    physApplyWing(k, current.wing[k]);
    return current.wing[k];
}
int32_t setupGetWing(int rear) { return current.wing[rear ? 1 : 0]; }

int32_t setupClampStagger(int32_t s) { return std::clamp(s, -1000, 1000); }
int32_t setupSetStagger(int32_t s) {
    current.stagger = setupClampStagger(s);
    physCar().stagger = current.stagger;
    return current.stagger;
}
int32_t setupGetStagger() { return current.stagger; }

int32_t setupSetCamber(int corner, int32_t c) {
    const int k = cornerIndex(corner);
    current.camber[k] = std::clamp(c, setupCamberMin(), setupCamberMax());
    // One degree becomes 128 physics units, so 250 hundredths give 320; fractions are cut toward
    // zero.
    physCar().wheel[setupWheelOf(corner)].staticCamber = current.camber[k] * 32 / 25;
    return current.camber[k];
}
int32_t setupGetCamber(int corner) { return current.camber[cornerIndex(corner)]; }

int32_t setupSetShock(int corner, int32_t s) {
    const int k = cornerIndex(corner);
    current.shock[k] = std::clamp(s, 0, 100);
    // 0 percent gives 2047, 50 gives 3071 and 100 gives 4095.
    physCar().wheel[setupWheelOf(corner)].spring = std::clamp(current.shock[k] * 2048 / 100 + 2047, 2047, 4095);
    physUpdateSpringSums();
    return current.shock[k];
}
int32_t setupGetShock(int corner) { return current.shock[cornerIndex(corner)]; }

int32_t setupSetAntiRollBar(int rear, int32_t n) {
    const int k = rear ? 1 : 0;
    current.antiRoll[k] = std::clamp(n, 1, 8);
    // Steps 1 to 8 give 2815 to 8191. The getter inverts this from the physics record, not from
    // current, so it reports what the car is using.
    physCar().antiRoll[k] = current.antiRoll[k] * 768 + 2047;
    physUpdateSpringSums();
    return (physCar().antiRoll[k] - 2047) / 768;
}
int32_t setupGetAntiRollBar(int rear) { return (physCar().antiRoll[rear ? 1 : 0] - 2047) / 768; }

int32_t setupSetGearRatio(int gear, int32_t r) {
    // A gear outside 1..6 changes nothing and returns 0, which no real ratio can be because the
    // minimum is 250.
    if (gear < 1 || gear > setupGearCount()) return 0;
    current.gearRatio[gear - 1] = std::clamp(r, setupGearRatioMin(), setupGearRatioMax());
    physLoadGearRatios();
    return current.gearRatio[gear - 1];
}
int32_t setupGetGearRatio(int gear) {
    return gear >= 1 && gear <= setupGearCount() ? current.gearRatio[gear - 1] : 0;
}

int32_t setupSetBoost(int32_t n) {
    current.boost = std::clamp(n, 1, 9);
    // The target is a 16-bit word: step 9 is 0xFFFF, each step below 2048 less.
    physCar().boostTarget = current.boost * 2048 - 18433 + 65536;
    return current.boost;
}
int32_t setupGetBoost() { return current.boost; }

int32_t setupSetBrakeBias(int32_t n) {
    current.brakeBias = std::clamp(n, 1, 8);
    physCar().rearBrakeFactor = physRearBrakeFactor(current.brakeBias);
    return current.brakeBias;
}
int32_t setupGetBrakeBias() { return current.brakeBias; }

int32_t setupSetSteerLock(int32_t n) {
    current.steerLock = std::clamp(n, setupSteerLockMin(), setupSteerLockMax());
    physCar().steerLock = current.steerLock;
    return current.steerLock;
}
int32_t setupGetSteerLock() { return current.steerLock; }

int32_t setupSetCrossWeight(int32_t x) {
    current.crossWeight = std::clamp(x, -150, 150);
    return current.crossWeight;
}
int32_t setupGetCrossWeight() { return current.crossWeight; }

// The four static shares from the cross weight, with the rear fraction 0.6
// and the left fraction 0.5. The left front takes what the halving and the
// fractions rounded off, so the car's whole weight is always carried.
int32_t setupWeightShare(int wheel) {
    // The shares solve three sums: RF + LR is the cross fraction x, RR + LR the rear fraction f,
    // and LR + LF the left fraction l. With x = 0.5, RF is (0.5 - 0.5 - 0.6 + 1) / 2 = 0.2, RR and
    // LR are 0.3 and LF is 0.2. The products with 2^30 need 64 bits.
    const int64_t f = int64_t{kRearWeight} * kOne30 / kWeightUnits;
    const int64_t l = int64_t{kLeftWeight} * kOne30 / kWeightUnits;
    const int64_t x = int64_t{current.crossWeight + kLeftWeight} * kOne30 / kWeightUnits;
    const auto rf = static_cast<int32_t>((x - l - f + kOne30) / 2);
    const auto rr = static_cast<int32_t>((f - x - l + kOne30) / 2);
    const auto lr = static_cast<int32_t>((x + l + f - kOne30) / 2);
    switch (wheel) {
    case kWheelRF: return rf;
    case kWheelRR: return rr;
    case kWheelLF: return kOne30 - rf - rr - lr;
    default: return lr;
    }
}

int32_t physGearNumber() { return physCar().gear + 1; }
int32_t physRpm() { return 2 * physCar().rpm; }
// Both words are in the record's half-rpm units, so they compare without the doubling in physRpm.
bool physRpmOverLimit() { return physCar().rpm > physCar().rpmLimit; }
int32_t physEngineTemp() { return physCar().engineTemp / 32 - 469; }
bool physEngineHot() { return physEngineTemp() >= 220; }
// 0xA00000 is 160 tank units, which physFuelNow shows as 500.
bool physFuelLow() { return physCar().fuel < 0xA00000; }
// Division truncates toward zero, so gauge words from 16314 to 19544 all read 29.
int32_t physBoostInHg() { return (physCar().boostGauge - 17929) / 1616 + 29; }
int32_t physSpeedReading() { return std::max(0, static_cast<int32_t>(int64_t{physCar().speedReading} * 8727 / 65536)); }

TyreTemps physTyreTemps(int corner) {
    const int w = setupWheelOf(corner);
    const PlayerCarPhysics& p = physCar();
    if ((p.status >> w) & 1) return {0, 0, 0};
    const PhysWheelState& t = p.wheel[w];
    // Raw temperatures are 32nds of a degree above absolute zero: 19488 / 32 - 459 = 150.
    return {t.inner / 32 - 459, t.middle / 32 - 459, t.outer / 32 - 459};
}

// Resets the stored settings only; the physics words keep their values until setters or setupApply
// run.
void setupReset() { current = setupDefaults(); }
