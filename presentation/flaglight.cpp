// FLAGLIGHT - the flag light (see flaglight.h).
#include "presentation/flaglight.h"

#include "graphics/display.h"
#include "graphics/spriteblit.h"
#include "graphics/viewport.h"
#include "presentation/cockpit.h"
#include "sim/flags.h"
#include "sim/racetick.h"
#include "sim/session.h"

#include <algorithm>

namespace {

constexpr int32_t kSteadyAfterTicks = 71, kEndAfterTicks = 90;

struct LightState {
    int32_t x = 149;
    // seen is the flag last reacted to, state the phase of its animation: state falls back to
    // kFlagNone when the animation ends while seen keeps the flag, so it doesn't start again.
    int32_t seen = kFlagNone, state = kFlagNone;
    int32_t frame = 0, startTick = 0;
    int32_t heldFlag = kFlagNone, heldTick = 0;
};
LightState l;

// The steady loop a yellow or black flag settles into; other flags have none.
int32_t steadyOf(int32_t flag) {
    if (flag == kFlagYellow) return kFlagYellowSteady;
    if (flag == kFlagBlack) return kFlagBlackSteady;
    return flag;
}

bool steady(int32_t state) {
    return state == kFlagYellowSteady || state == kFlagBlackSteady;
}

} // namespace

int32_t flagLightStep(int32_t& state, int32_t& f, int32_t t) {
    // The change waits for the end of a 16-frame round. If t reaches 72 with f at 37, frames 37 to
    // 47 still play and the steady loop starts when f is 48, which is set back to 0.
    if ((state == kFlagYellow || state == kFlagBlack) && t > kSteadyAfterTicks && f % 16 == 0) {
        state = steadyOf(state);
        f = 0;
    }
    if ((state == kFlagGreen || state == kFlagWhite || state == kFlagChequered) && t >= kEndAfterTicks) state = kFlagNone;
    int32_t sprite = -1;
    // Five runs of 16 sprites come first, then two of 8. Yellow with f at 37 gives kSprFlag + 16 +
    // 5.
    switch (state) {
    case kFlagGreen: sprite = kSprFlag + f % 16; break;
    case kFlagYellow: sprite = kSprFlag + 16 + f % 16; break;
    case kFlagWhite: sprite = kSprFlag + 32 + f % 16; break;
    case kFlagBlack: sprite = kSprFlag + 48 + f % 16; break;
    case kFlagChequered: sprite = kSprFlag + 64 + f % 16; break;
    case kFlagYellowSteady: sprite = kSprFlag + 80 + f % 8; break;
    case kFlagBlackSteady: sprite = kSprFlag + 88 + f % 8; break;
    default: return -1;
    }
    ++f;
    return sprite;
}

void hudResetFlagState() {
    // The position depends on the resolution, not on the race, so it outlives the reset.
    const int32_t x = l.x;
    l = LightState{};
    l.x = x;
}

void hudSetFlagLightPosition(bool high) { l.x = high ? 293 : 149; }

void hudFlagLightSnapshot() {
    l.heldFlag = session().shownFlag;
    l.heldTick = raceWorldStepCounter();
    // Reports the state the last draw left, so a new flag counts from the snapshot after its first
    // draw.
    flagNoteLightAnimating(l.state != kFlagNone);
}

void hudDrawFlagLight() {
    if (l.heldFlag != l.seen) {
        l.seen = l.heldFlag;
        l.state = l.heldFlag;
        l.frame = 0;
        l.startTick = l.heldTick;
    }
    // Stepped before the roll is checked, so the animation keeps moving even without art.
    const int32_t sprite = flagLightStep(l.state, l.frame, l.heldTick - l.startTick);
    const SpriteRoll* roll = cockpitRoll();
    if (sprite < 0 || !roll) return;
    const DisplayGeometry& g = gfxDisplay();
    gfxDrawSpriteClipped(roll->sprites[size_t(sprite)], viewDrawTarget(), l.x, 0, {0, 0, g.width, g.height});
}

// The finished mark: the animation has ended, or (still animating) its
// blinks are over and the steady loop runs.
std::array<int32_t, 5> hudFlagLightWords() {
    const bool animating = l.state != kFlagNone;
    const bool finished = animating ? steady(l.state) : l.seen != kFlagNone;
    return {std::max(l.heldTick - l.startTick, 0), 0, l.frame, animating, finished};
}

void hudSetFlagLightWords(const std::array<int32_t, 5>& w) {
    // The words carry no flag, so the flag shown and the current tick must be fetched first; the
    // lines below use both.
    hudFlagLightSnapshot();
    l.seen = l.heldFlag;
    l.state = !w[3] ? kFlagNone : (w[4] ? steadyOf(l.heldFlag) : l.heldFlag);
    l.frame = w[2];
    // Back-dates the start so the elapsed ticks continue: at tick 500 with w[0] of 30 it becomes
    // 470.
    l.startTick = l.heldTick - w[0];
}
