// The wave-output mixer rendering all 15 channels into one 1024-byte stereo
// buffer, at unit and at interpolated rates. Counts output frames per second.
#include "input_sound/sndmixer.h"

#include "platform/audio/output.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// The wav path is the null device, so the frames mixed are not kept.
void mixFullChannels(benchmark::State& state) {
    AudioCaptureConfig capture;
    capture.wavPath = "/dev/null";
    audioSetCapture(&capture);
    int32_t device = 0;
    if (mixOpen(&device) != MIX_OK) {
        state.SkipWithError("mixer did not open");
        return;
    }
    std::vector<uint8_t> data(11025);
    // Samples lie within 32 steps of the midpoint 128: i = 0 gives 96, i = 1 gives 128 + 47 - 32 =
    // 143.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(128 + (i * 7919) % 64 - 32);
    for (int i = 0; i < kMixChannels; ++i) {
        MixChannel v;
        // Looping keeps each channel sounding however many iterations run; a sample that ended
        // would leave later renders less to mix.
        v.flags = MIXCH_IN_USE | MIXCH_LOOP;
        v.data = data.data();
        v.length = static_cast<uint32_t>(data.size());
        v.volume = 0x1000 + 0x400 * i;
        v.pan = 0x1000 * i;
        v.rate = static_cast<int32_t>(state.range(0));
        mixStartSample(device, v);
    }
    std::vector<uint8_t> out(1024);
    for (auto _ : state) {
        mixRender(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    // 1024 bytes hold 512 stereo frames at one byte a side.
    state.SetItemsProcessed(state.iterations() * 512);
    mixReset();
    audioSetCapture(nullptr);
}

// Against the unit rate 0x10000, 0x8000 is half speed and 0x1C000 is 1.75 times.
BENCHMARK(mixFullChannels)->Arg(0x10000)->Arg(0x8000)->Arg(0x1C000);

} // namespace
