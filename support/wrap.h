// Two's-complement arithmetic on 32-bit integers. The game lets sums,
// differences and products of angles, distances and seeds wrap at 32 bits;
// these helpers do it through unsigned arithmetic, so the wrap is defined.
#pragma once

#include <cstdint>

constexpr int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t wrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// The size of a value as unsigned, so that INT32_MIN has one too.
constexpr uint32_t wrapAbs(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }
// A distance at most one lap outside 0 .. lap - 1 brought back into it
// (unchanged while there is no lap).
constexpr int32_t wrapIntoLap(int32_t d, int32_t lap) {
    if (lap <= 0) return d;
    if (d < 0) d = wrapAdd(d, lap);
    if (d >= lap) d = wrapSub(d, lap);
    return d;
}
// Halfway from one value to another, the short way round the wrap.
constexpr int32_t wrapHalfway(int32_t from, int32_t to) { return wrapAdd(from, wrapSub(to, from) / 2); }
