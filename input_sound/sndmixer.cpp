// Wave-output mixer (see sndmixer.h).
//
// State: one device record - its handle (1..255, drawn from the game's random
// numbers at each open), the wave-output handle, 15 channels, a 2048-word
// accumulator and 8 output buffers (the first 2048 bytes, the others 1024)
// with their headers, and three counters of buffers prepared, written and
// done. The device is "playing" while any channel is in use; once the last
// channel ends nothing new is rendered and the queued buffers drain, after
// which the counters restart and the next buffer is a long one again.
//
// Render: per channel, gains are taken once per buffer from volume and pan
// (volume 0x3FFF at the centre gives 256 on both sides); the 8.8 position
// steps by rate >> 8, with linear interpolation between neighbouring samples
// unless the step is exactly 1. The 24.8 sum is rounded back to 8 bits and
// clipped.
#include "input_sound/sndmixer.h"

#include "platform/audio/waveout.h"
#include "support/err.h"
#include "support/fxmath.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kBuffers = 8;
constexpr uint32_t kLongBuffer = 2048, kShortBuffer = 1024;
constexpr int32_t kPlaying = 0x1, kStereo = 0x100;

struct Device {
    int32_t handle = 0;
    int32_t flags = 0;
    WaveOut wave = nullptr;
    std::vector<int32_t> accumulator;
    std::array<std::vector<uint8_t>, kBuffers> buffers;
    std::array<WaveHeader, kBuffers> headers;
    std::array<MixChannel, kMixChannels> channels;
    uint32_t prepared = 0, written = 0, done = 0;
};

std::unique_ptr<Device> gDevice; // null while closed
int32_t gNextSample = 1;         // sequence of sample handles over all starts

bool isOpen(int32_t device) {
    return gDevice && device == gDevice->handle;
}

MixChannel* findChannel(int32_t sample) {
    if (sample == 0) return nullptr;
    for (int i = kMixChannels - 1; i >= 0; --i)
        if (gDevice->channels[i].handle == sample) return &gDevice->channels[i];
    return nullptr;
}

void freeChannel(MixChannel& c) {
    c = MixChannel{};
    if (std::none_of(gDevice->channels.begin(), gDevice->channels.end(),
                     [](const MixChannel& ch) { return ch.handle != 0; }))
        gDevice->flags &= ~kPlaying;
}

WaveFormat pcmFormat(uint16_t channels) { return wavePcm8(11025, channels); }

uint32_t queryFormat(const WaveFormat& f) {
    const uint32_t r = waveOutOpen(nullptr, WAVE_MAPPER, f, WAVE_FORMAT_QUERY);
    if (r != MMSYSERR_NOERROR && r != WAVERR_BADFORMAT)
        dbgPrintf("Wave Open Error : %d\n", static_cast<int>(r));
    return r;
}

// The inner loop, from frame f until the buffer is full or the data ends;
// returns the frame reached. One instance per output layout and per step kind
// keeps the per-sample work free of branches.
template <bool Stereo, bool Interpolate>
uint32_t mixRun(const uint8_t* data, uint32_t length, uint32_t& pos, uint32_t step, int32_t* acc,
                uint32_t f, uint32_t frames, int32_t gainLeft, int32_t gainRight) {
    for (; f < frames && (pos >> 8) < length; ++f) {
        const uint32_t i = pos >> 8;
        int32_t x = data[i];
        if constexpr (Interpolate) {
            const int32_t next = data[std::min(i + 1, length - 1)];
            x += ((next - x) * static_cast<int32_t>(pos & 0xFF) + 128) >> 8;
        }
        x -= 128;
        if constexpr (Stereo) {
            acc[2 * f] += x * gainLeft;
            acc[2 * f + 1] += x * gainRight;
        } else {
            acc[f] += x * gainLeft;
        }
        pos += step;
    }
    return f;
}

// Mixes one channel into the first `frames` frames of the accumulator.
void mixChannel(MixChannel& c, int32_t* acc, uint32_t frames, bool stereo) {
    int32_t gainLeft, gainRight;
    const float volume = static_cast<float>(c.volume);
    if (stereo) {
        const float l = c.pan <= 0x8000 ? 32768.0f : static_cast<float>(0xFFFF - c.pan);
        const float r = c.pan <= 0x8000 ? static_cast<float>(c.pan) : 32768.0f;
        gainLeft = static_cast<int32_t>(volume * (l / 32768.0f) / 16383.0f * 256.0f);
        gainRight = static_cast<int32_t>(volume * (r / 32768.0f) / 16383.0f * 256.0f);
    } else {
        gainLeft = gainRight = static_cast<int32_t>(volume / 16383.0f * 256.0f);
    }
    const int32_t sample = c.handle;
    const uint32_t step = static_cast<uint32_t>(c.rate) >> 8;
    const auto run = stereo ? (step == 256 ? mixRun<true, false> : mixRun<true, true>)
                            : (step == 256 ? mixRun<false, false> : mixRun<false, true>);
    uint32_t f = 0;
    for (;;) {
        const uint8_t* data = c.data;
        const uint32_t length = c.length;
        uint32_t pos = c.position;
        f = run(data, length, pos, step, acc, f, frames, gainLeft, gainRight);
        c.position = pos;
        if ((pos >> 8) < length) return; // buffer full, data left

        // End of the data. A loop of no data would never fill the buffer; it
        // ends like a one-shot sample.
        if ((c.flags & MIXCH_LOOP) && length > 0) {
            c.position = 0;
            continue;
        }
        c.flags &= ~MIXCH_PENDING;
        const SoundCallback callback = c.callback;
        if (callback) {
            callback(gDevice->handle, 0, sample);
            if (c.handle != sample) return; // the callback stopped it
            if (c.flags & MIXCH_PENDING) continue;
        }
        freeChannel(c);
        if (callback) callback(gDevice->handle, 2, sample);
        return;
    }
}

} // namespace

void mixRender(uint8_t* out, uint32_t size) {
    if (!gDevice) {
        std::memset(out, 128, size);
        return;
    }
    size = std::min<uint32_t>(size, static_cast<uint32_t>(gDevice->accumulator.size()));
    const bool stereo = gDevice->flags & kStereo;
    const uint32_t frames = stereo ? size / 2 : size;
    int32_t* acc = gDevice->accumulator.data();
    std::fill_n(acc, size, 0);
    for (MixChannel& c : gDevice->channels)
        if (c.handle != 0) mixChannel(c, acc, frames, stereo);
    for (uint32_t i = 0; i < size; ++i) {
        const int32_t a = (acc[i] + 128) >> 8;
        out[i] = a >= 128 ? 255 : a < -128 ? 0 : static_cast<uint8_t>(a + 128);
    }
}

int32_t mixOpen(int32_t* deviceHandle) {
    if (gDevice) return MIX_NOT_OPEN;
    auto device = std::make_unique<Device>();
    Device& d = *device;
    d.handle = static_cast<int32_t>(fxRandom() * 32767u % 255 + 1);
    WaveFormat format = pcmFormat(2);
    bool stereo = queryFormat(format) == MMSYSERR_NOERROR;
    if (!stereo) {
        format = pcmFormat(1);
        if (queryFormat(format) != MMSYSERR_NOERROR) return MIX_INIT_ERROR;
    }
    if (waveOutOpen(&d.wave, WAVE_MAPPER, format, 0) != MMSYSERR_NOERROR) return MIX_INIT_ERROR;
    d.accumulator.assign(kLongBuffer, 0);
    d.buffers[0].assign(kLongBuffer, 0);
    for (int i = 1; i < kBuffers; ++i) d.buffers[i].assign(kShortBuffer, 0);
    d.flags = stereo ? kStereo : 0;
    if (deviceHandle) *deviceHandle = d.handle;
    gDevice = std::move(device);
    return MIX_OK;
}

void mixClose(int32_t device) {
    if (!isOpen(device)) return;
    gDevice->flags &= ~kPlaying;
    waveOutReset(gDevice->wave);
    for (WaveHeader& h : gDevice->headers) waveOutUnprepareHeader(gDevice->wave, &h);
    waveOutClose(gDevice->wave);
    gDevice.reset();
}

void mixReset() {
    if (gDevice) mixClose(gDevice->handle);
    gNextSample = 1;
}

int32_t mixGetCaps(int32_t device, SoundCaps* caps) {
    if (!isOpen(device)) return MIX_CAPS_ERROR; // no device to ask
    uint32_t id = 0;
    WaveOutCaps wc;
    if (waveOutGetID(gDevice->wave, &id) != MMSYSERR_NOERROR ||
        waveOutGetDevCaps(id, &wc) != MMSYSERR_NOERROR)
        return MIX_CAPS_ERROR;
    *caps = SoundCaps{};
    std::snprintf(caps->deviceName, sizeof caps->deviceName, "%.31s", wc.name);
    caps->bits = (wc.formats & 0xCCC) ? 16 : 8;
    caps->stereo = wc.channels == 2 ? 1 : 0;
    return MIX_OK;
}

int32_t mixStartSample(int32_t device, const MixChannel& values) {
    if (!isOpen(device)) return MIX_NOT_OPEN;
    auto free = std::find_if(gDevice->channels.begin(), gDevice->channels.end(),
                             [](const MixChannel& c) { return c.handle == 0; });
    if (free == gDevice->channels.end()) return MIX_NO_CHANNEL;
    MixChannel& c = *free;
    c = values;
    if (!c.data) c.length = 0;
    // The same ranges as the setters': beyond them the gains would overflow.
    c.volume = std::clamp(c.volume, 0, 0x7FFF);
    c.pan = std::clamp(c.pan, 0, 0xFFFF);
    c.rate = std::max(c.rate, 0);
    c.handle = gNextSample;
    gNextSample = gNextSample == INT32_MAX ? 1 : gNextSample + 1; // handles stay positive
    c.flags |= MIXCH_IN_USE | MIXCH_PENDING;
    c.position = 0;
    gDevice->flags |= kPlaying;
    return c.handle;
}

int32_t mixContinueStream(int32_t device, int32_t sample, const uint8_t* data, uint32_t length) {
    if (!isOpen(device)) return MIX_NOT_OPEN;
    MixChannel* c = findChannel(sample);
    if (!c) return MIX_NO_CHANNEL;
    if (c->flags & MIXCH_PENDING) return MIX_CANNOT_QUEUE;
    c->flags |= MIXCH_PENDING;
    c->data = data;
    c->length = data ? length : 0;
    c->position = 0;
    return MIX_OK;
}

int32_t mixStopSample(int32_t device, int32_t sample) {
    if (!isOpen(device)) return MIX_BAD_HANDLE;
    if (MixChannel* c = findChannel(sample)) freeChannel(*c);
    return MIX_OK;
}

int32_t mixSampleDone(int32_t device, int32_t sample) {
    if (!isOpen(device)) return 1;
    return findChannel(sample) ? 0 : 1;
}

int32_t mixActiveCount(int32_t device) {
    if (!isOpen(device)) return 0;
    return static_cast<int32_t>(std::count_if(gDevice->channels.begin(), gDevice->channels.end(),
                                              [](const MixChannel& c) { return c.handle != 0; }));
}

namespace {
template <typename Set> int32_t withChannel(int32_t device, int32_t sample, Set set) {
    if (!isOpen(device)) return MIX_NOT_OPEN;
    MixChannel* c = findChannel(sample);
    if (!c) return MIX_BAD_HANDLE;
    set(*c);
    return MIX_OK;
}
} // namespace

int32_t mixSetVolume(int32_t device, int32_t sample, int32_t volume) {
    return withChannel(device, sample,
                       [&](MixChannel& c) { c.volume = std::clamp(volume, 0, 0x7FFF); });
}

int32_t mixSetPan(int32_t device, int32_t sample, int32_t pan) {
    return withChannel(device, sample, [&](MixChannel& c) { c.pan = std::clamp(pan, 0, 0xFFFF); });
}

int32_t mixSetRate(int32_t device, int32_t sample, int32_t rate) {
    return withChannel(device, sample, [&](MixChannel& c) { c.rate = std::max(rate, 0); });
}

int32_t mixService() {
    if (!gDevice) return MIX_NOT_OPEN;
    Device& d = *gDevice;
    while (d.done < d.prepared) {
        WaveHeader& h = d.headers[d.done % kBuffers];
        if (!(h.flags & WHDR_DONE)) break;
        if (waveOutUnprepareHeader(d.wave, &h) != MMSYSERR_NOERROR) return MIX_UNPREPARE_ERROR;
        ++d.done;
    }
    if (!(d.flags & kPlaying)) {
        if (d.done == d.prepared && d.prepared == d.written) d.prepared = d.written = d.done = 0;
        return MIX_OK;
    }
    while (d.prepared - d.done < kBuffers) {
        const uint32_t size = d.prepared == 0 ? kLongBuffer : kShortBuffer;
        std::vector<uint8_t>& buffer = d.buffers[d.prepared % kBuffers];
        mixRender(buffer.data(), size);
        WaveHeader& h = d.headers[d.prepared % kBuffers];
        h.data = buffer.data();
        h.length = size;
        h.flags = 0;
        h.loops = 0;
        if (waveOutPrepareHeader(d.wave, &h) != MMSYSERR_NOERROR) return MIX_PREPARE_ERROR;
        ++d.prepared;
    }
    while (d.written < d.prepared) {
        WaveHeader& h = d.headers[d.written % kBuffers];
        if (waveOutWrite(d.wave, &h) != MMSYSERR_NOERROR) {
            waveOutUnprepareHeader(d.wave, &h);
            return MIX_WRITE_ERROR;
        }
        ++d.written;
    }
    return MIX_OK;
}

const char* mixErrorText(int32_t code) {
    switch (code) {
    case MIX_NO_CHANNEL:
        return "No sound channel available";
    case MIX_OK:
        return "No error";
    case MIX_CAPS_ERROR:
        return "Error getting sound output device capabilities";
    case MIX_NOT_OPEN:
        return "Sound Mix structure not allocated";
    case MIX_INIT_ERROR:
        return "Sound system initialization error";
    case MIX_CANNOT_QUEUE:
        return "Sound sample cannot be queued in channel";
    case MIX_BAD_HANDLE:
        return "Invalid handle to sound sample";
    case MIX_PREPARE_ERROR:
        return "Error opening sound data";
    case MIX_WRITE_ERROR:
        return "Error during sound data output";
    case MIX_UNPREPARE_ERROR:
        return "Error closing sound data";
    default:
        return "Unknown error in sound system";
    }
}
