// Sound call layer (see sndcall.h). Its only state is the back-end mode and
// the store that is told when the mode falls back to the mixer.
#include "input_sound/sndcall.h"

#include "input_sound/snddsound.h"
#include "input_sound/sndmixer.h"

namespace {

// 0 selects DirectSound and any other value the mixer; a failed DirectSound open changes it to 2.
SoundBackEnd gMode = 0;
// May be null. Only the fallback in sosInitDriver calls it; sndSetBackEnd does not.
void (*gStore)(SoundBackEnd) = nullptr;

bool directSound() {
    return gMode == 0;
}

// Translates a sample for the mixer, which takes plain values. A volume, rate or pan whose flag is
// not set is replaced by a fixed default, so what the sample holds in that field is ignored.
MixChannel mixValues(const SoundSample& s) {
    MixChannel m;
    m.flags = sampleLoops(s) ? (MIXCH_IN_USE | MIXCH_LOOP) : MIXCH_IN_USE;
    m.data = s.data;
    m.length = s.length;
    m.callback = s.callback;
    m.id = s.id;
    m.volume = (s.flags & SAMPLE_VOLUME) ? s.volume : 0x3FFF;
    m.rate = (s.flags & SAMPLE_RATE) ? s.rate : 0x10000;
    m.pan = (s.flags & SAMPLE_PAN) ? s.pan : 0x8000;
    return m;
}

} // namespace

SoundBackEnd sndGetBackEnd() {
    return gMode;
}
// Neither opens nor closes anything. Calls go by the mode at the time they are made, so changing
// it while a driver is open sends the closing call to the other back end.
void sndSetBackEnd(SoundBackEnd mode) {
    gMode = mode;
}
void sosSetBackEndStore(void (*store)(SoundBackEnd)) {
    gStore = store;
}

// On the DirectSound path *handle is not written, and the dsnd calls take no handle.
int32_t sosInitDriver(SoundDriver* driver, int32_t* handle) {
    if (directSound()) {
        if (dsndOpen() == 0) {
            driver->service = dsndService;
            driver->reserved[0] = driver->reserved[1] = 0;
            return 0;
        }
        // The mode changes before the mixer is opened, so later calls go there, and it stays 2
        // even if mixOpen returns an error.
        gMode = 2;
        if (gStore) gStore(gMode);
    }
    driver->service = mixService;
    driver->reserved[0] = driver->reserved[1] = 0;
    return mixOpen(handle);
}

int32_t sosUninitDriver(int32_t handle, int32_t, int32_t) {
    if (directSound())
        dsndClose();
    else
        mixClose(handle);
    return 0;
}

int32_t sosGetCaps(int32_t handle, SoundCaps* caps) {
    return directSound() ? dsndGetCaps(caps) : mixGetCaps(handle, caps);
}

int32_t sosStartSample(int32_t handle, const SoundSample& sample) {
    return directSound() ? dsndStartSample(sample) : mixStartSample(handle, mixValues(sample));
}

int32_t sosStopSample(int32_t handle, int32_t sample) {
    return directSound() ? dsndStopSample(sample) : mixStopSample(handle, sample);
}

int32_t sosSampleDone(int32_t handle, int32_t sample) {
    return directSound() ? dsndSampleDone(sample) : mixSampleDone(handle, sample);
}

int32_t sosContinueStream(int32_t handle, int32_t sample, const SoundChunk& chunk) {
    return directSound() ? dsndContinueStream(sample, chunk.data, chunk.length)
                         : mixContinueStream(handle, sample, chunk.data, chunk.length);
}

void sosSetVolume(int32_t handle, int32_t sample, int32_t value) {
    if (directSound())
        dsndSetVolume(sample, value);
    else
        mixSetVolume(handle, sample, value);
}

void sosSetPan(int32_t handle, int32_t sample, int32_t value) {
    if (directSound())
        dsndSetPan(sample, value);
    else
        mixSetPan(handle, sample, value);
}

void sosSetRate(int32_t handle, int32_t sample, int32_t value) {
    if (directSound())
        dsndSetFrequency(sample, value);
    else
        mixSetRate(handle, sample, value);
}

int32_t sosChannelCount(int32_t handle) {
    return directSound() ? dsndFreeCount() : mixActiveCount(handle);
}

// Null under DirectSound, so callers must check before printing.
const char* sosErrorText(int32_t code) {
    return directSound() ? nullptr : mixErrorText(code);
}

void sosNullStub(...) {}
int32_t sosNullStubZero(...) {
    return 0;
}

void sosReset() {
    // Both back ends are reset whatever the mode, as it may have changed since one was opened.
    dsndReset();
    mixReset();
    gMode = 0;
    gStore = nullptr;
}
