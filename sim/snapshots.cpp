// SNAPSHOTS - the drawing snapshots of the cars.
//
// Bank A holds every car after the last world step; bank B the cars being
// drawn (halfway between two steps, or the new state). The frame gathers the
// cars near the viewer from bank B inside its held section (no step runs
// meanwhile) and hands them to its object list while it draws; everything
// else runs on the physics task.
#include "sim/snapshots.h"

#include "sim/options.h"
#include "sim/raceservices.h"
#include "sim/track.h"
#include "support/wrap.h"

namespace {

// A car whose lateral position lies beyond this was taken off the track.
constexpr int32_t kTakenOffLateral = -2993999;
// View headings (binary angles off the track's direction): up to 45 degrees
// counts as looking forwards, beyond 135 as looking back.
constexpr uint32_t kLookingForwards = 0x1FFFFFFFu;
constexpr uint32_t kLookingBack = 0x5FFFFFFFu;

struct Snapshots {
    CarSnapshot bankA[kCarSlots]{};
    CarSnapshot bankB[kCarSlots]{};
    CarSnapshot visible[kCarSlots]{};
    int visibleCount = 0;
};

Snapshots sn;

}  // namespace

void snapFill(CarSnapshot* snap, CarRecord* car) {
    snap->car = car;
    snap->model = car->model;
    snap->distance = car->distance;
    snap->lateral = car->lateral;
    snap->bodyHeight = car->bodyHeight;
    snap->heading = car->heading;
    snap->wheelRate = car->wheelRate;
    snap->wheelAngle = car->wheelAngle;
    snap->steerAngle = car->steerAngle;
    snap->damage = car->damage;
}

void snapAll() {
    for (int i = 0; i < raceCarCount(); ++i) snapFill(&sn.bankA[i], raceCar(i));
}

void snapHalfway() {
    const int32_t lap = trackLapLength();
    for (int i = 0; i < raceCarCount(); ++i) {
        const CarSnapshot& a = sn.bankA[i];
        const CarRecord* car = raceCar(i);
        CarSnapshot& b = sn.bankB[i];
        b.distance = wrapIntoLap(wrapAdd(a.distance, trackDistDiff(a.distance, car->distance) / 2), lap);
        b.lateral = wrapHalfway(a.lateral, car->lateral);
        b.bodyHeight = wrapHalfway(a.bodyHeight, car->bodyHeight);
        b.heading = wrapHalfway(a.heading, car->heading);
        b.wheelRate = wrapHalfway(a.wheelRate, car->wheelRate);
        b.wheelAngle = static_cast<uint32_t>(
            wrapHalfway(static_cast<int32_t>(a.wheelAngle), static_cast<int32_t>(car->wheelAngle)));
        b.steerAngle = wrapHalfway(a.steerAngle, car->steerAngle);
        b.damage = car->damage;
    }
}

void snapDrawnAll() {
    for (int i = 0; i < raceCarCount(); ++i) snapFill(&sn.bankB[i], raceCar(i));
}

void snapInitDrawn() {
    for (int i = 0; i < kCarSlots; ++i) {
        sn.bankB[i].car = raceCar(i);
        sn.bankB[i].model = raceCar(i)->model;
    }
}

void snapReset() {
    for (CarSnapshot& s : sn.bankA) s.car = nullptr;
    snapInitDrawn();
}

const CarSnapshot& snapBankA(int slot) { return sn.bankA[slot]; }
const CarSnapshot& snapBankB(int slot) { return sn.bankB[slot]; }

void raceGatherVisibleCars(int32_t a, int32_t h, int32_t range, int external) {
    sn.visibleCount = 0;
    CarRecord* anchor = raceRoots().activeAnchor;
    if (!anchor) return;
    CarRecord* player = raceRoots().player;
    CarRecord* first = anchor;
    for (int guard = 0; first->distance < a && guard < kCarSlots; ++guard) {
        first = first->activeAhead;
        if (first == anchor) break;
    }

    const uint32_t turn = wrapAbs(h);
    const bool forwards = turn <= kLookingForwards;
    const bool backwards = turn > kLookingBack;
    const int32_t frontLimit = getOption(0, OPT_CARS_AHEAD);
    const int32_t rearLimit = getOption(0, OPT_CARS_BEHIND);
    // Per walk: its limit and whether every car counts or only non-wrecks.
    const int32_t aheadLimit = backwards ? rearLimit : frontLimit;
    const bool aheadCountsAll = backwards;
    const int32_t behindLimit = forwards ? rearLimit : frontLimit;
    const bool behindCountsAll = forwards;

    auto append = [](CarRecord* car) {
        if (sn.visibleCount < kCarSlots) sn.visible[sn.visibleCount++] = sn.bankB[car->index];
    };
    int32_t aheadCount = 0;
    if (external) {
        append(first);
    } else if (first != player) {
        append(first);
        if (first->reasonOut != kReasonAccident) ++aheadCount;
    }

    auto walk = [&](bool ahead, int32_t limit, bool countsAll, int32_t count) {
        int guard = 0;
        for (CarRecord* car = ahead ? first->activeAhead : first->activeBehind; car != first && guard < kCarSlots;
             car = ahead ? car->activeAhead : car->activeBehind, ++guard) {
            const int32_t d = ahead ? trackDistDiff(a, car->distance) : trackDistDiff(car->distance, a);
            if (d < 1 || d > range - 1 || count >= limit) return;
            if (!external && car == player) continue;
            append(car);
            if (countsAll || car->reasonOut != kReasonAccident) ++count;
        }
    };
    walk(true, aheadLimit, aheadCountsAll, aheadCount);
    walk(false, behindLimit, behindCountsAll, 0);
}

void raceListVisibleCars() {
    for (int i = 0; i < sn.visibleCount; ++i) {
        CarSnapshot& snap = sn.visible[i];
        if (snap.lateral < kTakenOffLateral) continue;
        WorldPose place{};
        trackToWorldAbove(&place, snap.distance, snap.lateral, snap.bodyHeight);
        WorldPose orientation{};
        orientation.heading = wrapAdd(place.heading, snap.heading);
        trackAddTiltRotated(&orientation, place);
        raceServices().cameras->effectListAddCar(snap, place, orientation);
    }
    sn.visibleCount = 0;
}

int raceVisibleCount() { return sn.visibleCount; }
const CarSnapshot& raceVisibleCar(int index) { return sn.visible[index]; }

void snapModuleReset() { sn = Snapshots{}; }
