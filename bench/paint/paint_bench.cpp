// The paint program's whole-sheet work at 420 x 420: a fill that covers the
// open sheet (the fill tool's press, with its snapshot, composite and
// texture hand-over), the composite of all layers and the hand-over alone;
// and one frame of the 3D preview after a change.
#include "paint/canvas.h"
#include "paint/carviewer.h"
#include "paint/paint_testing.h"
#include "paint/sheet.h"
#include "platform/fs/dosfs.h"
#include "support/lib.h"
#include "tools/mkdata/pintora.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

namespace {

// One frame of the 3D preview after a canvas change: the nose's panels in
// another colour (the composite and the sheet's copy into the car's texture
// with its levels), the texture handed to the preview's car and the car
// drawn by the game's renderer. The preview's data is generated first.
void BM_PreviewFrameAfterACanvasChange(benchmark::State& state) {
    char folder[] = "/tmp/paintbenchXXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string home = folder;
    if (mkdataPaintData({home, ""}, stderr) != 0) {
        state.SkipWithError("no preview data");
        std::filesystem::remove_all(home);
        return;
    }
    fsMapDrive(2, home);
    fsSetCurrentDrive(2);
    libInit();
    {
        CarViewer viewer("pintorad");
        if (!viewer.HasCar()) state.SkipWithError(viewer.Problem().c_str());
        viewer.SetRotation(50, 100);
        viewer.SetTilt(15, 100);
        viewer.SetZoom(20, 200);
        PaintCanvas canvas(sheetTemplate(), paintTestPalette());
        int32_t colour = 60;
        for (auto _ : state) {
            canvas.SetColor(colour = colour == 60 ? 70 : 60);
            for (size_t i = 0; i < panelTable().size(); ++i)
                if (panelTable()[i].command >= 9113 && panelTable()[i].command <= 9115)
                    canvas.ColourPanel(int(i), 0);
            viewer.SetPaintTexture(canvas.model().texture);
            viewer.Draw();
            benchmark::DoNotOptimize(viewer.Frame().Pixels().data());
        }
    }
    libReset();
    fsReset();
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_PreviewFrameAfterACanvasChange);

} // namespace
