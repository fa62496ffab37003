// DirectSound back end (see snddsound.h).
//
// State: the DirectSound object and its primary buffer while open, and 15
// channel records. A channel holds its secondary buffer (null = free) and, for
// a streamed sample, the callback, the chunk size, where the next chunk goes,
// the end of the chunk now playing and how many chunks are queued. A streaming
// buffer holds two chunks; the service asks the callback for a chunk whenever
// the next fill position falls behind the play cursor, and stops the channel
// when the stream has run dry.
#include "input_sound/snddsound.h"

#include "platform/audio/dsound.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kNone = 0x0FFFFFFF;

struct Channel {
    DirectSoundBuffer* buffer = nullptr;
    SoundCallback callback = nullptr;
    uint32_t chunkSize = 0;
    uint32_t nextFill = kNone;
    uint32_t endOffset = kNone;
    int32_t queued = 0;
};

DirectSound* gDs = nullptr;
DirectSoundBuffer* gPrimary = nullptr;
std::array<Channel, kDsndChannels> gChannels;

// Attenuation in hundredths of a decibel by distance from full loudness.
// Entry 31 is 178 (out of line with its neighbours, as the curve was tuned).
constexpr std::array<int32_t, 128> kAttenuation = {
    0,    5,    10,   15,   20,   25,   30,   35,   40,   45,   50,   55,   60,   65,   70,   75,
    80,   85,   90,   95,   100,  106,  112,  118,  125,  131,  137,  143,  150,  156,  162,  178,
    175,  181,  187,  193,  200,  206,  212,  218,  225,  231,  237,  243,  250,  256,  262,  268,
    300,  306,  312,  318,  350,  356,  362,  368,  400,  406,  412,  418,  450,  456,  462,  468,
    500,  512,  525,  537,  550,  562,  575,  587,  600,  612,  625,  637,  650,  662,  675,  687,
    700,  719,  738,  757,  775,  794,  813,  832,  850,  875,  900,  925,  950,  975,  1000, 1025,
    1050, 1087, 1125, 1162, 1200, 1244, 1287, 1331, 1375, 1420, 1463, 1507, 1550, 1600, 1650, 1700,
    1750, 1812, 1875, 1938, 2000, 2125, 2250, 2375, 2500, 2650, 2800, 3025, 3250, 6000, 8000, 10000,
};

Channel* channelOf(int32_t sample) {
    if (sample < 1 || sample > kDsndChannels) return nullptr;
    Channel& c = gChannels[static_cast<size_t>(sample - 1)];
    return c.buffer ? &c : nullptr;
}

void freeChannel(Channel& c) {
    if (c.buffer) c.buffer->Release();
    c = Channel{};
}

bool isPlaying(DirectSoundBuffer* b) {
    uint32_t status = 0;
    return b->GetStatus(&status) == DS_OK && (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
}

WaveFormat pcm(uint16_t channels) { return wavePcm8(11025, channels); }

// Writes `length` bytes at `offset`, wrapping at the end of the buffer.
bool writeBuffer(DirectSoundBuffer* b, uint32_t offset, const uint8_t* data, uint32_t length) {
    uint8_t *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (b->Lock(offset, length, &p1, &n1, &p2, &n2) != DS_OK) return false;
    std::memcpy(p1, data, n1);
    if (n2) std::memcpy(p2, data + n1, n2);
    return b->Unlock(p1, n1, p2, n2) == DS_OK;
}

void closeObjects() {
    if (gPrimary) gPrimary->Release();
    gPrimary = nullptr;
    if (gDs) gDs->Release();
    gDs = nullptr;
}

} // namespace

int32_t dsndVolume(int32_t level) {
    return -kAttenuation[static_cast<size_t>(127 - std::clamp(level, 0, 127))];
}

// The pan distance d = (pan - 0x8000) >> 8 runs -128..127; full left is taken
// as -127, the table's last entry, so no pan reads past it.
int32_t dsndPan(int32_t pan) {
    const int32_t d = std::clamp((std::clamp(pan, 0, 0xFFFF) - 0x8000) >> 8, -127, 127);
    if (d < 0) return -kAttenuation[static_cast<size_t>(-d)];
    return kAttenuation[static_cast<size_t>(d)];
}

int32_t sndProbeDirectSound() {
    DirectSound* ds = nullptr;
    const int32_t r = DirectSoundCreate(&ds);
    if (r == DS_OK) ds->Release();
    return r;
}

int32_t dsndOpen() {
    if (gDs) return DSERR_INVALIDCALL;
    gChannels.fill(Channel{});
    int32_t r = DirectSoundCreate(&gDs);
    if (r != DS_OK) {
        gDs = nullptr;
        return r;
    }
    DsBufferDesc primary;
    primary.flags = DSBCAPS_PRIMARYBUFFER;
    if ((r = gDs->SetCooperativeLevel(DSSCL_PRIORITY)) != DS_OK ||
        (r = gDs->CreateSoundBuffer(primary, &gPrimary)) != DS_OK ||
        (r = gPrimary->SetFormat(pcm(2))) != DS_OK ||
        (r = gPrimary->Play(DSBPLAY_LOOPING)) != DS_OK ||
        (r = gDs->SetCooperativeLevel(DSSCL_EXCLUSIVE)) != DS_OK) {
        closeObjects();
        return r;
    }
    return DS_OK;
}

// Releasing the object frees the channels' buffers too, so the channels are
// forgotten with it.
void dsndClose() {
    if (!gDs) return;
    if (gPrimary->Release() == DS_OK) {
        gPrimary = nullptr;
        gDs->SetCooperativeLevel(DSSCL_NORMAL);
        gDs->Release();
        gDs = nullptr;
    }
    for (Channel& c : gChannels) c = Channel{};
}

void dsndReset() {
    dsndClose();
    closeObjects();
    gChannels.fill(Channel{});
}

int32_t dsndGetCaps(SoundCaps* caps) {
    DsCaps dc;
    if (!gDs || !caps || gDs->GetCaps(&dc) != DS_OK) return 1;
    *caps = SoundCaps{};
    caps->bits = (dc.flags & DSCAPS_PRIMARY16BIT) ? 16 : 8;
    caps->stereo = (dc.flags & DSCAPS_PRIMARYSTEREO) ? 1 : 0;
    return 0;
}

int32_t dsndStartSample(const SoundSample& s) {
    if (!gDs || !s.data || s.length == 0) return 0;
    int32_t handle = 0;
    for (int32_t h = 1; h <= kDsndChannels && handle == 0; ++h) {
        Channel& c = gChannels[static_cast<size_t>(h - 1)];
        if (c.buffer && isPlaying(c.buffer)) continue;
        freeChannel(c);
        handle = h;
    }
    if (handle == 0) return 0;
    Channel& c = gChannels[static_cast<size_t>(handle - 1)];

    const bool loops = sampleLoops(s);
    const bool streamed = s.callback != nullptr;
    const WaveFormat format = pcm(1);
    DsBufferDesc desc;
    desc.flags =
        DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | (loops ? DSBCAPS_STATIC : 0);
    desc.format = &format;
    desc.bufferBytes = streamed ? 2 * s.length : s.length;
    if (gDs->CreateSoundBuffer(desc, &c.buffer) != DS_OK) {
        c.buffer = nullptr;
        return 0;
    }
    const int32_t volume = std::clamp((s.flags & SAMPLE_VOLUME) ? s.volume : 0x3FFF, 0, 0x7FFF);
    const int32_t pan = (s.flags & SAMPLE_PAN) ? s.pan : 0x8000;
    if (!writeBuffer(c.buffer, 0, s.data, s.length) ||
        c.buffer->SetVolume(dsndVolume(volume >> 8)) != DS_OK ||
        c.buffer->SetPan(dsndPan(pan)) != DS_OK) {
        freeChannel(c);
        return 0;
    }
    if (streamed) {
        c.callback = s.callback;
        c.chunkSize = s.length;
        c.queued = 1;
        c.endOffset = c.nextFill = s.length;
    }
    if (c.buffer->Play(loops || streamed ? DSBPLAY_LOOPING : 0) != DS_OK) {
        freeChannel(c);
        return 0;
    }
    return handle;
}

int32_t dsndStopSample(int32_t sample) {
    Channel* c = channelOf(sample);
    if (!c) return 5;
    const int32_t r = c->buffer->Stop();
    if (r == DS_OK) freeChannel(*c);
    return r;
}

int32_t dsndSampleDone(int32_t sample) {
    Channel* c = channelOf(sample);
    return !c || !isPlaying(c->buffer) ? 1 : 0;
}

int32_t dsndSetVolume(int32_t sample, int32_t volume) {
    Channel* c = channelOf(sample);
    return c ? c->buffer->SetVolume(volume) : 5;
}

int32_t dsndSetPan(int32_t sample, int32_t pan) {
    Channel* c = channelOf(sample);
    return c ? c->buffer->SetPan(pan) : 5;
}

int32_t dsndSetFrequency(int32_t sample, int32_t frequency) {
    Channel* c = channelOf(sample);
    if (!c) return 5;
    return frequency < 0 ? DSERR_INVALIDPARAM
                         : c->buffer->SetFrequency(static_cast<uint32_t>(frequency));
}

int32_t dsndFreeCount() {
    return static_cast<int32_t>(std::count_if(
        gChannels.begin(), gChannels.end(), [](const Channel& c) { return c.buffer == nullptr; }));
}

// A chunk shorter than the stream's chunk size is padded with its last byte
// (silence for an empty one); a longer one is cut to the chunk size, which
// would otherwise overwrite the chunk that is playing. The next fill offset
// moves on by the data given, not by the padding: the next chunk continues
// right after it, and a stream that ends on a short chunk stops once the play
// cursor passes its data.
int32_t dsndContinueStream(int32_t sample, const uint8_t* data, uint32_t length) {
    Channel* c = channelOf(sample);
    if (!c || c->nextFill == kNone || c->chunkSize == 0) return 2;
    length = data ? std::min(length, c->chunkSize) : 0;
    std::vector<uint8_t> chunk(c->chunkSize, length ? data[length - 1] : 128);
    if (length) std::memcpy(chunk.data(), data, length);
    if (!writeBuffer(c->buffer, c->nextFill, chunk.data(), c->chunkSize)) return 2;
    ++c->queued;
    c->nextFill = (c->nextFill + length) % (2 * c->chunkSize);
    return 0;
}

int32_t dsndService() {
    for (size_t i = 0; i < gChannels.size(); ++i) {
        Channel& c = gChannels[i];
        if (!c.buffer) continue;
        if (!c.callback || c.endOffset == kNone) {
            if (!isPlaying(c.buffer)) freeChannel(c);
            continue;
        }
        uint32_t play = 0, write = 0;
        if (c.buffer->GetCurrentPosition(&play, &write) != DS_OK) continue;
        const uint32_t chunk = c.chunkSize;
        const uint32_t end = c.endOffset == 0 ? 2 * chunk : c.endOffset;
        if (c.queued == 1 && play >= c.nextFill && play < end) {
            dsndStopSample(static_cast<int32_t>(i + 1));
            continue;
        }
        if (c.nextFill >= write || c.nextFill + chunk < play) {
            c.callback(0, 0, static_cast<int32_t>(i + 1));
            if (!c.buffer) continue; // the callback stopped it
        }
        if (play >= c.endOffset && play < c.endOffset + chunk) {
            if (--c.queued <= 0) {
                dsndStopSample(static_cast<int32_t>(i + 1));
                continue;
            }
            c.endOffset = (c.endOffset + chunk) % (2 * chunk);
        }
    }
    return 0;
}
