// A field of cars for tests and tools: each car holds a driving line at a
// set speed, laps are counted at the line, and the cars start in single file
// behind the line. The game's own controllers and lap accounting replace all
// of this; it only gives a session moving cars before they exist.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "sim/car.h"
#include "sim/collide.h"
#include "sim/lines.h"
#include "sim/ringorder.h"
#include "sim/track.h"
#include "sim/world.h"
#include "sim/worldstep.h"

// The plain controller: the car's `targetSpeed` along the race line (offset
// by `lineOffset`), steering straight onto the line's lateral ahead.
inline void plainDriverUpdate(CarRecord* car) {
    car->speed = car->targetSpeed;
    car->speedStep = 0;
    const int32_t lap = trackLapLength();
    int32_t ahead = car->distance + car->speed;
    if (lap > 0 && ahead >= lap) ahead -= lap;
    const int32_t target = lineLateralAt(kLineRace, ahead) + car->lineOffset;
    car->lateralStep = target - car->lateral;
    car->lateralAccel = 0;
    car->yawStep = 0;
}

// Lap counting for the plain field: the first forward crossing after the
// car was placed, or after it went back over the line, only arms the car.
class PlainField : public WorldParts {
public:
    std::array<int32_t, kCarSlots> laps{};

    void lineCrossedForward(CarRecord& car, int32_t) override {
        if (!car.armed) {
            car.armed = 1;
            return;
        }
        ++laps[static_cast<size_t>(car.index)];
        --car.lapsToGo;
        ++car.cautionLap;
    }
    void lineCrossedBackward(CarRecord& car) override { car.armed = 0; }
    // The player's car is driven like the others.
    int32_t playerTrackDistance(const CarRecord& player) override {
        const int32_t lap = trackLapLength();
        int32_t d = player.distance + player.prevSpeed;
        if (lap > 0 && d >= lap) d -= lap;
        if (lap > 0 && d < 0) d += lap;
        return d;
    }
};

// Links every car of the session into the road ring in distance order.
inline void plainLinkRoadRing(int count) {
    CarRecord* sorted[kCarSlots] = {};
    for (int i = 0; i < count; ++i) {
        CarRecord* car = raceCar(i);
        int j = i;
        for (; j > 0 && sorted[j - 1]->distance > car->distance; --j) sorted[j] = sorted[j - 1];
        sorted[j] = car;
    }
    for (int i = 0; i < count; ++i) {
        sorted[i]->roadAhead = sorted[(i + 1) % count];
        sorted[i]->roadBehind = sorted[(i + count - 1) % count];
    }
    raceRoots().roadHead = sorted[0];
}

// A race of `cars` cars (slots 1..cars, the player in slot 1; the pace car
// off the track) in single file `spacing` apart behind the line. Car k runs
// at baseSpeed + (k - 1) x speedSpread, so the cars behind catch up and pass
// through the cars ahead: the car-to-car pass is held off.
inline void plainPlaceField(int cars, int32_t raceLaps, int32_t spacing, int32_t baseSpeed, int32_t speedSpread) {
    carResetModule();
    CarSessionSetup& setup = carSessionSetup();
    setup.carCount = cars + 1;
    setup.playerSlot = 1;
    setup.sessionType = 5;
    raceInitCars(); // resets the collisions' bookkeeping
    collSuspendCarCollisions(INT32_MAX);
    for (int state : {static_cast<int>(kStateComputer), static_cast<int>(kStatePlayer)})
        carSetStateHandlers(state, kSubGreen, {nullptr, plainDriverUpdate, nullptr});

    const int32_t lap = trackLapLength();
    raceRemoveCar(kPaceCarSlot);
    RaceRoots& roots = raceRoots();
    CarRecord* prev = nullptr;
    for (int k = 1; k <= cars; ++k) {
        CarRecord* car = raceCar(k);
        setCarState(car, k == 1 ? kStatePlayer : kStateComputer, kSubGreen);
        const int32_t distance = lap - k * spacing;
        raceCarPlace(car, distance, lineLateralAt(kLineRace, distance));
        car->armed = 0;
        car->lapsToGo = raceLaps;
        car->targetSpeed = baseSpeed + (k - 1) * speedSpread;
        car->pitInterval = 20;
        car->racePrev = prev;
        if (prev) prev->raceNext = car;
        prev = car;
    }
    roots.leader = roots.timingHead = raceCar(1);
    plainLinkRoadRing(cars + 1);
    raceRebuildActiveRing();
    raceRecordOrder();
    raceClockReset();
    raceSessionInit(0);
}

// A race under way for the saved-state tests: six plain cars on a straight
// 1,000,000-unit lap with no driving lines, 50 frames after the start.
inline void plainRaceUnderway(PlainField& field) {
    TrackGeometry g;
    g.lapLength = 1000000;
    trackInstallGeometry(std::move(g));
    worldSetParts(&field);
    plainPlaceField(6, 10, 5000, 30000, 500);
    for (int i = 0; i < 50; ++i) raceFrameStep(0);
}

// True when the road ring holds each of the count cars once, linked both
// ways and sorted by distance from the road head.
inline bool plainRoadRingInOrder(int count) {
    const CarRecord* head = raceRoots().roadHead;
    if (!head) return count == 0;
    std::array<bool, kCarSlots> seen{};
    const CarRecord* car = head;
    for (int i = 0; i < count; ++i) {
        if (seen[static_cast<size_t>(car->index)] || car->roadAhead->roadBehind != car) return false;
        seen[static_cast<size_t>(car->index)] = true;
        const CarRecord* next = car->roadAhead;
        if (next != head && next->distance < car->distance) return false;
        car = next;
    }
    return car == head;
}
