// DETAIL - the graphics details the player switches off, on or leaves to the
// automatic control: the detail word the renderer tests, the three flags of
// the draw list and the effects, the number keys, the adjustment that keeps
// the frame rate between two thresholds, and the priority order of the
// automatic details (see detail.cpp).
#pragma once

#include <cstdint>

// The items of the priority order.
enum DetailItem : int32_t {
    DETAIL_OBJECTS = 0,
    DETAIL_WALL_TEXTURE = 1,
    DETAIL_CAR_TEXTURE = 2,
    DETAIL_OBJECT_TEXTURES = 3,
    DETAIL_HORIZON_TEXTURE = 4,
    DETAIL_GRANDSTAND_TEXTURES = 5,
    DETAIL_SMOKE_DIRT = 6,
    DETAIL_SKIDS_PAINT = 7,
    DETAIL_GRASS_TEXTURE = 8,
    DETAIL_ASPHALT_TEXTURE = 9,
};
inline constexpr int32_t kDetailItemCount = 10;
// String id of an item's name ("Objects" is 5032, ...).
int32_t detailItemStringId(int32_t item);

// Bits of the detail word.
void detailOff(int32_t bit); // bit < 0: all
void detailOn(int32_t bit);  // bit < 0: all
int32_t detailIsOn(int32_t bit);
uint32_t detailWord();
void detailSetWord(uint32_t word);

// The flags read by the draw list and the effects.
bool detailObjectsOn();
bool detailSkidsPaintOn();
bool detailSmokeDirtOn();

// Switches from options 1-9 (automatic details start on); takes the modes
// and the thresholds (options 14, 15) for the adjustment.
void detailApplySettings();
void detailSetFrameRate(int32_t fps);
int32_t detailFrameRate();
void detailCountFrame();
void detailCountTick();
// Once per simulation tick (any thread): every 20th call raises or lowers
// one automatic detail by the measured frame rate.
void detailAutoAdjust();
// The number keys 1-9 (scan codes 2-10); pressed answers whether a key was
// pressed since it was last asked. Main thread.
void detailHandleKeys(bool (*pressed)(int32_t scanCode));

void detailAllOn();
void detailSaveState();
void detailRestoreState();
void detailAllowFeature6();
void detailBlockFeature6();

// Priority order: the rank of each item, kept in the option block.
void detailResetPriority();
void detailSetPriority(int32_t item, int32_t rank);
int32_t detailFeatureAtRank(int32_t rank);
void detailGetPriorities(int32_t* ranks);
void detailSetPriorities(const int32_t* ranks);

// Everything back to the start-up state (tests).
void detailReset();
