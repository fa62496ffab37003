// The math module - integer arithmetic shared by the simulation and the
// renderer (see fxmath.cpp). No floating point at run time: products go
// through 64-bit intermediates, trigonometry through tables on binary angles.
//
// Formats: binary angles are unsigned 32-bit (2^32 = one turn, 0 along +x,
// growing toward +y); 2.30 fixed point has 2^30 = 1.0 (sines, unit vectors,
// 2x2 rotations); 16.16 has 65536 = 1.0 (3x3 rotation matrices).
#pragma once

#include <cstdint>

using BinaryAngle = uint32_t;

constexpr int32_t kFxOne30 = 1 << 30;
constexpr int32_t kFxOne16 = 1 << 16;

struct FxVec2 {
    int32_t x;
    int32_t y;
};

// 2x2 rotation in 2.30, row-major m0 m1 / m2 m3.
struct FxRot2 {
    int32_t m[4];
};

// 3x3 rotation in 16.16, row-major.
struct FxMat3 {
    int32_t m[9];
};

// A 64-bit integer as two 32-bit words, high word first; signed or unsigned
// by the operation used.
struct Int64Pair {
    uint32_t hi;
    uint32_t lo;
};

// --- Scalar arithmetic --------------------------------------------------
// fxMulDiv, fxDivMod, i64DivMod32 and u64DivMod32 need a divisor other than
// 0 and a quotient that fits 32 bits; callers guarantee both (debug builds
// assert). A quotient that does not fit keeps its low 32 bits.

// a * b / c over the 64-bit product, truncated toward zero.
int32_t fxMulDiv(int32_t a, int32_t b, int32_t c);
// The 64-bit product shifted right arithmetically by n (0-31), low 32 bits.
int32_t fxMulShift(int32_t a, int32_t b, int n);
// The product of two 2.30 values.
int32_t fxMul30(int32_t a, int32_t b);
// a taken as unsigned 32-bit, divided by the signed d.
int32_t fxDivMod(uint32_t a, int32_t d, int32_t* remainder);
// Floor of the square root of the unsigned 64-bit value hi:lo.
uint32_t fxSqrt64(uint32_t low, uint32_t high);
// Square root of |a * b| with the sign of the product.
int32_t fxSqrtMul(int32_t a, int32_t b);
// floor(sqrt(a^2 + b^2)).
int32_t fxHypot(int32_t a, int32_t b);
// floor(sqrt(a^2 - b^2)), the other leg of a right triangle whose hypotenuse
// is a; 0 when |b| > |a|.
int32_t fxLeg(int32_t a, int32_t b);
// floor(sqrt(x^2 + y^2 + z^2)).
int32_t fxVecLength3(const int32_t v[3]);

// --- Angles -------------------------------------------------------------
int32_t fxSin(BinaryAngle angle);
int32_t fxCos(BinaryAngle angle);
// Angle of the vector (x, y); (0, 0) gives 0.
BinaryAngle fxAtan2(int32_t x, int32_t y);
// Angle whose sine is the 2.30 value s, -2^30..2^30 (s beyond that range is
// taken as the nearer end).
int32_t fxAsin(int32_t s);
// 1 when the segment (x1, y1)-(x2, y2) crosses (x3, y3)-(x4, y4), end points
// included, with the crossing point stored; 0 when parallel or apart.
int fxSegmentIntersect(int32_t* outX, int32_t* outY, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);

// --- 3x3 rotation matrices (16.16) ---------------------------------------
void fxMatIdentity(FxMat3& m);
void fxMatFromAngles(BinaryAngle yaw, BinaryAngle pitch, BinaryAngle roll, FxMat3& m);
// The transpose of fxMatFromAngles: the inverse rotation.
void fxMatFromAnglesT(FxMat3& m, BinaryAngle yaw, BinaryAngle pitch, BinaryAngle roll);
// b := a x b.
void fxMatMul(const FxMat3& a, FxMat3& b);
void fxMatCopy(FxMat3& dst, const FxMat3& src);

// --- 2D vectors and rotations (2.30) -------------------------------------
void fxVec2Set(FxVec2& v, int32_t x, int32_t y);
void fxVec2Copy(FxVec2& dst, const FxVec2& src);
void fxVec2Add(FxVec2& v, const FxVec2& w);
void fxVec2Sub(FxVec2& v, const FxVec2& w);
void fxVec2Scale30(int32_t k, FxVec2& v);
int32_t fxVec2Dot30(const FxVec2& v, const FxVec2& w);
int32_t fxVec2Cross30(const FxVec2& v, const FxVec2& w);
// (x, y) := (-y, x).
void fxVec2Perp(FxVec2& v);
// (x, y) := (-a y / b, a x / b).
void fxVec2PerpScaleRatio(int32_t a, FxVec2& v, int32_t b);
// Unit length in 2.30; the zero vector stays zero.
void fxVec2Normalize(FxVec2& v);
void fxRot2FromAngle(FxRot2& m, BinaryAngle angle);
void fxRot2Apply(const FxRot2& m, FxVec2& v);
// The inverse rotation.
void fxRot2ApplyT(const FxRot2& m, FxVec2& v);

// --- Random numbers -------------------------------------------------------
// Multiplicative generator; the seed starts at 1. A seed of 0 becomes 1.
// Every result keeps the parity of the seed, so seed with an odd value.
void fxRandomSeed(uint32_t seed);
uint32_t fxRandom();

// --- 64-bit integers as word pairs ----------------------------------------
void i64Add(Int64Pair& a, const Int64Pair& b);
void i64Sub(Int64Pair& a, const Int64Pair& b);
void i64Neg(Int64Pair& a);
void i64Mul32(int32_t x, int32_t y, Int64Pair& out);
void u64Mul32(uint32_t x, uint32_t y, Int64Pair& out);
int32_t i64DivMod32(const Int64Pair& a, int32_t d, int32_t* remainder);
uint32_t u64DivMod32(const Int64Pair& a, uint32_t d, uint32_t* remainder);
int i64Cmp(const Int64Pair& a, const Int64Pair& b);
int u64Cmp(const Int64Pair& a, const Int64Pair& b);
// Right arithmetically by n for n > 0, left by -n for n < 0.
void i64ShiftArith(Int64Pair& a, int n);
// Right logically by n for n > 0, left by -n for n < 0.
void u64Shift(Int64Pair& a, int n);
