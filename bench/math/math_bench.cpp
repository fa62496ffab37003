// The fixed-point multiply, multiply-then-divide and table trigonometry
// against their floating-point counterparts, over the same inputs.
#include "support/fxmath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Times each fixed-point routine and its double-precision counterpart in matching loops over one
// shared table of random integers, so the item rates of a pair compare directly. Each benchmark
// fetches the table before its timed loop, which keeps the one-time construction out of the
// measurement. Loops that pair neighbouring entries stop one or two short of the end, and their
// item counts shrink to match.
constexpr size_t kCount = 4096;

const std::vector<int32_t>& inputs() {
    static const std::vector<int32_t> v = [] {
        std::mt19937 rng(1);
        std::vector<int32_t> out(kCount);
        // The shift clears the sign bit and the OR makes the value odd, so entries lie in 1 to
        // 2^31 - 1 and can serve as divisors.
        for (auto& x : out) x = static_cast<int32_t>(rng() >> 1) | 1;
        return out;
    }();
    return v;
}

void BM_FxMul30(benchmark::State& state) {
    const auto& in = inputs();
    for (auto _ : state)
        for (size_t i = 0; i + 1 < kCount; ++i) benchmark::DoNotOptimize(fxMul30(in[i], in[i + 1]));
    state.SetItemsProcessed(state.iterations() * (kCount - 1));
}

void BM_DoubleMul(benchmark::State& state) {
    const auto& in = inputs();
    for (auto _ : state)
        for (size_t i = 0; i + 1 < kCount; ++i)
            benchmark::DoNotOptimize(static_cast<double>(in[i]) * static_cast<double>(in[i + 1]) * 0x1p-30);
    state.SetItemsProcessed(state.iterations() * (kCount - 1));
}

// The shifts leave factors of 0 to 32767, so a product stays below 2^30.
void BM_FxMulDiv(benchmark::State& state) {
    const auto& in = inputs();
    for (auto _ : state)
        for (size_t i = 0; i + 2 < kCount; ++i)
            benchmark::DoNotOptimize(fxMulDiv(in[i] >> 16, in[i + 1] >> 16, in[i + 2]));
    state.SetItemsProcessed(state.iterations() * (kCount - 2));
}

void BM_DoubleMulDiv(benchmark::State& state) {
    const auto& in = inputs();
    for (auto _ : state)
        for (size_t i = 0; i + 2 < kCount; ++i)
            benchmark::DoNotOptimize(static_cast<double>(in[i] >> 16) * (in[i + 1] >> 16) / in[i + 2]);
    state.SetItemsProcessed(state.iterations() * (kCount - 2));
}

void BM_FxSinCos(benchmark::State& state) {
    const auto& in = inputs();
    for (auto _ : state)
        for (size_t i = 0; i < kCount; ++i) {
            // Untripled, the inputs would stop short of 2^31, half a turn.
            const BinaryAngle a = static_cast<BinaryAngle>(in[i]) * 3u;
            benchmark::DoNotOptimize(fxSin(a) + fxCos(a));
        }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_DoubleSinCos(benchmark::State& state) {
    const auto& in = inputs();
    for (auto _ : state)
        for (size_t i = 0; i < kCount; ++i) {
            // The factor is 2 pi / 2^32, radians per angle unit, so 2^30 becomes pi / 2.
            const double a = static_cast<BinaryAngle>(in[i]) * 3u * 1.4629180792671596e-9;
            benchmark::DoNotOptimize(std::sin(a) + std::cos(a));
        }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_FxAtan2(benchmark::State& state) {
    const auto& in = inputs();
    // Subtracting 2^30 gives the first operand both signs without overflow.
    for (auto _ : state)
        for (size_t i = 0; i + 1 < kCount; ++i) benchmark::DoNotOptimize(fxAtan2(in[i] - (1 << 30), in[i + 1]));
    state.SetItemsProcessed(state.iterations() * (kCount - 1));
}

void BM_DoubleAtan2(benchmark::State& state) {
    const auto& in = inputs();
    // std::atan2 takes y first, so the operands stand in the opposite order to the fxAtan2 call.
    for (auto _ : state)
        for (size_t i = 0; i + 1 < kCount; ++i)
            benchmark::DoNotOptimize(std::atan2(static_cast<double>(in[i + 1]), static_cast<double>(in[i] - (1 << 30))));
    state.SetItemsProcessed(state.iterations() * (kCount - 1));
}

}  // namespace

BENCHMARK(BM_FxMul30);
BENCHMARK(BM_DoubleMul);
BENCHMARK(BM_FxMulDiv);
BENCHMARK(BM_DoubleMulDiv);
BENCHMARK(BM_FxSinCos);
BENCHMARK(BM_DoubleSinCos);
BENCHMARK(BM_FxAtan2);
BENCHMARK(BM_DoubleAtan2);
