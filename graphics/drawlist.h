// DRAWLIST - the per-frame draw list: which pieces of the circuit around the
// viewer are drawn, and in which order their parts go to the display-list
// interpreter so that painting back to front comes out right (see
// drawlist.cpp).
#pragma once

#include "graphics/objload.h"

#include <cstdint>

// Words of one section record of the circuit object.
enum : int32_t {
    SECTION_QUARTER1 = 2, // quarters 1-4: words 2-5
    SECTION_HALF1 = 6,    // halves: words 6-7
    SECTION_WHOLE = 8,
    SECTION_LINK = 9, // the previous record (keeps every record bound)
    SECTION_START = 10,
    SECTION_BOUNDARY12 = 11,
    SECTION_BOUNDARY23 = 12,
    SECTION_BOUNDARY34 = 13,
    SECTION_WORDS = 14,
};
// Track distance covered by one entry of the bucket table.
inline constexpr int32_t kSectionBucketShift = 18;
// Records that must exist on each side of every section.
inline constexpr int32_t kSectionWindow = 8;

// One piece turned into a draw-list entry: on which side of its planes the
// viewer stands (bits) and the nodes its drawing steps take.
struct DrawListEntry {
    uint32_t bits;
    DlNode yScenery, xScenery, yPart, xPart, bDrawable, aDrawable, c, piece;
};
inline constexpr uint32_t ENTRY_FRONT_A = 0x01; // viewer in front of A's plane
inline constexpr uint32_t ENTRY_FRONT_B = 0x02;
inline constexpr uint32_t ENTRY_RISE = 0x04;    // the rise test
inline constexpr uint32_t ENTRY_FRONT_C = 0x08; // with ENTRY_C_SPLIT only
inline constexpr uint32_t ENTRY_C_SPLIT = 0x10; // C is an on-plane split
inline constexpr uint32_t ENTRY_BEHIND = 0x20;  // the entry is on the behind list

// Checks the circuit object's layout against the lap and makes it the one
// drawn: the bucket table covers the lap, every section reached has its
// eight neighbours on each side, and every piece has the shape the drawing
// steps read. false (nothing changed, soft error flag raised) when refused.
bool drawListSetCircuit(ObjectRecord* circuit, int32_t lapLength);
// Forgets the circuit (it is about to be freed).
void drawListClearCircuit();

// Fills the lists around the viewer at track distance d looking r (binary
// angle relative to increasing distance) and draws them.
void drawListTrackSections(int32_t x, int32_t y, int32_t z, int32_t d, int32_t r);
// For track-side cameras at distance b looking at distance c.
void drawListTrackSpan(int32_t x, int32_t y, int32_t z, int32_t b, int32_t c);

// The entries of the last fill, in list order (tests).
int32_t drawListCount(bool behind);
const DrawListEntry& drawListEntry(bool behind, int32_t index);

void drawListReset();
