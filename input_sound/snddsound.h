// The DirectSound back end: one secondary buffer per playing sample on 15
// channels (sample handles 1..15), over the DirectSound-shaped device of
// platform/audio. Streamed samples play from a buffer of two chunks that the
// service refills through the sample's callback.
//
// Results are the device's codes (0 = success) except where noted. Everything
// runs on the caller's thread.
#pragma once

#include "input_sound/sndsample.h"

#include <cstdint>

inline constexpr int kDsndChannels = 15;

// 0 when a DirectSound device can be created (and released again).
int32_t sndProbeDirectSound();
int32_t dsndOpen();
void dsndClose();
int32_t dsndGetCaps(SoundCaps* caps);
// A handle 1..15, or 0 when the sample cannot start.
int32_t dsndStartSample(const SoundSample& sample);
// 0, or 5 for a handle without a buffer.
int32_t dsndStopSample(int32_t sample);
int32_t dsndSampleDone(int32_t sample);
int32_t dsndSetVolume(int32_t sample, int32_t volume);
int32_t dsndSetPan(int32_t sample, int32_t pan);
int32_t dsndSetFrequency(int32_t sample, int32_t frequency);
int32_t dsndFreeCount();
// 0, or 2 when the handle is not a streaming buffer or the write fails.
int32_t dsndContinueStream(int32_t sample, const uint8_t* data, uint32_t length);
int32_t dsndService();
void dsndReset();

// The attenuation curve in hundredths of a decibel, as the device takes it:
// the volume for a loudness of 0..127 (127 = full), and the pan value for a
// pan of 0 (left) .. 0x8000 (centre) .. 0xFFFF (right). Out-of-range inputs
// are clamped to the curve's ends.
int32_t dsndVolume(int32_t level);
int32_t dsndPan(int32_t pan);
