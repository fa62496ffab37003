// PREDICT - remote-car prediction (see predict.h).
#include "multiplayer/predict.h"

#include "support/fxmath.h"
#include "support/wrap.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Turns sparse position samples into smooth motion. Successive samples yield a velocity and then
// an acceleration, extrapolation carries these forward to a later tick, and a second routine
// steers a record towards such a state step by step, or jumps when it is too far off. Flags in the
// record say which derived values are valid. Ticks are bytes that wrap, two to a step: from 250 to
// 4 is 10 ticks, or 5 steps.
constexpr int32_t kMaxAccel = 4265;              // world units per step per step
constexpr int32_t kMaxHeadingAccel = 0x5555555;  // 7.5 degrees
constexpr int32_t kMaxCorrection = 4265;
constexpr int32_t kMaxHeadingCorrection = 89478485; // 7.5 degrees
constexpr int32_t kSnapHost = 190000;
constexpr int32_t kSnapJoiner = 95000;

// World steps from one u8 tick to another.
int32_t stepsSince(uint8_t from, uint8_t to) { return static_cast<uint8_t>(to - from) / 2; }

} // namespace

// A fresh record needs three moving samples before it can be extrapolated: the first gives a
// position, the second a velocity, the third an acceleration. A gap of kPredMaxSteps or more
// starts this over.
SampleTaken predTakeSample(PredictionRecord& s, uint8_t tick, int32_t x, int32_t y, int32_t h) {
    s.flags &= static_cast<uint8_t>(~kPredStanding);
    if (x == s.x && y == s.y && h == s.h) {
        if ((s.flags & kPredSample) && s.tick == tick) return SampleTaken::Ignored;
        // An unmoved car is known to have zero velocity and acceleration, so both are marked valid
        // at once, however long the gap.
        s = PredictionRecord{x, y, h, 0, 0, 0, 0, 0, 0, tick,
                             static_cast<uint8_t>(kPredSample | kPredVelocity | kPredAccel | kPredStanding)};
        return SampleTaken::Taken;
    }
    SampleTaken taken = SampleTaken::Restarted;
    if (s.flags & kPredSample) {
        const int32_t n = stepsSince(s.tick, tick);
        // Less than one step has passed, so dividing by n is impossible. The stored position and
        // tick stay, and the next sample is measured from them.
        if (n == 0) return SampleTaken::Ignored;
        if (n < kPredMaxSteps) {
            const int32_t vx = wrapSub(x, s.x) / n, vy = wrapSub(y, s.y) / n, vh = wrapSub(h, s.h) / n;
            // Must run before the old velocity is overwritten below. With samples 0, 800 and 2000
            // two steps apart, velocity goes from 400 to 600 and the acceleration is 100.
            if (s.flags & kPredVelocity) {
                s.ax = wrapSub(vx, s.vx) / n;
                s.ay = wrapSub(vy, s.vy) / n;
                s.ah = wrapSub(vh, s.vh) / n;
                s.flags |= kPredAccel;
            }
            s.vx = vx;
            s.vy = vy;
            s.vh = vh;
            s.flags |= kPredVelocity;
            taken = SampleTaken::Taken;
        }
    }
    if (taken == SampleTaken::Restarted) s.flags &= static_cast<uint8_t>(~(kPredVelocity | kPredAccel));
    s.tick = tick;
    s.x = x;
    s.y = y;
    s.h = h;
    s.flags |= kPredSample;
    return taken;
}

// On false, out is left untouched.
bool predExtrapolate(const PredictionRecord& s, uint8_t tick, PredictedState& out) {
    if (!(s.flags & kPredAccel)) return false;
    const int32_t n = stepsSince(s.tick, tick);
    if (n >= kPredMaxSteps) return false;
    // An acceleration beyond what a car can do is a glitch of the samples.
    const bool wild = fxHypot(s.ax, s.ay) > kMaxAccel || std::abs(s.ah) > kMaxHeadingAccel;
    // A wild heading alone also drops the x and y acceleration; the velocity is still used.
    const int32_t ax = wild ? 0 : s.ax, ay = wild ? 0 : s.ay;
    out.x = wrapAdd(wrapAdd(s.x, wrapMul(n, s.vx)), n * n * ax / 2);
    out.y = wrapAdd(wrapAdd(s.y, wrapMul(n, s.vy)), n * n * ay / 2);
    // Heading runs at a constant rate; its acceleration serves only the check above.
    out.h = wrapAdd(s.h, wrapMul(n, s.vh));
    out.vx = wrapAdd(s.vx, n * ax);
    out.vy = wrapAdd(s.vy, n * ay);
    out.vh = s.vh;
    return true;
}

// Advances the record by one step per call, so the target must belong to the step being taken.
// Returns true when it jumped to the target, false when it blended.
bool predApply(PredictionRecord& o, uint8_t tick, const PredictedState& t, bool host) {
    o.tick = tick;
    if (o.flags & kPredVelocity) {
        // Errors are measured from where the current velocity would take the record in this step,
        // not from where it stands now.
        const int32_t ex = wrapSub(t.x, wrapAdd(o.x, o.vx)), ey = wrapSub(t.y, wrapAdd(o.y, o.vy));
        const int32_t eh = wrapSub(t.h, wrapAdd(o.h, o.vh));
        const int32_t dvx = wrapSub(t.vx, o.vx), dvy = wrapSub(t.vy, o.vy), dvh = wrapSub(t.vh, o.vh);
        if (fxHypot(wrapAdd(ex, dvx), wrapAdd(ey, dvy)) <= (host ? kSnapHost : kSnapJoiner)) {
            // Position error weighs 30 percent and velocity difference 70: 1000 and 200 give 300 +
            // 140 = 440.
            int32_t cx = wrapAdd(fxMulDiv(ex, 30, 100), fxMulDiv(dvx, 70, 100));
            int32_t cy = wrapAdd(fxMulDiv(ey, 30, 100), fxMulDiv(dvy, 70, 100));
            const int32_t ch = std::clamp(wrapAdd(fxMulDiv(eh, 30, 100), fxMulDiv(dvh, 70, 100)),
                                          -kMaxHeadingCorrection, kMaxHeadingCorrection);
            const int32_t length = fxHypot(cx, cy);
            if (length > kMaxCorrection) {
                // Scaling both parts by one ratio keeps the direction: (6000, 8000) has length
                // 10000 and becomes (2559, 3412).
                cx = fxMulDiv(cx, kMaxCorrection, length);
                cy = fxMulDiv(cy, kMaxCorrection, length);
            }
            o.vx = wrapAdd(o.vx, cx);
            o.vy = wrapAdd(o.vy, cy);
            o.vh = wrapAdd(o.vh, ch);
            // Uses the velocity just corrected, so the correction already acts in this step.
            o.x = wrapAdd(o.x, o.vx);
            o.y = wrapAdd(o.y, o.vy);
            o.h = wrapAdd(o.h, o.vh);
            o.ax = cx;
            o.ay = cy;
            o.ah = ch;
            o.flags |= kPredAccel;
            return false;
        }
    }
    // Reached when no velocity is held yet or the error is over the limit. Flags already set are
    // kept.
    o = PredictionRecord{t.x, t.y, t.h, t.vx, t.vy, t.vh, 0, 0, 0, tick,
                         static_cast<uint8_t>(o.flags | kPredSample | kPredVelocity)};
    return true;
}
