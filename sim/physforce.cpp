// PHYSFORCE - the player car's tyre-force and geometry helpers and its
// built-in tables: engines, chassis, brake bias, the slip curve and the
// surface bump table. The tyre tables by compound come from the circuit's
// information file (trackInfo), which starts with the built-in values and
// keeps a previous circuit's values for keywords a file leaves out.
#include <algorithm>
#include <cstdlib>

#include "sim/physics.h"
#include "sim/tracklist.h"
#include "support/fxmath.h"

namespace {

constexpr PhysEngineKind kEngines[3] = {
    {6290, 6500, 3900, 1290, 8675, 0, 6500},
    {6290, 6500, 3900, 1236, 8308, 2000000, 6500},
    {6290, 6750, 4100, 1180, 7637, 1000000, 6750},
};
constexpr PhysChassisKind kChassis[3] = {
    {7500, 33000, 255, 28000, 260, 43691},
    {7550, 33000, 255, 28000, 260, 43691},
    {7550, 33000, 255, 28000, 260, 43691},
};
// The steps fall evenly from 57344 to 8192. axleForces() multiplies the brake gain by the entry
// and divides by 32768, so step 1 gives 1.75 times the gain at the rear and step 8 a quarter of
// it.
constexpr int32_t kRearBrake[8] = {57344, 50322, 43300, 36279, 29257, 22235, 15214, 8192};
constexpr int32_t kOptimum[4] = {22368, 22688, 23008, 21408};
constexpr int32_t kBuiltInLife = 1158 * 65536;

constexpr int kSlipSteps = 66;
constexpr int32_t kSlideFriction = 40000;
// One entry per 256 units of grip-scaled slip. Friction climbs to its peak at entries 7 to 10,
// then drops to the sliding value from entry 18 on.
constexpr int32_t kSlipCurve[kSlipSteps] = {
    0,     16000, 30000, 42000, 52000, 60000, 64000, 65535, 65535, 65535, 65535, 64000, 60000, 55000,
    50000, 45000, 42000, 41000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000,
    40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000,
    40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000,
    40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000,
};

// The bump table: a sum of three sines of periods 256, 64 and 32 entries,
// amplitudes 24, 10 and 4 - smooth around the whole ring of indices and the
// same on every run (see docs/physics.md).
struct BumpTable {
    int8_t h[256];
    // Shifting i by 24 spreads 256 entries over a full 32-bit turn, and the multiplied turns wrap
    // without harm because they are unsigned. The amplitudes sum to 38, well inside int8_t.
    BumpTable() : h{} {
        for (int i = 0; i < 256; ++i) {
            const auto turn = static_cast<uint32_t>(i) << 24;
            const int64_t s = int64_t{24} * fxSin(turn) + int64_t{10} * fxSin(turn * 4) + int64_t{4} * fxSin(turn * 8);
            h[i] = static_cast<int8_t>(s / kFxOne30);
        }
    }
};
const BumpTable kBumps;

int compoundIndex(int c) { return std::clamp(c, 0, 3); }

}  // namespace

const PhysEngineKind& physEngineKind(int kind) { return kEngines[std::clamp(kind, 0, 2)]; }
const PhysChassisKind& physChassisKind(int kind) { return kChassis[std::clamp(kind, 0, 2)]; }
int32_t physRearBrakeFactor(int step) { return kRearBrake[std::clamp(step, 1, 8) - 1]; }

int32_t physTyreHeatGain(int c) { return trackInfo().tyreHeat[compoundIndex(c)]; }
int32_t physTyreLife(int c) {
    // The information file carries the wear of compounds 0 to 2 only.
    const int k = compoundIndex(c);
    return k < 3 ? trackInfo().tyreWear[k] : kBuiltInLife;
}
int32_t physTyreFrontGrip(int c) { return trackInfo().tyreFront[compoundIndex(c)]; }
int32_t physTyreRearGrip(int c) { return trackInfo().tyreRear[compoundIndex(c)]; }
int32_t physTyreOptimum(int c) { return kOptimum[compoundIndex(c)]; }

// The mask wraps negative indices too: -1 reads entry 255, so callers can pass raw shifted track
// positions.
int8_t physBump(int index) { return kBumps.h[index & 255]; }

// Starts from the larger side plus half the smaller and refines with two Newton steps. For 300 and
// 400 the guess 550 becomes 502, then 500. Zero returns early because the steps divide by the
// guess.
int32_t physHypot(int32_t a, int32_t b) {
    const int64_t x = std::llabs(a), y = std::llabs(b);
    const int64_t n = x * x + y * y;
    if (n == 0) return 0;
    int64_t g = std::max(x, y) + std::min(x, y) / 2;
    for (int i = 0; i < 2; ++i) g = (g + n / g) / 2;
    return static_cast<int32_t>(g);
}

int32_t physDirection(int32_t x, int32_t y) { return static_cast<int32_t>(fxAtan2(x, y) >> 16); }

// Takes a 16-bit angle, higher bits being dropped, and returns values where 16384 is one. That is
// why callers divide by 16384 after multiplying.
void physSinCos(int32_t angle, int32_t* sine, int32_t* cosine) {
    const BinaryAngle a = static_cast<BinaryAngle>(angle & 0xFFFF) << 16;
    *sine = fxSin(a) / 65536;
    *cosine = fxCos(a) / 65536;
}

void physPolarToXY(int32_t length, int32_t angle, int32_t* x, int32_t* y) {
    int32_t s, c;
    physSinCos(angle, &s, &c);
    *x = static_cast<int32_t>(int64_t{length} * c / 16384);
    *y = static_cast<int32_t>(int64_t{length} * s / 16384);
}

// A band excludes its lower edge and includes its upper one, so a value equal to table[i + 1]
// belongs to band i. The result 20 means that no band holds it.
int physFindBand(int32_t v, const int32_t table[21]) {
    for (int i = 0; i < 20; ++i)
        if (table[i] < v && v <= table[i + 1]) return i;
    return 20;
}

int32_t physLoadGrip(int32_t load) {
    // Far beyond any load the curve is at its floor; clamping keeps the
    // square inside 64 bits.
    const int64_t l = std::clamp<int64_t>(load, 0, 1000000);
    // Grip per unit of load falls as load grows: 64554 at zero load, and 64554 - 2950 - 491 =
    // 61113 at a load of 1000.
    const int64_t g = 64554 - 2950 * l / 1000 - 4915 * l * l / 10000000;
    return static_cast<int32_t>(std::max<int64_t>(5000, g));
}
int32_t physLoadGripFront(int32_t load) { return physLoadGrip(static_cast<int32_t>(int64_t{1100} * load / 1000)); }
int32_t physLoadGripScaled(int32_t v) {
    // The largest grip, 64554, times 16384 still fits in 32 bits.
    return physLoadGrip(static_cast<int32_t>(int64_t{v} * 61899 / 65536)) * 16384;
}

// Low grip stretches the slip, so the peak comes at a smaller angle. Slip 1000 at grip 60000 gives
// x = 1092, entry 4 and remainder 68: 52000 + 8000 * 68 / 256 = 54125. The slip must not be
// negative, since it becomes an index.
int32_t physSlipFriction(int32_t slip, int32_t grip) {
    if (slip > 4607 || grip < 20000) return kSlideFriction;
    const int64_t x = int64_t{slip} * 65536 / grip;
    const int64_t i = x / 256;
    // Entry i + 1 is read below, so the last entry cannot start an interval.
    if (i >= kSlipSteps - 1) return kSlideFriction;
    const int64_t f = x % 256;
    const int64_t lo = kSlipCurve[i], hi = kSlipCurve[i + 1];
    return static_cast<int32_t>(lo + (hi - lo) * f / 256);
}

TyreForce physTyreLateralForce(int wheel, int32_t rolling, int32_t sliding, int32_t slip) {
    PlayerCarPhysics& p = physCar();
    PhysWheelState& w = p.wheel[wheel];
    const int64_t load2 = std::max<int64_t>(1, int64_t{2} * p.totalLoad);
    // Scales the demands so that one equal to the whole sliding speed would stop the slide in one
    // step, once axleForces() multiplies by load and sumForces() divides by mass.
    const int64_t k = std::min<int64_t>(65535, int64_t{p.mass} * 32768 / load2);
    const int64_t needed = std::min<int64_t>(65535, k * 2 * std::llabs(sliding) / 256);
    TyreForce out{};
    out.rolling = static_cast<int32_t>(std::min<int64_t>(w.gripLimit, k * 2 * std::llabs(rolling) / 256));

    int32_t folded = slip & 0xFFFF;
    // Folds the angle to at most a quarter turn from the wheel's line, whichever way it rolls:
    // 0xF000 and 0x7000 both become 0x1000.
    if (folded >= 0x8000) folded = 0x10000 - folded;
    if (folded > 0x4000) folded = 0x8000 - folded;
    w.skid = 0;
    // A blown tyre makes no skid. Otherwise the level runs from 0 at 500 to 126 at 1769, and is
    // 127 beyond.
    if (!((p.status >> wheel) & 1) && folded >= 500) w.skid = folded < 1770 ? (folded - 500) / 10 : 127;
    const int64_t friction = folded > 4607 || w.grip < 20000
                                 ? kSlideFriction
                                 : int64_t{physSlipFriction(folded, w.grip)} * w.grip / 65536;
    // The lateral force is what stops the slide, or what friction allows if that is less, so it
    // cannot throw the wheel back the other way.
    out.lateral = static_cast<int32_t>(std::min<int64_t>(needed, friction * w.gripLimit / 65536));
    return out;
}
