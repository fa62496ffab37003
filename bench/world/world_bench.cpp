// The world tick of a full field: 39 plain-driven cars and the pace car on a
// bare lap, with passes and line crossings in every few ticks, so the ring
// restoration works as it does in a race.
#include <benchmark/benchmark.h>

#include "sim/plainfield_testing.h"
#include "sim/world.h"

namespace {

void BM_WorldTickFullField(benchmark::State& state) {
    TrackGeometry g;
    g.lapLength = 10000000;
    trackInstallGeometry(std::move(g));
    PlainField field;
    worldSetParts(&field);
    plainPlaceField(kCarSlots - 1, 1000, static_cast<int32_t>(state.range(0)), 50000, 400);
    for (auto _ : state) raceWorldTick();
    state.SetItemsProcessed(state.iterations());
    worldSetParts(nullptr);
    carResetModule();
    worldReset();
    trackFreeGeometry();
}
// Grid spacing: a close field passes often, a spread one rarely.
BENCHMARK(BM_WorldTickFullField)->Arg(2000)->Arg(240000);

}  // namespace
