// The pace a circuit's reference lap (BLAP) stands for: the best lap a lone
// computer car of middle ability drives on it (see pace.cpp).
#pragma once

#include <cstdint>

struct Circuit;

// Runs the car on the built circuit and returns its best lap in ms, 0 when
// it set none. Leaves the race simulation reset.
int32_t circuitDrivenLap(const Circuit& circuit);
