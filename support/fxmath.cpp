// The math module: fixed-point scalar, angle, matrix, vector, random and
// word-pair 64-bit arithmetic.
//
// State: the three trigonometry tables, built once by rule on first use
// (thread-safe static initialisation) and read-only after; and the random
// seed, which only the physics task and start-up touch.
//
// Every routine is bit-exact integer arithmetic. Where the game lets a value
// wrap at 32 bits it goes through support/wrap.h or a modular narrowing cast;
// nothing relies on signed overflow. Edges whose plain form would read past
// a table or take the root of a negative number return defined values: the
// arcsine table's end at s = 2^30, 0 for the leg when |b| > |a|, and the zero
// vector for a normalised zero vector.
#include "support/fxmath.h"

#include "support/wrap.h"

#include <cassert>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSineSize = 1281;  // one turn plus the quarter the cosine reads ahead
constexpr int kAtanSize = 257;
constexpr int kAsinSize = 129;

struct Tables {
    int32_t sine[kSineSize];
    uint32_t atan[kAtanSize];
    int32_t asin[kAsinSize];

    Tables() {
        const double turn = 2.0 * std::numbers::pi;
        for (int i = 0; i < kSineSize; ++i)
            sine[i] = static_cast<int32_t>(std::lround(std::ldexp(std::sin(turn * i / 1024.0), 30)));
        for (int i = 0; i < kAtanSize; ++i)
            atan[i] = static_cast<uint32_t>(std::llround(std::ldexp(std::atan(i / 256.0) / turn, 32)));
        for (int i = 0; i < kAsinSize; ++i)
            asin[i] = static_cast<int32_t>(std::lround(std::ldexp(std::asin((i - 64) / 64.0) / turn, 32)));
        asin[0] = -(kFxOne30 - 1);
        asin[kAsinSize - 1] = kFxOne30 - 1;
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

uint32_t seed = 1;

int32_t mul16(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16);
}

// Unsigned linear interpolation between t[i] and t[i + 1], fraction of
// `bits` bits.
uint32_t lerpUnsigned(uint32_t lo, uint32_t hi, uint32_t fraction, int bits) {
    return lo + static_cast<uint32_t>((static_cast<uint64_t>(hi - lo) * fraction) >> bits);
}

// atan of q / p for 0 <= q < p, as a binary angle.
uint32_t atanRatio(uint32_t q, uint32_t p) {
    const uint32_t ratio = static_cast<uint32_t>((static_cast<uint64_t>(q) << 32) / p);
    const uint32_t i = ratio >> 24;
    return lerpUnsigned(tables().atan[i], tables().atan[i + 1], ratio & 0xFFFFFF, 24);
}

uint64_t toU64(const Int64Pair& a) { return (static_cast<uint64_t>(a.hi) << 32) | a.lo; }
int64_t toI64(const Int64Pair& a) { return static_cast<int64_t>(toU64(a)); }
void fromU64(Int64Pair& a, uint64_t v) {
    a.hi = static_cast<uint32_t>(v >> 32);
    a.lo = static_cast<uint32_t>(v);
}

int32_t checkedQuotient(int64_t q) {
    assert(q >= INT32_MIN && q <= INT32_MAX && "quotient does not fit 32 bits");
    return static_cast<int32_t>(q);
}

}  // namespace

// --- Scalar arithmetic --------------------------------------------------

int32_t fxMulDiv(int32_t a, int32_t b, int32_t c) {
    assert(c != 0);
    return checkedQuotient(static_cast<int64_t>(a) * b / c);
}

int32_t fxMulShift(int32_t a, int32_t b, int n) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> (n & 31));
}

int32_t fxMul30(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 30);
}

int32_t fxDivMod(uint32_t a, int32_t d, int32_t* remainder) {
    assert(d != 0);
    const int64_t n = a;
    *remainder = static_cast<int32_t>(n % d);
    return checkedQuotient(n / d);
}

uint32_t fxSqrt64(uint32_t low, uint32_t high) {
    // Digit by digit: each of the 32 rounds brings down two bits of the
    // radicand and settles one bit of the root.
    const uint64_t value = (static_cast<uint64_t>(high) << 32) | low;
    uint64_t rem = 0;
    uint64_t root = 0;
    for (int round = 31; round >= 0; --round) {
        rem = (rem << 2) | ((value >> (2 * round)) & 3);
        const uint64_t trial = (root << 2) | 1;
        root <<= 1;
        if (rem >= trial) {
            rem -= trial;
            root |= 1;
        }
    }
    return static_cast<uint32_t>(root);
}

namespace {
uint32_t sqrtU64(uint64_t v) { return fxSqrt64(static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)); }
}  // namespace

int32_t fxSqrtMul(int32_t a, int32_t b) {
    const int64_t p = static_cast<int64_t>(a) * b;
    const uint32_t r = sqrtU64(p < 0 ? static_cast<uint64_t>(-p) : static_cast<uint64_t>(p));
    return p < 0 ? wrapNeg(static_cast<int32_t>(r)) : static_cast<int32_t>(r);
}

int32_t fxHypot(int32_t a, int32_t b) {
    const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(a) * a) +
                         static_cast<uint64_t>(static_cast<int64_t>(b) * b);
    return static_cast<int32_t>(sqrtU64(sum));
}

int32_t fxLeg(int32_t a, int32_t b) {
    const int64_t diff = static_cast<int64_t>(a) * a - static_cast<int64_t>(b) * b;
    return diff <= 0 ? 0 : static_cast<int32_t>(sqrtU64(static_cast<uint64_t>(diff)));
}

int32_t fxVecLength3(const int32_t v[3]) {
    uint64_t sum = 0;
    for (int i = 0; i < 3; ++i) sum += static_cast<uint64_t>(static_cast<int64_t>(v[i]) * v[i]);
    return static_cast<int32_t>(sqrtU64(sum));
}

// --- Angles -------------------------------------------------------------

int32_t fxSin(BinaryAngle angle) {
    const int32_t* t = tables().sine + (angle >> 22);
    const int64_t fraction = angle & 0x3FFFFF;
    return t[0] + static_cast<int32_t>(((t[1] - t[0]) * fraction) >> 22);
}

int32_t fxCos(BinaryAngle angle) {
    const int32_t* t = tables().sine + (angle >> 22) + 256;
    const int64_t fraction = angle & 0x3FFFFF;
    return t[0] + static_cast<int32_t>(((t[1] - t[0]) * fraction) >> 22);
}

BinaryAngle fxAtan2(int32_t x, int32_t y) {
    // Rotate into the first quadrant; p and q are magnitudes, so the most
    // negative int32 is taken as 2^31.
    const uint32_t ux = static_cast<uint32_t>(x);
    const uint32_t uy = static_cast<uint32_t>(y);
    BinaryAngle base;
    uint32_t p, q;
    if (x >= 0 && y >= 0) {
        base = 0;
        p = ux;
        q = uy;
    } else if (x >= 0) {
        base = 3u << 30;
        p = 0u - uy;
        q = ux;
    } else if (y < 0) {
        base = 1u << 31;
        p = 0u - ux;
        q = 0u - uy;
    } else {
        base = 1u << 30;
        p = uy;
        q = 0u - ux;
    }
    if (p == 0 && q == 0) return 0;
    if (q < p) return base + atanRatio(q, p);
    if (q == p) return base + (1u << 29);
    return base + (1u << 30) - atanRatio(p, q);
}

int32_t fxAsin(int32_t s) {
    const Tables& t = tables();
    if (s <= -kFxOne30) return t.asin[0];
    if (s >= kFxOne30) return t.asin[kAsinSize - 1];
    const uint32_t u = static_cast<uint32_t>(s + kFxOne30);
    const uint32_t i = u >> 24;
    return static_cast<int32_t>(lerpUnsigned(static_cast<uint32_t>(t.asin[i]),
                                             static_cast<uint32_t>(t.asin[i + 1]), u & 0xFFFFFF, 24));
}

int fxSegmentIntersect(int32_t* outX, int32_t* outY, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
    // Differences wrap at 32 bits as coordinates do; the crosses are taken
    // wide enough that two extreme products cannot overflow.
    const int64_t ax = wrapSub(x2, x1), ay = wrapSub(y2, y1);
    const int64_t bx = wrapSub(x4, x3), by = wrapSub(y4, y3);
    const int64_t cx = wrapSub(x3, x1), cy = wrapSub(y3, y1);
    __int128 denom = static_cast<__int128>(ax * by) - bx * ay;
    if (denom == 0) return 0;
    __int128 alongFirst = static_cast<__int128>(cx * by) - bx * cy;
    __int128 alongSecond = static_cast<__int128>(cx * ay) - ax * cy;
    if (denom < 0) {
        denom = -denom;
        alongFirst = -alongFirst;
        alongSecond = -alongSecond;
    }
    if (alongFirst < 0 || alongFirst > denom || alongSecond < 0 || alongSecond > denom) return 0;
    const int32_t f = static_cast<int32_t>((alongSecond << 30) / denom);  // 0..2^30
    *outX = wrapAdd(x3, fxMul30(f, static_cast<int32_t>(bx)));
    *outY = wrapAdd(y3, fxMul30(f, static_cast<int32_t>(by)));
    return 1;
}

// --- 3x3 rotation matrices ------------------------------------------------

void fxMatIdentity(FxMat3& m) {
    for (int i = 0; i < 9; ++i) m.m[i] = (i % 4 == 0) ? kFxOne16 : 0;
}

void fxMatFromAngles(BinaryAngle yaw, BinaryAngle pitch, BinaryAngle roll, FxMat3& m) {
    const int32_t cy = fxCos(yaw) >> 14, sy = fxSin(yaw) >> 14;
    const int32_t cp = fxCos(pitch) >> 14, sp = fxSin(pitch) >> 14;
    const int32_t cr = fxCos(roll) >> 14, sr = fxSin(roll) >> 14;
    m.m[0] = mul16(cy, cp);
    m.m[1] = mul16(sy, cp);
    m.m[2] = sp;
    m.m[3] = mul16(mul16(-sp, sr), cy) - mul16(sy, cr);
    m.m[4] = mul16(mul16(-sp, sr), sy) + mul16(cy, cr);
    m.m[5] = mul16(cp, sr);
    m.m[6] = mul16(mul16(-sp, cr), cy) + mul16(sy, sr);
    m.m[7] = mul16(mul16(-sp, cr), sy) - mul16(cy, sr);
    m.m[8] = mul16(cp, cr);
}

void fxMatFromAnglesT(FxMat3& m, BinaryAngle yaw, BinaryAngle pitch, BinaryAngle roll) {
    FxMat3 r;
    fxMatFromAngles(yaw, pitch, roll, r);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m.m[row * 3 + col] = r.m[col * 3 + row];
}

void fxMatMul(const FxMat3& a, FxMat3& b) {
    FxMat3 r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            int64_t sum = 0;
            for (int k = 0; k < 3; ++k) sum += static_cast<int64_t>(a.m[row * 3 + k]) * b.m[k * 3 + col];
            r.m[row * 3 + col] = static_cast<int32_t>(sum >> 16);
        }
    b = r;
}

void fxMatCopy(FxMat3& dst, const FxMat3& src) { dst = src; }

// --- 2D vectors and rotations ---------------------------------------------

void fxVec2Set(FxVec2& v, int32_t x, int32_t y) { v = {x, y}; }
void fxVec2Copy(FxVec2& dst, const FxVec2& src) { dst = src; }
void fxVec2Add(FxVec2& v, const FxVec2& w) { v = {wrapAdd(v.x, w.x), wrapAdd(v.y, w.y)}; }
void fxVec2Sub(FxVec2& v, const FxVec2& w) { v = {wrapSub(v.x, w.x), wrapSub(v.y, w.y)}; }
void fxVec2Scale30(int32_t k, FxVec2& v) { v = {fxMul30(k, v.x), fxMul30(k, v.y)}; }

int32_t fxVec2Dot30(const FxVec2& v, const FxVec2& w) {
    return wrapAdd(fxMul30(v.x, w.x), fxMul30(v.y, w.y));
}

int32_t fxVec2Cross30(const FxVec2& v, const FxVec2& w) {
    return wrapSub(fxMul30(v.x, w.y), fxMul30(w.x, v.y));
}

void fxVec2Perp(FxVec2& v) { v = {wrapNeg(v.y), v.x}; }

void fxVec2PerpScaleRatio(int32_t a, FxVec2& v, int32_t b) {
    v = {wrapNeg(fxMulDiv(a, v.y, b)), fxMulDiv(a, v.x, b)};
}

void fxVec2Normalize(FxVec2& v) {
    const int32_t length = fxHypot(v.x, v.y);
    if (length == 0) return;
    v = {fxMulDiv(kFxOne30, v.x, length), fxMulDiv(kFxOne30, v.y, length)};
}

void fxRot2FromAngle(FxRot2& m, BinaryAngle angle) {
    const int32_t c = fxCos(angle), s = fxSin(angle);
    m = {{c, wrapNeg(s), s, c}};
}

void fxRot2Apply(const FxRot2& m, FxVec2& v) {
    v = {wrapAdd(fxMul30(m.m[0], v.x), fxMul30(m.m[1], v.y)),
         wrapAdd(fxMul30(m.m[2], v.x), fxMul30(m.m[3], v.y))};
}

void fxRot2ApplyT(const FxRot2& m, FxVec2& v) {
    v = {wrapAdd(fxMul30(m.m[0], v.x), fxMul30(m.m[2], v.y)),
         wrapAdd(fxMul30(m.m[1], v.x), fxMul30(m.m[3], v.y))};
}

// --- Random numbers -------------------------------------------------------

void fxRandomSeed(uint32_t s) { seed = s ? s : 1; }

uint32_t fxRandom() {
    seed *= 1664525u;
    return seed;
}

// --- 64-bit integers as word pairs ----------------------------------------

void i64Add(Int64Pair& a, const Int64Pair& b) {
    const uint32_t lo = a.lo + b.lo;
    a.hi = a.hi + b.hi + (lo < a.lo ? 1u : 0u);
    a.lo = lo;
}

void i64Sub(Int64Pair& a, const Int64Pair& b) {
    const uint32_t borrow = a.lo < b.lo ? 1u : 0u;
    a.lo -= b.lo;
    a.hi = a.hi - b.hi - borrow;
}

void i64Neg(Int64Pair& a) { fromU64(a, 0u - toU64(a)); }

void i64Mul32(int32_t x, int32_t y, Int64Pair& out) {
    fromU64(out, static_cast<uint64_t>(static_cast<int64_t>(x) * y));
}

void u64Mul32(uint32_t x, uint32_t y, Int64Pair& out) {
    fromU64(out, static_cast<uint64_t>(x) * y);
}

int32_t i64DivMod32(const Int64Pair& a, int32_t d, int32_t* remainder) {
    assert(d != 0);
    const int64_t n = toI64(a);
    assert(!(n == INT64_MIN && d == -1));
    *remainder = static_cast<int32_t>(n % d);
    return checkedQuotient(n / d);
}

uint32_t u64DivMod32(const Int64Pair& a, uint32_t d, uint32_t* remainder) {
    assert(d != 0);
    const uint64_t n = toU64(a);
    assert(n / d <= UINT32_MAX && "quotient does not fit 32 bits");
    *remainder = static_cast<uint32_t>(n % d);
    return static_cast<uint32_t>(n / d);
}

int i64Cmp(const Int64Pair& a, const Int64Pair& b) {
    const int64_t x = toI64(a), y = toI64(b);
    return (x > y) - (x < y);
}

int u64Cmp(const Int64Pair& a, const Int64Pair& b) {
    const uint64_t x = toU64(a), y = toU64(b);
    return (x > y) - (x < y);
}

// Shifting one bit at a time saturates: 64 or more steps right leave only
// sign bits (or zero), 64 or more steps left leave zero.
void i64ShiftArith(Int64Pair& a, int n) {
    const int64_t v = toI64(a);
    if (n > 0)
        fromU64(a, static_cast<uint64_t>(v >> (n > 63 ? 63 : n)));
    else if (n < 0)
        fromU64(a, n < -63 ? 0 : toU64(a) << -n);
}

void u64Shift(Int64Pair& a, int n) {
    const uint64_t v = toU64(a);
    if (n > 0)
        fromU64(a, n > 63 ? 0 : v >> n);
    else if (n < 0)
        fromU64(a, n < -63 ? 0 : v << -n);
}
