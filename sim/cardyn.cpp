// CARDYN - computer-car dynamics and drafting.
//
// Computer cars and the pace car move in track coordinates (distance, lateral
// offset) as point masses. Once per world tick, before the cars' controllers
// run, updateComputerCarDynamics walks the cars on the track from the active
// anchor backwards and gives each its curvature terms, the gap along the
// paths to the car ahead, its ground speed and the speed of its driving line;
// for the cars the program drives it adds the external accelerations of the
// track and the air, the normal load, the traction limit and the speed change
// the engine allows, and every 15 ticks the periodic check (mistakes, tyre
// warm-up). The slipstream pass follows.
// The controllers (drivers.cpp, lanes.cpp) ask for accelerations within these
// limits; the world tick applies them and moves each car by carDistanceStep.
//
// 853 is 1 g in every acceleration and load; 4096 is 1.0 in every factor.
//
// Module state, built when a circuit loads (driversTrackLoad): the signed
// radius of each section at the reference line (with three known data
// repairs), the wind heading and speed, and the speed percentage. Everything
// runs on the physics task.
#include "sim/cardyn.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sim/damage.h"
#include "sim/lanes.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/weather.h"
#include "sim/world.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kArcScaleMax = 0x4000; // 4.0: a path at or beyond the centre
constexpr int32_t kArcInverseMin = 1024;
constexpr int32_t kQuarterTurn = 0x40000000;
constexpr int32_t kWindUnitsPerTenthMph = 587;
constexpr int32_t kForcesMinSpeed = 2935; // 5 mph
constexpr int32_t kTractionFloor = 17;
constexpr int32_t kPeriodTicks = 15;
constexpr int kMaxPieces = 4;

// Drafting.
constexpr int32_t kDraftReach = 1425000;
constexpr int32_t kDraftLateral = 39250;
constexpr int32_t kDraftSpeedCap = 176100; // about 300 mph
constexpr int32_t kDraftRangeDivisor = 17228;
constexpr int32_t kDraftNear = 95000;
constexpr int32_t kDraftMin = 47500;
constexpr int32_t kDraftLateralSpan = 375769; // (39250 / 64)^2 and a little
constexpr int32_t kDraftDragFactorMax = 4915;
constexpr int32_t kDraftPushFactorMax = 614;

// Mistakes.
constexpr int32_t kMistakeDraftFactor = 2457;
constexpr uint32_t kMistakeOdds = 50000;
constexpr uint32_t kMistakeChance = 100;
constexpr uint32_t kFollowMistakeOdds = 150000;
constexpr uint32_t kFollowMistakeChance = 30000;
constexpr int32_t kMistakeTicks = 3;

struct Knees {
    int32_t first, second, loss;
};
constexpr Knees kSpeedwayKnees{62809, 108595, 1099};
constexpr Knees kRoadKnees{29350, 94507, 280};
constexpr int32_t kAccelDragShare = 1310;
constexpr int32_t kAccelLoadLoss = 532;
constexpr int32_t kAccelWetShare = 1454;
constexpr int32_t kAccelDryShare = 2314;

// Sections whose stored radius is a known fault of the circuit data: the
// section takes its neighbour's radius.
struct RadiusRepair {
    int section;
    int32_t radius, length;
    int from;
};
constexpr RadiusRepair kRadiusRepairs[] = {
    {9, 11968, 81, 8}, {26, 134353, 38417, 27}, {35, 88230, 7094, 36}};

struct DynState {
    std::vector<int32_t> radius;
    int32_t windHeading = 0;
    int32_t windSpeed = 0;
    int32_t speedPercent = 100;
};
DynState st;

int32_t sat32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t sign(int32_t v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// The step within one section for a whole tick.
int64_t stepIn(const ArcTerms& t, int32_t speed, int32_t speedStep) {
    const int64_t bend = int64_t{t.centripetal} * speed / kFactorOne;
    return (speedStep + bend) / 2 + int64_t{t.scale} * speed / kFactorOne;
}

// Walks the tick of a car moving at `speed` piece by piece across section
// boundaries: fn(radius, lateral at the piece's start, share of the tick in
// 1/4096) for each piece. Returns the distance covered. The share of a piece
// is the part of the step that reaches the boundary, so a run over sections
// of one curvature covers what a run in one section does.
template <typename Fn> int64_t walkTick(const CarRecord& car, int32_t speed, Fn fn) {
    constexpr int kShareBits = 20;
    constexpr int64_t kWholeTick = int64_t{1} << kShareBits;
    const int count = trackSectionCount();
    const int32_t lap = trackLapLength();
    if (count == 0 || lap <= 0) return speed;
    int sec = trackSectionAt(car.distance);
    int64_t d = car.distance;
    int64_t lateral = car.lateral;
    int64_t left = kWholeTick;
    int64_t total = 0;
    for (int piece = 0; piece < kMaxPieces && left > 0; ++piece) {
        const int32_t r = sectionRadius(sec);
        const ArcTerms t = arcTerms(sat32(lateral), car.lateralStep, r);
        const int64_t full = stepIn(t, speed, car.speedStep);
        const int64_t whole = full * left / kWholeTick;
        const TrackSection& s = trackSection(sec);
        const int64_t toEnd = int64_t{s.start} + s.length - d;
        if (speed <= 0 || whole <= 0 || whole < toEnd || piece == kMaxPieces - 1) {
            fn(r, sat32(lateral), left >> (kShareBits - 12));
            return total + whole;
        }
        const int64_t rest = left * (whole - toEnd) / whole;
        const int64_t used = left - rest;
        fn(r, sat32(lateral), used >> (kShareBits - 12));
        total += toEnd;
        lateral += int64_t{car.lateralStep} * used / kWholeTick;
        left = rest;
        sec = sec + 1 < count ? sec + 1 : 0;
        d = trackSection(sec).start;
    }
    return total;
}

// The acceleration the engine allows at ground speed v.
int32_t engineAccel(const CarRecord& car, bool speedway) {
    const Knees& k = speedway ? kSpeedwayKnees : kRoadKnees;
    const int64_t p = car.driverParam[1];
    const int64_t v = car.groundSpeed;
    const int64_t loss = (p + car.dragTerm) * kAccelDragShare / kFactorOne;
    const int64_t base = p + car.speedTrim - loss;
    int64_t a = base;
    if (v < k.first) {
        a = p * (kFactorOne - (k.first - v) * k.loss / k.first) / kFactorOne + car.speedTrim - loss;
    } else if (v >= k.second) {
        a = int64_t{k.second} * base / v;
    }
    return sat32(a);
}

// The distance to the car ahead along the two cars' paths.
int32_t pathGap(const CarRecord& car, const CarRecord& ahead) {
    const int64_t gap = std::abs(int64_t{trackDistDiff(car.distance, ahead.distance)}) *
                        ((int64_t{car.arcInverse} + ahead.arcInverse) / 2) / kFactorOne;
    return sat32(std::max<int64_t>(gap, 0));
}

void measureCar(CarRecord* car, CarRecord* ahead) {
    const int32_t r = sectionRadius(trackSectionAt(car->distance));
    const ArcTerms t = arcTerms(car->lateral, car->lateralStep, r);
    car->arcScale = t.scale;
    car->arcInverse = t.inverse;
    car->arcCentripetal = t.centripetal;
    car->curveSign = sign(r);
    car->curveRadius = std::abs(r);
    car->effectiveRadius = wrapSub(car->curveRadius, wrapMul(car->lateral, car->curveSign));
    if (ahead) car->draftGap = pathGap(*car, *ahead);
    car->groundSpeed = fxHypot(car->lateralStep, car->speed);

    int line = car->lineMode;
    if (!carDrivenByProgram(car)) line = kLineRace;
    car->lineSpeedRef =
        line >= 0 && line < kLineCount && lineTable(line) ? lineSpeedAt(line, car->distance) : 0;
    car->speedRatio = car->lineSpeedRef == 0
                          ? kFactorOne
                          : sat32(int64_t{car->speed} * kFactorOne / car->lineSpeedRef);

    if (carDrivenByProgram(car)) {
        computerCarForces(car);
        const int64_t traction =
            int64_t{car->driverParam[0]} * car->grip / kOneG * physLoadGripScaled(car->grip) >> 30;
        car->traction = traction <= kTractionFloor ? kOneG : sat32(traction);
        const bool speedway = trackInfo().speedway != 0;
        const int32_t share = getOption(0, OPT_RAIN) ? kAccelWetShare : kAccelDryShare;
        const int32_t a =
            wrapSub(engineAccel(*car, speedway), fxMulDiv(kAccelLoadLoss, car->grip, kFactorOne));
        car->accelLimit = std::min(a, fxMulDiv(share, car->traction, kFactorOne));
        if (car->finished) car->accelLimit = std::max(car->accelLimit, car->driverParam[1] / 4);
    }
    if (--car->mistakeCheck <= 0) {
        driverPeriodicCheck(car);
        car->mistakeCheck = kPeriodTicks;
    }
}

// One pair of the slipstream pass: x behind y, lateral difference d, gap g.
void draftPair(CarRecord* x, CarRecord* y, int32_t d, int32_t g) {
    if (x->draftDragFactor > kDraftDragFactorMax - 1 &&
        y->draftPushFactor > kDraftPushFactorMax - 1)
        return;
    const int64_t s = std::min(y->distStep, kDraftSpeedCap);
    const int64_t r = s * s / kDraftRangeDivisor + kDraftNear;
    if (g < kDraftMin || g > r || d > kDraftLateral) return;
    int64_t f = 0;
    if (g < kDraftNear) {
        f = int64_t{g - kDraftMin} * kFactorOne / kDraftMin;
    } else {
        const int64_t r64 = r / 64;
        const int64_t g64 = (g - kDraftNear) / 64;
        f = (r64 * r64 - g64 * g64) * kFactorOne / (r64 * r64);
    }
    const int64_t d64 = d / 64;
    const int64_t lateralFactor = (kDraftLateralSpan - d64 * d64) * kFactorOne / kDraftLateralSpan;
    const int64_t k = std::max<int64_t>(0, f * lateralFactor / kFactorOne);
    if (x->draftDragFactor <= kDraftDragFactorMax - 1) {
        const int64_t h = std::min<int64_t>(kDraftDragFactorMax - x->draftDragFactor, k);
        x->draftDragFactor = sat32(x->draftDragFactor + h);
        x->draftDrag = sat32(x->draftDrag + s * h * 6 / (1 << 19));
    }
    if (y->draftPush < kDraftPushFactorMax) {
        const int64_t h = std::min<int64_t>(kDraftPushFactorMax - y->draftPushFactor, k / 8);
        y->draftPushFactor = sat32(y->draftPushFactor + h);
        y->draftPush = sat32(y->draftPush + s * h * 6 / (1 << 17));
    }
}

template <typename Fn> void forEachOnTrackBackwards(Fn fn) {
    CarRecord* anchor = raceRoots().activeAnchor;
    if (!anchor) return;
    CarRecord* car = anchor;
    for (int n = 0; n < kCarSlots; ++n) {
        CarRecord* next = car->activeBehind;
        fn(car);
        car = next;
        if (!car || car == anchor) return;
    }
}

} // namespace

bool carDrivenByProgram(const CarRecord* car) {
    return carInState(car, kStateComputer) || carInState(car, kStatePaceCar);
}

ArcTerms arcTerms(int32_t lateral, int32_t lateralStep, int32_t radius) {
    const int32_t s = sign(radius);
    if (s == 0) return {kFactorOne, kFactorOne, 0};
    const int64_t r = std::abs(int64_t{radius});
    const int64_t e = r - int64_t{lateral} * s;
    if (e > 0 && r * kFactorOne / e < kArcScaleMax + 1) {
        const int64_t scale = r * kFactorOne / e;
        return {static_cast<int32_t>(scale), static_cast<int32_t>(e * kFactorOne / r),
                sat32(scale * (int64_t{lateralStep} * s) / e)};
    }
    return {kArcScaleMax, kArcInverseMin, 0};
}

int32_t trackPathLength(int32_t lateral) {
    int64_t total = 0;
    for (int i = 0; i < trackSectionCount(); ++i) {
        const TrackSection& s = trackSection(i);
        const ArcTerms t = arcTerms(lateral, 0, s.kind == kTrackArc ? s.radius : 0);
        total += int64_t{s.length} * kFactorOne / t.scale;
    }
    return sat32(total);
}

void driversTrackLoad() {
    const int count = trackSectionCount();
    st.radius.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const TrackSection& s = trackSection(i);
        st.radius[static_cast<size_t>(i)] = s.kind == kTrackArc ? s.radius : 0;
    }
    for (const RadiusRepair& fix : kRadiusRepairs) {
        if (fix.section >= count || fix.from >= count) continue;
        const TrackSection& s = trackSection(fix.section);
        if (s.radius == fix.radius && s.length == fix.length)
            st.radius[static_cast<size_t>(fix.section)] = st.radius[static_cast<size_t>(fix.from)];
    }
    const WeatherRecord& weather = weatherCurrent();
    st.windHeading = wrapAdd(wrapAdd(weather.direction, trackInfo().windShared), kQuarterTurn);
    st.windSpeed = fxMulDiv(weather.speed, kWindUnitsPerTenthMph, 10);
    st.speedPercent =
        fxMulDiv(getOption(0, OPT_OPPONENT_STRENGTH), trackInfo().relativeStrength, 100);
}

int32_t driversSpeedPercent() {
    return st.speedPercent;
}

int32_t sectionRadius(int section) {
    return section >= 0 && static_cast<size_t>(section) < st.radius.size()
               ? st.radius[static_cast<size_t>(section)]
               : 0;
}

int32_t carDistanceStep(const CarRecord& car, int32_t speed) {
    return sat32(walkTick(car, speed, [](int32_t, int32_t, int64_t) {}));
}

void computerCarForces(CarRecord* car) {
    const WorldPose& pose = car->pose;
    const int64_t cosBank = fxCos(static_cast<BinaryAngle>(pose.bank));
    const int64_t sinBank = fxSin(static_cast<BinaryAngle>(pose.bank));
    const int64_t cosPitch = fxCos(static_cast<BinaryAngle>(pose.pitch));
    const int64_t sinPitch = fxSin(static_cast<BinaryAngle>(pose.pitch));
    const int64_t v2 = int64_t{car->speed} * car->speed;
    int64_t c = 0;
    walkTick(*car, car->speed, [&](int32_t radius, int32_t lateral, int64_t u) {
        const int32_t s = sign(radius);
        if (s == 0) return;
        const int64_t r = std::abs(int64_t{radius});
        const int64_t e1 = r - int64_t{lateral} * s;
        const int64_t e2 = r - (lateral + int64_t{car->lateralStep} * u / kFactorOne) * s;
        if (e1 < 1 || e2 < 1) return;
        c += -s * v2 / ((e1 + e2) / 2) * u / kFactorOne;
    });

    const int32_t headwind = fxMul30(fxCos(static_cast<BinaryAngle>(wrapSub(
                                         st.windHeading, wrapAdd(pose.heading, car->heading)))),
                                     st.windSpeed);
    const int64_t air = int64_t{car->groundSpeed} - headwind - car->draftDrag - car->draftPush;
    const int64_t air2 = air * air;
    const int64_t drag =
        car->driverParam[3] > 0 ? (air < 0 ? -1 : 1) * air2 / car->driverParam[3] : 0;
    const int64_t lift = car->driverParam[4] > 0 ? air2 / car->driverParam[4] : 0;

    car->dragTerm = sat32(-drag);
    car->grip = sat32(((kOneG * cosPitch >> 30) * cosBank >> 30) + (c * sinBank >> 30) + lift);
    if (car->groundSpeed < kForcesMinSpeed) {
        car->driveLateralAccel = 0;
        car->driveSpeedAccel = 0;
        return;
    }
    car->driveLateralAccel = sat32((c * cosBank >> 30) - (kOneG * sinBank >> 30));
    car->driveSpeedAccel = sat32(-(kOneG * sinPitch >> 30) - drag);
}

void updateComputerCarDynamics() {
    CarRecord* anchor = raceRoots().activeAnchor;
    forEachOnTrackBackwards(
        [&](CarRecord* car) { measureCar(car, car == anchor ? nullptr : car->activeAhead); });
    if (anchor) {
        const CarRecord* ahead = anchor->activeAhead;
        anchor->draftGap = ahead && ahead != anchor ? pathGap(*anchor, *ahead) : 0;
    }
    applyDrafting();
    cautionFadeStep();
}

void applyDrafting() {
    forEachOnTrackBackwards([](CarRecord* car) {
        car->draftDrag = car->draftDragFactor = car->draftPush = car->draftPushFactor = 0;
    });
    forEachOnTrackBackwards([](CarRecord* x) {
        int64_t g = x->draftGap;
        CarRecord* y = x->activeAhead;
        for (int n = 0; y && y != x && n < kCarSlots && g < kDraftReach; ++n) {
            const int64_t d = std::abs(int64_t{x->lateral} - y->lateral);
            if (d <= kDraftLateral)
                draftPair(x, y, static_cast<int32_t>(d), static_cast<int32_t>(g));
            g += y->draftGap;
            y = y->activeAhead;
        }
    });
}

void driverPeriodicCheck(CarRecord* car) {
    if (!carDrivenByProgram(car)) return;
    if (car->driverFlags & kDrvMistake) {
        if (--car->mistakeCountdown <= 0) car->driverFlags &= ~kDrvMistake;
    } else {
        const bool green = carInSubState(car, kSubGreen) && carInState(car, kStateComputer);
        const CarRecord* ahead = car->activeAhead;
        const bool drafting = green && car->draftDragFactor > kMistakeDraftFactor &&
                              fxRandom() % kMistakeOdds < kMistakeChance;
        const bool following = !drafting && ahead && ahead != car &&
                               (ahead->driverFlags & kDrvMistake) &&
                               fxRandom() % kFollowMistakeOdds < kFollowMistakeChance;
        if (drafting || following) {
            car->driverFlags |= kDrvMistake;
            car->mistakeCountdown = kMistakeTicks;
        }
    }
    // A car that has taken the flag has finished its race: nothing breaks on the run down.
    if (carInSubState(car, kSubGreen) && carInState(car, kStateComputer) && raceIsRaceSession() &&
        !car->finished && !raceControl().cautionInForce())
        RollMechanicalFailure(*car);
    tyreWarmupFactor(car);
}

void cardynReset() {
    st = DynState{};
}
