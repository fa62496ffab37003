#include "graphics/texstep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>

namespace {

// The decision as plainly stated, one step at a time: 'T' texel steps, 'S'
// screen steps, `screens` of them.
std::string plainWalk(int64_t A, int64_t B, int64_t D, int32_t screens) {
    std::string steps;
    int32_t left = screens;
    const auto screen = [&] {
        steps += 'S';
        --left;
    };
    int64_t e1, e2, d;
    if (B > A) {
        int64_t f1 = (2 * D - 4 * A) >> 2, f2 = B + f1;
        d = B >> 1;
        for (;;) {
            f2 += D;
            if (f2 < 0) break;
            d += f1;
            bool minify = false;
            for (;;) {
                if (left == 0) return steps;
                if (d >= 0) {
                    screen();
                    break;
                }
                steps += 'T';
                screen();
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
            if (minify) break;
        }
        e1 = f2 - f1;
        e2 = f2 + D;
        d = (2 * (f2 + 2 * d) - D) >> 2;
    } else {
        e1 = (2 * D + 4 * B) >> 2;
        e2 = 2 * D + e1 - A;
        d = (2 * e1 - A) >> 1;
    }
    while (left > 0) {
        if (d >= 0) {
            steps += 'T';
            screen();
            e1 += D;
            e2 += 2 * D;
            d += e2;
        } else {
            steps += 'T';
            e2 += D;
            d += e1;
        }
    }
    return steps;
}

struct Recorder {
    std::string steps;
    int32_t left;
    bool done() const { return left == 0; }
    int32_t screenStepsLeft() const { return left; }
    void texel() { steps += 'T'; }
    void screen() {
        steps += 'S';
        --left;
    }
    void screenRun(int32_t n) {
        steps.append(size_t(n), 'S');
        left -= n;
    }
    TexelAlone texelAlone() const { return TexelAlone::Take; }
};

// The same, taking runs of texel steps alone at once.
struct RunRecorder : Recorder {
    int32_t texelRunLimit() const { return INT32_MAX; }
    void texelRun(int32_t n) { steps.append(size_t(n), 'T'); }
};

// The walk takes long runs of screen steps at once; the steps are the ones
// of the plain decision, for magnified and minified pieces at any depth.
TEST(TexStep, TheWalkTakesTheStepsOfThePlainDecision) {
    std::mt19937 rng(105);
    for (int i = 0; i < 20000; ++i) {
        const int64_t zn = 1 + int64_t(rng() % (i % 3 == 0 ? 2000000000u : 100000u));
        // Near-constant depths, a few times deeper, or far deeper (an outline
        // from the near plane): the regime turns inside long runs there.
        const int64_t zf =
            std::min<int64_t>(INT32_MAX, i % 4 == 0   ? zn + rng() % 8
                                         : i % 4 == 1 ? zn * int64_t(1 + rng() % 1000)
                                                      : zn + int64_t(rng() % uint32_t(zn * 2 + 1)));
        const int64_t M = rng() % (i % 2 ? 16 : 700), N = 2 + rng() % 700;
        const std::string plain = plainWalk(M * zn, zf * N, zn - zf, int32_t(N - 1));
        Recorder r{{}, int32_t(N - 1)};
        texPerspectiveWalk(r, M * zn, zf * N, zn - zf);
        ASSERT_EQ(r.steps, plain) << "zn " << zn << " zf " << zf << " M " << M << " N " << N;
        RunRecorder runs{{{}, int32_t(N - 1)}};
        texPerspectiveWalk(runs, M * zn, zf * N, zn - zf);
        ASSERT_EQ(runs.steps, plain) << "zn " << zn << " zf " << zf << " M " << M << " N " << N;
    }
}

} // namespace
