/*
 * Fills hand-made spans with texSpanFill and compares the painted pixels with fixed lists or with
 * plainSpan, a second walk of the same rules that takes one step at a time. The fixture's span
 * writes the two ends straight into the span tables, so no polygon is needed, and returns the scan
 * state to pass on. The random test holds the filler's faster loops against plainSpan; the others
 * pin down levels, ties, the one-row polygon, the window and wild texture coordinates.
 */
#include "graphics/texspan.h"

#include "graphics/display.h"
#include "graphics/testing_frame.h"
#include "graphics/viewport.h"
#include "support/err.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace {

// No texel of levelTexture has this value: its four levels end at 63, 95, 143 and 199.
constexpr uint8_t kFlat = 250;

// 64 x 64 texels; texel (u, v) of level n holds 64 n + u, so a painted
// pixel tells its level and column.
MipTexture levelTexture(int32_t levelCount, int32_t texelScale) {
    MipTexture t;
    t.width = t.height = 64;
    t.texelScale = texelScale;
    t.flatColour = 0x100 | kFlat; // only the low byte counts
    int32_t offset = kMipHeaderSize + kMipLevelEntrySize * levelCount;
    for (int32_t n = 0; n < levelCount; ++n) {
        const int32_t w = 64 >> n;
        t.levels.push_back({w - 1, -2 * w, offset});
        for (int32_t v = 0; v < w; ++v)
            for (int32_t u = 0; u < w; ++u) t.pixels.push_back(uint8_t(64 * n + u));
        offset += w * w;
    }
    return t;
}

// The span between a row's records of table 1 and 2 as the filler's rules
// state it, one step at a time: the pixels from the near end (table 2 on
// equal depths) toward the far end. Square power-of-two levels.
std::vector<uint8_t> plainSpan(const MipTexture& t, const SpanRecord& a, const SpanRecord& b) {
    const SpanRecord& near = a.depth < b.depth ? a : b;
    const SpanRecord& far = a.depth < b.depth ? b : a;
    const int32_t N = std::abs(far.x - near.x) + 1;
    const uint8_t flat = uint8_t(t.flatColour & 0xFF);
    int32_t level = 0, remaining = t.levelCount();
    int64_t zn = near.depth;
    // remaining counts the levels left, the current one included. Depth 3000 at scale 1000 halves
    // to 1500 and 750: level 2. The scale is used as it stands, which matches the filler only
    // while the view's larger side is 320.
    while (zn > t.texelScale) {
        if (--remaining == 0) return std::vector<uint8_t>(size_t(N), flat);
        ++level;
        zn >>= 1;
    }
    const int64_t zf = int64_t{far.depth} >> level;
    const int32_t un = near.u >> level, vn = near.v >> level;
    // The ends are shifted before they are subtracted, as in the filler. Shifting the difference
    // could give another step count: 3 and 4 at level 2 are 0 and 1, one step apart, but (4 - 3)
    // >> 2 is 0.
    const int32_t du = (far.u >> level) - un, dv = (far.v >> level) - vn;
    int32_t width = t.levelWidth(level);
    uint32_t o = uint32_t(int64_t{vn} * width + un);
    std::vector<uint8_t> out;
    const auto paint = [&] { out.push_back(t.levelPixels(level)[o & uint32_t(width * width - 1)]); };
    paint();
    if (N == 1) return out;
    const bool uMajor = std::abs(du) >= std::abs(dv);
    const int32_t M = std::abs(uMajor ? du : dv), m = std::abs(uMajor ? dv : du);
    const int32_t uStep = du < 0 ? -1 : 1, vSign = dv < 0 ? -1 : 1;
    // Half of M spreads the minor steps evenly: M 5, m 2 takes them with the second and fourth
    // major steps, and term ends at 2 again.
    int32_t term = M >> 1;
    const auto texel = [&] {
        o += uint32_t(uMajor ? uStep : vSign * width);
        term -= m;
        if (term < 0) {
            o += uint32_t(uMajor ? vSign * width : uStep);
            term += M;
        }
    };
    int32_t left = N - 1;
    const auto pixel = [&] {
        paint();
        --left;
    };
    // At equal positive depths B > A means just N > M, more pixels than texel steps.
    int64_t A = M * zn, B = zf * N, D = zn - zf, e1, e2, d;
    if (B > A) {
        // M 5, N 10 and depths 1000 to 2000 give A 5000, B 20000, D -1000, so f1 is -5500, f2
        // 14500 and d 10000. The first pass makes d 4500, a pixel on the same texel; the second
        // makes it -1000, a step to the next texel.
        int64_t f1 = (2 * D - 4 * A) >> 2, f2 = B + f1;
        d = B >> 1;
        for (bool minify = false; !minify;) {
            f2 += D;
            if (f2 < 0) break;
            d += f1;
            for (;;) {
                if (left == 0) return out;
                if (d >= 0) {
                    pixel();
                    break;
                }
                texel();
                pixel();
                f1 += D;
                d += D;
                f2 += 2 * D;
                if (f2 < 0) {
                    // d gains f2 but gives back f1, the form in which a turn after a pixel step
                    // leaves the loop, so the conversion below serves both.
                    d += f2 - f1;
                    minify = true;
                    break;
                }
                d += f2;
            }
        }
        e1 = f2 - f1;
        e2 = f2 + D;
        d = (2 * (f2 + 2 * d) - D) >> 2;
    } else {
        // M 63, N 8 and depths 1000 to 1100 give A 63000, B 8800, D -100: e1 8750, e2 -54450, d
        // -22750. Two texel steps raise d to -14000 and -5250; it is still negative, so the level
        // changes in place of a third.
        e1 = (2 * D + 4 * B) >> 2;
        e2 = 2 * D + e1 - A;
        d = (2 * e1 - A) >> 1;
    }
    for (int run = 0; left > 0;) {
        if (d >= 0) {
            texel();
            pixel();
            e1 += D;
            e2 += 2 * D;
            d += e2;
            run = 0;
        } else if (run < 2) {
            texel();
            e2 += D;
            d += e1;
            ++run;
        } else {
            if (--remaining == 0) {
                out.resize(size_t(N), flat);
                return out;
            }
            const uint32_t r = o & uint32_t(width * width - 1);
            // Halves u and v together. At width 64, u 10, v 7 is offset 458: the row part 384 (v's
            // low bit dropped) plus 20, over 4, is 101, which is u 5, v 3 at width 32.
            o = ((r & uint32_t(-2 * width)) + 2 * (r & uint32_t(width - 1))) >> 2;
            width >>= 1;
            ++level;
            // The order matters: e2 takes the old e1 and D before they double, then the new D, and
            // d takes the new e1. In the example above d becomes -5250 + 17500 = 12250, so the
            // next step paints.
            e2 += e1 + D;
            e1 *= 2;
            D *= 2;
            e2 += D;
            d += e1;
            run = 0;
        }
    }
    return out;
}

class TexSpanTest : public testing::Test {
  protected:
    GuardedFrame frame{320, 200, 120};
    void SetUp() override {
        ASSERT_EQ(viewInitViewports(), 0);
        errClear();
    }

    // Rows 10 and 11 get the span near (table 1) .. far (table 2).
    PolyScanState span(const SpanRecord& near, const SpanRecord& far) {
        // Two rows, because a scan of one row takes the filler's flat path and ignores the tables.
        // minX and maxX stay 0, as only that path reads them.
        for (int32_t row : {10, 11}) {
            spanTable1()[row] = near;
            spanTable2()[row] = far;
        }
        PolyScanState scan{};
        scan.minRow = 10;
        scan.maxRow = 11;
        return scan;
    }

    // (level, u) of the pixels from..to of row 10; the flat colour as (-1, -1).
    std::vector<std::pair<int, int>> painted(int32_t from, int32_t to) const {
        std::vector<std::pair<int, int>> out;
        for (int32_t x = from; x <= to; ++x) {
            const uint8_t p = frame.at(x, 10);
            // The flat colour is tested first, as 250 would otherwise read as level 3, column 58.
            out.push_back(p == kFlat ? std::pair{-1, -1} : std::pair{p / 64, p % 64});
        }
        return out;
    }
};

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(TexSpanTest, SpansPaintTheirTexelsAndLevels) {
    struct Case {
        const char* what;
        int32_t levels, texelScale;
        SpanRecord near, far;
        Pairs pixels;
    };
    // Pixels are listed left to right whatever the painting direction. The case that takes its
    // level from the depth has equal depths, so it starts at the table 2 end with u 20 >> 2 = 5.
    // There A is 2250 and B 7500, and from right to left the texels 5, 4, 3, 2 get 2, 4, 3 and 1
    // pixels.
    const Case cases[] = {
        {"magnified at level 0",
         4,
         1 << 20,
         {100, 0, 0, 1000},
         {109, 5, 0, 2000},
         {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 2}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}},
        {"two level changes",
         4,
         1 << 20,
         {100, 0, 0, 1000},
         {107, 63, 0, 1100},
         {{0, 0}, {1, 2}, {1, 5}, {2, 4}, {2, 6}, {2, 8}, {2, 10}, {2, 12}}},
        {"flat past the last level",
         2,
         1 << 20,
         {100, 0, 0, 1000},
         {107, 63, 0, 1100},
         {{0, 0}, {1, 2}, {1, 5}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}},
        {"level from the depth",
         4,
         1000,
         {100, 10, 0, 3000},
         {109, 20, 0, 3000},
         {{2, 2}, {2, 3}, {2, 3}, {2, 3}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 5}, {2, 5}}},
        {"all flat too deep for the levels",
         2,
         1000,
         {100, 10, 0, 3000},
         {109, 20, 0, 3000},
         Pairs(10, {-1, -1})},
        {"painted leftward from the near end",
         4,
         1 << 20,
         {109, 0, 0, 1000},
         {100, 5, 0, 2000},
         {{0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 2}, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        frame.clear();
        const MipTexture t = levelTexture(c.levels, c.texelScale);
        texSpanFill(t, span(c.near, c.far));
        const int32_t from = std::min(c.near.x, c.far.x), to = std::max(c.near.x, c.far.x);
        EXPECT_EQ(painted(from, to), c.pixels) << c.what;
        EXPECT_EQ(frame.writtenOutside(from, 10, to, 11), 0) << c.what;
        EXPECT_EQ(errFlag, 0) << c.what;
    }
}

// Random spans of every direction, slope and depth ratio, also leaving
// their texture, paint exactly the pixels of the plain step-by-step rules.
TEST_F(TexSpanTest, RandomSpansPaintThePixelsOfThePlainRules) {
    std::mt19937 rng(3105);
    for (int32_t levels = 1; levels <= 4; ++levels) {
        MipTexture t = levelTexture(levels, 0);
        // Values that tell only level and column would hide a wrong row. Here the next texel in a
        // level 0 row differs by 37 and the one a row down by 65 (64 x 37 + 1, modulo 256).
        for (size_t i = 0; i < t.pixels.size(); ++i) t.pixels[i] = uint8_t(i * 37 + i / 64);
        for (int i = 0; i < 5000; ++i) {
            // Every eleventh span is wide, of a few texels in strong perspective:
            // its long runs of pixels on one texel turn minified on the way.
            // Every thirteenth has a near depth of 0 or less, which no outline
            // gives but which must not trip the filler up.
            const bool steep = i % 11 == 0;
            const int32_t zn = i % 13 == 0 ? -int32_t(rng() % 20000)
                                           : 1 + int32_t(rng() % (i % 5 == 0 && !steep ? 100000000u : 20000u));
            // The factors keep the products within int32_t: at most 100000000 x 20, or 20000 x 99
            // for a steep span. Depths at most 7 apart include equal ones, which can reach the
            // filler's loop for one depth.
            const int32_t zf = steep      ? zn * int32_t(20 + rng() % 80)
                               : i % 4 == 0 ? zn + int32_t(rng() % 8)
                               : i % 4 == 1 ? zn * int32_t(1 + rng() % 20)
                                            : zn + int32_t(rng() % uint32_t(zn * 2 + 1));
            // A scale of 1 << 30 exceeds the near depths drawn here, so about three spans in four
            // start at level 0; the others may start coarser or be flat throughout.
            t.texelScale = int32_t(rng() % 4 == 0 ? 1 + rng() % 20000 : 1u << 30);
            const int32_t texels = steep ? 16 : i % 3 == 0 ? 64 : 400;
            const int32_t first = steep ? int32_t(rng() % 64) : -(texels - 64) / 2;
            const auto coordinate = [&] { return first + int32_t(rng() % uint32_t(texels)); };
            SpanRecord a{int32_t(rng() % 320), coordinate(), coordinate(), zn};
            SpanRecord b{int32_t(rng() % 320), coordinate(), coordinate(), zf};
            if (steep) {
                a.x = int32_t(rng() % 20);
                b.x = 300 + int32_t(rng() % 20);
            }
            if (i % 7 == 0) b.x = std::clamp(a.x + int32_t(rng() % 3) - 1, 0, 319); // 1-3 pixels
            if (i % 2) std::swap(a, b); // the near end in table 2
            texSpanFill(t, span(a, b));
            const std::vector<uint8_t> want = plainSpan(t, a, b);
            const int32_t from = a.depth < b.depth ? a.x : b.x, to = a.depth < b.depth ? b.x : a.x;
            for (int32_t k = 0; k < int32_t(want.size()); ++k)
                ASSERT_EQ(frame.at(from + (to > from ? k : -k), 10), want[size_t(k)])
                    << "pixel " << k << " of " << a.x << "," << a.u << "," << a.v << "," << a.depth
                    << " / " << b.x << "," << b.u << "," << b.v << "," << b.depth << " scale "
                    << t.texelScale << " levels " << levels;
            // Rows 10 and 11, the guard included, hold nothing past the span.
            for (int32_t row : {10, 11}) {
                uint8_t* line = frame.pixels() + row * frame.stride;
                for (int32_t x = -GuardedFrame::kPad; x < 320 + GuardedFrame::kPad; ++x) {
                    if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) {
                        ASSERT_EQ(line[x], GuardedFrame::kCanary) << x;
                    }
                    // Wipes the two rows for the next span, so it must come after the comparison
                    // with plainSpan.
                    line[x] = GuardedFrame::kCanary;
                }
            }
        }
    }
}

TEST_F(TexSpanTest, EqualDepthsStartFromTheTable2End) {
    const MipTexture t = levelTexture(4, 1 << 20);
    PolyScanState scan = span({100, 0, 0, 1000}, {103, 3, 0, 1000});
    spanTable1()[10] = {103, 3, 0, 1000}; // table 1 holds the right end now
    spanTable2()[10] = {100, 0, 0, 1000};
    texSpanFill(t, scan);
    // From the right end it would read 1, 2, 2, 3.
    EXPECT_EQ(painted(100, 103), (Pairs{{0, 0}, {0, 1}, {0, 1}, {0, 2}}));
}

TEST_F(TexSpanTest, AOneRowPolygonIsPaintedInTheFlatColour) {
    const MipTexture t = levelTexture(4, 1 << 20);
    PolyScanState scan{};
    scan.minRow = scan.maxRow = 10;
    scan.minX = 40;
    scan.maxX = 60;
    // Differs from the flat colour, so that the last check can tell the filler set it.
    polyColour = 3;
    texSpanFill(t, scan);
    EXPECT_EQ(painted(40, 60), Pairs(21, {-1, -1}));
    EXPECT_EQ(frame.writtenOutside(40, 10, 60, 10), 0);
    EXPECT_EQ(polyColour, kFlat);
}

// The texel scale holds for a view of 320 on its larger side: a smaller view
// shows the texture smaller, so the same depth takes a coarser level.
TEST_F(TexSpanTest, TheLevelFollowsTheSizeOfTheViewInUse) {
    const MipTexture t = levelTexture(4, 1000);
    const auto levelAt = [&](int32_t depth) {
        frame.clear();
        texSpanFill(t, span({100, 10, 0, depth}, {109, 20, 0, depth}));
        // Pixel 100 is the far end, as equal depths start at 109. It still tells the starting
        // level: ten pixels for at most three texel steps never coarsen on the way.
        return painted(100, 100)[0].first;
    };
    EXPECT_EQ(levelAt(3000), 2) << "320 wide: 3000 over 1000 doubled twice";
    ASSERT_NE(viewPushViewport(0, 0, 160, 100), nullptr);
    EXPECT_EQ(levelAt(3000), 3) << "160 wide: the scale halves";
    EXPECT_EQ(levelAt(1500), 2);
    viewPopViewport();
    EXPECT_EQ(levelAt(3000), 2);
}

TEST_F(TexSpanTest, RowsOutsideTheWindowAreSkippedWithTheFlag) {
    ASSERT_NE(viewPushViewport(50, 0, 100, 200), nullptr);
    const MipTexture t = levelTexture(4, 1 << 20);
    PolyScanState scan = span({60, 0, 0, 1000}, {70, 5, 0, 1000});
    // The window spans x 50 to 149. The filler skips this row and raises the flag, while row 10
    // keeps its span.
    spanTable2()[11] = {30, 0, 0, 1000}; // a stale record left of the window
    texSpanFill(t, scan);
    EXPECT_EQ(errFlag, 1);
    EXPECT_EQ(frame.at(60, 10), 0); // row 10 painted
    EXPECT_EQ(frame.writtenOutside(60, 10, 70, 10), 0);
}

TEST_F(TexSpanTest, TextureCoordinatesOutsideTheTextureNeverReadOutsideIt) {
    // Under AddressSanitizer a read past the levels fails; here every
    // painted value must be a texel of the texture.
    const MipTexture t = levelTexture(4, 1000);
    // The first near end, u -5000, v 30000, has offset 30000 x 64 - 5000 = 1915000; masked with
    // 4095 it is 2168, which is u 56, v 33. The second pair runs leftward over a huge depth ratio,
    // and the third starts at depth 0.
    const SpanRecord ends[][2] = {
        {{10, -5000, 30000, 900}, {300, 65535, -40, 5000}},
        {{300, 32767, 65535, 10}, {10, -32768, 0, 2000000000}},
        {{20, 0, 0, 0}, {280, 64, 64, 1}},
    };
    for (const auto& e : ends) {
        frame.clear();
        texSpanFill(t, span(e[0], e[1]));
        for (int32_t x = 10; x <= 300; ++x) {
            const uint8_t p = frame.at(x, 10);
            if (x < std::min(e[0].x, e[1].x) || x > std::max(e[0].x, e[1].x)) continue;
            // Level n is 64 >> n texels wide, so 130 (level 2, column 2) passes while 150 (column
            // 22 of 16) does not.
            EXPECT_TRUE(p == kFlat || (p % 64) < (64 >> (p / 64))) << x;
        }
    }
}

} // namespace
