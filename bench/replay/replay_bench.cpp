// Recording into a full replay ring: one frame of 40 cars, 30 particles and
// three sounds per call, written in place with the oldest frames dropped.
#include <benchmark/benchmark.h>

#include <vector>

#include "presentation/replay.h"
#include "support/fgmem.h"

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

}  // namespace
