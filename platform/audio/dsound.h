// DirectSound-shaped mixing device: one DirectSound object per open device, a
// primary buffer that fixes the output format, and secondary buffers of
// unsigned 8-bit mono PCM that are mixed into it, each with its own volume,
// pan and playback frequency.
//
// Volume is in hundredths of a decibel of attenuation (-10000..0), pan in
// hundredths of a decibel taken off the far side (-10000 left .. 10000 right),
// frequency in samples per second (100..100000). Secondary buffers are mixed by
// the output's thread (or audioCapturePump); every call here is the caller's
// thread. Lock hands out a staging copy that Unlock writes back, so the caller
// never writes memory the mixing thread reads.
#pragma once

#include "platform/audio/waveout.h"

#include <cstdint>
#include <vector>

inline constexpr int32_t DS_OK = 0;
inline constexpr int32_t DSERR_GENERIC = 1;
inline constexpr int32_t DSERR_NODRIVER = 2;
inline constexpr int32_t DSERR_INVALIDPARAM = 3;
inline constexpr int32_t DSERR_INVALIDCALL = 4;
inline constexpr int32_t DSERR_UNSUPPORTED = 5;

inline constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x01;
inline constexpr uint32_t DSBCAPS_STATIC = 0x02;
inline constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
inline constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
inline constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr uint32_t DSBPLAY_LOOPING = 0x1;
inline constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
inline constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x2;
inline constexpr uint32_t DSBSTATUS_LOOPING = 0x4;
inline constexpr int32_t DSSCL_NORMAL = 1;
inline constexpr int32_t DSSCL_PRIORITY = 2;
inline constexpr int32_t DSSCL_EXCLUSIVE = 3;
inline constexpr uint32_t DSCAPS_PRIMARYMONO = 0x1;
inline constexpr uint32_t DSCAPS_PRIMARYSTEREO = 0x2;
inline constexpr uint32_t DSCAPS_PRIMARY8BIT = 0x4;
inline constexpr uint32_t DSCAPS_PRIMARY16BIT = 0x8;

inline constexpr int32_t DSBVOLUME_MIN = -10000;
inline constexpr int32_t DSBPAN_RIGHT = 10000;
inline constexpr uint32_t DSBFREQUENCY_MIN = 100;
inline constexpr uint32_t DSBFREQUENCY_MAX = 100000;

struct DsBufferDesc {
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;           // 0 for the primary buffer
    const WaveFormat* format = nullptr; // null for the primary buffer
};

struct DsCaps {
    uint32_t flags = 0;
};

class DirectSound;
struct DsDevice;

class DirectSoundBuffer {
  public:
    int32_t Lock(uint32_t offset, uint32_t bytes, uint8_t** part1, uint32_t* bytes1,
                 uint8_t** part2, uint32_t* bytes2);
    int32_t Unlock(uint8_t* part1, uint32_t bytes1, uint8_t* part2, uint32_t bytes2);
    int32_t Play(uint32_t flags);
    int32_t Stop();
    int32_t GetStatus(uint32_t* status);
    int32_t GetCurrentPosition(uint32_t* play, uint32_t* write);
    int32_t SetVolume(int32_t volume);
    int32_t SetPan(int32_t pan);
    int32_t SetFrequency(uint32_t frequency);
    int32_t SetFormat(const WaveFormat& format); // primary buffer only
    int32_t Release();                           // frees the buffer

  private:
    friend class DirectSound;
    friend struct DsDevice;
    explicit DirectSoundBuffer(DsDevice* device) : device_(device) {}
    void updateGains();

    DsDevice* device_;
    bool primary_ = false;
    std::vector<uint8_t> data_;
    std::vector<uint8_t> staging_; // what Lock handed out
    uint64_t position_ = 0;        // 16.16 byte index
    uint32_t step_ = 0x10000;      // 16.16 bytes per output frame
    bool playing_ = false;
    bool looping_ = false;
    int32_t volume_ = 0, pan_ = 0;
    int32_t gainLeft_ = 256, gainRight_ = 256, gainMono_ = 256;
    uint32_t lockOffset_ = 0;
    bool locked_ = false;
};

class DirectSound {
  public:
    int32_t SetCooperativeLevel(int32_t level);
    int32_t CreateSoundBuffer(const DsBufferDesc& desc, DirectSoundBuffer** out);
    int32_t GetCaps(DsCaps* caps);
    // Releases the object and every buffer it created.
    int32_t Release();

  private:
    friend int32_t DirectSoundCreate(DirectSound** out);
    DirectSound() = default;
    DsDevice* device_ = nullptr;
};

// DS_OK and a new object, or DSERR_NODRIVER when no output device opens.
int32_t DirectSoundCreate(DirectSound** out);

// Gain in 1/256 for an attenuation in hundredths of a decibel (0 or less).
int32_t dsGainFromAttenuation(int32_t hundredthsDb);
