// RACELAPS - lap and finish bookkeeping.
//
// Until the full lap accounting exists, this is what a race needs to end:
// each forward crossing of the line counts a lap (`lapsToGo` down by one,
// the lap time into `bestLap` when it is the car's best), except the first
// of a car that started behind the line, which arms it. When the leader has
// run the race distance the flag is out; each car that crosses the line from
// then on has finished (`finished`, `sessionTime` the time it took the
// flag). A car that goes back over the line is disarmed and counts its next
// forward crossing as the return to where it was.
//
// Module state: the race distance and whether the flag is out. Laps and
// times live in the car records, where the race order code reads them.
#include "sim/racelaps.h"

#include "support/wrap.h"

namespace {

struct LapState {
    int32_t laps = 0;
    bool flag = false;
};
LapState lp;

int fieldCount() {
    const int n = carSessionSetup().carCount;
    return n < 0 ? 0 : (n > kCarSlots ? kCarSlots : n);
}

} // namespace

void raceLapsStart(int32_t laps) {
    lp = LapState{laps, false};
    for (int i = 0; i < fieldCount(); ++i) {
        CarRecord* car = raceCar(i);
        car->armed = 0;
        car->lapsToGo = laps;
        car->bestLap = kNoTime;
        car->lineTime = car->prevLineTime = 0;
        car->sessionTime = kNoTime;
        car->finished = 0;
    }
}

void raceLapsCrossedForward(CarRecord& car, int32_t time) {
    if (car.finished) return;
    if (!car.armed) {
        car.armed = 1;
        if (car.prevLineTime == 0 && car.lineTime == 0) {
            car.lineTime = time; // the start: the first lap begins
            car.prevLineTime = time;
            return;
        }
        // Back over the line after reversing across it: no new lap.
        return;
    }
    const int32_t lapTime = wrapSub(time, car.lineTime);
    car.prevLineTime = car.lineTime;
    car.lineTime = time;
    if (lapTime < car.bestLap) car.bestLap = lapTime;
    car.lapsToGo = wrapSub(car.lapsToGo, 1);
    ++car.cautionLap;
    if (lp.flag || car.lapsToGo <= 0) {
        lp.flag = true;
        car.finished = 1;
        car.sessionTime = time;
    }
}

void raceLapsCrossedBackward(CarRecord& car) {
    car.armed = 0;
}

int32_t raceLapsCompleted(const CarRecord& car) {
    return wrapSub(lp.laps, car.lapsToGo);
}

int32_t raceLapsTime(const CarRecord& car) {
    return raceLapsCompleted(car) > 0 ? car.lineTime : 0;
}

bool raceLapsFlagOut() {
    return lp.flag;
}

bool raceLapsAllFlagged() {
    int onTrack = 0;
    for (int i = 0; i < fieldCount(); ++i) {
        const CarRecord* car = raceCar(i);
        if (car->outOfRace) continue;
        ++onTrack;
        if (!car->finished) return false;
    }
    return onTrack > 0 && lp.flag;
}
