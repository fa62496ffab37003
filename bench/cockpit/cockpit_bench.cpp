// The cockpit's instrument pass of one 640x480 frame with the generated art:
// nothing changed since the buffer last showed the gauges (only the items
// without a change test run), and everything changed (every item redrawn).
#include "graphics/display.h"
#include "graphics/viewport.h"
#include "presentation/cockpit.h"
#include "sim/physics.h"
#include "tools/mkdata/art2d.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class Cockpit {
public:
    Cockpit() {
        gfxSetFramePixels(pixels_.data(), 640);
        gfxInitDisplay(RACE_MODE_HIGH);
        viewInitViewports();
        cockpitUseArt(artCockpitRoll(true), artDashboardPicture(true));
        physCar().rpm = 4000;
        physCar().fuel = 0x7FFFFFFF;
        dashGather();
        cockpitCopyGauges();
        cockpitDrawBitmap();
        cockpitDraw();
        cockpitDraw();
    }
    ~Cockpit() {
        cockpitReset();
        gfxShutdownDisplay();
    }

private:
    std::vector<uint8_t> pixels_ = std::vector<uint8_t>(640 * 480);
};

void BM_InstrumentsNothingChanged(benchmark::State& state) {
    Cockpit cockpit;
    for (auto _ : state) {
        cockpitDraw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InstrumentsNothingChanged);

void BM_InstrumentsEverythingChanged(benchmark::State& state) {
    Cockpit cockpit;
    for (auto _ : state) {
        cockpitInvalidate();
        cockpitDraw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InstrumentsEverythingChanged);

} // namespace
