// CAUTION - computer drivers under caution.
//
// A car under caution keeps the pace line, or the lane two lanes toward the
// pit side when the pace line is blocked, inside the panic limits. Behind
// a queue car that is really ahead of it (laps and distance) it holds the
// follow distance - 427500 behind the pace car, the formation gap behind
// another car - looking 10 ticks ahead; a queue car more than 3600000 ahead
// is caught up at the car's own pace. Without one it slows toward 80 % of
// the caution speed. No car runs faster than one and a half times the
// caution speed (three quarters of the pace line's speed, at most the pace
// car's cap).
//
// No module state. Physics task.
#include "sim/caution.h"

#include "sim/drivers.h"
#include "sim/lanes.h"
#include "sim/lines.h"
#include "sim/pacecar.h"
#include "sim/pacequeue.h"
#include "sim/track.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kCautionFollow[4] = {58875, 49062, 261250, 99750};
constexpr int32_t kPaceFollow = 427500;
constexpr int32_t kCatchUpGap = 3600000;
constexpr int32_t kLookAhead = 10;
constexpr int32_t kBrake = -213;
constexpr int32_t kGentle = 53;
constexpr int32_t kCautionSide = 2 * kLaneWidth; // the lane toward the pit side

} // namespace

void cautionEnter(CarRecord* car) {
    for (int i = 0; i < 4; ++i) car->followGap[i] = kCautionFollow[i];
    car->driverFlags &= ~kFlagGreenFollowSet;
}

void cautionExit(CarRecord* car) {
    greenFollowGap(car);
}

void driveCaution(CarRecord* car) {
    const int32_t d = car->distance;
    laneSetLimits(car, lineLateralAt(kLineMinPanic, d), lineLateralAt(kLineMaxPanic, d));
    const int32_t side = driversPitSideNegative() ? -kCautionSide : kCautionSide;
    const int lines[2] = {kLinePace, kLinePace};
    const int32_t offsets[2] = {0, side};
    laneReset(0, 2);
    laneScanTraffic(car, 0, 2, lines, offsets);
    const int32_t cautionSpeed = paceCautionSpeed(d, kPaceSpeedCap);
    car->targetSpeed = wrapAdd(cautionSpeed, cautionSpeed / 2);
    const int best = laneBest(car, true, 2, lines);
    applyLaneChoice(car, lines, offsets, 2, best < 0 ? 0 : best);

    const CarRecord* q = car->queueAhead;
    if (q && raceIsAhead(q, car)) {
        const int32_t gap = trackDistDiff(d, q->distance);
        if (gap >= 0 && gap <= kCatchUpGap) {
            const int32_t follow = q == raceRoots().paceCar ? kPaceFollow : car->followGap[2];
            const int32_t change = followSpeedChange(q->distance, d, follow, q->speed, car->speed, kLookAhead);
            if (change < car->laneSpeedCap) car->laneSpeedCap = change;
        }
    } else {
        const int64_t slow = int64_t{cautionSpeed} * 4 / 5;
        car->laneSpeedCap = car->speed > slow ? kBrake : kGentle;
    }
    followDrivingLine(car);
}

void cautionRegisterHandlers() {
    carSetStateHandlers(kStateComputer, kSubCaution, {cautionEnter, driveCaution, cautionExit});
}
