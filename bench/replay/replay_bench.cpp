// The replay: recording into a full ring (one frame of 40 cars, 30
// particles and three sounds per call, written in place with the oldest
// frames dropped), and one replay frame of 20 cars on LAKEVIEW interpolated
// and drawn at 640x480 from the sample data of the build (the half frame
// built from two recorded frames, the television camera run on it, the
// frame published, the replay scene drawn and presented).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "graphics/present.h"
#include "platform/display/ddraw.h"
#include "platform/fs/dosfs.h"
#include "presentation/camera.h"
#include "presentation/raceview.h"
#include "presentation/replay.h"
#include "presentation/replayplay.h"
#include "presentation/replayscene.h"
#include "sim/car.h"
#include "support/fgmem.h"
#include "support/lib.h"
#include "support/os.h"

namespace {

void BM_ReplayRecordFullRing(benchmark::State& state) {
    memSetAvail(1048576);
    if (replayCreateBuffer(0) != 0) {
        state.SkipWithError("no replay block");
        return;
    }
    replayReset(40);
    std::vector<ReplayCarEntry> cars(40, replayPaddingEntry());
    std::vector<ReplayEffectEntry> effects(30, ReplayEffectEntry{3, 1});
    std::vector<ReplaySoundEntry> sounds(3, replaySoundEntry(1, 1000, 0, 90));
    const ReplayFrameParts parts{cars, effects, sounds, 2};
    for (int k = 0; k < 2000; ++k) replayRecord(parts); // wrapped and dropping
    for (auto _ : state) {
        replayRecord(parts);
        benchmark::DoNotOptimize(replayNewestFrameNumber());
    }
    replayFreeBuffer();
}
BENCHMARK(BM_ReplayRecordFullRing);

// 600 frames of 20 cars in two files round the lap, 20000 units a frame.
void recordField(int32_t lap) {
    constexpr int32_t kCars = 20;
    replayReset(kCars);
    std::vector<ReplayCarEntry> cars(kCars);
    for (int32_t f = 0; f < 600; ++f) {
        for (int32_t k = 0; k < kCars; ++k) {
            CarRecord car{};
            car.distance = (60000 * (kCars - k) + 20000 * f) % lap;
            car.lateral = k % 2 ? -54000 : 54000;
            cars[size_t(k)] = replayCarEntry(car, k + 1);
        }
        replayRecord({cars, {}, {}, 2});
    }
}

void BM_ReplayFrameDrawn(benchmark::State& state) {
    fsReset();
    fsMapDrive(2, TORVA_DATA);
    std::string error;
    if (!fsSetCurrentDrive(2) || (osResetDriveSlots(), libInit() != 0) || !raceviewLoad("LAKEVIEW", 0, &error) || !raceviewOpenDisplay(DISPLAY_FULL_SCREEN, &error)) {
        state.SkipWithError(error.empty() ? "no sample data in the build" : error.c_str());
        return;
    }
    memSetAvail(1048576);
    if (replayCreateBuffer(0) != 0) {
        state.SkipWithError("no replay block");
        return;
    }
    recordField(raceviewLapLength());
    camSelect(kCamTv1, 0);
    replayResetPlayback(-1);
    gfxPresentFrame(); // takes the first lock
    for (auto _ : state) {
        if (replayAtNewest()) replaySeek(replayOldestFrameNumber());
        replaySavePrevFrame();
        replayStep();
        replayBuildHalfFrame();
        replayPublishFrame();
        replayDrawScene();
        benchmark::DoNotOptimize(gfxPresentFrame());
    }
    state.SetItemsProcessed(state.iterations());
    replayFreeBuffer();
    raceviewCloseDisplay();
    raceviewUnload();
}
BENCHMARK(BM_ReplayFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
