// Frames per second of the display-list walk over the LAKEVIEW circuit from
// the start line: to a rasteriser that draws nothing (the walk alone) and to
// the flat filler (walk, transform, clip and fill).
#include "bench/renderer/renderer_scene.h"

#include <benchmark/benchmark.h>

namespace {

void run(benchmark::State& state, const DlRasteriser& rasteriser) {
    StartLineScene scene;
    dlReset();
    dlSetRasteriser(rasteriser);
    for (auto _ : state) {
        scene.drawFrame();
        benchmark::ClobberMemory();
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    dlReset();
}

void BM_LakeviewStartLineNullRasteriser(benchmark::State& state) {
    run(state, {nullptr, nullptr, nullptr, nullptr});
}
void BM_LakeviewStartLineFlatFill(benchmark::State& state) {
    run(state, dlDefaultRasteriser());
}

BENCHMARK(BM_LakeviewStartLineNullRasteriser);
BENCHMARK(BM_LakeviewStartLineFlatFill);

} // namespace
