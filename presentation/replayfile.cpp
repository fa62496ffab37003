// REPLAYFILE - replay files.
//
// No state of its own: the encoder walks the ring's frames, the decoder
// checks a file's frames one field at a time and hands the good ones to the
// ring in one copy, so a refused file leaves the ring as it was. Main
// thread; the walk holds back physics steps.
//
// A frame is checked against what the rest of the program indexes with it:
// a car entry's slot selects one of the 40 car records, a particle's kind
// the effect models, a sound's sample the crash variants, and the counts
// bound the frame copies of playback.
#include "presentation/replayfile.h"

#include <algorithm>
#include <cstdio>

#include "presentation/camera.h"
#include "presentation/particles.h"
#include "presentation/replay.h"
#include "presentation/replayplay.h"
#include "sim/car.h"
#include "sim/roster.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/packing.h"
#include "support/timer.h"

namespace {

void putI32(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    packPutI32(b, v);
    out.insert(out.end(), b, b + 4);
}

void putBytes(std::vector<uint8_t>& out, const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }

// One frame, field by field; its size recomputed from its counts.
void encodeFrame(const uint8_t* frame, std::vector<uint8_t>& out) {
    const ReplayFrameView v = replayDecode(frame);
    const size_t cars = static_cast<size_t>(v.cars), n = static_cast<size_t>(v.effects),
                 m = static_cast<size_t>(v.sounds);
    putBytes(out, v.carEntries(), kReplayCarBytes * cars);
    out.push_back(static_cast<uint8_t>(n));
    putBytes(out, v.effectEntries(), kReplayEffectBytes * n);
    out.push_back(static_cast<uint8_t>(m));
    putBytes(out, v.soundEntries(), kReplaySoundBytes * m);
    out.push_back(v.flagBits());
    putI32(out, static_cast<int32_t>(replayFrameBytes(cars, n, m)));
}

// The bytes of a file from the header on, read up to a limit.
struct Cursor {
    const uint8_t* data;
    size_t at, limit;
    // The next n bytes, or null when they would cross the limit.
    const uint8_t* take(size_t n) {
        if (n > limit - at) return nullptr;
        const uint8_t* p = data + at;
        at += n;
        return p;
    }
};

bool carEntryValid(const uint8_t* e) {
    const ReplayCarPose c = replayDecodeCar(e);
    return c.empty || c.slot < kCarSlots;
}

// A known kind at a frame it has: smoke to flame their animation frames, a
// loose part a car of the field (a wheel's frame is its tyre maker).
bool effectEntryValid(const uint8_t* e) {
    const int32_t kind = e[0], frame = e[1];
    if (kind < 1 || kind > kReplayParticleKinds) return false;
    if (kind <= kParticleFlame) return frame <= kParticleLastFrame[kind];
    return kind == kParticleWheel || frame < kCarSlots;
}

bool soundEntryValid(const uint8_t* e) { return e[0] < kReplaySoundVariants; }

template <typename Valid>
bool entriesValid(const uint8_t* p, size_t count, size_t size, Valid valid) {
    for (size_t k = 0; k < count; ++k)
        if (!valid(p + k * size)) return false;
    return true;
}

enum class FrameRead { Good, End, BadSize };

// One frame at the cursor: Good with the cursor after it, else where the
// frames end.
FrameRead readFrame(Cursor& c, size_t cars) {
    const uint8_t* carEntries = c.take(kReplayCarBytes * cars);
    if (!carEntries || !entriesValid(carEntries, cars, kReplayCarBytes, carEntryValid)) return FrameRead::End;
    const uint8_t* count = c.take(1);
    if (!count || *count > kReplayMaxEffects) return FrameRead::End;
    const size_t n = *count;
    const uint8_t* effects = c.take(kReplayEffectBytes * n);
    if (!effects || !entriesValid(effects, n, kReplayEffectBytes, effectEntryValid)) return FrameRead::End;
    count = c.take(1);
    if (!count || *count > kReplayMaxSounds) return FrameRead::End;
    const size_t m = *count;
    const uint8_t* sounds = c.take(kReplaySoundBytes * m);
    if (!sounds || !entriesValid(sounds, m, kReplaySoundBytes, soundEntryValid)) return FrameRead::End;
    const uint8_t* flag = c.take(1);
    const uint8_t* size = c.take(4);
    if (!flag || !size) return FrameRead::End;
    if (static_cast<uint32_t>(packGetI32(size)) != replayFrameBytes(cars, n, m)) return FrameRead::BadSize;
    return FrameRead::Good;
}

int refuse() {
    errFlag = 1;
    return 1;
}

// Back to the home folder, passing the result on.
int leaveCircuitDir(int result) {
    fileChdir(libHomeDir());
    if (result != 0) errFlag = 1;
    return result;
}

int createFile(const char* name, const uint8_t* from, const uint8_t* to) {
    const std::vector<uint8_t> bytes = replayEncodeFile(from, to);
    if (bytes.empty()) return refuse();
    if (trackEnterCurrentDir() != 0) return leaveCircuitDir(1);
    const FileHandle h = fileSaveBegin(name);
    if (h < 0) return leaveCircuitDir(1);
    const bool written = fileWrite(h, bytes.data(), static_cast<int32_t>(bytes.size())) == 0;
    return leaveCircuitDir(fileSaveEnd(h, name, written) != 0 ? 1 : 0);
}

}  // namespace

std::vector<uint8_t> replayEncodeFile(const uint8_t* from, const uint8_t* to) {
    std::vector<uint8_t> out;
    if (!replayHasFrames() || !from) return out;
    timerHoldSteps();
    putI32(out, 0);
    putI32(out, 0); // the bytes, once known
    putI32(out, replayOldestFrameNumber());
    putI32(out, replayCarsPerFrame());
    for (const uint8_t* f = from; f && f != to; f = replayNextFrame(f)) encodeFrame(f, out);
    timerRunHeldSteps();
    packPutI32(out.data() + 4, static_cast<int32_t>(out.size() - kReplayHeaderBytes));
    return out;
}

int replayDecodeFile(std::span<const uint8_t> bytes) {
    if (bytes.size() < kReplayHeaderBytes) return refuse();
    const int32_t first = packGetI32(bytes.data()), frameBytes = packGetI32(bytes.data() + 4),
                  oldest = packGetI32(bytes.data() + 8), cars = packGetI32(bytes.data() + 12);
    if (first != 0 || oldest < 0 || cars < 1 || cars > std::min<int32_t>(rosterCarSetCount(), kCarSlots))
        return refuse();
    const size_t room = std::min({static_cast<size_t>(std::max(frameBytes, 0)), replayLoadCapacity(),
                                  bytes.size() - kReplayHeaderBytes});
    Cursor c{bytes.data(), kReplayHeaderBytes, kReplayHeaderBytes + room};
    int32_t count = 0;
    size_t end = c.at;
    for (;;) {
        const FrameRead read = readFrame(c, static_cast<size_t>(cars));
        if (read == FrameRead::BadSize) errFlag = 1;
        if (read != FrameRead::Good) break;
        end = c.at;
        ++count;
    }
    if (count == 0) return refuse();
    replayAdoptLoaded(bytes.subspan(kReplayHeaderBytes, end - kReplayHeaderBytes), count, oldest, cars);
    camSetCutPending(true);
    replaySetFollowedCar(carSessionSetup().playerSlot);
    return 0;
}

int replaySaveFull(const char* name) { return createFile(name, replayOldestFrame(), nullptr); }

int replaySaveCut(const char* name, int32_t first, int32_t last) {
    if (!replayHasFrames()) return refuse();
    const int32_t oldest = replayOldestFrameNumber(), newest = replayNewestFrameNumber();
    first = std::clamp(first, oldest, newest);
    last = std::clamp(last, first, newest);
    return createFile(name, replayFrameAt(first), last == newest ? nullptr : replayFrameAt(last + 1));
}

int replayLoadFile(const char* name) {
    if (trackEnterCurrentDir() != 0) return leaveCircuitDir(1);
    const FileHandle h = fileOpen(name);
    if (h < 0) return leaveCircuitDir(1);
    // As much of the file as the ring can take.
    const int32_t size = fileSeek(h, 0, SEEK_END);
    const size_t wanted = std::min(static_cast<size_t>(std::max(size, 0)), kReplayHeaderBytes + replayLoadCapacity());
    std::vector<uint8_t> bytes(wanted);
    const bool read = size >= 0 && fileSeek(h, 0, SEEK_SET) == 0 &&
                      fileRead(h, bytes.data(), static_cast<int32_t>(wanted)) == static_cast<int32_t>(wanted);
    fileClose(h);
    return leaveCircuitDir(read ? replayDecodeFile(bytes) : 1);
}
