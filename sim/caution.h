// CAUTION - the computer drivers under caution (state 2, sub-state 5): in
// single file behind the pace car, each holding its distance to the car
// ahead of it in the caution queue (see caution.cpp).
#pragma once

#include "sim/car.h"

void cautionEnter(CarRecord* car);
void cautionExit(CarRecord* car); // the green follow gaps again
void driveCaution(CarRecord* car);
// Enters the handlers into the car state table.
void cautionRegisterHandlers();
