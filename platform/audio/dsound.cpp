// DirectSound-shaped device over an AudioOutput (see dsound.h).
//
// A DsDevice owns the output and every buffer; its mutex guards the buffers'
// play state and data against the output's thread, which mixes all playing
// secondary buffers: each output frame takes the byte at the buffer's play
// position (nearest sample), scales it by the buffer's gains (1/256 steps,
// computed when volume or pan change) and sums; the sum is clipped to 8 bits.
// Releasing a buffer frees it; releasing the DirectSound object frees the
// buffers it still holds.
#include "platform/audio/dsound.h"

#include "platform/audio/output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

// Mixes 8-bit mono buffers into one output stream behind a DirectSound-like interface.
// DirectSoundCreate opens the output, CreateSoundBuffer adds buffers, and Play on the primary
// buffer starts the output, whose callback runs render. Secondary buffers are filled through Lock
// and Unlock, and their Play and Stop merely set flags that render reads. Play positions and steps
// are fixed point with 16 fraction bits, so a buffer's rate can differ from the output's.
struct DsDevice {
    std::mutex lock;
    std::unique_ptr<AudioOutput> output;
    std::vector<std::unique_ptr<DirectSoundBuffer>> buffers;
    // Scratch sums for render, kept between calls to reuse the memory; touched only under the
    // lock.
    std::vector<int32_t> accumulator;
    int32_t level = DSSCL_NORMAL;

    // Each output renders for its own layout: while an output is being
    // closed its thread may still run, and `output` may already name another
    // output, or none.
    std::unique_ptr<AudioOutput> openOutput(int channels) {
        const bool stereo = channels == 2;
        return AudioOutput::open(channels,
                                 [this, stereo](uint8_t* o, uint32_t n) { render(o, n, stereo); });
    }

    void render(uint8_t* out, uint32_t bytes, bool stereo) {
        std::lock_guard guard(lock);
        // Samples are one byte, so a stereo frame takes two bytes and a mono frame one.
        const uint32_t frames = stereo ? bytes / 2 : bytes;
        accumulator.assign(bytes, 0);
        for (auto& b : buffers) {
            if (b->primary_ || !b->playing_) continue;
            // 64 bits wide, because a buffer of 65536 bytes already gives 2^32 after the shift.
            const uint64_t end = static_cast<uint64_t>(b->data_.size()) << 16;
            for (uint32_t f = 0; f < frames && b->playing_; ++f) {
                // 8-bit samples are unsigned with silence at 128; mixing needs them centred on 0.
                const int32_t x = static_cast<int32_t>(b->data_[b->position_ >> 16]) - 128;
                if (stereo) {
                    accumulator[2 * f] += x * b->gainLeft_;
                    accumulator[2 * f + 1] += x * b->gainRight_;
                } else {
                    accumulator[f] += x * b->gainMono_;
                }
                b->position_ += b->step_;
                if (b->position_ >= end) {
                    if (b->looping_) {
                        // The remainder keeps the fraction, so loops stay in tune, and it also
                        // copes with a step longer than the whole buffer.
                        b->position_ %= end;
                    } else {
                        b->position_ = 0;
                        // Also ends the loop over frames through its condition. With the position
                        // back at 0, the next Play starts from the beginning.
                        b->playing_ = false;
                    }
                }
            }
        }
        // Adding 128 before the shift rounds to nearest. A lone sample of 200 at gain 256 sums to
        // 72 * 256 and comes out as 200 again; two samples of 255 would give 382 and are clipped
        // to 255.
        for (uint32_t i = 0; i < bytes; ++i)
            out[i] = static_cast<uint8_t>(std::clamp(128 + ((accumulator[i] + 128) >> 8), 0, 255));
    }
};

namespace {
// How far the write cursor runs ahead of the play cursor: the bytes the output
// may already have taken (about 12 ms).
constexpr uint32_t kWriteLead = 128;
} // namespace

// Converts hundredths of a decibel to a factor in 1/256 steps: -600 gives 128, about half, and
// -2000 gives 26, a tenth. The minimum is cut to true silence, and values above 0 never amplify.
int32_t dsGainFromAttenuation(int32_t hundredthsDb) {
    if (hundredthsDb <= DSBVOLUME_MIN) return 0;
    if (hundredthsDb >= 0) return 256;
    return static_cast<int32_t>(std::lround(256.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

int32_t DirectSoundCreate(DirectSound** out) {
    if (!out) return DSERR_INVALIDPARAM;
    if (audioCapture() && !audioCapture()->directSound) return DSERR_NODRIVER;
    auto device = std::make_unique<DsDevice>();
    // Stereo is preferred, with mono as the fallback. The caller's pointer is written only once an
    // output is open.
    device->output = device->openOutput(2);
    if (!device->output) device->output = device->openOutput(1);
    if (!device->output) return DSERR_NODRIVER;
    auto* ds = new DirectSound;
    // From here the DirectSound object owns the device and frees it in Release.
    ds->device_ = device.release();
    *out = ds;
    return DS_OK;
}

int32_t DirectSound::SetCooperativeLevel(int32_t level) {
    if (level < DSSCL_NORMAL || level > DSSCL_EXCLUSIVE) return DSERR_INVALIDPARAM;
    device_->level = level;
    return DS_OK;
}

int32_t DirectSound::CreateSoundBuffer(const DsBufferDesc& desc, DirectSoundBuffer** out) {
    if (!out) return DSERR_INVALIDPARAM;
    std::unique_ptr<DirectSoundBuffer> b(new DirectSoundBuffer(device_));
    if (desc.flags & DSBCAPS_PRIMARYBUFFER) {
        // A primary buffer has no data of its own, so a size or format is refused.
        if (desc.bufferBytes != 0 || desc.format) return DSERR_INVALIDPARAM;
        b->primary_ = true;
    } else {
        const WaveFormat* f = desc.format;
        if (!f || f->formatTag != WAVE_FORMAT_PCM || f->channels != 1 || f->bitsPerSample != 8 ||
            f->samplesPerSec < DSBFREQUENCY_MIN || f->samplesPerSec > DSBFREQUENCY_MAX)
            return DSERR_UNSUPPORTED;
        if (desc.bufferBytes == 0) return DSERR_INVALIDPARAM;
        // 128 is silence, so a buffer played before it is filled makes no sound.
        b->data_.assign(desc.bufferBytes, 128);
        // Source bytes per output frame in 1/65536 units: a rate equal to kAudioRate gives 65536,
        // and half of it gives 32768, which uses each byte twice.
        b->step_ = static_cast<uint32_t>((uint64_t{f->samplesPerSec} << 16) / kAudioRate);
    }
    // Needed because the output's thread may be walking the list while it grows.
    std::lock_guard guard(device_->lock);
    *out = b.get();
    // The list owns the buffer; the caller's pointer stays valid until either Release.
    device_->buffers.push_back(std::move(b));
    return DS_OK;
}

int32_t DirectSound::GetCaps(DsCaps* caps) {
    if (!caps) return DSERR_INVALIDPARAM;
    const bool stereo = device_->output->channels() == 2;
    caps->flags = DSCAPS_PRIMARY8BIT | (stereo ? DSCAPS_PRIMARYSTEREO : DSCAPS_PRIMARYMONO);
    return DS_OK;
}

int32_t DirectSound::Release() {
    device_->output.reset(); // stops the mixing thread before the buffers go
    // Takes the remaining buffers with it, so the caller's pointers to them end here too.
    delete device_;
    delete this;
    return DS_OK;
}

// Hands out a copy of the requested range, not the live data, so the mixer keeps playing the old
// bytes until Unlock. A range past the end wraps and is returned in two parts. Only one lock can
// be open at a time.
int32_t DirectSoundBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t** part1, uint32_t* bytes1,
                                uint8_t** part2, uint32_t* bytes2) {
    const uint32_t size = static_cast<uint32_t>(data_.size());
    if (primary_ || locked_ || !part1 || !bytes1 || offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // With 1000 bytes, offset 900 and 300 wanted, the first part has 100 bytes and the second 200.
    const uint32_t first = std::min(bytes, size - offset);
    // Checked before any state changes, so a refused call leaves the buffer unlocked.
    if (first < bytes && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
    {
        std::lock_guard guard(device_->lock);
        staging_.assign(bytes, 0);
        for (uint32_t i = 0; i < bytes; ++i) staging_[i] = data_[(offset + i) % size];
    }
    locked_ = true;
    lockOffset_ = offset;
    *part1 = staging_.data();
    *bytes1 = first;
    if (part2) *part2 = first < bytes ? staging_.data() + first : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    return DS_OK;
}

int32_t DirectSoundBuffer::Unlock(uint8_t* part1, uint32_t bytes1, uint8_t* part2,
                                  uint32_t bytes2) {
    // The parts must be the pointers Lock gave out, the second directly behind the first. Fewer
    // bytes than were locked may be returned, and a refused call leaves the lock open.
    if (!locked_ || part1 != staging_.data() || bytes1 + bytes2 > staging_.size() ||
        (bytes2 && part2 != staging_.data() + bytes1))
        return DSERR_INVALIDPARAM;
    locked_ = false;
    std::lock_guard guard(device_->lock);
    const size_t size = data_.size();
    // staging_ is contiguous, so one loop writes both parts back and the remainder repeats the
    // wrap made in Lock.
    for (uint32_t i = 0; i < bytes1 + bytes2; ++i) data_[(lockOffset_ + i) % size] = staging_[i];
    return DS_OK;
}

int32_t DirectSoundBuffer::Play(uint32_t flags) {
    if (primary_) {
        // This is where mixing begins; secondary buffers marked as playing earlier are heard only
        // from here on.
        device_->output->start();
        return DS_OK;
    }
    std::lock_guard guard(device_->lock);
    // The position is left alone, so a stopped buffer resumes where it was and one already playing
    // is not restarted.
    playing_ = true;
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

// On the primary buffer this changes only its flag; the output keeps running.
int32_t DirectSoundBuffer::Stop() {
    std::lock_guard guard(device_->lock);
    playing_ = false;
    return DS_OK;
}

int32_t DirectSoundBuffer::GetStatus(uint32_t* status) {
    if (!status) return DSERR_INVALIDPARAM;
    // The primary buffer always reports playing and looping, whatever Play and Stop did.
    std::lock_guard guard(device_->lock);
    *status = primary_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING
                       : (playing_ ? DSBSTATUS_PLAYING : 0) |
                             (playing_ && looping_ ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

int32_t DirectSoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    if (primary_ || !play || !write) return DSERR_INVALIDPARAM;
    std::lock_guard guard(device_->lock);
    // With 1000 bytes and play at 950, write is (950 + 128) % 1000 = 78. The lead is cut to size -
    // 1 so that in a short buffer it cannot run a full turn; a stopped buffer has no lead.
    const uint32_t size = static_cast<uint32_t>(data_.size());
    *play = static_cast<uint32_t>(position_ >> 16);
    *write = playing_ ? (*play + std::min(kWriteLead, size - 1)) % size : *play;
    return DS_OK;
}

// Pan only ever lowers one side: volume -500 with pan 1000 gives -1500 on the left and -500 on the
// right, and a negative pan lowers the right. Mono output ignores pan. SetVolume and SetPan call
// this with the device lock held, as render reads the gains.
void DirectSoundBuffer::updateGains() {
    gainMono_ = dsGainFromAttenuation(volume_);
    gainLeft_ = dsGainFromAttenuation(volume_ - std::max(pan_, 0));
    gainRight_ = dsGainFromAttenuation(volume_ + std::min(pan_, 0));
}

int32_t DirectSoundBuffer::SetVolume(int32_t volume) {
    if (primary_ || volume < DSBVOLUME_MIN || volume > 0) return DSERR_INVALIDPARAM;
    std::lock_guard guard(device_->lock);
    volume_ = volume;
    updateGains();
    return DS_OK;
}

int32_t DirectSoundBuffer::SetPan(int32_t pan) {
    if (primary_ || pan < -DSBPAN_RIGHT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard guard(device_->lock);
    pan_ = pan;
    updateGains();
    return DS_OK;
}

int32_t DirectSoundBuffer::SetFrequency(uint32_t frequency) {
    if (primary_ || frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard guard(device_->lock);
    // Only the step changes, so a playing buffer changes pitch without a jump in position.
    step_ = static_cast<uint32_t>((uint64_t{frequency} << 16) / kAudioRate);
    return DS_OK;
}

int32_t DirectSoundBuffer::SetFormat(const WaveFormat& f) {
    if (!primary_) return DSERR_INVALIDCALL;
    if (f.formatTag != WAVE_FORMAT_PCM || f.bitsPerSample != 8 || f.samplesPerSec != kAudioRate ||
        (f.channels != 1 && f.channels != 2))
        return DSERR_UNSUPPORTED;
    if (f.channels == device_->output->channels()) return DS_OK;
    // Opened before the old output is closed, so a failure leaves the sound as it was. The device
    // lock is not held during the switch, since the closing output's thread may still need it in
    // render.
    auto output = device_->openOutput(f.channels);
    if (!output) return DSERR_UNSUPPORTED;
    device_->output.reset(); // its thread stops before the new output runs
    device_->output = std::move(output);
    return DS_OK;
}

int32_t DirectSoundBuffer::Release() {
    // Erasing the list entry destroys this object, so the device pointer is copied first and no
    // member is used afterwards. The guard refers to the device's mutex, which outlives the
    // buffer.
    DsDevice* device = device_;
    std::lock_guard guard(device->lock);
    std::erase_if(device->buffers, [this](const auto& b) { return b.get() == this; });
    return DS_OK;
}
