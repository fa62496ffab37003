// DRIVERINPUTS - what the driver hands the player car's physics each world
// step. The controls mapping fills it from the bound devices; tools fill it
// from their own pilots.
#pragma once

#include <cstdint>

struct DriverInputs {
    int32_t steering = 0; // -1024 full left .. 1024 full right (mouse: unclamped)
    int32_t throttle = 0; // 0..1024
    int32_t brake = 0;    // 0..1024
    int32_t shiftUp = 0;  // 1 for one step per press; -1 with automatic shifting
    int32_t shiftDown = 0;
    int32_t reverse = 0;     // 0..1024
    int32_t holdCounter = 0; // 2 after ctrlNeutralInputs, counted down per mapping
    int32_t assistActive = 0;
    int32_t throttleLimit = 0;
    int32_t smoothedPedal = 0; // throttle - brake as the assistance smooths it
    int32_t shiftUpReleased = 1;
    int32_t shiftDownReleased = 1;
    // Gains the physics takes from the mapping, written on every call.
    int32_t throttleGain = 0;
    int32_t brakeGain = 0;
    // How the controls are bound: steering, throttle or brake from keys
    // (the physics ramps them), and steering by a position device.
    int32_t steerFromKeys = 0;
    int32_t throttleFromKey = 0;
    int32_t brakeFromKey = 0;
    int32_t steerByPosition = 0;
    int32_t linearSteering = 0; // the controls record's setting
    // Steps left with the throttle taken as closed (analog path).
    int32_t throttleCut = 0;
};
