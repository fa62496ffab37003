// The sound call layer: every sound call of the game goes through these
// entries, which forward by the back-end mode to the DirectSound back end
// (mode 0) or to the wave-output mixer (any other mode). The layer plays no
// sound itself. The first argument of each forwarding entry is the driver
// handle that sosInitDriver wrote; the DirectSound back end ignores it.
//
// Results pass through unchanged: sample handles are 1..15 for DirectSound
// (0 = could not start) and sequence numbers for the mixer (-1 no channel,
// 2 not open). Everything runs on the caller's thread.
#pragma once

#include "input_sound/sndsample.h"

#include <cstdint>

// Filled by sosInitDriver: the routine to run once per working sound tick.
struct SoundDriver {
    int32_t rate = 11025; // asked for; both back ends play at 11025
    int32_t (*service)() = nullptr;
    int32_t reserved[2] = {};
};

struct SoundChunk {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

// The back-end mode. When DirectSound cannot be opened sosInitDriver switches
// to 2 for the rest of the run and tells the store set here (which keeps it as
// the back-end option).
SoundBackEnd sndGetBackEnd();
void sndSetBackEnd(SoundBackEnd mode);
void sosSetBackEndStore(void (*store)(SoundBackEnd mode));

int32_t sosInitDriver(SoundDriver* driver, int32_t* handle);
int32_t sosUninitDriver(int32_t handle, int32_t flag1, int32_t flag2);
int32_t sosGetCaps(int32_t handle, SoundCaps* caps);
int32_t sosStartSample(int32_t handle, const SoundSample& sample);
int32_t sosStopSample(int32_t handle, int32_t sample);
int32_t sosSampleDone(int32_t handle, int32_t sample);
int32_t sosContinueStream(int32_t handle, int32_t sample, const SoundChunk& chunk);
// Values are taken as the back end takes them: the mixer 0..0x7FFF volume,
// 0..0xFFFF pan and 16.16 rate; DirectSound hundredths of a decibel and Hz.
void sosSetVolume(int32_t handle, int32_t sample, int32_t value);
void sosSetPan(int32_t handle, int32_t sample, int32_t value);
void sosSetRate(int32_t handle, int32_t sample, int32_t value);
// DirectSound: free channels; mixer: channels in use.
int32_t sosChannelCount(int32_t handle);
// The mixer's text of a code; null in DirectSound mode.
const char* sosErrorText(int32_t code);

// Entries the game calls where nothing is to be done (no music is ever
// loaded, nothing to start while the master volume is 0, the detection calls
// around the driver open). They take any arguments.
void sosNullStub(...);
int32_t sosNullStubZero(...);

// Closes whatever is open and returns to mode 0 with no store; for tests.
void sosReset();
