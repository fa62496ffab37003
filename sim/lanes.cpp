// LANES - lane planning, line changes and line following.
//
// A decision handler (drivers.cpp) hands the planner up to five candidate
// lanes, each a driving line and a sideways offset (line 9 holds the present
// lateral). laneSetLimits sets the lateral room of the call; laneScanTraffic
// walks the cars ahead and behind, records up to four cars per lane with the
// speed change that keeps the follow distance to each, narrows the safe range
// by the cars alongside and the rear range by the cars close behind, and
// scores every lane; laneBest picks one. A chosen lane different from the
// car's line starts a smooth change (startLineChange), and followDrivingLine
// turns the line, blended through a running change, into the car's lateral
// acceleration, speed change and yaw within its traction, then keeps the car
// inside its lateral limits.
//
// Module state: the slots and ranges of the current planning call (only
// meaningful during it), the presence of each driving line (set when the cars
// are reset) and the speed factor words of each car beyond the two the car
// record holds (form and adjustment). All of it is used on the physics task
// only.
#include "sim/lanes.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "sim/cardyn.h"
#include "sim/collide.h"
#include "sim/damage.h"
#include "sim/drivers.h"
#include "sim/lines.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/world.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kHoldLineSpeed = -587000;
constexpr int32_t kNeverCounts = -587000;
constexpr int32_t kNearGap = 95000;
constexpr int32_t kLaneStackGap = 109250;
constexpr int32_t kLookAheadTicks = 5;
constexpr int32_t kAheadReachTicks = 60;
constexpr int32_t kAheadReach = 475000;
constexpr int32_t kBehindReach = 950000;
constexpr int32_t kDriftScale = 27388;
constexpr uint32_t kSidewaysHeading = 0x10000000; // 22.5 degrees
constexpr int32_t kSameLapReach = 380000;
constexpr int32_t kScoreAccelShare = 6000;

// Line changes.
constexpr int32_t kChangeShortTicks = 15;
constexpr int32_t kChangeLong = 39249;
constexpr int32_t kChangeTicksPer = 375;
constexpr int32_t kChangeTicksSpan = 3925000;
constexpr int32_t kChangeBaseTicks = 10;
constexpr int32_t kChangeMaxTicks = 52;

// The follower.
constexpr int32_t kTargetTicks = 3;
constexpr int32_t kLateralBudget = 163;
constexpr int32_t kScrubSpeedway = 160;
constexpr int32_t kScrubRoad = 210;
constexpr int32_t kCreepSpeed = 1174; // about 2 mph
constexpr int32_t kOnLineLateral = 2944;
constexpr int32_t kOnLineDemand = 3892;
constexpr int32_t kLateralStepMax = 58700;
constexpr int32_t kFarOffLine = 1962500;
constexpr int32_t kRecoverSpeed = 11740; // 20 mph
constexpr int32_t kOffLineBrake = 639;
constexpr int32_t kOffLineMinSpeed = 17610; // 30 mph
constexpr int32_t kYawPerDemand = 65075262;
constexpr int32_t kYawMinSpeed = 10;
constexpr int32_t kStuckSpeed = 880;
constexpr int32_t kStuckShare = 409;
constexpr int32_t kLimitInset = 400;
constexpr int32_t kPitLaneNear = 600000;

// Speed factor words.
constexpr int32_t kWarmupSpeedway = 221;
constexpr int32_t kWarmupRoad = 163;
constexpr int32_t kWarmupSpanSpeedway = 316800;
constexpr int32_t kWarmupSpanRoad = 158400;
constexpr int32_t kTyreDistanceUnit = 500;
constexpr int32_t kFuelFull = 241;
constexpr int32_t kFuelNone = 408;
constexpr int32_t kFuelSpan = 3687;
constexpr int32_t kStintWhenNone = 20; // the maximum stint of a circuit that gives none
constexpr int32_t kRepairNeed = -819;
constexpr int32_t kCautionFadeTicks = 120;

struct Extras {
    int32_t warmup, fuel, tyreMark, repair;
    // The side each other car (bit by slot) narrows this car's room from
    // while it is not alongside: remembered (sideKnown) while the car keeps
    // narrowing it from one call to the next, the low side when set in
    // sideLow.
    uint64_t sideKnown, sideLow, sideSeen;
};

struct LaneState {
    LaneSlot slots[kLaneSlots]{};
    LaneRoom room{};
    std::array<bool, kLineCount> present{};
    std::array<Extras, kCarSlots> extras{};
    int32_t fadeTicks = 0;
};
LaneState ls;

int32_t sat32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t clampTo(int64_t v, int64_t lo, int64_t hi) {
    if (lo > hi) return sat32(lo);
    return sat32(std::clamp(v, lo, hi));
}

int32_t wrapDistance(int64_t d) {
    const int64_t lap = trackLapLength();
    if (lap <= 0) return sat32(d);
    d %= lap;
    return static_cast<int32_t>(d < 0 ? d + lap : d);
}

bool speedway() {
    return trackInfo().speedway != 0;
}

Extras& extras(const CarRecord* car) {
    return ls.extras[static_cast<size_t>(car->index) % kCarSlots];
}

bool laneUsable(int line) {
    return line == kLineHold || (line >= 0 && line < kLineCount && linePresent(line));
}

int32_t laneLateralAt(int line, int32_t distance, const CarRecord* car) {
    return line == kLineHold ? car->lateral : lineLateralAt(line, distance);
}

// Which side of the car another car narrows its room from. While the two
// overlap along the track (closer than kNearGap) it is the side the other
// lies on. A car further ahead or behind can be passed on either side: it
// narrows the side that leaves the car the more room between `low` and
// `high`, so a follower can pull out of a train toward the open side. That
// side is kept from one planning call to the next while the other car goes
// on narrowing the room, and changes only when the other side leaves more
// than a lane's width more room: a car ahead in the middle of the road would
// otherwise swap the car's open side tick by tick and send it back and forth
// across the road behind it.
bool narrowsFromLow(const CarRecord* car, const CarRecord* other, int64_t gap, int32_t reach, int32_t low,
                    int32_t high) {
    Extras& e = extras(car);
    const uint64_t bit = uint64_t{1} << (static_cast<unsigned>(other->index) % kCarSlots);
    bool fromLow = other->lateral < car->lateral;
    if (gap >= kNearGap) {
        const int64_t roomAbove = int64_t{high} - (int64_t{other->lateral} + reach);
        const int64_t roomBelow = int64_t{other->lateral} - reach - low;
        fromLow = roomAbove > roomBelow;
        if (e.sideKnown & bit) {
            const bool wasLow = (e.sideLow & bit) != 0;
            const int64_t gain = wasLow ? roomBelow - roomAbove : roomAbove - roomBelow;
            if (gain <= kLaneWidth) fromLow = wasLow;
        }
    }
    e.sideSeen |= bit;
    e.sideKnown |= bit;
    e.sideLow = fromLow ? e.sideLow | bit : e.sideLow & ~bit;
    return fromLow;
}

// A car alongside or just ahead or behind narrows the safe range.
void narrowSafe(const CarRecord* car, CarRecord* other, int64_t gap) {
    LaneRoom& r = ls.room;
    const int32_t clearance = car->followGap[0];
    const int32_t drift =
        fxMulDiv(wrapSub(other->lateralStep, car->lateralStep), kDriftScale, kFactorOne);
    if (narrowsFromLow(car, other, gap, clearance, r.safeLow, r.safeHigh)) {
        const int32_t bound = sat32(int64_t{other->lateral} + clearance + drift);
        if (bound > r.safeLow) {
            r.safeLow = bound;
            r.safeLowCar = other;
        }
    } else {
        const int32_t bound = sat32(int64_t{other->lateral} - clearance + drift);
        if (bound < r.safeHigh) {
            r.safeHigh = bound;
            r.safeHighCar = other;
        }
    }
}

// How far back a car behind narrows the rear range: the second follow
// distance clear of its nose (the gaps run between the cars' centres), and
// further by what it closes in the time a line change takes, so a car that
// has just passed another does not cut back across its nose.
int64_t rearReach(const CarRecord* car, const CarRecord* behind) {
    const int64_t length = int64_t{kBodyTemplate[1].x} - kBodyTemplate[3].x;
    const int64_t closing = std::max<int64_t>(0, int64_t{behind->speed} - car->speed);
    return car->followGap[3] + length + closing * kChangeShortTicks;
}

// A car close behind narrows the rear range.
void narrowRear(const CarRecord* car, CarRecord* other, int64_t gap) {
    LaneRoom& r = ls.room;
    const int32_t margin = car->followGap[1];
    if (narrowsFromLow(car, other, gap, margin, r.rearLow, r.rearHigh)) {
        const int32_t bound = sat32(int64_t{other->lateral} + margin);
        if (bound > r.rearLow) {
            r.rearLow = bound;
            r.rearLowCar = other;
        }
    } else {
        const int32_t bound = sat32(int64_t{other->lateral} - margin);
        if (bound < r.rearHigh) {
            r.rearHigh = bound;
            r.rearHighCar = other;
        }
    }
}

// Where a car closing on a car ahead draws level with it: the distance the
// car ahead has reached by then and its lateral there, kept at its present
// offset from the racing line (the line a car ahead most often holds).
// ticks 0 when the car does not close on it within the scan's look-ahead.
// A lane clear of the car ahead now can close on it by then, as a passing
// line does where the racing line swings out to the edge of a turn.
struct Alongside {
    int32_t ticks, distance, lateral;
};

Alongside drawsLevel(const CarRecord* y, int64_t gap, int32_t closing) {
    if (closing >= 0) return {0, y->distance, y->lateral};
    const int64_t ticks = std::min<int64_t>(gap / -int64_t{closing}, kAheadReachTicks);
    const int32_t d = wrapDistance(int64_t{y->distance} + ticks * y->speed);
    const int64_t offset = int64_t{y->lateral} - lineLateralAt(kLineRace, y->distance);
    return {static_cast<int32_t>(ticks), d, sat32(lineLateralAt(kLineRace, d) + offset)};
}

void scoreLane(const CarRecord* car, LaneSlot& s) {
    const int64_t line = int64_t{s.lineSpeed} * car->speedRatio / kFactorOne;
    if (s.carCount == 0) {
        s.score = sat32(line + int64_t{car->accelLimit} * kScoreAccelShare / 100 - s.changeCost);
        return;
    }
    const int32_t c =
        clampTo(std::min(s.speedCap, car->accelLimit), -int64_t{car->traction}, car->traction);
    const LaneCar& first = s.cars[0];
    const bool sameLap = first.car->lapsToGo == car->lapsToGo || first.gap > kSameLapReach;
    const int64_t h = sameLap ? 1 : -3;
    s.score = sat32(line + int64_t{c} * kScoreAccelShare / 100 + h * s.followBonus - s.changeCost);
}

} // namespace

void laneSetLimits(CarRecord* car, int32_t low, int32_t high) {
    (void)car;
    ls.room = LaneRoom{low, high, low, high, low, high, nullptr, nullptr, nullptr, nullptr};
}

void laneReset(int first, int count) {
    for (int i = first; i < first + count && i < kLaneSlots; ++i) {
        LaneSlot& s = ls.slots[i];
        s.carCount = 0;
        s.speedCap = kLaneNoCap;
        s.limitingCar = nullptr;
        s.followBonus = s.changeCost = 0;
    }
}

const LaneSlot& laneSlot(int index) {
    return ls.slots[index];
}
const LaneRoom& laneRoom() {
    return ls.room;
}

void laneScanTraffic(CarRecord* car, int first, int count, const int* lines,
                     const int32_t* offsets) {
    const int last = std::min(first + count, kLaneSlots);
    extras(car).sideSeen = 0;
    for (int i = first; i < last; ++i) {
        LaneSlot& s = ls.slots[i];
        s.laneOffset = offsets[i];
        if (lines[i] == kLineHold) {
            s.laneLateral = car->lateral;
            s.lineSpeed = kHoldLineSpeed;
        } else {
            s.laneLateral = lineLateralAt(lines[i], car->distance);
            s.lineSpeed = lineSpeedAt(lines[i], car->distance);
        }
    }

    // Cars ahead.
    const int64_t reach = int64_t{car->speed} * kAheadReachTicks + kAheadReach;
    int64_t g = car->draftGap;
    CarRecord* y = car->activeAhead;
    for (int n = 0; y && y != car && n < kCarSlots && g < reach; ++n) {
        const int32_t closing =
            sat32(int64_t{y->speed} - (int64_t{car->speed} + car->speedStep / 2));
        if (g < kNearGap || int64_t{closing} * 16 + g < car->followGap[2]) narrowSafe(car, y, g);
        const bool sideways =
            static_cast<uint32_t>(std::abs(int64_t{y->heading})) > kSidewaysHeading;
        const int64_t clearance = sideways ? int64_t{car->followGap[0]} * 3 / 2 : car->followGap[0];
        const Alongside level = drawsLevel(y, g, closing);
        for (int i = first; i < last; ++i) {
            LaneSlot& s = ls.slots[i];
            if (s.carCount >= kLaneCars || !laneUsable(lines[i])) continue;
            const int64_t at = int64_t{laneLateralAt(lines[i], y->distance, car)} + offsets[i];
            const int64_t there = level.ticks > 0 && lines[i] != kLineHold
                                      ? int64_t{lineLateralAt(lines[i], level.distance)} + offsets[i]
                                      : at;
            if (std::abs(int64_t{y->lateral} - at) > clearance &&
                std::abs(int64_t{level.lateral} - there) > clearance)
                continue;
            const int32_t follow =
                sat32(int64_t{car->followGap[2]} + int64_t{s.carCount} * kLaneStackGap);
            LaneCar& e = s.cars[s.carCount++];
            e = LaneCar{y,
                        closing,
                        sat32(g),
                        follow,
                        wrapSub(y->lateralStep, car->lateralStep),
                        wrapSub(y->lateral, car->lateral),
                        followSpeedChange(y->distance, car->distance, follow, y->speed, car->speed,
                                          kLookAheadTicks)};
        }
        g += y->draftGap;
        y = y->activeAhead;
    }

    for (int i = first; i < last; ++i) {
        LaneSlot& s = ls.slots[i];
        if (s.carCount > 0) {
            const LaneCar& f = s.cars[0];
            const int64_t gap = std::max<int64_t>(f.gap, kNearGap);
            s.followBonus =
                f.gap <= int64_t{f.car->speed} * 8 ? sat32(int64_t{f.car->speed} * 3000 / gap) : 0;
            for (int k = 0; k < s.carCount; ++k) {
                if (s.cars[k].holdChange < s.speedCap) {
                    s.speedCap = s.cars[k].holdChange;
                    s.limitingCar = s.cars[k].car;
                }
            }
        }
        const bool current =
            lines[i] == kLineHold || (lines[i] == car->lineMode && offsets[i] == car->lineOffset);
        s.changeCost =
            current ? 0 : sat32(std::abs(int64_t{car->lateral} - s.laneLateral - offsets[i]) / 16);
    }

    // Cars behind.
    const int64_t tight =
        kNearGap - int64_t{kNearGap} * (int64_t{car->skillBias} * 34 / 100 + 35) / 100;
    CarRecord* b = car->activeBehind;
    g = b ? b->draftGap : 0;
    for (int n = 0; b && b != car && n < kCarSlots && g < kBehindReach; ++n) {
        if (g < rearReach(car, b)) narrowRear(car, b, g);
        if (g < tight) narrowSafe(car, b, g);
        b = b->activeBehind;
        if (b) g += b->draftGap;
    }
    Extras& e = extras(car);
    e.sideKnown &= e.sideSeen;

    for (int i = first; i < last; ++i) scoreLane(car, ls.slots[i]);
}

int laneBest(CarRecord* car, bool checkLimits, int count, const int* lines) {
    const LaneRoom& r = ls.room;
    int best = -1;
    int second = -1;
    for (int i = 0; i < count && i < kLaneSlots; ++i) {
        if (!laneUsable(lines[i])) continue;
        const LaneSlot& s = ls.slots[i];
        if (s.score < kNeverCounts) continue;
        if (checkLimits) {
            const int64_t at = int64_t{s.laneLateral} + s.laneOffset;
            if (at < r.safeLow || at > r.safeHigh) continue;
            const bool current = lines[i] == car->lineMode;
            if (!current && (at < r.rearLow || at > r.rearHigh)) continue;
        }
        if (best < 0 || s.score > ls.slots[best].score) {
            if (best >= 0) second = best;
            best = i;
        } else if (s.score < ls.slots[best].score &&
                   (second < 0 || s.score > ls.slots[second].score)) {
            second = i;
        }
    }
    if ((car->driverFlags & kDrvMistake) && second >= 0) return second;
    return best;
}

int32_t laneInPathCap(const CarRecord* car) {
    const int64_t reach = int64_t{car->speed} * kAheadReachTicks + kAheadReach;
    int32_t cap = kLaneNoCap;
    int64_t g = car->draftGap;
    const CarRecord* y = car->activeAhead;
    for (int n = 0; y && y != car && n < kCarSlots && g < reach; ++n) {
        if (std::abs(int64_t{y->lateral} - car->lateral) < kInPathLateral)
            cap = std::min(cap, followSpeedChange(y->distance, car->distance, car->followGap[2], y->speed,
                                                  car->speed, kLookAheadTicks));
        g += y->draftGap;
        y = y->activeAhead;
    }
    return cap;
}

int32_t followSpeedChange(int32_t aheadDistance, int32_t ownDistance, int32_t follow,
                          int32_t aheadSpeed, int32_t ownSpeed, int32_t ticks) {
    int64_t ahead = aheadDistance;
    if (ahead < ownDistance) ahead += trackLapLength();
    const int64_t closing = int64_t{aheadSpeed} - ownSpeed;
    const int64_t f = std::max<int32_t>(ticks, 1);
    const int64_t gap =
        ahead + closing * (f + (int64_t{135010} - ownSpeed) / 4500 + 15) - follow - ownDistance;
    if (f == 1) return sat32((2 * gap + 4 * closing) / 3);
    return sat32(2 * gap / (f * f + 2) + 4 * closing / (f * (f * f + 2)));
}

namespace {
int32_t lineChangeTicks(const CarRecord* car, int32_t laneLateral, int32_t offset) {
    const int64_t d = std::abs(int64_t{car->lateral} - laneLateral - offset);
    const bool pace = car->index == kPaceCarSlot && carInState(car, kStatePaceCar);
    int64_t ticks = kChangeShortTicks;
    if (d > kChangeLong) {
        ticks = d * kChangeTicksPer / kChangeTicksSpan + (pace ? 0 : kChangeBaseTicks);
    } else if (pace) {
        ticks = 0;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(ticks, 1, kChangeMaxTicks));
}
} // namespace

void startLineChange(CarRecord* car, int line, int32_t laneLateral, int32_t offset, int32_t ticks) {
    if (ticks < 0) ticks = lineChangeTicks(car, laneLateral, offset);
    ticks = std::clamp(ticks, 1, kChangeMaxTicks);
    car->lineChange[0] = kFactorOne / ticks;
    car->lineChange[1] = 0;
    car->lineChange[2] = line;
    car->lineChange[3] = offset;
    car->lineChange[4] = wrapSub(car->lateral, laneLateral);
    car->lineChangeTicks = ticks;
    car->driverFlags |= kDrvLineChange;
}

LineTarget lineTargetPoint(const CarRecord* car, int32_t ticks) {
    const int32_t d = wrapDistance(int64_t{car->distance} +
                                   int64_t{ticks} * car->arcScale * car->speed / kFactorOne);
    const int line = std::clamp(car->lineMode, 0, kLineCount - 1);
    LineTarget t{};
    if (car->driverFlags & kDrvLineChange) {
        const int target = std::clamp(car->lineChange[2], 0, kLineCount - 1);
        const int64_t p = car->lineChange[1];
        t.lateral =
            sat32(int64_t{lineLateralAt(target, d)} + int64_t{car->lineChange[3]} * p / kFactorOne +
                  int64_t{car->lineChange[4]} * (kFactorOne - p) / kFactorOne);
        t.speed = sat32((int64_t{lineSpeedAt(line, d)} * (kFactorOne - p) +
                         int64_t{lineSpeedAt(target, d)} * p) /
                        kFactorOne);
        t.slope = lineValue2At(target, d);
    } else {
        t.lateral = wrapAdd(lineLateralAt(line, d), car->lineOffset);
        t.speed = lineSpeedAt(line, d);
        t.slope = lineValue2At(line, d);
    }
    if (car->targetSpeed != -1 && car->targetSpeed < t.speed) t.speed = car->targetSpeed;
    return t;
}

void followDrivingLine(CarRecord* car) {
    // 1. A running line change.
    if (car->driverFlags & kDrvLineChange) {
        car->lineChange[1] = wrapAdd(car->lineChange[1], car->lineChange[0]);
        if (car->lineChange[1] > kFactorOne) {
            car->lineMode = car->lineChange[2];
            car->lineOffset = car->lineChange[3];
            car->driverFlags &= ~kDrvLineChange;
        }
    }
    const bool changing = (car->driverFlags & kDrvLineChange) != 0;

    // 2. The lateral budget.
    const int64_t traction = std::max(car->traction, 1);
    const int64_t budget = int64_t{car->groundSpeed} * kLateralBudget / kFactorOne;
    int64_t a = std::min<int64_t>(traction, budget);
    int64_t b = std::clamp<int64_t>(car->driveLateralAccel, -budget, budget);
    if (car->driverFlags & kDrvCommitted) {
        a = traction;
        b = std::clamp<int64_t>(car->driveLateralAccel, -traction / 2, traction / 2);
    }

    // 3. The lateral acceleration toward the target 3 ticks ahead.
    const LineTarget target = lineTargetPoint(car, kTargetTicks);
    const int64_t toTarget =
        int64_t{target.lateral} - car->lateral - int64_t{kTargetTicks} * car->lateralStep;
    int64_t requested = toTarget * 2 / 11 + (int64_t{target.slope} - car->lateralStep) * 4 / 33;
    requested = std::clamp(requested, b - a, b + a);
    const int64_t demand = requested - b;

    // 4. The speed aimed for.
    int64_t aim = target.speed;
    if (car->targetSpeed == -1 &&
        !(car->lineMode == kLinePit && driverNearPitLane(car, kPitLaneNear)))
        aim = aim * driversSpeedPercent() / 100 * speedFactor(car) / kFactorOne;

    // 5. The longitudinal budget.
    const int64_t dsa = car->driveSpeedAccel;
    const int64_t scrub =
        (speedway() ? kScrubSpeedway : kScrubRoad) * std::abs(demand) / kFactorOne;
    const int64_t s = car->speed >= 0 ? -1 : 1;
    int64_t forward = std::clamp<int64_t>(car->accelLimit, -traction, traction) + scrub * s + dsa;
    int64_t braking = std::clamp<int64_t>(scrub * s + dsa - car->brakeLimit, -traction, traction);
    int64_t cap = car->laneSpeedCap;
    if (car->speed < kCreepSpeed && cap < 0) {
        cap /= 16;
        braking /= 16;
    }
    forward = std::min(forward, cap + dsa);
    braking = std::min(braking, cap + dsa);

    // 6-7. On the line, or recovering to it.
    const bool onLine = std::abs(int64_t{target.lateral} - car->lateral) <= kOnLineLateral ||
                        std::abs(demand) * kFactorOne / traction < kOnLineDemand || changing;
    int64_t change = 0;
    if (onLine) {
        const int64_t left =
            fxLeg(static_cast<int32_t>(traction),
                  static_cast<int32_t>(std::clamp<int64_t>(demand, -traction, traction)));
        change = std::clamp(aim - car->speed, dsa - left, dsa + left);
        change = clampTo(change, std::abs(dsa) - car->brakeLimit,
                         int64_t{car->accelLimit} - std::abs(dsa));
        change = clampTo(change, braking, std::max(forward, braking));
    } else {
        if (std::abs(int64_t{car->lateralStep}) > kLateralStepMax) car->lateralStep = 0;
        if (std::abs(int64_t{target.lateral} - car->lateral) > kFarOffLine)
            car->speed = std::min(car->speed, kRecoverSpeed);
        change = (car->speed > 0 ? -kOffLineBrake : (car->speed < 0 ? kOffLineBrake : 0)) + dsa;
        if (car->speed + change < kOffLineMinSpeed) change = 0;
    }
    if (car->speed + change < 0) change = -car->speed;
    car->lateralAccel = sat32(requested);
    car->speedStep = sat32(change);

    // 8-9. Yaw and the error left for the next tick.
    if (car->groundSpeed > kYawMinSpeed) {
        const int32_t travel = static_cast<int32_t>(fxAtan2(car->speed, car->lateralStep));
        const int64_t lean = demand * kYawPerDemand / traction;
        car->yawStep = sat32((int64_t{travel} + lean - car->heading) / 3);
    } else {
        car->yawStep = 0;
    }
    car->lineError = sat32(demand);

    // 10. A car that cannot get going is stopped.
    if (!(car->driverFlags & kDrvPitRoad) && car->groundSpeed < kStuckSpeed &&
        int64_t{car->speedStep} * kFactorOne < int64_t{car->accelLimit} * kStuckShare)
        carStopMotion(car);

    // 11. The lateral limits.
    int32_t low = 0;
    int32_t high = 0;
    lateralLimits(car, &low, &high);
    const int64_t next = int64_t{car->lateral} + car->lateralStep + car->lateralAccel / 2;
    if (next < low) {
        car->lateralStep = sat32(int64_t{low} + kLimitInset - car->lateral);
        car->lateralAccel = 0;
    } else if (next > high) {
        car->lateralStep = sat32(int64_t{high} - kLimitInset - car->lateral);
        car->lateralAccel = 0;
    }

    // 12.
    car->wheelRate = worldWheelRate(car->distStep);
}

void driversLinesLoaded() {
    for (int line = 0; line < kLineCount; ++line) {
        const DrivingLineTable* t = lineTable(line);
        const bool real =
            t && t->points.size() > 10 &&
            !(t->points[0] == kLineDefaultPoint && t->points[10] == kLineDefaultPoint);
        ls.present[static_cast<size_t>(line)] = real;
    }
}

bool linePresent(int line) {
    return line >= 0 && line < kLineCount && ls.present[static_cast<size_t>(line)];
}

void setFormFactor(CarRecord* car, int32_t value) {
    car->speedFactor[0] = value;
}

namespace {
int32_t tyreDistance(const CarRecord* car) {
    const int32_t lap = trackLapLength();
    return sat32(int64_t{car->lapsToGo} * (lap / kTyreDistanceUnit) +
                 (int64_t{lap} - car->distance) / kTyreDistanceUnit);
}
} // namespace

void markTyres(CarRecord* car) {
    Extras& e = extras(car);
    e.tyreMark = tyreDistance(car);
    e.warmup = speedway() ? -kWarmupSpeedway : -kWarmupRoad;
}

void tyreWarmupFactor(CarRecord* car) {
    Extras& e = extras(car);
    const int64_t m = std::abs(int64_t{e.tyreMark} - tyreDistance(car));
    const int64_t limit = speedway() ? kWarmupSpanSpeedway : kWarmupSpanRoad;
    const int64_t range = speedway() ? kWarmupSpeedway : kWarmupRoad;
    e.warmup = m > limit
                   ? 0
                   : sat32(m * range / limit + (speedway() ? 0 : kWarmupSpeedway - kWarmupRoad) -
                           kWarmupSpeedway);
}

int32_t circuitMaxStint() {
    const int32_t stint = trackInfo().speedwayLaps[1];
    return stint > 0 ? stint : kStintWhenNone;
}

void fuelLoadFactor(CarRecord* car) {
    const int32_t stint = circuitMaxStint();
    const int64_t b = int64_t{kFactorOne} * car->pitCountdown / stint;
    const int64_t left = kFactorOne - b;
    int32_t fuel = 0;
    if (left <= kFuelNone) {
        fuel = 0;
    } else if (left > kFactorOne - 1) {
        fuel = kFuelFull;
    } else {
        fuel = sat32((kFuelSpan - b) * kFuelFull / kFuelSpan);
    }
    extras(car).fuel = fuel;
}

void repairNeedFactor(CarRecord* car) {
    extras(car).repair = dmgNeedsPit(*car) ? kRepairNeed : 0;
}

int32_t fuelLoadWord(const CarRecord* car) {
    return extras(car).fuel;
}

void resetSpeedFactorExtras(CarRecord* car) {
    car->speedFactor[1] = 0;
    extras(car) = Extras{};
    markTyres(car);
}

int32_t speedFactor(const CarRecord* car) {
    const Extras& e = extras(car);
    return sat32(int64_t{car->speedFactor[0]} + car->speedFactor[1] + e.repair + e.warmup + e.fuel);
}

void cautionFadeStart() {
    ls.fadeTicks = kCautionFadeTicks;
}

void cautionFadeStep() {
    if (ls.fadeTicks > 0) --ls.fadeTicks;
}

int32_t cautionFade() {
    return kFactorOne * ls.fadeTicks / kCautionFadeTicks;
}

void lanesReset() {
    ls = LaneState{};
}
