// REPLAY - the replay ring.
//
// Frames are variable-length and packed; each ends in its own size so that a
// reader can step back. The frames held are one run from oldest to the write
// cursor, or, once the write cursor went back to the start, two runs: oldest
// to wrap end, then first to the write cursor. Frames are numbered from the
// start of the recording; the dropped count is the number of the oldest.
// The play cursor is kept with its number, so a cursor whose frame was
// dropped is recognised by number and moved to the new oldest frame.
#include "presentation/replay.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "presentation/particles.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/racelink.h"
#include "sim/ringorder.h"
#include "support/err.h"
#include "support/fgmem.h"
#include "support/timer.h"
#include "support/wrap.h"

namespace {

// Offsets count from the block's start, and the header takes 0 to 15, so the first frame begins at
// 16.
constexpr size_t kFirst = kReplayHeaderBytes;
constexpr uint16_t kEmptyLateral = 0xD239;

// While wrapped, the order in memory between calls is kFirst, write, oldest, wrapEnd, with a free
// gap between write and oldest. While not wrapped, the held frames lie from oldest up to write and
// wrapEnd is not consulted.
struct Ring {
    std::unique_ptr<uint8_t[]> block;
    size_t size = 0;     // S
    size_t write = kFirst;
    size_t oldest = kFirst;
    size_t wrapEnd = kFirst;
    bool wrapped = false; // two runs
    size_t play = kFirst;
    int32_t playNumber = 0;
    int32_t dropped = 0;
    int32_t count = 0; // frames held
    // Tells where a frame's effect count lies, so frames held cannot be decoded under another
    // value. It is changed only in resetCursors, which empties the ring with it.
    int32_t carsPerFrame = 1;
    bool recording = false;
    bool hasFrames = false;
    // Sum of the frame sizes as of the last load or resize, 0 from creation on.
    int32_t bytesUsed = 0;
};
Ring ring;

// Stores the low bytes first and ignores the bits above them, so callers can pass sign-extended
// values: a lateral of -0x13 goes in as ED FF.
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put24(uint8_t* p, uint32_t v) {
    put16(p, v);
    p[2] = static_cast<uint8_t>(v >> 16);
}
void put32(uint8_t* p, uint32_t v) {
    put24(p, v);
    p[3] = static_cast<uint8_t>(v >> 24);
}
// Read byte by byte because packed frames put their size at any alignment.
uint32_t get32(const uint8_t* p) {
    return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A step's change as one signed byte: >> 11, saturated beyond +-259999.
uint8_t changeByte(int32_t change) {
    // Inside the limits the shift gives -127 to 126 (259999 >> 11 is 126), so 127 and -128 are
    // stored only for a saturated step.
    if (change > 259999) return 127;
    if (change < -259999) return static_cast<uint8_t>(-128);
    return static_cast<uint8_t>(change >> 11);
}

// Finds the trailing size from the front, by way of the frame's effect and sound counts. The
// offset must be a frame's start, and the frame's bytes must not be overwritten yet.
size_t frameSizeAt(size_t offset) { return replayDecode(ring.block.get() + offset).size(); }

// Needs a block. Callers run it after a change to the dropped count or the car count, so that the
// header stays in step with the ring.
void writeHeader() {
    uint8_t* h = ring.block.get();
    put32(h, 0);
    put32(h + 4, static_cast<uint32_t>(ring.bytesUsed));
    put32(h + 8, static_cast<uint32_t>(ring.dropped));
    put32(h + 12, static_cast<uint32_t>(ring.carsPerFrame));
}

// The frame after `offset`, or the write cursor at the end.
size_t nextOffset(size_t offset) {
    const size_t next = offset + frameSizeAt(offset);
    // The upper run's last frame ends at wrapEnd, and play order goes on at the first offset. The
    // offset test limits the jump to frames of the upper run.
    if (ring.wrapped && next == ring.wrapEnd && offset >= ring.oldest) return kFirst;
    return next;
}

// Needs at least one frame held. The size is read from the frame itself, so room has to be made
// before anything is written over it. The play cursor is left alone; callers compare its number
// with the dropped count afterwards.
void dropOldest() {
    ring.oldest += frameSizeAt(ring.oldest);
    ++ring.dropped;
    --ring.count;
    // With the upper run used up, the lower run starting at first is all that remains, so the ring
    // is a single run again.
    if (ring.wrapped && ring.oldest >= ring.wrapEnd) {
        ring.oldest = kFirst;
        ring.wrapped = false;
    }
}

// Whether the upper run (oldest .. wrap end) still holds frames.
bool upperRunHeld() { return ring.wrapped && ring.count > 0; }

// Makes room for `size` bytes and leaves the write cursor where they go.
void makeRoom(size_t size) {
    // A recorded frame must end before the block's last byte: in a block of 4073 bytes it may end
    // at 4071 at most. The largest frame, 13 * 40 + 14 * 100 + 7 * 9 + 7 = 1990 bytes, therefore
    // fits behind the header of even the smallest block.
    const bool pastEnd = ring.write + size >= ring.size - 1;
    if (!ring.wrapped && !pastEnd) return;
    if (pastEnd) {
        // Back to first: the frames still held become the upper run.
        while (upperRunHeld() && ring.oldest >= ring.write) dropOldest();
        // What is left is one run ending at the write cursor, and that end becomes the wrap end.
        // Any older upper run had to go first, since only two runs can be described.
        if (ring.count > 0) {
            ring.wrapEnd = ring.write;
            ring.wrapped = true;
        } else {
            ring.oldest = kFirst;
        }
        ring.write = kFirst;
    }
    while (upperRunHeld() && ring.write + size >= ring.oldest) dropOldest();
    // Dropping everything leaves oldest at a place without a frame. It is set to where the next
    // frame goes, which replayRecord relies on when it moves the play cursor.
    if (ring.count == 0) ring.oldest = ring.write;
}

// Writes at the cursor without moving it. The size must come from replayFrameBytes with the same
// cut counts, or the trailing size would not match the bytes written and walks in both directions
// would go astray.
void writeFrame(const ReplayFrameParts& parts, size_t size) {
    uint8_t* p = ring.block.get() + ring.write;
    const size_t cars = static_cast<size_t>(ring.carsPerFrame);
    const ReplayCarEntry padding = replayPaddingEntry();
    // Writes exactly the ring's car count of entries: surplus cars are ignored, absent ones become
    // padding. This keeps the effect count at a fixed distance from the frame's start.
    for (size_t k = 0; k < cars; ++k) {
        const ReplayCarEntry& e = k < parts.cars.size() ? parts.cars[k] : padding;
        std::memcpy(p, e.data(), e.size());
        p += kReplayCarBytes;
    }
    const size_t n = std::min<size_t>(parts.effects.size(), kReplayMaxEffects);
    *p++ = static_cast<uint8_t>(n);
    for (size_t k = 0; k < n; ++k, p += kReplayEffectBytes) std::memcpy(p, parts.effects[k].data(), kReplayEffectBytes);
    const size_t m = std::min<size_t>(parts.sounds.size(), kReplayMaxSounds);
    *p++ = static_cast<uint8_t>(m);
    for (size_t k = 0; k < m; ++k, p += kReplaySoundBytes) std::memcpy(p, parts.sounds[k].data(), kReplaySoundBytes);
    *p++ = parts.flagBits & 0x0F;
    // The last four bytes hold the whole frame's size, themselves included.
    put32(p, static_cast<uint32_t>(size));
}

// Frames held, in play order, as (offset, size) for the copies of a resize.
template <typename F>
void forEachFrame(F&& f) {
    // Goes by the count and not by the write cursor. The next offset is read after f returns, so f
    // must leave the frame in place.
    if (ring.count == 0) return;
    size_t at = ring.oldest;
    for (int32_t k = 0; k < ring.count; ++k) {
        f(at);
        at = nextOffset(at);
    }
}

// Empties the ring by its cursors alone; the block's bytes and the recording flag stay as they
// are. The clamp keeps at least one car and no more than the fixed arrays of replayRecordCars can
// take.
void resetCursors(int32_t carsPerFrame) {
    ring.write = ring.oldest = ring.wrapEnd = ring.play = kFirst;
    ring.wrapped = false;
    ring.dropped = ring.count = ring.playNumber = 0;
    ring.carsPerFrame = std::clamp<int32_t>(carsPerFrame, 1, kCarSlots);
    ring.hasFrames = false;
}

}  // namespace

ReplayCarEntry replayPaddingEntry() {
    ReplayCarEntry e{};
    // Slot 0 with the accident bit set. Shifted right by one it reads as slot 0, which is how
    // replayCarSlots leaves it out.
    e[0] = 1;
    put16(e.data() + 4, kEmptyLateral);
    return e;
}

ReplayCarEntry replayCarEntry(const CarRecord& car, int32_t slot) {
    ReplayCarEntry e{};
    // Bits 8 to 31 of the distance go to bytes 1 to 3, leaving byte 0 empty for the slot. Byte 0
    // has to be set after this call, which writes a zero there. A distance of 0x123456 gives 34 12
    // 00.
    put32(e.data(), static_cast<uint32_t>(car.distance) & 0xFFFFFF00u);
    // The slot takes the upper seven bits: slot 5 is stored as 10, or as 11 when reasonOut is 1.
    e[0] = static_cast<uint8_t>((static_cast<uint32_t>(slot) & 0x7F) << 1 | (car.reasonOut == 1 ? 1 : 0));
    put16(e.data() + 4, static_cast<uint32_t>(car.lateral >> 8));
    put16(e.data() + 6, static_cast<uint32_t>(car.heading) >> 16);
    e[8] = static_cast<uint8_t>(static_cast<uint32_t>(car.steerAngle) >> 24);
    put32(e.data() + 9, car.damage);
    return e;
}

ReplayEffectEntry replayEffectEntry(const ReplayEffectSource& p) {
    ReplayEffectEntry e{};
    e[0] = p.kind;
    put32(e.data() + 1, static_cast<uint32_t>(p.distance) & 0xFFFFFF00u);
    // Takes the place of the distance's low byte, so it must follow the put32 above.
    e[1] = p.frame;
    put16(e.data() + 5, static_cast<uint32_t>(p.lateral >> 8));
    put16(e.data() + 7, static_cast<uint32_t>(p.height >> 8));
    e[9] = static_cast<uint8_t>(p.heading >> 24);
    e[10] = static_cast<uint8_t>(p.pitch >> 24);
    e[11] = static_cast<uint8_t>(p.roll >> 24);
    e[12] = changeByte(p.distanceChange);
    e[13] = changeByte(p.lateralChange);
    return e;
}

ReplaySoundEntry replaySoundEntry(uint8_t sample, int32_t distance, int32_t lateral, uint8_t intensity) {
    ReplaySoundEntry e{};
    put32(e.data(), static_cast<uint32_t>(distance) & 0xFFFFFF00u);
    e[0] = sample;
    put16(e.data() + 4, static_cast<uint32_t>(lateral >> 8));
    e[6] = intensity;
    return e;
}

// Each result is a single bit within the low four, which are the ones writeFrame keeps. States 2
// and 7 share a bit, so a reader cannot tell them apart.
uint8_t replayFlagBits(bool shown, int32_t flagState) {
    if (!shown) return 0;
    switch (flagState) {
        case 2:
        case 7: return 1;
        case 1: return 2;
        case 3: return 4;
        case 6: return 8;
        default: return 0;
    }
}

uint32_t ReplayFrameView::size() const {
    // The + 1 steps over the flag byte that lies between the last sound and the size.
    return get32(soundEntries() + kReplaySoundBytes * static_cast<size_t>(sounds) + 1);
}

size_t replayFrameBytes(size_t cars, size_t effects, size_t sounds) {
    // The 7 are two count bytes, the flag byte and four bytes of size. Three cars without effects
    // or sounds make 46 bytes.
    return kReplayCarBytes * cars + kReplayEffectBytes * effects + kReplaySoundBytes * sounds + 7;
}

ReplayFrameView replayDecode(const uint8_t* frame) {
    ReplayFrameView v;
    v.start = frame;
    // The frame does not store its car count, so this works only for frames written under the
    // ring's present one.
    v.cars = ring.carsPerFrame;
    v.effects = frame[kReplayCarBytes * static_cast<size_t>(v.cars)];
    v.sounds = v.effectEntries()[kReplayEffectBytes * static_cast<size_t>(v.effects)];
    return v;
}

int replayCreateBuffer(int kind) {
    const int32_t size = kind == 1 ? kReplayIntroBytes : memAvail(0);
    // The old block is released before the new one is requested, so the two never need memory at
    // once.
    ring.block.reset();
    ring.size = 0;
    if (size < kReplayMinBytes) {
        errorBox(kReplayNoMemoryText);
        errFlag = 1;
        return errFlag;
    }
    ring.block.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]());
    if (!ring.block) {
        errFlag = 1;
        return errFlag;
    }
    ring.size = static_cast<size_t>(size);
    // One car is only a start value; replayReset sets the real count before frames are recorded.
    resetCursors(1);
    ring.bytesUsed = 0;
    ring.recording = true;
    writeHeader();
    // The budget takes on the size used, which for the intro replaces whatever was set before.
    memSetAvail(size);
    return errFlag;
}

void replayFreeBuffer() {
    ring.block.reset();
    ring.size = 0;
    ring.hasFrames = false;
    ring.count = 0;
    // Puts the budget back to the option's value, since creation and resizing may have changed it.
    memSetAvail(wrapMul(optReplayMemoryKb(), 1024));
}

void replayReset(int32_t carsPerFrame) {
    resetCursors(carsPerFrame);
    // The header lives in the block, so without one only the cursors are reset.
    if (ring.block) writeHeader();
}

// The running order and, after it, one entry for the pace car (slot 0),
// which runs outside the order: recorded while it is on the track, padding
// while it is parked off it (or on a joiner, which runs none). A joiner's
// field size already counts slot 0.
int32_t replaySessionCarCount() {
    if (raceLink().netRole() == NetRole::Joiner) return carSessionSetup().carCount;
    int32_t n = 0;
    for (int32_t slot : raceRunningOrder()) {
        // The order ends at its first 0: for 2, 1, 0 the count is two cars and the result 3.
        if (slot == 0) break;
        ++n;
    }
    return n + 1;
}

void replayEnsureRecording(int32_t carsPerFrame) {
    // Once recording is on, the frames and the car count stay untouched. Creating a block also
    // turns it on.
    if (ring.recording) return;
    replayReset(carsPerFrame);
    ring.recording = true;
}

void replayRecord(const ReplayFrameParts& parts) {
    if (!ring.block || !ring.recording) return;
    const size_t size = replayFrameBytes(static_cast<size_t>(ring.carsPerFrame),
                                   std::min<size_t>(parts.effects.size(), kReplayMaxEffects),
                                   std::min<size_t>(parts.sounds.size(), kReplayMaxSounds));
    // Room comes first, as it may drop the frame under the play cursor. If the ring was emptied,
    // oldest is already where the new frame goes and the dropped count is its number, so the
    // cursor lands on it properly.
    makeRoom(size);
    if (ring.playNumber < ring.dropped) {
        ring.play = ring.oldest;
        ring.playNumber = ring.dropped;
    }
    writeFrame(parts, size);
    ring.write += size;
    ++ring.count;
    ring.hasFrames = true;
    writeHeader();
}

void replayRecordCars(std::span<const ReplaySoundEntry> sounds, uint8_t flagBits) {
    std::array<ReplayCarEntry, kCarSlots> cars;
    size_t n = 0;
    for (int32_t slot : raceRunningOrder()) {
        if (slot == 0 || n >= static_cast<size_t>(ring.carsPerFrame)) break;
        cars[n++] = replayCarEntry(*raceCar(slot), slot);
    }
    const CarRecord& pace = *raceCar(kPaceCarSlot);
    // A full frame leaves the pace car out. The limit is far to the negative side: a lateral of
    // -60000 still counts as on the track, while exactly half the off-track value does not.
    if (n < static_cast<size_t>(ring.carsPerFrame) && pace.lateral > kOffTrackLateral / 2)
        cars[n++] = replayCarEntry(pace, kPaceCarSlot);
    // The live particles, newest first; sparks not yet stepped show nothing.
    std::array<ReplayEffectEntry, kParticlePool> effects;
    size_t m = 0;
    for (int k = 0; k < effectLiveCount(); ++k) {
        const Particle& p = effectLive(k);
        // A negative frame would also not survive the cast to a byte: -1 would be stored as 255.
        if (p.frame < 0) continue;
        effects[m++] = replayEffectEntry({uint8_t(p.kind), uint8_t(p.frame), p.distance, p.lateral, p.height,
                                          p.heading, p.pitch, p.roll, p.distanceChange, p.lateralChange});
    }
    ReplayFrameParts parts;
    parts.cars = std::span<const ReplayCarEntry>(cars.data(), n);
    parts.effects = std::span<const ReplayEffectEntry>(effects.data(), m);
    parts.sounds = sounds;
    parts.flagBits = flagBits;
    replayRecord(parts);
}

bool replayHasFrames() { return ring.hasFrames && ring.count > 0; }
int32_t replayCarsPerFrame() { return ring.carsPerFrame; }
int32_t replayOldestFrameNumber() { return replayHasFrames() ? ring.dropped : 0; }
int32_t replayNewestFrameNumber() { return replayHasFrames() ? ring.dropped + ring.count - 1 : 0; }
int32_t replayFrameNumber() { return replayHasFrames() ? ring.playNumber : 0; }
int32_t replayDroppedCount() { return ring.dropped; }

const uint8_t* replayOldestFrame() { return replayHasFrames() ? ring.block.get() + ring.oldest : nullptr; }

const uint8_t* replayNextFrame(const uint8_t* frame) {
    if (!frame || !replayHasFrames()) return nullptr;
    // The pointer must be the start of a held frame. Reaching the write cursor means the given
    // frame was the newest.
    const size_t next = nextOffset(static_cast<size_t>(frame - ring.block.get()));
    return next == ring.write ? nullptr : ring.block.get() + next;
}

namespace {
// The caller must hold the steps: one that recorded during the walk could drop the frame the walk
// stands on. Frames vary in length, so the walk starts at the oldest, and a number below it yields
// the oldest.
const uint8_t* frameAtUnheld(int32_t number) {
    const uint8_t* frame = replayOldestFrame();
    for (int32_t k = ring.dropped; k < number; ++k) {
        const uint8_t* next = replayNextFrame(frame);
        if (!next) break;
        frame = next;
    }
    return frame;
}
}  // namespace

const uint8_t* replayPrevFrame(const uint8_t* frame) {
    if (!frame || !replayHasFrames()) return nullptr;
    const size_t at = static_cast<size_t>(frame - ring.block.get());
    if (at == ring.oldest) return nullptr;
    // The frame before the one at first is the last of the upper run, so its size lies just below
    // wrapEnd; elsewhere the previous frame ends where this one starts.
    const size_t end = ring.wrapped && at == kFirst ? ring.wrapEnd : at;
    return ring.block.get() + end - get32(ring.block.get() + end - 4);
}

const uint8_t* replayFrameAt(int32_t number) {
    if (!replayHasFrames()) return nullptr;
    timerHoldSteps();
    const uint8_t* frame = frameAtUnheld(number);
    timerRunHeldSteps();
    return frame;
}

const uint8_t* replayPlayCursor() { return replayHasFrames() ? ring.block.get() + ring.play : nullptr; }

// A frame is written right after the write cursor goes back to first, so
// the newest frame always ends at the write cursor.
const uint8_t* replayNewestFrame() {
    if (!replayHasFrames()) return nullptr;
    return ring.block.get() + ring.write - get32(ring.block.get() + ring.write - 4);
}

// The number must be the frame's own, because recording and resizing decide by it alone whether
// the cursor's frame is gone.
void replaySetPlayCursor(const uint8_t* frame, int32_t number) {
    if (!frame || !replayHasFrames()) return;
    ring.play = static_cast<size_t>(frame - ring.block.get());
    ring.playNumber = number;
}

size_t replayLoadCapacity() { return ring.block ? ring.size - kFirst - 1 : 0; }

// The frames must be packed as writeFrame packs them, with the given car count. Data that is too
// long leaves the ring unchanged. Playback starts at the oldest frame, where the reset has put the
// cursor.
void replayAdoptLoaded(std::span<const uint8_t> frames, int32_t count, int32_t oldestNumber, int32_t carsPerFrame) {
    if (!ring.block || frames.size() > replayLoadCapacity()) return;
    resetCursors(carsPerFrame);
    std::memcpy(ring.block.get() + kFirst, frames.data(), frames.size());
    ring.write = ring.wrapEnd = kFirst + frames.size();
    ring.count = count;
    ring.dropped = ring.playNumber = oldestNumber;
    ring.bytesUsed = static_cast<int32_t>(frames.size());
    ring.hasFrames = count > 0;
    writeHeader();
}

void replaySeek(int32_t number) {
    if (!replayHasFrames()) return;
    // Held until the cursor and its number are both set, so no step can run between the walk and
    // the two stores.
    timerHoldSteps();
    const int32_t target = std::clamp(number, ring.dropped, ring.dropped + ring.count - 1);
    ring.play = static_cast<size_t>(frameAtUnheld(target) - ring.block.get());
    ring.playNumber = target;
    timerRunHeldSteps();
}

std::span<const uint8_t> replayBlock() { return {ring.block.get(), ring.size}; }

// Without frames only the budget changes; the block is sized anew at the
// next creation.
int replayResize(int32_t size) {
    if (size < kReplayMinBytes) return 0;
    const size_t newSize = static_cast<size_t>(size);
    if (ring.block && replayHasFrames() && newSize != ring.size) {
        std::unique_ptr<uint8_t[]> fresh(new (std::nothrow) uint8_t[newSize]());
        if (!fresh) return 0;
        // Drop the oldest until the rest fits behind the header.
        size_t total = 0;
        forEachFrame([&](size_t at) { total += frameSizeAt(at); });
        // With 4073 bytes there are 4057 behind the header, so of six frames of 1990 bytes the two
        // newest stay (3980).
        while (ring.count > 0 && total > newSize - kFirst) {
            total -= frameSizeAt(ring.oldest);
            dropOldest();
        }
        // Settled before the copy, so that the cursor names a held frame which the loop below can
        // meet.
        if (ring.playNumber < ring.dropped) {
            ring.play = ring.oldest;
            ring.playNumber = ring.dropped;
        }
        size_t to = kFirst, play = kFirst;
        // Copies both runs into one behind the header. Sizes and offsets are still read from the
        // old block, so the ring's fields may change only after the loop.
        forEachFrame([&](size_t at) {
            const size_t n = frameSizeAt(at);
            std::memcpy(fresh.get() + to, ring.block.get() + at, n);
            if (at == ring.play) play = to;
            to += n;
        });
        ring.block = std::move(fresh);
        ring.size = newSize;
        ring.oldest = ring.wrapEnd = kFirst;
        ring.write = to;
        ring.play = play;
        ring.wrapped = false;
        ring.bytesUsed = static_cast<int32_t>(to - kFirst);
        writeHeader();
    }
    memSetAvail(size);
    return 1;
}

std::vector<int32_t> replayCarSlots() {
    std::vector<int32_t> slots;
    const uint8_t* frame = replayOldestFrame();
    if (!frame) return slots;
    const ReplayFrameView v = replayDecode(frame);
    for (int32_t k = 0; k < v.cars; ++k) {
        const int32_t slot = v.carEntries()[static_cast<size_t>(k) * kReplayCarBytes] >> 1;
        // The seven stored bits can name slots up to 127, so numbers outside the field are skipped
        // too.
        if (slot != kPaceCarSlot && slot < kCarSlots) slots.push_back(slot);
    }
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    return slots;
}
