// Renderer throughput at 640x480: vertices transformed and projected per
// second under a camera, pixels painted per second by the flat fill and by
// the textured span filler.
#include "graphics/display.h"
#include "graphics/flatpoly.h"
#include "graphics/texspan.h"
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

// Rows of textured spans of the given length; the far end lies `ratio`
// times as deep as the near one, and a span crosses `texels` texels: many
// pixels to a texel near a level camera, fewer far off, more than one
// texel to a pixel where the filler changes levels.
void BM_TexturedSpans(benchmark::State& state) {
    Frame640 frame;
    const int32_t length = static_cast<int32_t>(state.range(0));
    const int32_t ratio = static_cast<int32_t>(state.range(1));
    const int32_t texels = static_cast<int32_t>(state.range(2));
    MipTexture texture;
    texture.width = texture.height = 64;
    texture.texelScale = 1 << 20;
    texture.flatColour = 7;
    int32_t offset = kMipHeaderSize + 4 * kMipLevelEntrySize;
    for (int32_t n = 0, w = 64; n < 4; ++n, w /= 2) {
        texture.levels.push_back({w - 1, -2 * w, offset});
        for (int32_t i = 0; i < w * w; ++i) texture.pixels.push_back(static_cast<uint8_t>(i * 37));
        offset += w * w;
    }
    for (int32_t row = 0; row < 480; ++row) {
        const int32_t x = (row * 7) % (640 - length), z = 1000 + row;
        spanTable1()[row] = {x, 0, row % 64, z};
        spanTable2()[row] = {x + length - 1, texels, (row + texels / 3) % 64, z * ratio};
    }
    PolyScanState scan{};
    scan.minRow = 0;
    scan.maxRow = 479;
    for (auto _ : state) {
        texSpanFill(texture, scan);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 480 * length);
    state.SetLabel("pixels");
}

}  // namespace

BENCHMARK(BM_TransformAndProject);
BENCHMARK(BM_FlatFill)->Arg(16)->Arg(120)->Arg(239);
BENCHMARK(BM_FlatPolygonThroughTheWalk);
BENCHMARK(BM_TexturedSpans)
    ->Args({8, 1, 2})
    ->Args({100, 1, 16})
    ->Args({100, 2, 30})
    ->Args({100, 3, 200})
    ->Args({600, 1, 60})
    ->Args({600, 2, 150});
