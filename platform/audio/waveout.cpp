// Wave output over an AudioOutput (see waveout.h).
//
// Written headers wait in a queue; the output's render function (SDL's audio
// thread, or audioCapturePump) copies from the front header, marks it done
// when it is used up and plays silence when the queue is empty. The queue is
// shared with that thread under a mutex.
#include "platform/audio/waveout.h"

#include "platform/audio/output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

// Device state shared by the caller and the output's thread; lock guards queue and frontOffset.
// The queue holds pointers to headers the caller owns, so a header and its data must stay in place
// until it is marked done. frontOffset counts the bytes already played from the front header and
// is 0 when the queue is empty.
struct WaveOutDevice {
    std::unique_ptr<AudioOutput> output;
    std::mutex lock;
    std::deque<WaveHeader*> queue;
    uint32_t frontOffset = 0;

    ~WaveOutDevice() { output.reset(); } // its thread stops before the queue goes

    // Fills one request from as many headers as it takes. With headers of 3 and 2 bytes and a
    // request for 4, it copies 3, marks the first done, copies 1 from the second and leaves
    // frontOffset at 1 for the next call.
    void render(uint8_t* out, uint32_t bytes) {
        std::lock_guard guard(lock);
        while (bytes > 0 && !queue.empty()) {
            WaveHeader* h = queue.front();
            const uint32_t n = std::min(bytes, h->length - frontOffset);
            std::memcpy(out, h->data + frontOffset, n);
            out += n;
            bytes -= n;
            frontOffset += n;
            if (frontOffset == h->length) {
                // Both bits change in one store, so a polling caller never sees the header neither
                // queued nor done. The caller may reuse it from then on, and nothing here reads it
                // again.
                h->flags = (h->flags & ~WHDR_INQUEUE) | WHDR_DONE;
                queue.pop_front();
                frontOffset = 0;
            }
        }
        // Whatever the queue could not fill becomes 128, the midpoint of unsigned 8-bit samples;
        // with bytes at 0 this does nothing.
        std::memset(out, 128, bytes);
    }
};

namespace {

WaveOutFault gFault = WaveOutFault::None;

// A fault fires once: the matching call consumes it, while calls of another kind leave it pending.
bool takeFault(WaveOutFault kind) {
    if (gFault != kind) return false;
    gFault = WaveOutFault::None;
    return true;
}

// Every field must agree, as nothing is converted. A sample is one byte, so blockAlign equals the
// channel count and stereo needs avgBytesPerSec of 22050.
bool formatSupported(const WaveFormat& f) {
    return f.formatTag == WAVE_FORMAT_PCM && f.bitsPerSample == 8 &&
           f.samplesPerSec == kAudioRate && (f.channels == 1 || f.channels == 2) &&
           f.blockAlign == f.channels && f.avgBytesPerSec == kAudioRate * f.channels;
}

} // namespace

void waveOutInjectFault(WaveOutFault fault) {
    gFault = fault;
}

uint32_t waveOutOpen(WaveOut* out, uint32_t deviceId, const WaveFormat& format, uint32_t flags) {
    if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
    if (!formatSupported(format)) return WAVERR_BADFORMAT;
    // Checked here so that a mono-only capture device reports a bad format; AudioOutput::open
    // would just return null, which becomes MMSYSERR_NODRIVER.
    if (format.channels == 2 && audioCapture() && !audioCapture()->stereo) return WAVERR_BADFORMAT;

    auto device = std::make_unique<WaveOutDevice>();
    // The render function keeps this plain pointer. It stays valid after release() below, which
    // hands over ownership without moving the object.
    WaveOutDevice* raw = device.get();
    device->output =
        AudioOutput::open(format.channels, [raw](uint8_t* o, uint32_t n) { raw->render(o, n); });
    if (!device->output) return MMSYSERR_NODRIVER;
    // A query really opens the output, then closes it again as device goes out of scope. It must
    // return before the null check, since a query may pass no handle.
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    if (!out) return MMSYSERR_INVALPARAM;
    device->output->start();
    *out = device.release();
    return MMSYSERR_NOERROR;
}

uint32_t waveOutClose(WaveOut device) {
    if (!device) return MMSYSERR_INVALHANDLE;
    {
        // The guard ends with this block. Closing the output waits for a running callback, which
        // may itself be waiting for this lock, so holding it further would deadlock.
        std::lock_guard guard(device->lock);
        if (!device->queue.empty()) return WAVERR_STILLPLAYING;
    }
    device->output.reset();
    delete device;
    return MMSYSERR_NOERROR;
}

uint32_t waveOutPrepareHeader(WaveOut device, WaveHeader* header) {
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!header || !header->data) return MMSYSERR_INVALPARAM;
    // Taken after the argument checks, so a call refused for its arguments does not use up the
    // fault.
    if (takeFault(WaveOutFault::Prepare)) return MMSYSERR_ERROR;
    header->flags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

uint32_t waveOutUnprepareHeader(WaveOut device, WaveHeader* header) {
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!header) return MMSYSERR_INVALPARAM;
    // A queued header is still being read by the output's thread; the caller has to wait for it to
    // finish or call waveOutReset.
    if (header->flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    if (takeFault(WaveOutFault::Unprepare)) return MMSYSERR_ERROR;
    header->flags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

uint32_t waveOutWrite(WaveOut device, WaveHeader* header) {
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!header) return MMSYSERR_INVALPARAM;
    if (!(header->flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (takeFault(WaveOutFault::Write)) return MMSYSERR_ERROR;
    // A buffer of a partial frame would shift every later frame's channels.
    if (header->length % device->output->channels() != 0) return MMSYSERR_INVALPARAM;
    std::lock_guard guard(device->lock);
    // Clears DONE left from an earlier round, so a reused header does not look finished before it
    // has played.
    header->flags = (header->flags & ~WHDR_DONE) | WHDR_INQUEUE;
    // An empty header has nothing to play and is done at once, without waiting for the next
    // render.
    if (header->length == 0) {
        header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
        return MMSYSERR_NOERROR;
    }
    device->queue.push_back(header);
    return MMSYSERR_NOERROR;
}

// A partly played front header is marked done as well, and its offset is cleared so the next one
// written starts at its first byte. The output keeps running and plays silence until then.
uint32_t waveOutReset(WaveOut device) {
    if (!device) return MMSYSERR_INVALHANDLE;
    std::lock_guard guard(device->lock);
    for (WaveHeader* h : device->queue) h->flags = (h->flags & ~WHDR_INQUEUE) | WHDR_DONE;
    device->queue.clear();
    device->frontOffset = 0;
    return MMSYSERR_NOERROR;
}

uint32_t waveOutGetID(WaveOut device, uint32_t* deviceId) {
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!deviceId) return MMSYSERR_INVALPARAM;
    *deviceId = 0;
    return MMSYSERR_NOERROR;
}

uint32_t waveOutGetDevCaps(uint32_t deviceId, WaveOutCaps* caps) {
    if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
    if (!caps) return MMSYSERR_INVALPARAM;
    *caps = WaveOutCaps{};
    // Outside capture mode stereo is reported without opening a device, so a later waveOutOpen can
    // still fail.
    const bool stereo = !audioCapture() || audioCapture()->stereo;
    std::snprintf(caps->name, sizeof caps->name, "%s", audioCapture() ? "Capture" : "SDL audio");
    caps->formats = stereo ? 0x3 : 0x1; // 11 kHz 8-bit: mono, and stereo when offered
    caps->channels = stereo ? 2 : 1;
    return MMSYSERR_NOERROR;
}
