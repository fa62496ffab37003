// STAMPS - the rolls of small pictures stamped over the race screen and the
// garage view: the race stamps ("stamps.rol", "hstamps.rol" in the 640x480
// race screen mode) and the garage stamps ("wgstamps.rol" in both modes),
// and the one routine that stamps a roll entry (see stamps.cpp).
#pragma once

#include "graphics/assetfile.h"
#include "graphics/imagebuf.h"

#include <cstdint>

// The race stamps: the gauge stamps of the garage's layout (0-60), the link
// indicator of the clock panel, and from 107 the five flags (green, yellow,
// white, black, chequered) as 16 frames each, the replay's flag stamps
// being the second frame of each.
inline constexpr int32_t kStampLinkIndicator = 61;
inline constexpr int32_t kStampFlagFirst = 107;
inline constexpr int32_t kStampFlagFrames = 16;
inline constexpr int32_t kStampFlagKinds = 5;
inline constexpr int32_t kStampGreenFlag = 108;
inline constexpr int32_t kStampYellowFlag = 124;
inline constexpr int32_t kStampWhiteFlag = 140;
inline constexpr int32_t kStampChequeredFlag = 172;
static_assert(kStampGreenFlag == kStampFlagFirst + 1 && kStampYellowFlag == kStampGreenFlag + kStampFlagFrames &&
              kStampWhiteFlag == kStampYellowFlag + kStampFlagFrames &&
              kStampChequeredFlag == kStampWhiteFlag + 2 * kStampFlagFrames);
inline constexpr int32_t kRaceStampCount = kStampFlagFirst + kStampFlagKinds * kStampFlagFrames;

// Loads the race stamps of the race screen mode, then the garage stamps;
// a roll that fails shows "Can't load stamps roll." or "Can't load garage
// stamps roll.", frees what was loaded and leaves the soft error flag set,
// which is returned (0 on success).
int32_t stampLoadRolls();
void stampFreeRolls();
// The rolls (null while not loaded).
const SpriteRoll* stampRaceRoll();
const SpriteRoll* stampGarageRoll();
// Stamps entry k of a roll with its offset point at (x, y); an entry the
// roll does not hold draws nothing.
void stampDraw(const ImageBuffer& target, int32_t x, int32_t y, const SpriteRoll& roll, int32_t k);
