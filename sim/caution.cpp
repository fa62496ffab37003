// CAUTION - computer drivers under caution.
//
// A car under caution keeps the pace line (the main lane), or the lane two
// lanes toward the pit side (the passing lane), inside the panic limits.
// Behind the pace car it follows at 427500, behind another car at its green
// follow distance. Behind a queue car that is really ahead of it (laps and
// distance) and may not be passed, it holds 1.25 times its follow distance,
// looking 10 ticks ahead, no faster than half its acceleration (all of it
// right after the caution is shown, fading over 120 ticks) or, in the
// passing lane, that lane's cap; a queue car more than 3600000 ahead is
// caught up at the car's own pace, and a car more than a lap ahead on the
// road is raced as under green. A car with no such car ahead (it is out of
// order) slows toward 80 % of the caution speed in the passing lane and may
// be passed itself. The first car behind the pace car aims for one and a
// half times the caution speed, at first blended toward the racing line's
// speed. A lane whose line lies outside the safe range and asks for more
// braking than the tyres give is replaced by the safest lane.
//
// No module state (the fade is lanes.cpp's). Physics task.
#include "sim/caution.h"

#include <algorithm>

#include "sim/cardyn.h"
#include "sim/drivers.h"
#include "sim/lanes.h"
#include "sim/lines.h"
#include "sim/pacecar.h"
#include "sim/pacequeue.h"
#include "sim/ringorder.h"
#include "sim/track.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kCautionFollow[4] = {58875, 49062, 261250, 99750};
constexpr int32_t kPaceFollow = 427500;
constexpr int32_t kCatchUpGap = 3600000;
constexpr int32_t kLookAhead = 10;
constexpr int32_t kBrake = -213;
constexpr int32_t kGentle = 53;
constexpr int32_t kPassingSpeed = 5869; // 10 mph
constexpr int32_t kCautionSide = 2 * kLaneWidth; // the lane toward the pit side
constexpr int32_t kPassingLaneReach = kLaneWidth / 2;
constexpr int32_t kUnsafeBrakeShare = 3481;
constexpr int kMainLane = 0;
constexpr int kPassingLane = 1;

// The first car ahead on the road between the panic limits.
const CarRecord* carAheadOnTrack(const CarRecord* car) {
    const CarRecord* a = car->activeAhead;
    for (int n = 0; a && a != car && n < kCarSlots; ++n, a = a->activeAhead) {
        const int32_t low = lineLateralAt(kLineMinPanic, a->distance);
        const int32_t high = lineLateralAt(kLineMaxPanic, a->distance);
        if (a->lateral >= low && a->lateral <= high) return a;
    }
    return nullptr;
}

// More than a lap ahead of the car in caution order; a car outside the
// caution queue counts by its place in the race.
bool lapAhead(const CarRecord* a, const CarRecord* car) {
    if (a->queueState != 0 || car->queueState != 0) {
        const auto& place = racePositionMap();
        return a->lapsToGo < car->lapsToGo &&
               place[static_cast<size_t>(a->index)] < place[static_cast<size_t>(car->index)];
    }
    const int64_t lap = trackLapLength();
    return (int64_t{a->cautionLap} - car->cautionLap) * lap + a->distance - car->distance > lap;
}

} // namespace

void cautionEnter(CarRecord* car) {
    for (int i = 0; i < 4; ++i) car->followGap[i] = kCautionFollow[i];
    car->driverFlags &= ~kFlagGreenFollowSet;
}

void cautionExit(CarRecord* car) {
    car->driverFlags &= ~(kDrvCautionPass | kDrvPassingLane);
    greenFollowGap(car);
}

void driveCaution(CarRecord* car) {
    const int32_t d = car->distance;
    laneSetLimits(car, lineLateralAt(kLineMinPanic, d), lineLateralAt(kLineMaxPanic, d));
    const int32_t side = driversPitSideNegative() ? -kCautionSide : kCautionSide;
    const int lines[2] = {kLinePace, kLinePace};
    const int32_t offsets[2] = {0, side};

    const CarRecord* pace = raceRoots().paceCar;
    const CarRecord* q = car->queueAhead;
    const bool behindPace = q && q == pace;
    if (!behindPace && !(car->driverFlags & kFlagGreenFollowSet)) greenFollowGap(car);
    if (behindPace) car->followGap[2] = kPaceFollow;
    laneReset(0, 2);
    laneScanTraffic(car, 0, 2, lines, offsets);

    const int32_t cautionSpeed = paceCautionSpeed(d, kPaceSpeedCap);
    const int32_t fade = cautionFade();
    car->targetSpeed = -1;
    if (behindPace) {
        const int64_t c = int64_t{cautionSpeed} * 3 / 2;
        car->targetSpeed = static_cast<int32_t>(c + fade * (lineSpeedAt(kLineRace, d) - c) / kFactorOne);
    }

    const int32_t paceLine = lineLateralAt(kLinePace, d);
    const bool passing = side < 0 ? car->lateral < paceLine - kPassingLaneReach : car->lateral > paceLine + kPassingLaneReach;
    if (passing)
        car->driverFlags |= kDrvPassingLane;
    else
        car->driverFlags &= ~kDrvPassingLane;

    const int32_t allowed = car->accelLimit;
    const int32_t passingCap = laneSlot(kPassingLane).speedCap;
    int lane = kMainLane;
    if (q && raceIsAhead(q, car) && !(q->driverFlags & kDrvCautionPass)) {
        car->driverFlags &= ~kDrvCautionPass;
        const CarRecord* ahead = carAheadOnTrack(car);
        if (ahead && lapAhead(ahead, car)) {
            driveGreenRacing(car);
            return;
        }
        const int32_t gap = trackDistDiff(d, q->distance);
        if (gap > kCatchUpGap || gap < 0) {
            if (passing && car->speed > kPassingSpeed) car->accelLimit = wrapSub(std::min(passingCap, allowed), -kBrake);
        } else {
            const int32_t follow = fxMulDiv(car->followGap[2], 5, 4);
            const int32_t hold = followSpeedChange(q->distance, d, follow, q->speed, car->speed, kLookAhead);
            const int32_t half = allowed / 2;
            const int32_t cap = passing ? wrapAdd(passingCap, kBrake) : wrapAdd(half, fxMulDiv(fade, half, kFactorOne));
            car->accelLimit = std::min(hold, cap);
        }
    } else {
        car->accelLimit = int64_t{car->speed} * 5 > int64_t{cautionSpeed} * 4 ? kBrake : kGentle;
        car->driverFlags |= kDrvCautionPass;
        lane = kPassingLane;
    }

    const LaneSlot& chosen = laneSlot(lane);
    const LaneRoom& room = laneRoom();
    const int64_t at = int64_t{chosen.laneLateral} + chosen.laneOffset;
    const bool unsafe = at < room.safeLow || at > room.safeHigh;
    if (unsafe && chosen.speedCap < -fxMulDiv(car->traction, kUnsafeBrakeShare, kFactorOne)) lane = -1;
    applyLaneChoice(car, lines, offsets, 2, lane);
    car->accelLimit = allowed;
    followDrivingLine(car);
}

void cautionRegisterHandlers() {
    carSetStateHandlers(kStateComputer, kSubCaution, {cautionEnter, driveCaution, cautionExit});
}
