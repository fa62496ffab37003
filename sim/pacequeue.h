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
// Before a grid forms: the pace car heads the queue on caution lap 1, every
// other car is out of it on -1 with no links.
void paceQueuePrepareGrid();
// A car placed on the grid takes the queue head's caution lap, one less when
// the head stands ahead of it past the line, and is in the queue.
void paceQueueJoinGrid(CarRecord* car);
// A new caution: no queue yet, every car on the track waits to join.
void paceQueueRebuild();
// Puts the car into the queue at its place (behind the queue car it is not
// ahead of), when it is waiting to join and not in a pit lane.
void paceQueueInsert(CarRecord* car);
void paceQueueRemove(CarRecord* car);
// The first car ahead of it in the queue that the car has passed, or none.
CarRecord* paceQueueFirstPassed(const CarRecord* car);
// No car still running between the car and the pace car, along the queue
// links, is one the car is ahead of: the places taken under caution are
// given back.
bool paceQueueAllPassedBack(const CarRecord* car);
