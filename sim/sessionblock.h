// SESSIONBLOCK - the session block, module 0 of a saved game: the picture
// of the weekend that the shell, the printed reports and the file viewers
// read (see sessionblock.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// The block's fields, byte offsets in the 11927 bytes (little-endian words).
enum SessionBlockField : size_t {
    kBlockGameType = 0,
    kBlockPhase = 4,
    kBlockTrackIndex = 8,
    kBlockCarCount = 12,
    kBlockFieldSize = 16,
    kBlockLapLength = 20,
    kBlockTrackType = 24,
    kBlockOptions = 28, // kSessionBlockOptions words, in kSessionBlockOptionIds order
    kBlockPlayerLap = 72,
    kBlockPlayerLapsToGo = 76,
    kBlockPlayerLapsLed = 80,
    kBlockPlayerPlace = 84,
    kBlockPlayerTimeGap = 88,
    kBlockPlayerLapGap = 92,
    kBlockPlayerBestLap = 96,
    kBlockLeaderTime = 100,
    kBlockStandings = 104,       // 926 bytes
    kBlockSeasonStandings = 1030, // 40 x 9 bytes
    kBlockTrackName = 1390,      // char[257]
    kBlockEntryTexts = 1647,     // 40 x char[257]
};
inline constexpr size_t kSessionBlockBytes = 11927;
inline constexpr size_t kSessionBlockTextBytes = 257;
inline constexpr int kSessionBlockEntries = 40;
inline constexpr int kSessionBlockOptions = 11;
// A season standing: int32 points, then car index (0 none), wins, top-5 and
// top-10 finishes and poles, a byte each.
inline constexpr size_t kSeasonStandingBytes = 9;
extern const int32_t kSessionBlockOptionIds[kSessionBlockOptions];
static_assert(kBlockEntryTexts + kSessionBlockEntries * kSessionBlockTextBytes == kSessionBlockBytes);

// The game types a block names: a single race, or a championship season
// (the season mode on), whose file carries the season area behind the block.
inline constexpr int32_t kGameTypeSingleRace = 1;
inline constexpr int32_t kGameTypeChampionship = 2;

// Module 0. Saving fills the block from the weekend, the field, the circuit,
// the options and the roster. A restore refuses a block of another field
// size or circuit than the one loaded, then sets its eleven options (each
// brought into its range by the option store). Both start by clearing
// errFlag and return it.
int32_t sessionBlockSaveModule(int mode, int32_t version, uint8_t bytes[kSessionBlockBytes]);
