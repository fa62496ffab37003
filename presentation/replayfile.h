// REPLAYFILE - replay files (".rpy"): the 16-byte header {0, bytes of
// frames, number of the oldest frame of the recording, cars per frame} and
// the frames in play order, each laid out as the replay ring holds it,
// little-endian, written and read field by field (see replayfile.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Particle kinds run from 1 to 21; a sound entry's sample is one of the
// four crash variants.
inline constexpr int32_t kReplayParticleKinds = 21;
inline constexpr int32_t kReplaySoundVariants = 4;

// The file of the ring's frames from `from` up to `to` (null: through the
// newest), across the ring's wrap in play order; empty without frames.
std::vector<uint8_t> replayEncodeFile(const uint8_t* from, const uint8_t* to);
// Reads a file into the ring, replacing what it held: every entry is
// checked, and the frames before the first bad, cut-short or oversized
// frame are kept (a frame whose stored size is wrong also raises errFlag).
// Refused (1 with errFlag, the ring as it was): a header under 16 bytes, a
// first field other than 0, a negative frame number, cars per frame outside
// 1 .. the loaded car set's count, or no whole frame. 0 when frames were
// read; playback then follows the player's car after a camera cut.
int replayDecodeFile(std::span<const uint8_t> bytes);

// Files in the current circuit's folder (a name with a drive or folder of
// its own is taken as it stands); the working folder is the home folder
// again afterwards. 0, or 1 with errFlag.
// The whole recording, or the frames numbered first .. last (clamped to
// those held), saved whole or not at all: a failed save leaves a file of
// that name as it was.
int replaySaveFull(const char* name);
int replaySaveCut(const char* name, int32_t first, int32_t last);
// Reads a file into the ring as replayDecodeFile does; bytes beyond what
// the ring can hold are not read.
int replayLoadFile(const char* name);
