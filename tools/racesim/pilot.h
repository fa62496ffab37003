// PILOT - a driver for tools and tests: steers the player's car towards the
// race line and brakes to the line's target speed, handing the physics the
// same DriverInputs a joystick would (see pilot.cpp).
#pragma once

#include "sim/driverinputs.h"

// The inputs for the coming step, from the physics record and the lines.
DriverInputs pilotInputs();
// Forgets the fuel noted and any stop under way (a new race).
void pilotReset();
