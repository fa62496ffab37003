// One whole race frame at 640x480 on LAKEVIEW with 20 cars in view: the
// draw list, the renderer and the textured and flat fills into the locked
// back buffer, then presentation to the headless full-screen display; and
// the same frame with a full pool of particles. The data set is generated
// into a temporary home tree first.
#include "graphics/dlrender.h"
#include "graphics/present.h"
#include "platform/display/ddraw.h"
#include "platform/fs/dosfs.h"
#include "support/lib.h"
#include "support/os.h"
#include "tools/mkdata/circuits_testing.h"
#include "tools/mkdata/mkdata.h"
#include "presentation/particles.h"
#include "presentation/raceview.h"
#include "platform/dos/pc.h"
#include "platform/vlib/vlib.h"
#include "tools/mkdata/omvik.h"
#include "vdemo/engine.h"
#include "vdemo/palette.h"
#include "vdemo/render.h"
#include "vdemo/view.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// Draws and presents one frame from an eye behind the starting grid, all
// 20 cars ahead in view; the eye creeps back a little from frame to frame.
void frame(int64_t i) {
    const int32_t back = int32_t(i % 64) * 1000;
    raceviewDrawFrame(raceviewLapLength() - 6000 - back, 0, 0);
    benchmark::DoNotOptimize(gfxPresentFrame());
}

double microsecondsPerFrame(int64_t frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < frames; ++i) frame(i);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / double(frames);
}

// The textured frame; the counters give the same frames with every
// textured polygon drawn flat (the detail word off) and the ratio.
// LAKEVIEW with 20 cars on the headless full-screen display; false after
// skipping the benchmark with the reason.
bool openView(benchmark::State& state) {
    static Home home;
    std::string error;
    if (home.ready && raceviewLoad("LAKEVIEW", 20, &error) && raceviewOpenDisplay(DISPLAY_FULL_SCREEN, &error))
        return true;
    state.SkipWithError(error.empty() ? "no home tree" : error.c_str());
    return false;
}

void BM_RaceFrame(benchmark::State& state) {
    if (!openView(state)) return;
    gfxPresentFrame(); // takes the first lock
    int64_t i = 0;
    for (auto _ : state) frame(i++);
    state.SetItemsProcessed(state.iterations());
    const int64_t frames = std::max<int64_t>(state.iterations(), 100);
    const uint32_t detail = dlDetailWord();
    const double textured = microsecondsPerFrame(frames);
    dlSetDetailWord(0);
    const double flat = microsecondsPerFrame(frames);
    dlSetDetailWord(detail);
    state.counters["flat_us"] = flat;
    state.counters["textured/flat"] = textured / flat;
    raceviewCloseDisplay();
    raceviewUnload();
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the particle pool full in view: 80 smoke and dust
// puffs among the cars at every animation frame, 10 loose wheels and 10
// loose parts in the air above them.
void BM_RaceFrameParticles(benchmark::State& state) {
    if (!openView(state)) return;
    effectResetPool();
    constexpr int32_t kFoot = 6000;
    for (int32_t k = 0; k < 80; ++k)
        (k % 2 ? effectSpawnSmoke : effectSpawnDust)(10 * kFoot * (k % 40), (k % 5 - 2) * 6 * kFoot, 0, 0);
    for (int32_t k = 0; k < 10; ++k) {
        effectSpawnWheel(k % 2, 40 * kFoot * k, 8 * kFoot, 0, 0, 2000, 0, 0);
        effectSpawnPiece(k, 4 + k, 40 * kFoot * k + 20 * kFoot, -8 * kFoot, 0, 0, 0, 2000);
    }
    for (int32_t k = 0; k < 12; ++k) updateParticles(); // the puffs swell, the pieces fly
    effectSnapshot();
    raceviewParticles() = effectDrawn();
    gfxPresentFrame();
    int64_t i = 0;
    for (auto _ : state) frame(i++);
    state.SetItemsProcessed(state.iterations());
    state.counters["particles"] = double(raceviewParticles().size());
    raceviewCloseDisplay();
    raceviewUnload();
    effectResetPool();
}
BENCHMARK(BM_RaceFrameParticles)->Unit(benchmark::kMicrosecond);

} // namespace

// The logo demo's frame at 640 x 480 (Verite mode 130) through the software
// board, for comparison with the race frame above: the generated archive's
// five objects in their textured and lit styles, seen from where the fly-in
// ends, the small ball turning (so that it is moved and relit every frame).
void BM_LogoFrame(benchmark::State& state) {
    char pattern[] = "/tmp/torva-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return state.SkipWithError("no folder");
    const std::filesystem::path folder = pattern;
    const std::string path = (folder / "omvik.mas").string();
    const std::vector<uint8_t> archiveBytes = masEncode(mkdataOmvikMembers());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(archiveBytes.data(), 1, archiveBytes.size(), f);
        std::fclose(f);
    }
    engineReset();
    pcReset(PcMachine{});
    vlibReset();
    masTableClear();
    MasArchive* archive = nullptr;
    Scene* scene = nullptr;
    uint8_t *palette = nullptr, *shades = nullptr;
    if (StartEngine(130, 0, 0, 0) != kEngineOk || OpenMasArchive(path.c_str(), &archive) <= 0 ||
        CreateScene(&scene) != 0 || PaletteFromMas(&shades, "OMVIK.PAL", &palette, 1, archive) != 0) {
        std::filesystem::remove_all(folder);
        return state.SkipWithError(engineLastError().text);
    }
    masTableAdd(archive);
    engineContext().screenPalette = palette;
    Instance* objects[5] = {};
    for (int i = 0; i < 5; ++i) {
        ObjectPiece* piece = nullptr;
        if (ReadObjectFromMas(("OMVIK" + std::to_string(i + 1)).c_str(), &piece, archive) < 0) break;
        objects[i] = SceneAddInstance(scene, piece);
        ComputePieceBounds(piece, 0, 50000, 50000);
        BakeInstance(objects[i]);
        if (i == 3) objects[i]->instFlags |= kInstOwnMatrix;
        objects[i]->clipPlanes = 4;
        ComputePlanes(objects[i], 1);
        SetPolyColour(objects[i], 0, i == 2 ? 40 : 22);
    }
    SetPolyAttributes(objects[0], 0x12, 0x865);
    SetPolyAttributes(objects[1], 0x12, 0x865);
    SetPolyAttributes(objects[2], 0x14, 0x863);
    View* view = CreateView(scene);
    view->viewFlags = kViewLightsChanged | kViewClear | kViewActive;
    view->farDist = 50000;
    view->background = 31;
    ViewSetFov(0.5320079f, 0.4059877f, view);
    ViewSetWindow(640, 480, 320, 240, view);
    ViewSetAmbient(scene, view, 0.5165f);
    ViewSetDirectional(scene, view, 0.8f);
    ViewSetLightDir(0.2f, 0.5f, 0.3f, view);
    ViewPlace(7.123f, 32.31f, 1811.53f, -0.00048f, -3.14178f, -0.00078f, view); // the fly-in's end
    ViewAimAt(7.122849f, 23.6f, -184.07884f, view);
    if (PrepareScene(scene, palette) != 0) state.SkipWithError("the scene is not prepared");
    int64_t polygons = 0;
    for (auto _ : state) {
        AddAngles(0, 0.05f, 0, objects[3]);
        RenderScene(scene);
        PresentScene(scene);
        polygons += scene->sortedCount;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["polygons"] = double(polygons) / double(std::max<int64_t>(state.iterations(), 1));
    FreeScene(scene);
    CloseMasArchive(archive);
    masTableClear();
    EngineFree(palette);
    EngineFree(shades);
    engineContext().screenPalette = nullptr;
    StopEngine(0);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LogoFrame)->Unit(benchmark::kMicrosecond);
