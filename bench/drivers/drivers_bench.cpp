// One world tick of a field of 33 computer cars racing on the generated
// road circuit: the dynamics and drafting pass, every driver's lane planning
// and line following, and the world's integration and ordering.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "sim/lines.h"
#include "sim/session.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/world.h"
#include "tools/mkdata/circuit.h"
#include "tools/mkdata/circuits_testing.h"

namespace {

constexpr int kCars = 33;
constexpr int kWarmUpTicks = 600; // the field strung out after the start

void BM_WorldTickComputerField(benchmark::State& state) {
    std::ifstream in(std::string(kCircuitSourceDir) + "/LAKEVIEW.txt");
    std::stringstream text;
    text << in.rdbuf();
    Circuit circuit;
    std::string error;
    if (!circuitBuild(text.str(), &circuit, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    circuitInstall(circuit);
    SessionParts parts;
    worldSetParts(&parts);
    sessionPrepareField({kCars, 1, {350, 650}, 0});
    session().raceLaps = 1000000;
    raceStartRace();
    for (int i = 0; i < kWarmUpTicks; ++i) raceWorldTick();
    for (auto _ : state) raceWorldTick();
    state.SetItemsProcessed(state.iterations());
    worldSetParts(nullptr);
    carResetModule();
    worldReset();
    circuitUninstall();
}
BENCHMARK(BM_WorldTickComputerField);

} // namespace
