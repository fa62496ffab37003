// The paint program's whole-sheet work at 420 x 420: a fill that covers the
// open sheet (the fill tool's press, with its snapshot, composite and
// texture hand-over), the composite of all layers and the hand-over alone.
#include "paint/canvas.h"
#include "paint/paint_testing.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FullCanvasFill(benchmark::State& state) {
    PaintCanvas canvas(sheetTemplate(), paintTestPalette());
    canvas.SelectTool(1902);
    int32_t colour = 60;
    for (auto _ : state) {
        // The fill takes every pixel of the open sheet: outside the panels it is one area.
        canvas.SetColor(colour = colour == 60 ? 70 : 60);
        canvas.MouseDown({2, 2});
        benchmark::DoNotOptimize(canvas.workImage().data());
    }
}
BENCHMARK(BM_FullCanvasFill);

void BM_CompositeAllLayers(benchmark::State& state) {
    PaintCanvas canvas(sheetTemplate(), paintTestPalette());
    for (auto _ : state) {
        canvas.RebuildAll();
        benchmark::DoNotOptimize(canvas.workImage().data());
    }
}
BENCHMARK(BM_CompositeAllLayers);

// The hand-over after every change: the work image's body polygons into the
// car's texture and its six smaller levels rebuilt.
void BM_SheetIntoCarTexture(benchmark::State& state) {
    PaintCanvas canvas(sheetTemplate(), paintTestPalette());
    canvas.SetColor(60);
    canvas.SelectTool(1902);
    canvas.MouseDown({400, 200}); // the tail fin in another colour
    PaintCarModel model = canvas.model();
    for (auto _ : state) {
        paintSetTexture(model, canvas.workImage(), canvas.palette());
        benchmark::DoNotOptimize(model.texture.pixels.data());
    }
}
BENCHMARK(BM_SheetIntoCarTexture);

} // namespace
