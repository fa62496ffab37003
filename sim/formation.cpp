// FORMATION - the rolling start.
//
// With the Pace Lap option the race starts behind the pace car: the grid's
// columns are chains through the cars' queueAhead links, each column's first
// car behind the pace car. A car holds its follow distance to the car ahead
// in its column (the column's first car its grid distance to the pace car),
// looking 10 ticks ahead, on the pace line at its grid column's offset. Once
// the first column's leader is half a lap from the grid the pace lap is
// over: the pace car is called in and the cars take their green follow gaps.
// The green flag (shown once the pace car has pulled off, world.cpp) puts
// the cars into green racing; a column leader whose pace car has released
// the field already runs free. Without the Pace Lap option a grid car stands
// still for its standing start.
//
// Module state: the columns' first car, last cars and gaps to the pace car,
// and the pace-lap latch, one set per grid. Physics task.
#include "sim/formation.h"

#include <algorithm>

#include "sim/drivers.h"
#include "sim/lanes.h"
#include "sim/lines.h"
#include "sim/pacecar.h"
#include "sim/session.h"
#include "sim/track.h"
#include "support/wrap.h"

namespace {

constexpr int kColumns = 3;
constexpr int32_t kLookAhead = 10;

struct FormationState {
    CarRecord* columnTail[kColumns] = {};
    int32_t leaderGap[kColumns] = {}; // each column's first car to the pace car
    const CarRecord* leader = nullptr; // the first column's first car
    bool paceLapOver = false;
};
FormationState fs;

// The first column's leader has passed the point half a lap from the grid
// (and is less than a quarter lap beyond it).
bool leaderPastHalfLap() {
    const CarRecord* head = fs.leader;
    const int32_t lap = trackLapLength();
    if (!head || lap <= 0) return false;
    const int32_t half = static_cast<int32_t>((int64_t{raceGridFront()} + lap / 2) % lap);
    const int32_t past = trackDistDiff(half, head->distance);
    return past >= 0 && past < lap / 4;
}

} // namespace

void formationReset() {
    fs = FormationState{};
}

void formationJoinColumn(CarRecord* car, int column) {
    column = std::clamp(column, 0, kColumns - 1);
    CarRecord* ahead = fs.columnTail[column] ? fs.columnTail[column] : raceRoots().paceCar;
    if (!fs.columnTail[column]) {
        // The column's first car keeps its place on the grid's front: a
        // column further out stands a little further back.
        fs.leaderGap[column] = wrapAdd(kPaceAheadOfGrid, trackDistDiff(car->distance, raceGridFront()));
    }
    car->queueAhead = ahead;
    car->queueBehind = nullptr;
    if (column == 0 && !fs.columnTail[0]) fs.leader = car;
    fs.columnTail[column] = car;
}

void driveFormation(CarRecord* car) {
    if (!session().paceLap) return;
    if (!fs.paceLapOver && leaderPastHalfLap()) {
        fs.paceLapOver = true;
        paceCallIn();
    }
    if (fs.paceLapOver && !(car->driverFlags & kFlagGreenFollowSet)) greenFollowGap(car);

    const int32_t d = car->distance;
    laneSetLimits(car, lineLateralAt(kLineMinPanic, d), lineLateralAt(kLineMaxPanic, d));
    const CarRecord* pace = raceRoots().paceCar;
    const CarRecord* ahead = car->queueAhead;
    const int column = static_cast<int>((car->driverFlags >> kFlagGridColumnShift) & 3u) % kColumns;
    car->laneSpeedCap = car->accelLimit;
    const auto hold = [&](const CarRecord* a, int32_t follow) {
        const int32_t change = followSpeedChange(a->distance, d, follow, a->speed, car->speed, kLookAhead);
        car->laneSpeedCap = std::min(car->laneSpeedCap, change);
    };
    // The car ahead in the column, and the pace car itself until it has
    // released the field: a car ahead that passed it is not followed past.
    if (ahead && ahead != pace && !ahead->outOfRace) hold(ahead, car->followGap[2]);
    if (pace && !pace->outOfRace && !paceReleased()) hold(pace, fs.leaderGap[column]);
    car->targetSpeed = -1;
    car->lineMode = kLinePace;
    followDrivingLine(car);
}

void formationRegisterHandlers() {
    carSetStateHandlers(kStateComputer, kSubGrid, {nullptr, driveFormation, nullptr});
}
