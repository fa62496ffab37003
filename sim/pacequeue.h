// PACEQUEUE - the caution queue: the cars in single file behind the pace car
// under caution, ordered by the laps they have run under caution and their
// distance (see pacequeue.cpp).
#pragma once

#include "sim/car.h"

// Queue states of a car.
enum QueueState : int32_t { kQueueIn = 0, kQueueOut = 1, kQueueWaiting = 2 };

// 1 when car a is ahead of car b by caution laps and distance; 0 when a is
// none.
int raceIsAhead(const CarRecord* a, const CarRecord* b);
// A new caution: no queue yet, every car on the track waits to join.
void paceQueueRebuild();
// Puts the car into the queue at its place (behind the queue car it is not
// ahead of), when it is waiting to join and not in a pit lane.
void paceQueueInsert(CarRecord* car);
void paceQueueRemove(CarRecord* car);
// The first car ahead of it in the queue that the car has passed, or none.
CarRecord* paceQueueFirstPassed(const CarRecord* car);
