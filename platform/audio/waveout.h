// Wave output - the stand-in for the multimedia wave-output calls: a device
// opened for one PCM format, fed with caller-owned buffers described by
// headers, each marked done once the device has played it.
//
// The device takes unsigned 8-bit PCM at 11025 frames per second, mono or
// stereo (see output.h for the capture device, which may refuse stereo). It is
// opened without callback: the caller polls the done flags. The flags are the
// only thing the device's thread writes, so they are atomic; everything else
// is the caller's thread.
#pragma once

#include <atomic>
#include <cstdint>

inline constexpr uint32_t MMSYSERR_NOERROR = 0;
inline constexpr uint32_t MMSYSERR_ERROR = 1;
inline constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
inline constexpr uint32_t MMSYSERR_INVALHANDLE = 5;
inline constexpr uint32_t MMSYSERR_NODRIVER = 6;
inline constexpr uint32_t MMSYSERR_INVALPARAM = 11;
inline constexpr uint32_t WAVERR_BADFORMAT = 32;
inline constexpr uint32_t WAVERR_STILLPLAYING = 33;
inline constexpr uint32_t WAVERR_UNPREPARED = 34;

inline constexpr uint32_t WHDR_DONE = 0x1;
inline constexpr uint32_t WHDR_PREPARED = 0x2;
inline constexpr uint32_t WHDR_INQUEUE = 0x10;
inline constexpr uint32_t WAVE_FORMAT_QUERY = 0x1;
inline constexpr uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr uint32_t WAVE_MAPPER = 0xFFFF;

struct WaveFormat {
    uint16_t formatTag = WAVE_FORMAT_PCM;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// 8-bit PCM at the given rate and channel count.
inline WaveFormat wavePcm8(uint32_t samplesPerSec, uint16_t channels) {
    WaveFormat f;
    f.channels = channels;
    f.samplesPerSec = samplesPerSec;
    f.avgBytesPerSec = samplesPerSec * channels;
    f.blockAlign = channels;
    f.bitsPerSample = 8;
    return f;
}

struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    std::atomic<uint32_t> flags{0};
    uint32_t loops = 0;
};

// Format bits of WaveOutCaps::formats: 11, 22 and 44 kHz in mono/stereo,
// 8/16-bit (bit 0 = 11 kHz mono 8-bit, bit 1 = 11 kHz stereo 8-bit, ...).
struct WaveOutCaps {
    char name[32] = {};
    uint32_t formats = 0;
    uint16_t channels = 0;
};

using WaveOut = struct WaveOutDevice*;

// With WAVE_FORMAT_QUERY only asks whether the format would open (*out is
// left alone and may be null). Device ids: 0 or WAVE_MAPPER.
uint32_t waveOutOpen(WaveOut* out, uint32_t deviceId, const WaveFormat& format, uint32_t flags);
uint32_t waveOutClose(WaveOut device);
uint32_t waveOutPrepareHeader(WaveOut device, WaveHeader* header);
uint32_t waveOutUnprepareHeader(WaveOut device, WaveHeader* header);
uint32_t waveOutWrite(WaveOut device, WaveHeader* header);
// Stops playing and marks every queued header done.
uint32_t waveOutReset(WaveOut device);
uint32_t waveOutGetID(WaveOut device, uint32_t* deviceId);
uint32_t waveOutGetDevCaps(uint32_t deviceId, WaveOutCaps* caps);

// Test hook: the next call of the named kind fails with MMSYSERR_ERROR.
enum class WaveOutFault { None, Prepare, Unprepare, Write };
void waveOutInjectFault(WaveOutFault fault);
