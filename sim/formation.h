// FORMATION - the rolling start: the computer cars follow the pace car in
// their grid columns until the green flag (state 2, sub-state 1; see
// formation.cpp).
#pragma once

#include "sim/car.h"

// The distance the pace car stands ahead of the grid's front row, and the
// gap a column's leader keeps to it.
constexpr int32_t kPaceAheadOfGrid = 570000;

// A new grid: no columns, the pace lap not over.
void formationReset();
// Puts the car at the back of its grid column: behind the column's last car,
// or behind the pace car when it is the column's first.
void formationJoinColumn(CarRecord* car, int column);
void driveFormation(CarRecord* car);
// Enters the handler into the car state table.
void formationRegisterHandlers();
