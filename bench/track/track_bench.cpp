// The geometry queries every car makes every world tick: a pose from a track
// position, and a track position from a world point, walking the small oval
// of the tests in steps a fast car covers in one tick.
#include <benchmark/benchmark.h>

#include "sim/track.h"
#include "sim/trackfixture_testing.h"

namespace {

constexpr int32_t kStep = 120000; // about 200 mph for one world tick

void BM_TrackToWorld(benchmark::State& state) {
    trackInstallGeometry(fixture::oval());
    int32_t d = 0;
    WorldPose pose;
    for (auto _ : state) {
        trackToWorld(&pose, d, 30000);
        benchmark::DoNotOptimize(pose);
        d = (d + kStep) % fixture::kLap;
    }
}
BENCHMARK(BM_TrackToWorld);

void BM_TrackFromWorld(benchmark::State& state) {
    trackInstallGeometry(fixture::oval());
    std::vector<WorldPose> poses;
    for (int32_t d = 0; d < fixture::kLap; d += kStep) {
        WorldPose p;
        trackToWorld(&p, d, -40000);
        poses.push_back(p);
    }
    size_t i = 0;
    TrackPosition out;
    for (auto _ : state) {
        trackFromWorld(&out, poses[i].x, poses[i].y, 0);
        benchmark::DoNotOptimize(out);
        i = (i + 1) % poses.size();
    }
}
BENCHMARK(BM_TrackFromWorld);

} // namespace
