// RINGORDER - the road ring, the active ring, the race order and the running
// order.
//
// The road ring holds every car of the session sorted by distance
// (`roadAhead` towards larger distances; the road head is the rearmost past
// the line); the active ring holds the cars still on the track, entered at
// the active anchor, which is null when no car is left. The race order runs
// from the leader along `raceNext`, the timing order from the timing head
// along `timeNext`. Each exchange on the road may change the race order (a
// pass on the same lap); on the host it queues the cars whose places changed
// for the position synchronisation. Every walk visits each car at most once.
//
// State: the running order (40 slot numbers) and the position map of each
// slot's place, written at the end of each world tick. Physics task.
#include "sim/ringorder.h"

#include "sim/racelink.h"

namespace {

struct Orders {
    std::array<int32_t, kCarSlots> runningOrder{};
    std::array<int32_t, kCarSlots> positionMap{};
};

Orders o;

}  // namespace

void raceSwapRoad(CarRecord* behind, CarRecord* car) {
    if (behind == car) return;
    CarRecord* rear = nullptr;
    if (car->roadAhead != behind) {
        rear = behind->roadBehind;
        CarRecord* front = car->roadAhead;
        rear->roadAhead = car;
        car->roadBehind = rear;
        car->roadAhead = behind;
        behind->roadBehind = car;
        behind->roadAhead = front;
        front->roadBehind = behind;
    }
    if (raceLink().netRole() == NetRole::Host) {
        raceLink().netSyncQueueCar(behind->index);
        raceLink().netSyncQueueCar(car->index);
        if (rear) raceLink().netSyncQueueCar(rear->index);
    }
    if (raceIsRaceSession() && raceLink().netRole() != NetRole::Joiner && behind->racePrev == car) {
        const bool sameLapPass = behind->distance >= car->distance && car->lapsToGo >= behind->lapsToGo;
        const bool acrossLine = behind->lapsToGo < car->lapsToGo;
        if (sameLapPass || acrossLine) raceSwapOrder(behind, car);
    }
}

void raceMoveBehind(CarRecord* anchor, CarRecord* car) {
    for (int guard = 0; car != anchor && car->roadAhead != anchor && guard < kCarSlots; ++guard)
        raceSwapRoad(car->roadBehind, car);
}

void raceSwapOrder(CarRecord* car, CarRecord* ahead) {
    if (!ahead || ahead->finished || car->racePrev != ahead) return;
    CarRecord* before = ahead->racePrev;
    CarRecord* after = car->raceNext;
    if (before) before->raceNext = car;
    car->racePrev = before;
    car->raceNext = ahead;
    ahead->racePrev = car;
    ahead->raceNext = after;
    if (after) after->racePrev = ahead;
    if (raceRoots().leader == ahead) raceRoots().leader = car;
}

void raceSendToBack(CarRecord* car) {
    RaceRoots& roots = raceRoots();
    if (!car->raceNext) return;
    CarRecord* next = car->raceNext;
    if (car->racePrev) car->racePrev->raceNext = next;
    next->racePrev = car->racePrev;
    if (roots.leader == car) roots.leader = next;
    CarRecord* tail = next;
    for (int guard = 0; tail->raceNext && guard < kCarSlots; ++guard) tail = tail->raceNext;
    tail->raceNext = car;
    car->racePrev = tail;
    car->raceNext = nullptr;
}

void raceRebuildActiveRing() {
    RaceRoots& roots = raceRoots();
    roots.activeAnchor = nullptr;
    CarRecord* head = roots.roadHead;
    if (!head) return;
    CarRecord* last = nullptr;
    CarRecord* car = head;
    int guard = 0;
    do {
        if (car->outOfRace == 0) {
            if (!last) {
                roots.activeAnchor = car;
            } else {
                last->activeAhead = car;
                car->activeBehind = last;
            }
            last = car;
        }
        car = car->roadAhead;
    } while (car != head && ++guard < kCarSlots);
    if (last) {
        last->activeAhead = roots.activeAnchor;
        roots.activeAnchor->activeBehind = last;
    }
}

void raceRecordOrder() {
    if (raceLink().netRole() == NetRole::Joiner) return;
    RaceRoots& roots = raceRoots();
    const bool race = raceIsRaceSession();
    size_t n = 0;
    for (CarRecord* car = race ? roots.leader : roots.timingHead; car && n < kCarSlots;
         car = race ? car->raceNext : car->timeNext)
        o.runningOrder[n++] = car->index;
    if (n < kCarSlots) o.runningOrder[n] = 0;
    raceBuildOrderMap();
}

void raceBuildOrderMap() {
    for (int i = 0; i < raceCarCount(); ++i) o.positionMap[static_cast<size_t>(o.runningOrder[static_cast<size_t>(i)])] = i;
}

const std::array<int32_t, kCarSlots>& raceRunningOrder() { return o.runningOrder; }
const std::array<int32_t, kCarSlots>& racePositionMap() { return o.positionMap; }

void raceSetOrders(const std::array<int32_t, kCarSlots>& runningOrder, const std::array<int32_t, kCarSlots>& positionMap) {
    o.runningOrder = runningOrder;
    o.positionMap = positionMap;
}

void raceOrdersReset() { o = Orders{}; }
