// PREDICT - the kinematic predictor of a remote car: position samples that
// arrive late and irregularly give a velocity and an acceleration in world
// coordinates; each race tick the estimate is carried to the current tick
// and blended into the state the car is shown with. One world step is two
// race ticks; ticks are u8 values compared by their differences.
//
// Plain records and functions: the position sync (netrace.h) keeps a sample
// record and a shown record per car and places the car from the shown one.
// No state of its own; any thread.
#pragma once

#include <cstdint>

enum PredictionFlags : uint8_t {
    kPredSample = 1,
    kPredVelocity = 2,
    kPredAccel = 4,
    kPredCorrection = 8,
    kPredStanding = 0x10,
};

struct PredictionRecord {
    int32_t x = 0, y = 0, h = 0;    // world position and heading
    int32_t vx = 0, vy = 0, vh = 0; // change per world step
    int32_t ax = 0, ay = 0, ah = 0; // change of the velocity per world step
    uint8_t tick = 0;
    uint8_t flags = 0;
};

// Samples further apart than this many world steps start the estimate anew.
inline constexpr int32_t kPredMaxSteps = 18;

enum class SampleTaken { Ignored, Taken, Restarted };

// One sample of the car at its sender's tick. Restarted: the gap was too
// long (or it is the first), so the record has no velocity yet.
SampleTaken predTakeSample(PredictionRecord& s, uint8_t tick, int32_t x, int32_t y, int32_t h);

struct PredictedState {
    int32_t x = 0, y = 0, h = 0, vx = 0, vy = 0, vh = 0;
};
// The sample carried forward to tick; false without an acceleration yet or
// when the sample is too old (the car is then not shown).
bool predExtrapolate(const PredictionRecord& s, uint8_t tick, PredictedState& out);

// The shown record moved one step toward the target: a blend of 30 % of
// the position error and 70 % of the velocity error, at most 4265 units and
// 7.5 degrees a step; a jump over the snap distance (190000 on the host,
// 95000 on the joiner) puts the car at the target. True when it snapped.
bool predApply(PredictionRecord& shown, uint8_t tick, const PredictedState& target, bool host);
