// Renderer throughput at 640x480: vertices transformed and projected per
// second under a camera, and pixels painted per second by the flat fill.
#include "graphics/display.h"
#include "graphics/flatpoly.h"
#include "graphics/view.h"
#include "graphics/viewport.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Frame640 {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480);
    Frame640() {
        gfxSetFrame(pixels.data(), 640, 480, 640, 100);
        viewInitViewports();
    }
};

void BM_TransformAndProject(benchmark::State& state) {
    Frame640 frame;
    std::mt19937 rng(1);
    // Points spread in front of a camera at the origin looking along +x.
    std::vector<ModelVertex> vertices(4000);
    for (ModelVertex& v : vertices)
        v = {nullptr, 100 + static_cast<int32_t>(rng() % 5000), static_cast<int32_t>(rng() % 6000) - 3000,
             static_cast<int32_t>(rng() % 4000) - 2000, 0, 0};
    for (auto _ : state) {
        viewPushCamera(0, 0, 0, 0x01000000u, 0x00800000u, 0);
        for (ModelVertex& v : vertices) benchmark::DoNotOptimize(viewTransformPoint(&v));
        viewPop();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertices.size()));
    state.SetLabel("vertices");
}

void BM_FlatFill(benchmark::State& state) {
    Frame640 frame;
    const int32_t half = static_cast<int32_t>(state.range(0));
    // A diamond of the given half-diagonal in the middle of the screen.
    const ScreenPoint diamond[] = {{320, static_cast<int16_t>(240 - half)},
                                   {static_cast<int16_t>(320 + half), 240},
                                   {320, static_cast<int16_t>(240 + half)},
                                   {static_cast<int16_t>(320 - half), 240}};
    int64_t perPolygon = 0;
    for (int32_t dy = -half; dy <= half; ++dy) perPolygon += 2 * (half - (dy < 0 ? -dy : dy)) + 1;
    polyColour = 5;
    for (auto _ : state) {
        polyFill2D(4, diamond);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * perPolygon);
    state.SetLabel("pixels (approximate)");
}

void BM_FlatPolygonThroughTheWalk(benchmark::State& state) {
    Frame640 frame;
    // A quad larger than the window: clipped on every side, fills 640x480.
    std::vector<ModelVertex> quad = {{nullptr, 1000, 1500, 1500, 0, 0},
                                     {nullptr, 1000, -1500, 1500, 0, 0},
                                     {nullptr, 1000, -1500, -1500, 0, 0},
                                     {nullptr, 1000, 1500, -1500, 0, 0}};
    std::vector<ModelVertex*> pointers;
    for (ModelVertex& v : quad) pointers.push_back(&v);
    polyColour = 9;
    for (auto _ : state) {
        viewPushCamera(0, 0, 0, 0, 0, 0);
        polyDrawFlat(3, pointers.data());
        viewPop();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
    state.SetLabel("pixels");
}

}  // namespace

BENCHMARK(BM_TransformAndProject);
BENCHMARK(BM_FlatFill)->Arg(16)->Arg(120)->Arg(239);
BENCHMARK(BM_FlatPolygonThroughTheWalk);
