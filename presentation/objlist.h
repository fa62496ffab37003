// OBJLIST - the frame's depth-sorted object list: the cars, the particles
// and the pit crew that the race view draws with the track, listed far to
// near, and handed out by the track section they stand in as the draw list
// draws that section (see objlist.cpp).
#pragma once

#include "sim/track.h"

#include <cstdint>
#include <vector>

enum ObjListKind : int32_t { kObjListCar = 0, kObjListParticle = 1, kObjListPitCrew = 2 };
inline constexpr int kObjListMax = 200;
// Objects within this span of the viewer sort at the viewer's distance,
// others are moved this much toward it.
inline constexpr int32_t kObjListSortShift = 47500;
// The span of the lap the particles left over are drawn from.
inline constexpr int32_t kObjListParticleSpan = 3000000;
// Beside the viewer, the span either side the cars left over are taken from.
inline constexpr int32_t kObjListBesideSpan = 480000;

struct ObjListItem {
    int32_t kind;  // ObjListKind
    int32_t index; // the caller's: a car of the field, a particle of the draw copy
    int32_t distance, lateral;
    int32_t x, y, z;
    uint32_t heading, pitch, bank;
};

struct ObjListEntry {
    ObjListItem item;
    int32_t sortDistance;
    int64_t depthKey; // the squared distance from the viewer
};

// Empties the list for a viewer at a world position, at that track distance.
void effectListBegin(int32_t x, int32_t y, int32_t z, int32_t distance);
// Lists an object before the first entry whose key is not greater (far
// first; of equal keys the newer first). 1, adding nothing, when the list
// holds 200 entries; else 0.
int effectListAdd(const ObjListItem& item);
// The entries whose sort distance lies in [from, to) (to <= from: to the
// lap's end) and whose lateral lies in [lateralFrom, lateralTo], far first,
// taken off the list into `out`.
void effectListTakeSection(int32_t from, int32_t to, int32_t lateralFrom, int32_t lateralTo,
                           std::vector<ObjListItem>* out);
// The cars no section drew that stand where the view looks away from, taken
// off the list far first: with the view at `relative` to the track's
// direction, within 45 degrees of it the 3000000 units behind `distance`,
// from 45 to 135 degrees the 480000 either side, else the 3000000 ahead.
// They are drawn only as the mirrors' images.
void effectListTakeRest(int32_t distance, int32_t relative, std::vector<ObjListItem>* out);
// The particles and the pit crew left with a sort distance within 3000000
// of `distance`, far first, into `out`; the cars in that span are dropped.
void effectListTakeParticles(int32_t distance, std::vector<ObjListItem>* out);
const std::vector<ObjListEntry>& effectListEntries();
