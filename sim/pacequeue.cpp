// PACEQUEUE - the caution queue.
//
// The queue is a chain through the cars' queueAhead/queueBehind links from
// its head, the pace car, held in the race roots. A car's cautionLap counts
// its crossings under caution from the pace car's 2; a negative value marks
// a car whose laps are settled when it joins (a car that passed under
// caution owes the places it took). Every walk stops after one round of the
// car array, so a damaged chain cannot hang the physics task.
//
// No module state of its own: the links are the cars'. Physics task.
#include "sim/pacequeue.h"

#include <array>

#include "sim/flags.h"
#include "sim/track.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kPaceCautionLap = 2;
constexpr int32_t kGridPaceCautionLap = 1;

bool onTrack(const CarRecord* car) {
    return !car->outOfRace;
}

CarRecord* tail() {
    CarRecord* car = raceRoots().cautionQueueHead;
    for (int guard = 0; car && car->queueBehind && guard < kCarSlots; ++guard) car = car->queueBehind;
    return car;
}

void linkBehind(CarRecord* after, CarRecord* car) {
    car->queueAhead = after;
    car->queueBehind = after->queueBehind;
    if (after->queueBehind) after->queueBehind->queueAhead = car;
    after->queueBehind = car;
    car->queueState = kQueueIn;
}

} // namespace

int raceIsAhead(const CarRecord* a, const CarRecord* b) {
    if (!a || !b) return a ? 1 : 0;
    const int64_t laps = int64_t{a->cautionLap} - b->cautionLap;
    if (laps > -2 && laps < 2) return laps * trackLapLength() + a->distance - b->distance > 0;
    return laps > 0;
}

void paceQueuePrepareGrid() {
    RaceRoots& roots = raceRoots();
    roots.cautionQueueHead = roots.paceCar;
    for (int i = 0; i < raceCarCount(); ++i) {
        CarRecord* car = raceCar(i);
        car->queueAhead = car->queueBehind = nullptr;
        car->queueState = kQueueOut;
        car->cautionLap = car == roots.paceCar ? kGridPaceCautionLap : -1;
    }
}

void paceQueueJoinGrid(CarRecord* car) {
    const CarRecord* head = raceRoots().cautionQueueHead;
    if (!head || car == head) return;
    car->cautionLap = wrapSub(head->cautionLap, head->distance < car->distance ? 1 : 0);
    car->queueState = kQueueIn;
}

void paceQueueRebuild() {
    RaceRoots& roots = raceRoots();
    std::array<int32_t, kCarSlots> noted{};
    const int n = raceCarCount();
    for (int i = 0; i < n; ++i) noted[static_cast<size_t>(i)] = raceCar(i)->cautionLap;
    roots.cautionQueueHead = nullptr;
    CarRecord* pace = roots.paceCar;
    for (int i = 0; i < n; ++i) {
        CarRecord* car = raceCar(i);
        if (!onTrack(car)) continue;
        if (car == pace) {
            car->cautionLap = kPaceCautionLap;
        } else {
            const CarRecord* s = car->queueAhead;
            if (s && flagHasPenalty(car, kPenaltyPassPace | kPenaltyPassCar)) {
                const int32_t own = noted[static_cast<size_t>(i)];
                int32_t v = wrapSub(noted[static_cast<size_t>(s->index % kCarSlots)], own);
                v = wrapSub(v, (s->distance < car->distance ? 1 : 0) + 1);
                car->cautionLap = v >= 0 ? -1 : v;
            } else {
                car->cautionLap = -1;
            }
            car->queueState = kQueueWaiting;
        }
        car->queueAhead = car->queueBehind = nullptr;
    }
}

void paceQueueInsert(CarRecord* car) {
    CarRecord* head = raceRoots().cautionQueueHead;
    if (!raceIsRaceSession() || !head || car == head) return;
    if (car->queueState != kQueueOut && car->queueState != kQueueWaiting) return;
    if (car->queueState == kQueueWaiting && head->distance < car->distance) return;
    if (pitInPitLane(car)) return;
    const CarRecord* r = head->queueBehind ? head->queueBehind : head;
    const int32_t a = wrapSub(r->cautionLap, r->distance < car->distance ? 1 : 0);
    if (car->cautionLap < 0) car->cautionLap = wrapSub(wrapSub(a, car->cautionLap), 1);
    CarRecord* after = head;
    if (car->cautionLap > a) {
        if (head->cautionLap < car->cautionLap) after = tail();
    } else {
        car->cautionLap = a;
        for (int guard = 0; after->queueBehind && !raceIsAhead(car, after->queueBehind) && guard < kCarSlots; ++guard)
            after = after->queueBehind;
    }
    linkBehind(after, car);
}

void paceQueueRemove(CarRecord* car) {
    if (!raceIsRaceSession() || car->queueState != kQueueIn) return;
    RaceRoots& roots = raceRoots();
    if (car->queueAhead) car->queueAhead->queueBehind = car->queueBehind;
    if (car->queueBehind) car->queueBehind->queueAhead = car->queueAhead;
    if (roots.cautionQueueHead == car) roots.cautionQueueHead = car->queueBehind;
    car->queueAhead = car->queueBehind = nullptr;
    car->queueState = kQueueOut;
}

CarRecord* paceQueueFirstPassed(const CarRecord* car) {
    CarRecord* p = car->queueAhead;
    for (int guard = 0; p && guard < kCarSlots; p = p->queueAhead, ++guard)
        if (raceIsAhead(car, p)) return p;
    return nullptr;
}

bool paceQueueAllPassedBack(const CarRecord* car) {
    const CarRecord* pace = raceRoots().paceCar;
    const CarRecord* p = car->queueAhead;
    for (int guard = 0; p && guard < kCarSlots; p = p->queueAhead, ++guard) {
        if (p->reasonOut == kReasonRunning && raceIsAhead(car, p)) return false;
        if (p == pace) break;
    }
    return true;
}
