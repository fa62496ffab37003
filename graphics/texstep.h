// TEXSTEP - the integer perspective decision shared by the textured edge
// walker and the span filler.
//
// A piece of outline or a span runs from its near end (depth zn) to its far
// end (zf) in screen steps (N of them reach one step beyond the far end) and
// texel steps (M reach the far texel). With A = M zn, B = zf N and
// D = zn - zf, the points of the piece satisfy B j - A i + D i j = 0 for i
// screen and j texel steps. The machine walks that curve with midpoint
// terms: magnified (more screen steps than texel steps, B > A at the start)
// it chooses between a screen step alone and a diagonal step (texel, then
// screen) and turns minified when the curve gets steeper than one; minified
// it chooses between a diagonal step and a texel step alone. All terms are
// 64-bit.
#pragma once

#include <algorithm>
#include <cstdint>

// The terms of the two regimes, and where each starts: the magnified one
// from the piece (before its first test), the minified one from the piece
// or where the magnified one turns (its f2 went negative).
struct TexMagnified {
    int64_t d, f1, f2;
};
struct TexMinified {
    int64_t d, e1, e2;
};
inline TexMagnified texMagnifiedStart(int64_t A, int64_t B, int64_t D) {
    const int64_t f1 = (2 * D - 4 * A) >> 2;
    return {B >> 1, f1, B + f1};
}
inline TexMinified texMinifiedFrom(const TexMagnified& g, int64_t D) {
    return {(2 * (g.f2 + 2 * g.d) - D) >> 2, g.f2 - g.f1, g.f2 + D};
}
inline TexMinified texMinifiedStart(int64_t A, int64_t B, int64_t D) {
    const int64_t e1 = (2 * D + 4 * B) >> 2;
    return {(2 * e1 - A) >> 1, e1, 2 * D + e1 - A};
}

// What the minified regime does where it would take a texel step alone.
enum class TexelAlone {
    Take,   // take it
    Screen, // take a screen step alone instead
};

// The walk for the edge walker. Steps provides: bool done() (all screen
// steps taken), int32_t screenStepsLeft(), void texel(), void screen(),
// void screenRun(n) (n screen steps alone), and TexelAlone texelAlone(),
// asked before every texel step alone. Steps that never refuse texel steps
// alone up to a limit may also provide int32_t texelRunLimit() and
// void texelRun(n) (n texel steps alone). The span filler walks the same
// regimes in loops of its own (texspan.cpp).

// Runs of screen steps alone at least this long are taken at once.
constexpr int64_t kLongRun = 4;
template <class Steps> void texPerspectiveWalk(Steps& s, int64_t A, int64_t B, int64_t D) {
    TexMinified t;
    if (B > A) {
        auto [d, f1, f2] = texMagnifiedStart(A, B, D);
        bool minify = false;
        while (!minify) {
            f2 += D; // the test
            if (f2 < 0) break;
            d += f1;
            for (;;) { // the choice
                if (s.done()) return;
                if (d >= 0) {
                    // A long run of screen steps alone at once: d loses -f1 a
                    // step and the run ends when it turns negative, or at the
                    // test that turns f2 negative, or at the end.
                    if (d < kLongRun * -f1) {
                        s.screen();
                        break; // to the test
                    }
                    const int64_t left = s.screenStepsLeft();
                    const int64_t whileD = f1 < 0 ? std::min(d / -f1 + 1, left) : left;
                    // The test that turns f2 negative, when it comes this soon.
                    const int64_t untilTest = f2 + whileD * D >= 0 ? INT64_MAX : f2 / -D + 1;
                    const int64_t run = std::min(whileD, untilTest);
                    s.screenRun(int32_t(run));
                    f2 += run * D;
                    if (run == untilTest) {
                        d += (run - 1) * f1;
                        minify = true;
                        break;
                    }
                    d += run * f1;
                    continue; // the choice
                }
                s.texel();
                s.screen();
                f1 += D;
                d += D;
                f2 += 2 * D;
                if (f2 < 0) {
                    d += f2 - f1;
                    minify = true;
                    break;
                }
                d += f2;
            }
        }
        t = texMinifiedFrom({d, f1, f2}, D);
    } else {
        t = texMinifiedStart(A, B, D);
    }
    auto& [d, e1, e2] = t;
    while (!s.done()) {
        if (d >= 0) {
            s.texel();
            s.screen();
            e1 += D;
            e2 += 2 * D;
            d += e2;
            continue;
        }
        // Steps that may take any number of texel steps alone take a long
        // run of them at once: d gains e1 a step until it is no longer
        // negative (e1 stays while no screen step is taken).
        if constexpr (requires { s.texelRun(int32_t{}); }) {
            if (e1 > 0 && -d >= kLongRun * e1) {
                const int64_t steps = std::min<int64_t>((-d + e1 - 1) / e1, s.texelRunLimit());
                if (steps >= kLongRun) {
                    s.texelRun(int32_t(steps));
                    e2 += steps * D;
                    d += steps * e1;
                    continue;
                }
            }
        }
        if (s.texelAlone() == TexelAlone::Screen) {
            s.screen();
            continue;
        }
        s.texel();
        e2 += D;
        d += e1;
    }
}
