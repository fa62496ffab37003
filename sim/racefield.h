// RACEFIELD - a race of computer cars: the grid, the drivers' set-up and
// the world tick's parts for the drivers and the lap bookkeeping (see
// racefield.cpp).
#pragma once

#include <cstdint>

#include "sim/car.h"
#include "sim/world.h"

// The world tick's parts of a field of computer cars: their dynamics and
// distance steps, and the line crossings counted by the lap bookkeeping.
class RaceFieldParts : public WorldParts {
  public:
    void computerDynamics() override;
    int32_t distanceStepAt(const CarRecord& car, int32_t speed) override;
    void lineCrossedForward(CarRecord& car, int32_t time) override;
    void lineCrossedBackward(CarRecord& car) override;
};

struct RaceFieldSetup {
    int cars = 20; // slots 1..cars; the pace car stays off the track
    int32_t laps = 10;
    uint32_t seed = 1;                 // the game's random generator
    CarAbilityRange ability{350, 650}; // every driver's four ranges
    int playerSlot = 0; // a slot of the field its caller drives as the player's car; 0 none
};

// Places the field on a two-wide grid behind the line, sets up every driver
// and starts the race (green at once). The circuit, its lines and its
// information file must be loaded.
void raceFieldStart(const RaceFieldSetup& setup);
