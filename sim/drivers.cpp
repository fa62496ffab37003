// DRIVERS - computer drivers: set-up and racing decisions.
//
// Every car in state 2 of the car state table is driven by a computer driver.
// setupComputerDriver gives it, at the start of a session, the nominal grip
// of the circuit's tyres, the engine power, the air's drag and lift divisors
// and its own spread of each from the four ability ranges of its roster slot
// (power, form, drag, and a skill bias that also spreads its follow gaps).
// Each world tick the handler of its sub-state decides which lane to take
// (a driving line and an offset) and how hard it may accelerate, and hands
// the choice to the line follower (lanes.cpp):
//   - green racing (sub-state 6): the best of the racing line and the two
//     passing lines given the traffic, back to the racing line when it is
//     free;
//   - running to the pit box (sub-state 2): the approach, the pit lane, the
//     commit to the box and the hand-over to the stall (sub-state 3); a car
//     that misses its entry races on and comes in on the next lap;
//   - the pit road (sub-state 4): from the box onto the pit line once it is
//     free, down the lane and back to the racing line past the pit exit;
//     under caution it takes its place in the caution queue once out of
//     the pit lane and leaves the pit road 450000 past the lane's end.
// Caution driving is caution.cpp's; a car leaving the pit road under caution
// joins the caution queue. Formation behind the pace car is formation.cpp's.
//
// The pit-area values read here, with the reading written down in
// docs/track-format.md: value 1 the pit-wall line (the wall along the boxes,
// on the far side of the pit lane), value 7 the pit line's lateral in the
// lane, value 10 the pit lane's boundary toward the track.
//
// Module state: the counter that spreads the cars' 15-tick checks.
// Everything runs on the physics task.
#include "sim/drivers.h"

#include <algorithm>
#include <cstdlib>

#include "sim/cardyn.h"
#include "sim/damage.h"
#include "sim/flags.h"
#include "sim/lanes.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/pacecar.h"
#include "sim/pacequeue.h"
#include "sim/session.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

// Set-up.
constexpr int32_t kNeutralAbility = 499;
constexpr int32_t kGripScale = 853;
constexpr int32_t kGripDivisor = 32768;
constexpr int32_t kBasePower = 1353;
constexpr int32_t kPowerConstant = 6824;
constexpr int32_t kDragSpeedway = 44266778;
constexpr int32_t kDragRoad = 46650178;
constexpr int32_t kLiftSpeedway = 15039354;
constexpr int32_t kLiftRoad = 6610084;
constexpr int32_t kAbilitySpread = 409;
constexpr int32_t kFormSpread = 651;
constexpr int32_t kTrimPerPower = -81;
constexpr int32_t kShortStint = 3; // a stint shorter than this runs at full trim
constexpr int32_t kChecksSpread = 15;
constexpr int32_t kFollowSpread = 9812;
constexpr int32_t kGreenFollow[4] = {62800, 54950, 147250, 128250};
constexpr int32_t kFormationFollow[4] = {58875, 49062, 261250, 99750};
constexpr int kTyreDry = 0;
constexpr int kTyreRain = 3;

// Lanes.
constexpr int kGreenLanes = 3;
constexpr int kGreenLines[kGreenLanes] = {kLineRace, kLinePass1, kLinePass2};
constexpr int32_t kGreenOffsets[kGreenLanes] = {0, 0, 0};
constexpr int kApproachLanes = 5;
constexpr int kApproachLines[kApproachLanes] = {kLinePit, kLineRace, kLinePass1, kLinePass2,
                                                kLineHold};
constexpr int32_t kRacingLineError = 255;
constexpr int32_t kRacingLineClear = 380000;
constexpr int32_t kOffsetNudge = 2944;

// The pit lane.
constexpr int32_t kPitEntryLead = 1425000;
constexpr int32_t kPitBrakeShare = 1433;
constexpr int32_t kSlowSpeed = 11739; // 20 mph
constexpr int32_t kApproachFar = 4275000;
constexpr int32_t kCommitReach = 332500;
constexpr int32_t kBoxNear = 95000;
constexpr int32_t kBoxCreep = 11740;
constexpr int32_t kBoxCreepSpan = 8805;
constexpr int32_t kBoxCrawl = 2935;
constexpr int32_t kCommitTicks = 6;
constexpr int32_t kPitLineFast = 3072; // 75 % of the line speed
constexpr int32_t kPitLineFar = 2375000;
constexpr int32_t kPitLineCapFloor = -1108;
constexpr int32_t kPitNear = 360000;
constexpr int32_t kBrakeTicksPace = 90;
constexpr int32_t kBrakeTicks = 45;
constexpr int32_t kEntryClear = 39250;
constexpr int32_t kEntryWall = 19625;
constexpr int32_t kLimitCommitted = 9812;
constexpr int32_t kLimitOpen = 58875;
constexpr int32_t kLineClear = 9812;
constexpr int32_t kCreepSpeed = 1174; // about 2 mph
constexpr int32_t kStandingFollow = 95000;
constexpr int32_t kPitQueueLookAhead = 30;
constexpr int32_t kCautionExitWindow = 450000; // under caution the pit road ends this far past the lane

struct DriverState {
    int32_t checkCounter = kChecksSpread;
};
DriverState ds;

int32_t sat32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool inSpan(int32_t d, int32_t from, int32_t to) {
    return from <= to ? d >= from && d <= to : d >= from || d <= to;
}

// Forward distance from a to b round the lap.
int32_t ahead(int32_t a, int32_t b) {
    const int32_t lap = trackLapLength();
    int64_t d = int64_t{b} - a;
    if (lap > 0) {
        d %= lap;
        if (d < 0) d += lap;
    }
    return sat32(d);
}

int32_t wrapLap(int64_t d) {
    const int64_t lap = trackLapLength();
    if (lap <= 0) return sat32(d);
    d %= lap;
    return static_cast<int32_t>(d < 0 ? d + lap : d);
}

int32_t pitValue(const CarRecord* car, int value) {
    return trackPitArea(car->pitArea).value[value];
}

int32_t pitWall(const CarRecord* car) {
    return pitValue(car, PitAreaValue::kWall);
}
int32_t pitRoadEntry(const CarRecord* car) {
    return pitValue(car, PitAreaValue::kRoadEntry);
}
int32_t pitLaneStart(const CarRecord* car) {
    return pitValue(car, PitAreaValue::kLaneStart);
}
int32_t pitLaneEnd(const CarRecord* car) {
    return pitValue(car, PitAreaValue::kLaneEnd);
}
int32_t pitRoadExit(const CarRecord* car) {
    return pitValue(car, PitAreaValue::kRoadExit);
}
int32_t pitLaneEdge(const CarRecord* car) {
    return pitValue(car, PitAreaValue::kLaneEdge);
}

bool onOrToLine(const CarRecord* car, int line) {
    if (car->driverFlags & kDrvLineChange) return car->lineChange[2] == line;
    return car->lineMode == line;
}

int32_t stoppingDistance(int32_t speed, int32_t decel) {
    if (decel <= 0) return INT32_MAX;
    return sat32(int64_t{speed} * speed / (2 * int64_t{decel}));
}

// The speed change toward the box: brake at a quarter of the traction once
// stopping at half of it would no longer fit, else accelerate at traction.
int32_t boxBrakingPlan(const CarRecord* car, int32_t share) {
    const int32_t remaining = ahead(car->distance, car->pitCentre);
    const int32_t decel = fxMulDiv(car->traction, share, kFactorOne);
    if (stoppingDistance(car->speed, decel) > remaining) return -car->traction / 4;
    return car->traction;
}

void racingLimits(const CarRecord* car, int32_t* low, int32_t* high) {
    const int32_t d = car->distance;
    *low = lineLateralAt(kLineMinRace, d);
    *high = lineLateralAt(kLineMaxRace, d);
}

void panicLimits(const CarRecord* car, int32_t* low, int32_t* high) {
    *low = lineLateralAt(kLineMinPanic, car->distance);
    *high = lineLateralAt(kLineMaxPanic, car->distance);
}

void setFollowGap(CarRecord* car, const int32_t set[4]) {
    for (int i = 0; i < 4; ++i) car->followGap[i] = set[i];
}


// The lane whose lateral lies nearest the car inside the safe range.
int seekSafeLane(const CarRecord* car, int count) {
    const LaneRoom& r = laneRoom();
    int best = -1;
    int64_t bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const LaneSlot& s = laneSlot(i);
        const int64_t at = int64_t{s.laneLateral} + s.laneOffset;
        const int64_t d = at < r.safeLow ? r.safeLow - at : (at > r.safeHigh ? at - r.safeHigh : 0);
        const int64_t near = std::abs(at - car->lateral) + 4 * d;
        if (best < 0 || near < bestDistance) {
            best = i;
            bestDistance = near;
        }
    }
    return best;
}

// How far a sought lane moves sideways to lie in the safe range (the middle
// of it when the cars on both sides leave less than none), never beyond the
// hard limits: a car with no lane clear beside another car, as where a
// passing line closes on the racing line at the outside of a turn, keeps
// its distance from it instead of following the line into it.
int32_t safeLaneShift(const LaneSlot& s) {
    const LaneRoom& r = laneRoom();
    const int64_t at = int64_t{s.laneLateral} + s.laneOffset;
    int64_t to = r.safeLow <= r.safeHigh ? std::clamp<int64_t>(at, r.safeLow, r.safeHigh)
                                         : (int64_t{r.safeLow} + r.safeHigh) / 2;
    if (r.hardLow <= r.hardHigh) to = std::clamp<int64_t>(to, r.hardLow, r.hardHigh);
    return sat32(to - at);
}

// A car out of the pit lane, placed in the caution queue ahead on the road
// of the car it queues behind: it runs at the pace car's speed until that
// car is by.
bool queuedAheadOfQueueCar(const CarRecord* car) {
    const CarRecord* q = car->queueAhead;
    return flagCautionActive() && (car->driverFlags & kDrvJoinsQueue) && !pitInPitLane(car) && q &&
           q != raceRoots().paceCar && trackDistDiff(q->distance, car->distance) > 0;
}

int32_t paceSpeed() {
    const CarRecord* p = raceRoots().paceCar;
    return p ? std::max(p->speed, 0) : -1;
}

void pitStallHandOver(CarRecord* car) {
    car->driverFlags &= ~kDrvCommitted;
    setCarState(car, kStateComputer, kSubPitStall);
    if (car->update) car->update(car);
}

// On the pit line in the pit lane: the line itself while fast and far from
// the box, else the entry lane beside it.
void drivePitLane(CarRecord* car) {
    const PitLaneLimits lim = pitLaneLimits(car);
    laneSetLimits(car, lim.low, lim.high);
    laneReset(0, 2);
    const int lines[2] = {kLinePit, kLinePit};
    const int32_t offsets[2] = {0, lim.entryOffset};
    laneScanTraffic(car, 0, 2, lines, offsets);
    const int32_t lineSpeed = lineSpeedAt(kLinePit, car->distance);
    const bool fast = int64_t{car->speed} * kFactorOne > int64_t{lineSpeed} * kPitLineFast;
    const bool far = ahead(car->distance, car->pitCentre) > kPitLineFar;
    const int lane = fast && far && laneSlot(0).speedCap >= kPitLineCapFloor ? 0 : 1;
    car->targetSpeed = -1;
    applyLaneChoice(car, lines, offsets, 2, lane);
    car->laneSpeedCap = std::min(car->laneSpeedCap, boxBrakingPlan(car, kFactorOne / 2));
    // Still in the caution queue on the way to its box, the car keeps a
    // quarter more than its follow distance to the queue car ahead.
    const CarRecord* q = car->queueAhead;
    if (flagCautionActive() && car->queueState == kQueueIn && q && q != car)
        car->laneSpeedCap = std::min(car->laneSpeedCap,
                                     followSpeedChange(q->distance, car->distance, fxMulDiv(car->followGap[2], 5, 4),
                                                       q->speed, car->speed, kPitQueueLookAhead));
    followDrivingLine(car);
}

// The approach: the pit line when it is taken already, else one lane at a
// time toward the pit side while the lanes stay clear.
void driveApproach(CarRecord* car) {
    int32_t low = 0;
    int32_t high = 0;
    panicLimits(car, &low, &high);
    laneSetLimits(car, low, high);
    const int32_t plan = boxBrakingPlan(car, kPitBrakeShare);
    if (onOrToLine(car, kLinePit)) {
        const int lines[1] = {kLinePit};
        const int32_t offsets[1] = {0};
        laneReset(0, 1);
        laneScanTraffic(car, 0, 1, lines, offsets);
        car->laneSpeedCap = std::min(laneSlot(0).speedCap, plan);
        followDrivingLine(car);
        return;
    }
    int lines[kApproachLanes];
    int32_t offsets[kApproachLanes] = {};
    std::copy(std::begin(kApproachLines), std::end(kApproachLines), lines);
    laneReset(0, kApproachLanes);
    laneScanTraffic(car, 0, kApproachLanes, lines, offsets);
    // Walk from the car's lateral toward the pit side, the pit line last.
    const bool negative = driversPitSideNegative();
    const LaneRoom& r = laneRoom();
    int chosen = -1;
    int32_t from = car->lateral;
    for (int step = 0; step < kApproachLanes; ++step) {
        int next = -1;
        int32_t nextAt = 0;
        for (int i = 0; i < kApproachLanes; ++i) {
            if (lines[i] == kLineHold || !linePresent(lines[i])) continue;
            const int32_t at = laneSlot(i).laneLateral;
            const bool towardPit = negative ? at < from : at > from;
            if (!towardPit && i != 0) continue;
            if (next < 0 || (negative ? at > nextAt : at < nextAt)) {
                next = i;
                nextAt = at;
            }
        }
        if (next < 0) break;
        const bool clear = nextAt >= r.safeLow && nextAt <= r.safeHigh && nextAt >= r.rearLow &&
                           nextAt <= r.rearHigh;
        if (!clear) break;
        chosen = next;
        if (next == 0) break;
        from = nextAt;
    }
    if (chosen < 0) {
        driveGreenRacing(car);
        return;
    }
    if (!onOrToLine(car, lines[chosen]))
        startLineChange(car, lines[chosen], laneSlot(chosen).laneLateral, 0, -1);
    car->laneSpeedCap = std::min(laneSlot(chosen).speedCap, plan);
    followDrivingLine(car);
}

} // namespace

void greenFollowGap(CarRecord* car) {
    const CarAbilityRange& r = carSessionSetup().ability[car->index % kCarSlots][3];
    for (int i = 0; i < 4; ++i)
        car->followGap[i] = kGreenFollow[i] + (driverAbilityDraw(r.lo, r.hi) - kNeutralAbility) *
                                                  kFollowSpread / kNeutralAbility;
    car->driverFlags |= kFlagGreenFollowSet;
}

int32_t driverAbilityDraw(int32_t low, int32_t high) {
    if (high <= low) return low;
    const uint32_t span = static_cast<uint32_t>(int64_t{high} - low);
    return sat32(int64_t{low} + (fxRandom() & 0x7FFFFFFFu) % span);
}

void setSpeedTrim(CarRecord* car, int32_t fraction) {
    const int64_t power = car->driverParam[1];
    const int64_t full = power * kTrimPerPower / kFactorOne;
    const int64_t share = std::clamp<int64_t>(kFactorOne - fraction, 0, kFactorOne);
    int64_t trim = full * share / kFactorOne - dmgDragAll(*car);
    const int64_t half = std::abs(power) / 2;
    trim = std::clamp(trim, -half, half);
    car->speedTrim = sat32(trim);
}

void driverLineCrossed(CarRecord* car) {
    fuelLoadFactor(car);
    const int32_t share = car->pitInterval < kShortStint
                              ? 0
                              : wrapSub(kFactorOne, fxMulDiv(kFactorOne, car->pitCountdown, circuitMaxStint()));
    setSpeedTrim(car, share);
}

void setupComputerDriver(CarRecord* car) {
    car->yawStep = car->distStep = car->speed = car->speedStep = 0;
    car->lineError = car->lateralStep = car->lateralAccel = 0;
    car->arcScale = car->arcInverse = kFactorOne;
    car->arcCentripetal = 0;

    const TrackInfoValues& info = trackInfo();
    const bool speedway = info.speedway != 0;
    const bool rain = getOption(0, OPT_RAIN) != 0;
    const int64_t tyre = info.tyreRear[rain ? 4 + kTyreRain : kTyreDry];
    int64_t grip = tyre * kGripScale / kGripDivisor;
    int64_t power = kBasePower;
    int64_t drag = speedway ? kDragSpeedway : kDragRoad;
    const int64_t p = driversSpeedPercent();
    if (p > 100) {
        grip = grip * (2 * p - 100) / 100;
        power = power * ((p - 100) * 100 / 3 + 10000) / 10000;
    } else if (p < 100 && speedway) {
        power = power * (10000 - (10000 - 100 * p) / 8) / 10000;
    }

    const CarAbilityRange* ability = carSessionSetup().ability[car->index % kCarSlots];
    const int64_t r1 = driverAbilityDraw(ability[0].lo, ability[0].hi);
    const int64_t r2 = driverAbilityDraw(ability[1].lo, ability[1].hi);
    const int64_t r3 = driverAbilityDraw(ability[2].lo, ability[2].hi);
    const int64_t r4 = driverAbilityDraw(ability[3].lo, ability[3].hi);
    car->skillBias = sat32((r4 - kNeutralAbility) * 100 / kNeutralAbility);
    power += (r1 - kNeutralAbility) * (power * kAbilitySpread / kFactorOne) / kNeutralAbility;
    drag += (r3 - kNeutralAbility) * (drag * kAbilitySpread / kFactorOne) / kNeutralAbility;
    setFormFactor(car, sat32((r2 - kNeutralAbility) * kFormSpread / kNeutralAbility + kFactorOne));

    car->driverParam[0] = sat32(grip);
    car->driverParam[1] = sat32(power);
    car->driverParam[2] = kPowerConstant;
    car->driverParam[3] = sat32(drag);
    car->driverParam[4] = speedway ? kLiftSpeedway : kLiftRoad;

    resetSpeedFactorExtras(car);
    setSpeedTrim(car, 0);
    car->accelLimit = wrapAdd(car->driverParam[1], car->speedTrim);
    car->brakeLimit = car->driverParam[2];
    car->draftDrag = car->draftDragFactor = car->draftPush = car->draftPushFactor = 0;
    car->mistakeCountdown = 0;
    car->mistakeCheck = ds.checkCounter;
    ds.checkCounter = ds.checkCounter > 1 ? ds.checkCounter - 1 : kChecksSpread;

    car->lineMode = kLineRace;
    car->lineOffset = 0;
    for (int32_t& w : car->lineChange) w = 0;
    car->stopTicks = 0;
    car->targetSpeed = -1;
    car->laneSpeedCap = kLaneNoCap;
    car->driverFlags &= ~(kDrvLineChange | kDrvLaneDirect | kDrvCommitted | kDrvMistake);
    const bool formation = carSessionSetup().sessionType == 5 && session().paceLap != 0; // a rolling start
    if (formation) {
        setFollowGap(car, kFormationFollow);
        car->driverFlags &= ~kFlagGreenFollowSet;
    } else {
        greenFollowGap(car);
    }
}

void applyLaneChoice(CarRecord* car, const int* lines, const int32_t* offsets, int count,
                     int index) {
    const bool seek = index < 0;
    if (seek) index = seekSafeLane(car, count);
    if (index < 0 || index >= count) {
        car->laneSpeedCap = car->accelLimit;
        return;
    }
    const LaneSlot& s = laneSlot(index);
    const int line = lines[index];
    const int32_t offset = seek && line != kLineHold ? wrapAdd(offsets[index], safeLaneShift(s)) : offsets[index];
    if (line == kLineHold) {
        if (!(car->driverFlags & kDrvLineChange))
            car->lineOffset = wrapSub(car->lateral, lineLateralAt(car->lineMode, car->distance));
    } else {
        // A lane on the line the car is on, or changing to, only moves its
        // offset: a small move is taken at once, a running change is
        // retargeted, so a lane whose offset follows the road never restarts.
        const bool changing = (car->driverFlags & kDrvLineChange) != 0;
        const int32_t heldOffset = changing ? car->lineChange[3] : car->lineOffset;
        const bool sameLine = (changing ? car->lineChange[2] : car->lineMode) == line;
        const bool near = std::abs(int64_t{offset} - heldOffset) <= kOffsetNudge;
        if (sameLine && near && !(car->driverFlags & kDrvLaneDirect)) {
            if (changing)
                car->lineChange[3] = offset;
            else
                car->lineOffset = offset;
        } else if (!sameLine || offset != heldOffset || (car->driverFlags & kDrvLaneDirect)) {
            startLineChange(car, line, s.laneLateral, offset, -1);
            car->driverFlags &= ~kDrvLaneDirect;
        }
    }
    car->laneSpeedCap = std::min(s.speedCap, car->accelLimit);
    car->laneIndex = index;
    car->laneOffset = offset;
}

void driveGreenRacing(CarRecord* car) {
    int32_t low = 0;
    int32_t high = 0;
    racingLimits(car, &low, &high);
    if (car->driverFlags & kDrvOutOfLimits) {
        if (car->lateral >= low && car->lateral <= high)
            car->driverFlags &= ~kDrvOutOfLimits;
        else
            panicLimits(car, &low, &high);
    }
    laneSetLimits(car, low, high);
    laneReset(0, kGreenLanes);
    laneScanTraffic(car, 0, kGreenLanes, kGreenLines, kGreenOffsets);
    int lane = laneBest(car, true, kGreenLanes, kGreenLines);

    const LaneRoom& r = laneRoom();
    const int32_t racing = lineLateralAt(kLineRace, car->distance);
    const bool inside =
        racing >= r.safeLow && racing <= r.safeHigh && racing >= r.rearLow && racing <= r.rearHigh;
    const bool near = std::abs(int64_t{car->lateral} - racing) < kLaneWidth &&
                      std::abs(car->lineError) < kRacingLineError;
    if (inside && (near || car->lineMode == kLineRace)) {
        const LaneSlot& s0 = laneSlot(0);
        const bool blocked = s0.carCount > 0 && s0.cars[0].gap < kRacingLineClear;
        if (!blocked) lane = 0;
    }
    car->targetSpeed = -1;
    applyLaneChoice(car, kGreenLines, kGreenOffsets, kGreenLanes, lane);
    car->laneSpeedCap = std::min(car->laneSpeedCap, laneInPathCap(car));
    followDrivingLine(car);
}

void driveComputerCar(CarRecord* car) {
    const int32_t d = car->distance;
    const int32_t a = pitEntryPoint(car);
    const int32_t b = wrapLap(int64_t{a} - brakingDistance(car));
    const bool inLane = driverInPitLane(car);
    const bool pastA = inSpan(d, a, pitLaneStart(car)) && d != a;
    if (inLane) {
        car->driverFlags &= ~(kDrvMissedPit | kDrvPitApproach);
    } else if (((car->driverFlags & kDrvPitApproach) || inSpan(d, b, a)) &&
               !(car->driverFlags & kDrvPitRoad)) {
        if (pastA && !onOrToLine(car, kLinePit))
            car->driverFlags |= kDrvMissedPit;
        else
            car->driverFlags |= kDrvPitApproach;
    }

    const int32_t toBox = ahead(d, car->pitCentre);
    const int32_t pastBox = ahead(car->pitCentre, d);
    if ((car->driverFlags & kDrvCommitted) && pastBox < kBoxNear) {
        pitStallHandOver(car);
        return;
    }
    const bool onPitLine = car->lineMode == kLinePit && onOrToLine(car, kLinePit);
    if ((car->driverFlags & kDrvCommitted) || (inLane && onPitLine && toBox < kCommitReach)) {
        if (!(car->driverFlags & kDrvCommitted)) {
            const int32_t pitLine = lineLateralAt(kLinePit, d);
            car->lineMode = kLinePit;
            car->lineOffset = wrapSub(car->lateral, pitLine);
            startLineChange(car, kLinePit, pitLine, wrapSub(pitWall(car), pitLine), kCommitTicks);
            car->driverFlags |= kDrvCommitted;
        }
        if (toBox > kBoxNear)
            car->targetSpeed = kBoxCreep;
        else
            car->targetSpeed = sat32(int64_t{toBox} * kBoxCreepSpan / kBoxNear + kBoxCrawl);
        car->laneSpeedCap = car->traction;
        followDrivingLine(car);
        return;
    }
    if (inLane) {
        drivePitLane(car);
        return;
    }
    const bool missedAndPast = (car->driverFlags & kDrvMissedPit) && pastA;
    if (ahead(d, b) > kApproachFar && !(car->driverFlags & kDrvPitApproach)) {
        // Far from the entry again: a missed entry is tried once more.
        car->driverFlags &= ~kDrvMissedPit;
        driveGreenRacing(car);
        return;
    }
    if (missedAndPast) {
        car->driverFlags &= ~kDrvPitApproach;
        driveGreenRacing(car);
        return;
    }
    car->targetSpeed = -1;
    driveApproach(car);
}

void drivePitRoad(CarRecord* car) {
    const int32_t d = car->distance;
    const bool pace = carInState(car, kStatePaceCar) != 0;
    const bool caution = flagCautionActive();
    const bool inLane = driverInPitLane(car);
    car->driverFlags |= kDrvPitRoad;
    if (!pace) {
        // Out of the pit lane under caution the car takes its place in the
        // queue once it can (a car still waiting to join races on as under
        // green and is caught at the line).
        if (!caution)
            car->driverFlags &= ~kDrvJoinsQueue;
        else if (!pitInPitLane(car) && paceOnTrack() && !(car->driverFlags & kDrvJoinsQueue)) {
            paceQueueInsert(car);
            if (car->queueState == kQueueIn) car->driverFlags |= kDrvJoinsQueue;
        }
    }
    // Under caution the pit road ends a short way past the pit lane.
    const int32_t laneEnd = pitLaneEnd(car);
    const bool pastWindow = caution && ahead(laneEnd, pitRoadExit(car)) > kCautionExitWindow &&
                            inSpan(d, wrapLap(int64_t{laneEnd} + kCautionExitWindow + 1), pitRoadExit(car));
    if (!inSpan(d, car->pitStart, pitRoadExit(car)) || pastWindow) {
        // Past the pit exit: back to the racing line, inside the panic limits
        // until the racing limits are reached.
        car->driverFlags &= ~kDrvPitRoad;
        car->driverFlags |= kDrvOutOfLimits;
        if (pace) {
            // The pace car paces from here.
            startLineChange(car, kLinePace, lineLateralAt(kLinePace, d), 0, -1);
            setCarState(car, kStatePaceCar, kSubCaution);
        } else {
            startLineChange(car, kLineRace, lineLateralAt(kLineRace, d), 0, -1);
            setCarState(car, kStateComputer, (car->driverFlags & kDrvJoinsQueue) ? kSubCaution : kSubGreen);
        }
        if (car->update) car->update(car);
        return;
    }
    const PitLaneLimits lim = pitLaneLimits(car);
    int32_t low = lim.low;
    int32_t high = lim.high;
    if (!inLane) {
        int32_t panicLow = 0;
        int32_t panicHigh = 0;
        panicLimits(car, &panicLow, &panicHigh);
        low = std::min(low, panicLow);
        high = std::max(high, panicHigh);
    }
    laneSetLimits(car, low, high);
    const bool standing = inLane && car->speed < kCreepSpeed;
    const int32_t follow = car->followGap[2];
    if (standing) car->followGap[2] = kStandingFollow;
    const int lines[2] = {kLinePit, kLinePit};
    const int32_t offsets[2] = {0, lim.entryOffset};
    laneReset(0, 2);
    laneScanTraffic(car, 0, 2, lines, offsets);
    car->followGap[2] = follow;
    if (!pace) car->targetSpeed = queuedAheadOfQueueCar(car) ? paceSpeed() : -1; // the pace car keeps its own
    if (standing) {
        // Wait in the box while the pit line beside it is taken.
        const LaneRoom& r = laneRoom();
        const int32_t exitLane = laneSlot(0).laneLateral;
        const bool free = exitLane >= r.safeLow && exitLane <= r.safeHigh &&
                          exitLane >= r.rearLow && exitLane <= r.rearHigh;
        if (!free) {
            carStopMotion(car);
            return;
        }
    }
    applyLaneChoice(car, lines, offsets, 2, 0);
    followDrivingLine(car);
}

void driversRegisterHandlers() {
    carSetStateHandlers(kStateComputer, kSubGreen, {nullptr, driveGreenRacing, nullptr});
    carSetStateHandlers(kStateComputer, kSubPitBound, {nullptr, driveComputerCar, nullptr});
    carSetStateHandlers(kStateComputer, kSubPitRoad, {nullptr, drivePitRoad, nullptr});
}

bool driversPitSideNegative() {
    const TrackPitArea& p = trackInfo().pit[0];
    return lineLateralAt(kLineRace, p.value[1]) > p.value[6];
}

PitLaneLimits pitLaneLimits(const CarRecord* car) {
    const int64_t w = pitWall(car);
    const int64_t e = pitLaneEdge(car);
    const int64_t l = lineLateralAt(kLinePit, car->distance);
    const int64_t c = car->followGap[0];
    const bool committed = (car->driverFlags & kDrvCommitted) != 0;
    PitLaneLimits out{};
    if (driversPitSideNegative()) {
        out.entryOffset = sat32(std::max(-c - kEntryClear, w + c - l + kEntryWall));
        out.low = sat32(w - (committed ? kLimitCommitted : kLimitOpen));
        out.high = sat32(std::max(e, l + kLineClear));
    } else {
        out.entryOffset = sat32(std::min(c + kEntryClear, w - c - l - kEntryWall));
        out.low = sat32(std::min(e, l - kLineClear));
        out.high = sat32(w + (committed ? kLimitCommitted : kLimitOpen));
    }
    return out;
}

bool driverInPitLane(const CarRecord* car) {
    return inSpan(car->distance, pitRoadEntry(car), pitRoadExit(car)) && onOrToLine(car, kLinePit);
}

bool driverNearPitLane(const CarRecord* car, int32_t within) {
    return driverInPitLane(car) || ahead(car->distance, pitRoadEntry(car)) < within;
}

void lateralLimits(const CarRecord* car, int32_t* low, int32_t* high) {
    if (driverInPitLane(car)) {
        const PitLaneLimits lim = pitLaneLimits(car);
        *low = lim.low;
        *high = lim.high;
        return;
    }
    panicLimits(car, low, high);
    const bool nearEntry = ahead(car->distance, pitRoadEntry(car)) < kPitNear;
    const bool nearExit = ahead(pitRoadExit(car), car->distance) < kPitNear;
    if (nearEntry || nearExit) {
        if (driversPitSideNegative())
            *low = pitWall(car);
        else
            *high = pitWall(car);
    }
}

int32_t pitEntryPoint(const CarRecord* car) {
    const int32_t start = pitRoadEntry(car);
    int32_t point = wrapLap(int64_t{start} - kPitEntryLead);
    if (car->speed > kSlowSpeed) {
        const int32_t decel = fxMulDiv(car->traction, kPitBrakeShare, kFactorOne);
        const int32_t braking =
            wrapLap(int64_t{pitLaneStart(car)} - stoppingDistance(car->speed, decel));
        if (ahead(braking, start) > ahead(point, start)) point = braking;
    }
    return point;
}

int32_t brakingDistance(const CarRecord* car) {
    const int64_t ticks = carInState(car, kStatePaceCar) ? kBrakeTicksPace : kBrakeTicks;
    return sat32(int64_t{car->speed} * ticks * car->arcInverse / kFactorOne);
}

void driversReset() {
    ds = DriverState{};
}
