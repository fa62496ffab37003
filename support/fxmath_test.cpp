/*
 * Compares the integer math routines with references computed another way: fixed expected values,
 * the floating-point library, 128-bit products and native 64-bit arithmetic. Random inputs come
 * from standard generators with constant seeds, so a failure repeats on each run. Approximate
 * results such as sines and matrix products get a tolerance, while roots, divisions and word-pair
 * operations must match exactly. The module's own random seed is the one piece of changing state,
 * and its test puts it back to 1.
 */
#include "support/fxmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr int64_t kOne30 = int64_t{1} << 30;

// 4294967296 is 2^32, one turn, so 1 << 30 gives a quarter turn, pi / 2.
double angleRadians(BinaryAngle a) { return a * (2.0 * std::numbers::pi / 4294967296.0); }

}  // namespace

TEST(FxMath, PinnedValues) {
    struct Case {
        const char* what;
        // Both sides are 64-bit so that signed and unsigned results share one table: three
        // quarters of a turn, 3 << 30, would turn negative in an int32_t.
        int64_t got;
        int64_t want;
    };
    // For the last cosine step, 0xFFC00000 >> 22 is 1023, and adding 256 gives entry 1279. The
    // interpolation also reads entry 1280, the table's last, which is why the sine table runs a
    // quarter turn past 1024. The arcsine ends are one unit short of a quarter turn because the
    // table sets them to 2^30 - 1.
    const Case cases[] = {
        {"sin of a quarter turn", fxSin(1u << 30), kOne30},
        {"sin of a half turn", fxSin(1u << 31), 0},
        {"cos of 0", fxCos(0), kOne30},
        {"cos of the last step wraps into the read-ahead", fxCos(0xFFC00000u), fxSin(0x3FC00000u)},
        {"atan2 +x", fxAtan2(1, 0), 0},
        {"atan2 +y", fxAtan2(0, 1), int64_t{1} << 30},
        {"atan2 -x", fxAtan2(-1, 0), int64_t{1} << 31},
        {"atan2 -y", fxAtan2(0, -1), int64_t{3} << 30},
        {"atan2 diagonal", fxAtan2(5, 5), int64_t{1} << 29},
        {"atan2 origin", fxAtan2(0, 0), 0},
        {"atan2 most negative x", fxAtan2(INT32_MIN, 0), int64_t{1} << 31},
        {"mulDiv keeps the 64-bit product", fxMulDiv(1 << 30, 1 << 30, 1 << 30), kOne30},
        {"mulDiv truncates toward zero", fxMulDiv(-7, 1, 2), -3},
        {"mulShift is arithmetic", fxMulShift(-3, 1, 1), -2},
        {"mul30 of one and one", fxMul30(1 << 30, 1 << 30), kOne30},
        {"sqrt64 of 2^64 - 1", fxSqrt64(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFll},
        {"sqrt64 of 0", fxSqrt64(0, 0), 0},
        {"sqrtMul keeps the sign", fxSqrtMul(-4, 9), -6},
        {"hypot", fxHypot(3, 4), 5},
        {"leg", fxLeg(5, 4), 3},
        {"leg of a longer side is 0", fxLeg(4, 5), 0},
        {"asin at the top end", fxAsin(1 << 30), (1 << 30) - 1},
        {"asin at the bottom end", fxAsin(-(1 << 30)), -((1 << 30) - 1)},
        {"asin beyond the range takes the end", fxAsin(INT32_MAX), (1 << 30) - 1},
        {"asin of 0", fxAsin(0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Read as signed, 0xFFFFFFFF would be -1 and give 0 remainder -1; as unsigned it gives 268435455
// remainder 15. Division truncates toward zero, so 7 / -2 is -3 and the remainder, 1, keeps the
// dividend's sign.
TEST(FxMath, DivModTakesTheDividendAsUnsigned) {
    int32_t rem = 0;
    EXPECT_EQ(fxDivMod(0xFFFFFFFFu, 16, &rem), 0x0FFFFFFF);
    EXPECT_EQ(rem, 15);
    EXPECT_EQ(fxDivMod(7, -2, &rem), -3);
    EXPECT_EQ(rem, 1);
}

TEST(FxMath, TrigFollowsFloatingPoint) {
    // At the table's own points the result is the rounded sine; between them
    // linear interpolation stays within h^2/8 of the curve (about 5060 units
    // for the sine, 850 for the arctangent).
    for (uint32_t i = 0; i < 1024; ++i)
        EXPECT_NEAR(fxSin(i << 22), std::ldexp(std::sin(angleRadians(i << 22)), 30), 2.5) << i;
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const BinaryAngle a = rng();
        EXPECT_NEAR(fxSin(a), std::ldexp(std::sin(angleRadians(a)), 30), 5100.0) << a;
        EXPECT_NEAR(fxCos(a), std::ldexp(std::cos(angleRadians(a)), 30), 5100.0) << a;
        // The random right shift of 0 to 30 bits spreads the magnitudes, so short vectors are
        // tried as well as ones near the 32-bit limits.
        const int32_t x = static_cast<int32_t>(rng()) >> (rng() % 31);
        const int32_t y = static_cast<int32_t>(rng()) >> (rng() % 31);
        // The origin has no direction to compare.
        if (x == 0 && y == 0) continue;
        const double want = std::atan2(y, x) / (2.0 * std::numbers::pi) * 4294967296.0;
        // std::atan2 is negative below the x axis, while a binary angle runs from 0 to 2^32. The
        // cast to unsigned adds the missing turn, so -2^30 becomes 3 * 2^30, and reading the
        // difference as signed measures the short way round even across angle 0.
        const int32_t diff = static_cast<int32_t>(fxAtan2(x, y) - static_cast<BinaryAngle>(
                                                                      static_cast<int64_t>(std::llround(want))));
        EXPECT_LE(std::abs(diff), 900) << x << "," << y;
    }
    // The arcsine table has a point every 2^24, so a step of 2^18 tries 64 places in each segment,
    // both ends of the range included.
    for (int32_t s = -(1 << 30); s <= (1 << 30); s += 1 << 18) {
        const double want = std::asin(std::ldexp(s, -30)) / (2.0 * std::numbers::pi) * 4294967296.0;
        // Linear interpolation is coarse in the end segments, where asin is steep.
        const double tolerance = std::abs(s) <= (3 << 28) ? 1.0e5 : 3.2e7;
        // Up to three quarters of full scale (3 << 28) the tight bound holds; beyond it the wide
        // one applies.
        EXPECT_NEAR(fxAsin(s), want, tolerance) << s;
    }
}

TEST(FxMath, RootsAndLengthsAreFloors) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        // Shifting by 0 to 63 bits gives radicands of every length, small ones included.
        const uint64_t v = rng() >> (rng() % 64);
        const uint64_t r = fxSqrt64(static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32));
        ASSERT_LE(static_cast<unsigned __int128>(r) * r, v);
        // The root can be 2^32 - 1, and then (r + 1)^2 is 2^64, which needs more than 64 bits.
        // Together the two checks pin r as the floor.
        ASSERT_GT(static_cast<unsigned __int128>(r + 1) * (r + 1), v);
    }
    // The length exceeds INT32_MAX, so the returned int32_t is negative and has to be read as
    // unsigned.
    const int32_t v3[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    // 3 * 2^62 still fits the unsigned 64-bit sum: sqrt is 2^31 * sqrt(3).
    EXPECT_EQ(static_cast<uint32_t>(fxVecLength3(v3)), 3719550786u);
}

TEST(FxMath, RotationMatrixTimesItsTransposeIsNearIdentity) {
    std::mt19937 rng(3);
    for (int i = 0; i < 500; ++i) {
        FxMat3 m, t;
        const BinaryAngle yaw = rng(), pitch = rng(), roll = rng();
        fxMatFromAngles(yaw, pitch, roll, m);
        fxMatFromAnglesT(t, yaw, pitch, roll);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(t.m[r * 3 + c], m.m[c * 3 + r]);
        // The product overwrites t, so the check that t is the transpose has to come before it.
        // The tolerance of 16 units covers the bits dropped by the shifts to 16.16.
        fxMatMul(m, t);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(t.m[k], k % 4 == 0 ? 65536 : 0, 16) << k;
    }
    FxMat3 id, m;
    fxMatIdentity(id);
    fxMatFromAngles(1u << 30, 0, 0, m);
    // fxMatMul stores into its second argument, so a copy is needed to show that the identity
    // changed nothing.
    const FxMat3 before = m;
    fxMatMul(id, m);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(m.m[k], before.m[k]);
    EXPECT_EQ(before.m[1], 65536) << "a quarter turn of yaw maps x onto y";
}

TEST(FxMath, Vec2Operations) {
    FxVec2 v;
    fxVec2Set(v, 0, 0);
    fxVec2Normalize(v);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0) << "the zero vector stays zero";

    fxVec2Set(v, 3, 4);
    fxVec2Normalize(v);
    // The length is exactly 5, so x is 2^30 * 3 / 5 = 644245094 after truncation.
    EXPECT_EQ(v.x, fxMulDiv(1 << 30, 3, 5));
    EXPECT_EQ(v.y, fxMulDiv(1 << 30, 4, 5));

    fxVec2Set(v, 2, 5);
    fxVec2Perp(v);
    EXPECT_EQ(v.x, -5);
    EXPECT_EQ(v.y, 2);
    // v still holds (-5, 2) from the step before. The second part is -15 / 2, truncated to -7; an
    // arithmetic shift would give -8.
    fxVec2PerpScaleRatio(3, v, 2);  // (-3*2/2, 3*-5/2)
    EXPECT_EQ(v.x, -3);
    EXPECT_EQ(v.y, -7);

    const FxVec2 a{1 << 30, 0}, b{0, 1 << 30};
    EXPECT_EQ(fxVec2Dot30(a, b), 0);
    EXPECT_EQ(fxVec2Cross30(a, b), 1 << 30);

    FxRot2 r;
    // The table holds exact values at a quarter turn, cosine 0 and sine 2^30, so the rotation and
    // its inverse give whole numbers without rounding error.
    fxRot2FromAngle(r, 1u << 30);
    FxVec2 p{1000, 0};
    fxRot2Apply(r, p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 1000);
    fxRot2ApplyT(r, p);
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, 0);
}

// For the crossing diagonals the denominator is -20000 and both numerators are -10000. After the
// signs are flipped the fraction along the second segment is one half, 2^29, which gives (50, 50).
// In the last case the second segment's line meets the first exactly at its end (100, 100), which
// is allowed, so it is the second segment's range, 20000 against 10000, that rejects it.
TEST(FxMath, SegmentIntersection) {
    struct Case {
        const char* what;
        int32_t s[8];
        int hit;
        int32_t x, y;
    };
    const Case cases[] = {
        {"crossing diagonals", {0, 0, 100, 100, 0, 100, 100, 0}, 1, 50, 50},
        {"touching end point counts", {0, 0, 100, 0, 50, 0, 50, 80}, 1, 50, 0},
        {"parallel", {0, 0, 100, 0, 0, 10, 100, 10}, 0, 0, 0},
        {"apart along the first", {0, 0, 10, 10, 0, 100, 100, 0}, 0, 0, 0},
        {"apart along the second", {0, 0, 100, 100, 200, 0, 150, 50}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        const int* s = c.s;
        EXPECT_EQ(fxSegmentIntersect(&x, &y, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), c.hit) << c.what;
        // The output is left unwritten when there is no hit, so the zeros in those rows are
        // fillers.
        if (c.hit) {
            EXPECT_EQ(x, c.x) << c.what;
            EXPECT_EQ(y, c.y) << c.what;
        }
    }
}

TEST(FxMath, RandomSequence) {
    fxRandomSeed(1);
    EXPECT_EQ(fxRandom(), 1664525u);
    // The seed is multiplied modulo 2^32, so the second draw is the low 32 bits of the
    // multiplier's square.
    EXPECT_EQ(fxRandom(), static_cast<uint32_t>(1664525ull * 1664525ull));
    fxRandomSeed(0);
    EXPECT_EQ(fxRandom(), 1664525u) << "seed 0 is taken as 1";
    fxRandomSeed(2);
    // An even number times any multiplier stays even, and wrapping at 2^32 keeps the lowest bit.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(fxRandom() & 1, 0u) << "an even seed gives only even draws";
    // The seed outlives the test, so it goes back to its starting value for whatever runs next in
    // the process.
    fxRandomSeed(1);
}

TEST(FxMath, WordPairsMatchNative64Bit) {
    std::mt19937_64 rng(5);
    // The high word comes first in Int64Pair; swapping the two here would break each comparison
    // below.
    auto pair = [](uint64_t v) { return Int64Pair{static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v)}; };
    auto value = [](const Int64Pair& p) { return (static_cast<uint64_t>(p.hi) << 32) | p.lo; };
    for (int i = 0; i < 5000; ++i) {
        const uint64_t a = rng(), b = rng();
        Int64Pair p = pair(a);
        i64Add(p, pair(b));
        ASSERT_EQ(value(p), a + b);
        p = pair(a);
        i64Sub(p, pair(b));
        ASSERT_EQ(value(p), a - b);
        p = pair(a);
        i64Neg(p);
        ASSERT_EQ(value(p), 0 - a);
        ASSERT_EQ(i64Cmp(pair(a), pair(b)), (int64_t(a) > int64_t(b)) - (int64_t(a) < int64_t(b)));
        ASSERT_EQ(u64Cmp(pair(a), pair(b)), (a > b) - (a < b));

        const int32_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
        i64Mul32(x, y, p);
        ASSERT_EQ(int64_t(value(p)), int64_t{x} * y);
        u64Mul32(uint32_t(x), uint32_t(y), p);
        ASSERT_EQ(value(p), uint64_t(uint32_t(x)) * uint32_t(y));

        // Quotients that fit: divide a product by one of its factors' range.
        const int32_t d = y == 0 ? 1 : y;
        i64Mul32(x, d, p);
        // The added term is smaller in size than d, so the quotient is x or one step nearer zero.
        // It therefore fits 32 bits, as i64DivMod32 requires, while the remainder is often not
        // zero.
        i64Add(p, pair(uint64_t(int64_t(x & 0xFF) % d)));
        int32_t rem = 0;
        const __int128 n = static_cast<int64_t>(value(p));
        ASSERT_EQ(i64DivMod32(p, d, &rem), static_cast<int32_t>(n / d));
        ASSERT_EQ(rem, static_cast<int32_t>(n % d));
        // Setting the lowest bit rules out a zero divisor. The dividend is an exact product, so
        // the quotient is x and the remainder 0.
        const uint32_t ud = uint32_t(d) | 1;
        u64Mul32(uint32_t(x), ud, p);
        uint32_t urem = 0;
        ASSERT_EQ(u64DivMod32(p, ud, &urem), uint32_t(x));
        ASSERT_EQ(urem, 0u);

        // The counts run from -70 to 69, past 64 in both directions and through 0.
        const int n1 = static_cast<int>(rng() % 140) - 70;
        p = pair(a);
        i64ShiftArith(p, n1);
        const int64_t sa = int64_t(a);
        // The built-in shifts are undefined from 64 bits up, so the reference handles those counts
        // itself: right by 64 or more leaves copies of the sign bit, left by 64 or more leaves 0.
        const uint64_t wantArith = n1 >= 0 ? uint64_t(sa >> (n1 > 63 ? 63 : n1)) : (n1 < -63 ? 0 : a << -n1);
        ASSERT_EQ(value(p), wantArith) << n1;
        p = pair(a);
        u64Shift(p, n1);
        // The logical shift differs from the arithmetic one just to the right, where zeros come
        // in, so 64 or more steps leave 0 even for a value with its top bit set.
        const uint64_t wantLogical = n1 >= 0 ? (n1 > 63 ? 0 : a >> n1) : (n1 < -63 ? 0 : a << -n1);
        ASSERT_EQ(value(p), wantLogical) << n1;
    }
}
