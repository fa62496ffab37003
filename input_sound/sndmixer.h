// The game's own wave-output mixer: up to 15 channels of 8-bit mono samples,
// each with volume, pan and rate, mixed into a ring of 8 buffers on one
// wave-output device that the service call polls and refills.
//
// Results are the codes below (mixErrorText gives their texts); a function
// given a device handle other than the open device's answers as if none were open.
// Everything runs on the caller's thread; the device is polled, never calls
// back, and no other thread touches the channels.
#pragma once

#include "input_sound/sndsample.h"

#include <cstdint>

inline constexpr int32_t MIX_NO_CHANNEL = -1;
inline constexpr int32_t MIX_OK = 0;
inline constexpr int32_t MIX_CAPS_ERROR = 1;
inline constexpr int32_t MIX_NOT_OPEN = 2;
inline constexpr int32_t MIX_INIT_ERROR = 3;
inline constexpr int32_t MIX_CANNOT_QUEUE = 4;
inline constexpr int32_t MIX_BAD_HANDLE = 5;
inline constexpr int32_t MIX_PREPARE_ERROR = 6;
inline constexpr int32_t MIX_WRITE_ERROR = 7;
inline constexpr int32_t MIX_UNPREPARE_ERROR = 8;

inline constexpr int kMixChannels = 15;

inline constexpr int32_t MIXCH_IN_USE = 0x1;
inline constexpr int32_t MIXCH_LOOP = 0x2;
inline constexpr int32_t MIXCH_PENDING = 0x10;

struct MixChannel {
    int32_t handle = 0; // 0 = free, else a sequence number over all starts
    int32_t flags = 0;
    int32_t id = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t position = 0; // 8.8 byte index
    int32_t volume = 0;    // 0..0x7FFF
    int32_t rate = 0;      // 16.16
    int32_t pan = 0;       // 0..0xFFFF
    SoundCallback callback = nullptr;
};

// Opens the device (stereo, else mono): MIX_OK with the device handle, 2 when
// already open, 3 on failure.
int32_t mixOpen(int32_t* deviceHandle);
void mixClose(int32_t device);
int32_t mixGetCaps(int32_t device, SoundCaps* caps);
// From `values`: flags (MIXCH_IN_USE, MIXCH_LOOP), id, data, length, volume,
// rate, pan, callback. The sample handle, MIX_NO_CHANNEL or MIX_NOT_OPEN.
int32_t mixStartSample(int32_t device, const MixChannel& values);
int32_t mixContinueStream(int32_t device, int32_t sample, const uint8_t* data, uint32_t length);
int32_t mixStopSample(int32_t device, int32_t sample);
int32_t mixSampleDone(int32_t device, int32_t sample);
int32_t mixActiveCount(int32_t device);
int32_t mixSetVolume(int32_t device, int32_t sample, int32_t volume);
int32_t mixSetPan(int32_t device, int32_t sample, int32_t pan);
int32_t mixSetRate(int32_t device, int32_t sample, int32_t rate);
// Reclaims played buffers and, while a channel plays, renders and queues new
// ones until 8 are outstanding. MIX_OK or 6, 7, 8.
int32_t mixService();
// Mixes the next `size` bytes (whole frames) of the open device's channels into
// `out`, as the service does for each buffer; size at most 2048.
void mixRender(uint8_t* out, uint32_t size);
const char* mixErrorText(int32_t code);
// Closes the device without ceremony and forgets it; for tests.
void mixReset();
