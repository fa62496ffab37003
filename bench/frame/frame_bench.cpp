// One whole race frame at 640x480 on LAKEVIEW: the draw list, the renderer
// and the flat fill into the locked back buffer, then presentation to the
// headless full-screen display. The data set is generated into a temporary
// home tree first.
#include "graphics/present.h"
#include "platform/display/ddraw.h"
#include "platform/fs/dosfs.h"
#include "support/lib.h"
#include "support/os.h"
#include "tools/mkdata/circuits_testing.h"
#include "tools/mkdata/mkdata.h"
#include "tools/raceview/raceview.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Home {
    std::filesystem::path top;
    bool ready = false;
    Home() {
        char pattern[] = "/tmp/torva-bench-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        top = pattern;
        if (mkdataRun(mkdataSamplePaths(top.string()), stderr) != 0) return;
        fsReset();
        fsMapDrive(2, top.string());
        fsSetCurrentDrive(2);
        osResetDriveSlots();
        ready = libInit() == 0;
    }
    ~Home() {
        if (!top.empty()) std::filesystem::remove_all(top);
    }
};

void BM_RaceFrame(benchmark::State& state) {
    static Home home;
    std::string error;
    if (!home.ready || !raceviewLoad("LAKEVIEW", 12, &error) ||
        !raceviewOpenDisplay(DISPLAY_FULL_SCREEN, &error)) {
        state.SkipWithError(error.empty() ? "no home tree" : error.c_str());
        return;
    }
    gfxPresentFrame(); // takes the first lock
    const int32_t lap = raceviewLapLength();
    int32_t distance = 0;
    for (auto _ : state) {
        raceviewDrawFrame(distance, 0, 0);
        benchmark::DoNotOptimize(gfxPresentFrame());
        raceviewStepCars();
        distance = (distance + 37 * 6000) % lap; // round the lap, a new view each frame
    }
    state.SetItemsProcessed(state.iterations());
    raceviewCloseDisplay();
    raceviewUnload();
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond);

} // namespace
