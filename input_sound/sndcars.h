// SNDCARS - the engines of up to seven other cars: the nearest cars chosen
// every second world tick, each kept on the sound slot it had, with pitch,
// loudness and pan handed to the sound manager as per-tick steps (see
// sndcars.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "input_sound/sndmgr.h"
#include "presentation/replayplay.h"
#include "sim/car.h"

// The state of one slot; the pitch, volume and pan it produces are the
// manager's voice of the same slot (sndCarVoice).
struct CarEngineSlot {
    CarRecord* car = nullptr; // none: the slot is empty
    int32_t replayCar = -1;   // the car index heard on it in a replay, -1 none
    int32_t gearRow = -3;     // -3: no gear yet
    int32_t speedFilter = -1; // four times the running mean speed; -1 not started
};
using CarEngineSlots = std::array<CarEngineSlot, kSndCarSlots>;

// Each car's engine number from the roster (0..2; higher ones sound as 2),
// by car index.
void sndSetCarEngine(int32_t carIndex, int32_t engine);

// The car the other cars are heard around: the player's car (nullptr), or
// another one for a session heard from a computer car.
void sndSetEarCar(const CarRecord* car);

// Every slot emptied and each car's engine taken from its roster slot: at
// each session start and when the cars are reset.
void sndResetCarEngines();
// The live update with the player's view pose and the player car's speed
// and lateral speed; the cars come from the active ring round the ear's car.
void sndUpdateCarEngines(int32_t distance, int32_t lateral, int32_t height, int32_t heading, int32_t speed,
                         int32_t lateralSpeed);
const CarEngineSlots& sndCarEngineSlots();

// The replay's form: the cars of the frame on show nearest the camera, their
// speeds taken against the neighbouring frame, heard from the followed car
// (from high above unless the camera rides on it), fading with the distance
// from the camera too, in the centre; every slot fades out unless playing.
void sndReplayCarEngines(const ReplayRenderFrame& shown, const ReplayRenderFrame& other, bool otherBefore,
                         const ReplayEar& camera);

// The pitch of a speed on a slot's gear row for an engine (updates the row).
int32_t sndGearPitch(int32_t speed, int32_t engine, int32_t* gearRow);
