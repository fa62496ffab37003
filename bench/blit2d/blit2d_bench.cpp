// The 2D layer's per-frame work: sprite run blits, patchmap blits, remapping
// a panel, and decoding a full-screen PCX picture.
#include "graphics/display.h"
#include "graphics/patchblit.h"
#include "graphics/pcx.h"
#include "graphics/remap.h"
#include "graphics/spriteblit.h"
#include "graphics/viewport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A 64 x 64 sprite of alternating skip, fill and literal runs.
PackedSprite testSprite() {
    PackedSprite s;
    s.width = 64;
    s.height = 64;
    for (int row = 0; row < 64; ++row) {
        // Each row covers the full width: skip 8, fill 24 with colour 48, 16 literal pixels, skip
        // 16, which makes 64. 0x80 marks a skip and 0x40 a fill; a bare count is followed by that
        // many pixels.
        s.runs.insert(s.runs.end(), {0x80 | 8, 0x40 | 24, 48});
        s.runs.push_back(16);
        for (int i = 0; i < 16; ++i) s.runs.push_back(uint8_t(100 + i));
        s.runs.push_back(0x80 | 16);
    }
    return s;
}

void BM_SpriteBlit(benchmark::State& state) {
    const PackedSprite sprite = testSprite();
    std::vector<uint8_t> pixels(320 * 200);
    const ImageBuffer image{320, 200, 320, 0, pixels.data()};
    for (auto _ : state) {
        gfxDrawSprite(sprite, image, 10, 20);
        gfxDrawSprite(sprite, image, 290, -30); // clipped on two sides
        // Makes the compiler treat the pixels as read, so that it cannot drop the writes.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SpriteBlit);

void BM_PatchmapBlit(benchmark::State& state) {
    std::vector<uint8_t> pixels(320 * 200);
    gfxSetFrame(pixels.data(), 320, 200, 320, 120);
    viewInitViewports();
    spanBuildClipTables();
    Patchmap p;
    p.b0 = p.b1 = 10;
    p.b3 = 192;
    // Adds 128 groups of four bytes, with r from 64 to 191; the pair of zeros after them closes
    // the data.
    for (int r = 64; r < 192; ++r) p.data.insert(p.data.end(), {uint8_t(r), 60, 196, 9});
    p.data.insert(p.data.end(), {0, 0});
    const int32_t percent = int32_t(state.range(0));
    // The arguments 50, 150 and 400 select routines 1, 2 and 3, so each is timed. The limits 100
    // and 200 belong to the lower routine.
    const int routine = percent <= 100 ? 1 : percent <= 200 ? 2 : 3;
    for (auto _ : state) {
        gfxDrawPatchmap('B', routine, 160, 100, p, percent);
        benchmark::ClobberMemory();
    }
    // The display was given a pointer into pixels, so it is reset before the vector goes away.
    gfxResetDisplay();
}
BENCHMARK(BM_PatchmapBlit)->Arg(50)->Arg(150)->Arg(400);

void BM_RemapPanel(benchmark::State& state) {
    std::vector<uint8_t> pixels(640 * 480);
    gfxSetFrame(pixels.data(), 640, 480, 640, 100);
    for (auto _ : state) {
        gfxRemapRect({100, 100, 540, 380}, remapGreyTable);
        benchmark::ClobberMemory();
    }
    gfxResetDisplay();
}
BENCHMARK(BM_RemapPanel);

void BM_PcxDecode(benchmark::State& state) {
    std::vector<uint8_t> picture(640 * 480);
    // Divides first, then wraps: pixels 0 to 6 are 0, 7 to 13 are 1, and the values start again at
    // pixel 1400. The runs of seven give the encoder repeats to pack.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i / 7 % 200);
    uint8_t palette[768] = {};
    // Encoded once outside the loop, so that only decoding is timed.
    const std::vector<uint8_t> file = pcxEncode(picture.data(), 640, 480, 640, palette);
    std::vector<uint8_t> pixels(picture.size());
    for (auto _ : state) {
        ImageBuffer image{640, 480, 640, 0, pixels.data()};
        benchmark::DoNotOptimize(pcxDecode(file.data(), file.size(), image, palette, false));
    }
}
BENCHMARK(BM_PcxDecode);

} // namespace
