// The remote-car predictor: samples to velocity and acceleration, the
// extrapolation, and the blend with its limits and snaps.
#include "multiplayer/predict.h"

#include "support/fxmath.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A car moving along x at v per world step with acceleration a, sampled
// every `every` race ticks.
PredictionRecord sampled(int n, int every, int32_t v, int32_t a) {
    PredictionRecord s;
    for (int i = 0; i < n; ++i) {
        const int32_t steps = i * every / 2;
        predTakeSample(s, uint8_t(i * every), v * steps + a * steps * steps / 2, 0, 0);
    }
    return s;
}

TEST(Prediction, SamplesGiveVelocityThenAcceleration) {
    PredictionRecord s;
    EXPECT_EQ(predTakeSample(s, 10, 1000, 0, 0), SampleTaken::Restarted);
    EXPECT_EQ(s.flags, kPredSample);
    EXPECT_EQ(predTakeSample(s, 10, 2000, 0, 0), SampleTaken::Ignored); // no step has passed
    EXPECT_EQ(predTakeSample(s, 14, 9000, 0, 0), SampleTaken::Taken);  // 4 ticks: 2 world steps
    EXPECT_EQ(s.vx, 4000);
    EXPECT_FALSE(s.flags & kPredAccel);
    EXPECT_EQ(predTakeSample(s, 18, 18000, 0, 0), SampleTaken::Taken);
    EXPECT_EQ(s.vx, 4500);
    EXPECT_EQ(s.ax, 250);
    EXPECT_TRUE(s.flags & kPredAccel);
}

TEST(Prediction, ALongGapStartsTheEstimateAnew) {
    PredictionRecord s = sampled(3, 4, 3000, 0);
    ASSERT_TRUE(s.flags & kPredAccel);
    // 36 race ticks: 18 world steps.
    EXPECT_EQ(predTakeSample(s, uint8_t(s.tick + 36), s.x + 10000, 0, 0), SampleTaken::Restarted);
    EXPECT_FALSE(s.flags & (kPredVelocity | kPredAccel));
    PredictedState out;
    EXPECT_FALSE(predExtrapolate(s, uint8_t(s.tick + 2), out));
}

TEST(Prediction, AStandingCarIsShownAtOnce) {
    PredictionRecord s;
    predTakeSample(s, 0, 500, 600, 700);
    EXPECT_EQ(predTakeSample(s, 4, 500, 600, 700), SampleTaken::Taken);
    EXPECT_TRUE(s.flags & kPredStanding);
    PredictedState out;
    ASSERT_TRUE(predExtrapolate(s, 8, out));
    EXPECT_EQ(out.x, 500);
    EXPECT_EQ(out.vx, 0);
}

TEST(Prediction, ExtrapolationCarriesTheSampleForward) {
    const PredictionRecord s = sampled(3, 4, 3000, 200);
    PredictedState out;
    ASSERT_TRUE(predExtrapolate(s, uint8_t(s.tick + 6), out)); // 3 steps on
    EXPECT_EQ(out.vx, s.vx + 3 * s.ax);
    EXPECT_EQ(out.x, s.x + 3 * s.vx + 9 * s.ax / 2);
    EXPECT_FALSE(predExtrapolate(s, uint8_t(s.tick + 36), out));
    // An acceleration no car has counts as none.
    PredictionRecord wild = s;
    wild.ax = 5000;
    ASSERT_TRUE(predExtrapolate(wild, uint8_t(s.tick + 2), out));
    EXPECT_EQ(out.vx, s.vx);
}

TEST(Prediction, TheBlendIsLimitedAndBigJumpsSnap) {
    struct Case {
        bool host;
        int32_t jump;  // the target's distance from where the shown car goes next
        int32_t dh;    // the target's heading change
        bool snaps;
        int32_t step;  // the correction applied
        int32_t turn;
    };
    const int32_t tenDegrees = 119304647;
    const Case cases[] = {
        {false, 1000, 0, false, 300, 0},
        {false, 10000, 0, false, 3000, 0},
        {false, 20000, 0, false, 4265, 0},  // 30 % of it is over the limit
        {false, 0, tenDegrees, false, 0, fxMulDiv(tenDegrees, 30, 100)},
        {false, 0, 4 * tenDegrees, false, 0, 89478485}, // 7.5 degrees at most
        {false, 96000, 0, true, 0, 0},
        {true, 96000, 0, false, 4265, 0},
        {true, 150000, 0, false, 4265, 0},
        {true, 191000, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        PredictionRecord o;
        o.flags = kPredSample | kPredVelocity;
        o.vx = 1000;
        const PredictedState target{1000 + c.jump, 0, c.dh, 1000, 0, 0};
        const bool snapped = predApply(o, 2, target, c.host);
        EXPECT_EQ(snapped, c.snaps) << c.jump;
        if (snapped) {
            EXPECT_EQ(o.x, target.x);
            continue;
        }
        EXPECT_EQ(o.ax, c.step) << c.jump;
        EXPECT_EQ(o.ah, c.turn) << c.dh;
        EXPECT_EQ(o.x, 1000 + c.step);
    }
    // Without a velocity the shown car takes the target as it is.
    PredictionRecord fresh;
    EXPECT_TRUE(predApply(fresh, 2, {5, 6, 7, 8, 9, 10}, false));
    EXPECT_EQ(fresh.vy, 9);
    EXPECT_TRUE(fresh.flags & kPredVelocity);
}

TEST(Prediction, SamplesEveryFourTicksAreFollowedWithoutASnap) {
    // A car on a curve at a steady speed, sampled every 4 ticks: the shown
    // record follows it each step within a bound of the truth.
    PredictionRecord s, o;
    int snaps = 0;
    int32_t worst = 0;
    auto truth = [](int tick, int32_t* x, int32_t* y) {
        const int32_t angle = tick * 4000000;
        *x = fxMulDiv(fxCos(angle), 2000000, 1 << 30);
        *y = fxMulDiv(fxSin(angle), 2000000, 1 << 30);
    };
    for (int tick = 0; tick < 200; tick += 2) {
        int32_t x, y;
        if (tick % 4 == 0) {
            truth(tick, &x, &y);
            predTakeSample(s, uint8_t(tick), x, y, 0);
        }
        PredictedState target;
        if (!predExtrapolate(s, uint8_t(tick), target)) continue;
        snaps += predApply(o, uint8_t(tick), target, false) ? 1 : 0;
        truth(tick, &x, &y);
        if (tick > 40) worst = std::max(worst, fxHypot(o.x - x, o.y - y));
    }
    EXPECT_EQ(snaps, 1); // the first placement
    EXPECT_LT(worst, 20000);
}

} // namespace
