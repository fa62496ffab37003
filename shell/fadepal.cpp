// The fading palette. Each component of each entry has a stepper that walks
// from arcsine(value) to arcsine(target) in equal binary-angle steps and
// shows sine(angle) as the component, so a fade starts quickly and settles
// gently; the last step puts the target itself. Stepping and showing are
// apart: the owner's timer calls Step, then Animate, which changes the
// system entries the palette holds (PC_RESERVED) at once. Main thread only.
#include "shell/fadepal.h"

#include "support/fxmath.h"

#include <algorithm>

namespace {

constexpr int32_t kOne = 0x3FFFFFFF; // just below 1.0 in 2.30

uint8_t componentOf(int32_t v) {
    v = std::clamp(v, 0, kOne);
    if (v >= 0x3FE00000) return 255;
    return uint8_t(((v >> 21) + 1) >> 1);
}

} // namespace

FadeStepper fadeStepperStart(uint8_t from, uint8_t to, int32_t steps) {
    const int32_t a0 = fxAsin(int32_t(from) << 22), a1 = fxAsin(int32_t(to) << 22);
    return {(a1 - a0) / std::max(steps, 1), uint32_t(a0)};
}

uint8_t fadeStepperAdvance(FadeStepper& s) {
    s.angle += uint32_t(s.step);
    return componentOf(fxSin(s.angle));
}

PFadingPalette::PFadingPalette(std::span<const PaletteEntry> entries)
    : TPalette(entries), current_(entries.begin(), entries.end()), steppers_(entries.size()) {}

void PFadingPalette::StartFade(int first, std::span<const PaletteEntry> targets, int32_t steps) {
    steps = std::max(steps, 1);
    std::vector<PaletteEntry> goal = current_;
    for (size_t k = 0; k < targets.size() && first + k < goal.size(); ++k) {
        const uint8_t flags = goal[first + k].flags;
        goal[first + k] = targets[k];
        goal[first + k].flags = flags;
    }
    for (size_t i = 0; i < current_.size(); ++i) {
        const PaletteEntry& c = current_[i];
        const PaletteEntry& t = goal[i];
        steppers_[i] = {fadeStepperStart(c.red, t.red, steps), fadeStepperStart(c.green, t.green, steps),
                        fadeStepperStart(c.blue, t.blue, steps)};
    }
    targets_ = std::move(goal);
    stepsLeft_ = steps;
    animating_ = true;
}

void PFadingPalette::Step() {
    if (stepsLeft_ <= 0) return;
    --stepsLeft_;
    for (size_t i = 0; i < current_.size(); ++i) {
        PaletteEntry& e = current_[i];
        if (stepsLeft_ == 0) {
            // The steps' rounding never leaves the last one short of the target.
            e.red = targets_[i].red;
            e.green = targets_[i].green;
            e.blue = targets_[i].blue;
            continue;
        }
        uint8_t* parts[3] = {&e.red, &e.green, &e.blue};
        for (int k = 0; k < 3; ++k)
            if (steppers_[i][k].step != 0) *parts[k] = fadeStepperAdvance(steppers_[i][k]);
    }
}

void PFadingPalette::Animate(TWindow* cause) {
    if (!animating_) return;
    if (!IsRealized()) Realize(cause, true);
    AnimatePalette(0, current_);
    if (stepsLeft_ == 0) animating_ = false;
}
