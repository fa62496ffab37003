// Records shared by the sound back ends and the call layer in front of them.
#pragma once

#include <cstdint>

// Called by a back end about a playing sample: the mixer with (device handle,
// event, sample handle), event 0 = end of data, 2 = finished; DirectSound with
// (0, 0, sample handle) when a stream wants its next chunk.
using SoundCallback = void (*)(int32_t driver, int32_t event, int32_t sample);

inline constexpr int32_t SAMPLE_VOLUME = 0x100; // volume given
inline constexpr int32_t SAMPLE_PAN = 0x200;    // pan given
inline constexpr int32_t SAMPLE_RATE = 0x400;   // rate given
inline constexpr int32_t SAMPLE_LOOP = 0x4000;  // loops when the loop count is nonzero too

// One sound source: unsigned 8-bit mono data at 11025 samples per second.
struct SoundSample {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    int32_t loopCount = 0;
    int32_t format = 2; // not read by the back ends
    int32_t volume = 0; // 0..0x7FFF
    int32_t id = 0;
    SoundCallback callback = nullptr; // set for streamed sounds
    int32_t flags = 0;
    int32_t rate = 0x10000; // 16.16 ratio to the recorded rate
    int32_t pan = 0x8000;   // 0 full left .. 0xFFFF full right
};

inline bool sampleLoops(const SoundSample& s) {
    return (s.flags & SAMPLE_LOOP) && s.loopCount != 0;
}

// Filled by sosGetCaps.
struct SoundCaps {
    char deviceName[32] = {};
    int32_t bits = 8;
    int32_t stereo = 0;
};

// Which back end plays: 0 DirectSound; any other value the wave-output mixer
// (1 chosen by the user or the shell, 2 when DirectSound is unavailable).
using SoundBackEnd = int32_t;
