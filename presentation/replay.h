// REPLAY - the replay ring: one memory block holding a frame per world step
// (car poses, live particles, the step's effect sounds and the flag shown),
// oldest frames dropped to make room (see replay.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct CarRecord;

inline constexpr int32_t kReplayMinBytes = 4073;     // smaller blocks are refused
inline constexpr int32_t kReplayIntroBytes = 700000; // the intro replay's block
inline constexpr size_t kReplayHeaderBytes = 16;
inline constexpr size_t kReplayCarBytes = 13;
inline constexpr size_t kReplayEffectBytes = 14;
inline constexpr size_t kReplaySoundBytes = 7;
inline constexpr int kReplayMaxEffects = 100; // the particle pool
inline constexpr int kReplayMaxSounds = 9;    // the sound manager's log of a step
inline constexpr char kReplayNoMemoryText[] = "Not enough memory for the replay.";

// The stored entries, little-endian and unpadded.
using ReplayCarEntry = std::array<uint8_t, kReplayCarBytes>;
using ReplayEffectEntry = std::array<uint8_t, kReplayEffectBytes>;
using ReplaySoundEntry = std::array<uint8_t, kReplaySoundBytes>;

// The empty entry that fills a frame up to its car count.
ReplayCarEntry replayPaddingEntry();
// A car at its slot: accident bit, distance >> 8, lateral >> 8, heading >> 16,
// steering >> 24, damage.
ReplayCarEntry replayCarEntry(const CarRecord& car, int32_t slot);

// What a particle contributes; the changes are those of the last step.
struct ReplayEffectSource {
    uint8_t kind, frame;
    int32_t distance, lateral, height;
    uint32_t heading, pitch, roll;
    int32_t distanceChange, lateralChange;
};
ReplayEffectEntry replayEffectEntry(const ReplayEffectSource& p);
// A logged effect sound: sample, distance >> 8, lateral >> 8, intensity.
ReplaySoundEntry replaySoundEntry(uint8_t sample, int32_t distance, int32_t lateral, uint8_t intensity);
// The flag byte for a flag state (0 when no flag is shown).
uint8_t replayFlagBits(bool shown, int32_t flagState);

// The decoded shape of one stored frame.
struct ReplayFrameView {
    const uint8_t* start = nullptr;
    int32_t cars = 0, effects = 0, sounds = 0;
    const uint8_t* carEntries() const { return start; }
    const uint8_t* effectEntries() const { return start + kReplayCarBytes * static_cast<size_t>(cars) + 1; }
    const uint8_t* soundEntries() const {
        return effectEntries() + kReplayEffectBytes * static_cast<size_t>(effects) + 1;
    }
    uint8_t flagBits() const { return soundEntries()[kReplaySoundBytes * static_cast<size_t>(sounds)]; }
    uint32_t size() const; // the stored trailing size
};
ReplayFrameView replayDecode(const uint8_t* frame);
// The stored size of a frame of that many entries: 13C + 14n + 7m + 7.
size_t replayFrameBytes(size_t cars, size_t effects, size_t sounds);

// What one recorded frame holds. Cars past the frame's car count are left
// out, missing ones padded; effects beyond 100 and sounds beyond 9 are cut.
struct ReplayFrameParts {
    std::span<const ReplayCarEntry> cars;
    std::span<const ReplayEffectEntry> effects;
    std::span<const ReplaySoundEntry> sounds;
    uint8_t flagBits = 0;
};

// Kind 0 sizes the block by the replay budget (memAvail), kind 1 takes the
// intro's 700000 bytes. errFlag: below 4073 bytes after the message box,
// silently when the allocation fails.
int replayCreateBuffer(int kind);
void replayFreeBuffer();
// Empties the ring for a new recording of `carsPerFrame` cars (1..40).
void replayReset(int32_t carsPerFrame);
// The car count the session records: the running order's length and one
// for the pace car, or the field size on a two-player joiner.
int32_t replaySessionCarCount();
void replayEnsureRecording(int32_t carsPerFrame);
// One frame at the write cursor, dropping the oldest frames for room.
void replayRecord(const ReplayFrameParts& parts);
// The frame parts of the live race: the cars in running order, the pace car
// after them while it is on the track, and the live particles.
void replayRecordCars(std::span<const ReplaySoundEntry> sounds, uint8_t flagBits);

bool replayHasFrames();
int32_t replayCarsPerFrame();
int32_t replayOldestFrameNumber();
int32_t replayNewestFrameNumber();
int32_t replayFrameNumber(); // at the play cursor
int32_t replayDroppedCount();
// The oldest frame (null without frames) and the steps through the ring;
// null past the newest or before the oldest.
const uint8_t* replayOldestFrame();
const uint8_t* replayNextFrame(const uint8_t* frame);
const uint8_t* replayPrevFrame(const uint8_t* frame);
// The frame with that number, the newest when it lies beyond (null without
// frames); the steps are held back meanwhile.
const uint8_t* replayFrameAt(int32_t number);
const uint8_t* replayPlayCursor();
// The newest frame (null without frames).
const uint8_t* replayNewestFrame();
void replaySeek(int32_t number);
// Playback's steps: the play cursor onto a frame held, with its number.
void replaySetPlayCursor(const uint8_t* frame, int32_t number);
// Loading a file: the bytes of frames the block holds behind its header
// (up to its last byte; 0 without a block), then the ring emptied and
// filled with `frames`, `count` frames in play order, the oldest numbered
// `oldestNumber`.
size_t replayLoadCapacity();
void replayAdoptLoaded(std::span<const uint8_t> frames, int32_t count, int32_t oldestNumber, int32_t carsPerFrame);
// The field's car slots the oldest frame holds, in slot order: the pace car
// and padding left out (a car taken off the track keeps its entry).
std::vector<int32_t> replayCarSlots();
// The block and its first 16 bytes.
std::span<const uint8_t> replayBlock();
// 1 when done (the frames kept in order, the newest that fit), 0 when the
// new block cannot be had (nothing changed).
int replayResize(int32_t size);
