// OBJLIST - the object list (see objlist.h).
//
// State: the entries of the frame being drawn, far first, and the viewer's
// position. Main thread (the frame), rebuilt by every view drawn.
//
// The sort distance moves an object a little toward the viewer, so it is
// drawn with the section in front of it: the road behind a car seen from
// behind is painted before the car and never covers it.
#include "presentation/objlist.h"

#include <algorithm>

namespace {

struct List {
    std::vector<ObjListEntry> entries;
    int32_t x = 0, y = 0, z = 0;
    int32_t distance = 0;
};
List list;

int32_t sortDistance(int32_t distance) {
    const int32_t ahead = trackDistDiff(list.distance, distance);
    if (ahead > -kObjListSortShift && ahead < kObjListSortShift) return list.distance;
    return trackWrap(ahead > 0 ? distance - kObjListSortShift : distance + kObjListSortShift);
}

bool inRange(int32_t d, int32_t from, int32_t to) { return to <= from ? d >= from : d >= from && d < to; }
// A span of the lap that may run across the line.
bool inSpan(int32_t d, int32_t from, int32_t to) { return from <= to ? d >= from && d <= to : d >= from || d <= to; }

} // namespace

void effectListBegin(int32_t x, int32_t y, int32_t z, int32_t distance) {
    list.entries.clear();
    list.x = x;
    list.y = y;
    list.z = z;
    list.distance = distance;
}

int effectListAdd(const ObjListItem& item) {
    if (list.entries.size() >= size_t(kObjListMax)) return 1;
    const int64_t dx = int64_t{item.x} - list.x, dy = int64_t{item.y} - list.y, dz = int64_t{item.z} - list.z;
    const ObjListEntry entry{item, sortDistance(item.distance), dx * dx + dy * dy + dz * dz};
    const auto at = std::find_if(list.entries.begin(), list.entries.end(),
                                 [&](const ObjListEntry& e) { return e.depthKey <= entry.depthKey; });
    list.entries.insert(at, entry);
    return 0;
}

void effectListTakeSection(int32_t from, int32_t to, int32_t lateralFrom, int32_t lateralTo,
                           std::vector<ObjListItem>* out) {
    out->clear();
    std::erase_if(list.entries, [&](const ObjListEntry& e) {
        if (!inRange(e.sortDistance, from, to) || e.item.lateral < lateralFrom || e.item.lateral > lateralTo)
            return false;
        out->push_back(e.item);
        return true;
    });
}

void effectListTakeRest(int32_t distance, int32_t relative, std::vector<ObjListItem>* out) {
    out->clear();
    const uint32_t off = relative < 0 ? 0u - uint32_t(relative) : uint32_t(relative);
    int32_t from = trackWrap(distance - kObjListParticleSpan), to = distance;
    if (off > 0x60000000u) {
        from = distance;
        to = trackWrap(distance + kObjListParticleSpan);
    } else if (off > 0x1FFFFFFFu) {
        from = trackWrap(distance - kObjListBesideSpan);
        to = trackWrap(distance + kObjListBesideSpan);
    }
    std::erase_if(list.entries, [&](const ObjListEntry& e) {
        if (e.item.kind != kObjListCar || !inSpan(e.sortDistance, from, to)) return false;
        out->push_back(e.item);
        return true;
    });
}

void effectListTakeParticles(int32_t distance, std::vector<ObjListItem>* out) {
    out->clear();
    std::erase_if(list.entries, [&](const ObjListEntry& e) {
        const int32_t away = trackDistDiff(distance, e.sortDistance);
        if (away < -kObjListParticleSpan || away > kObjListParticleSpan) return false;
        if (e.item.kind != kObjListCar) out->push_back(e.item);
        return true;
    });
}

const std::vector<ObjListEntry>& effectListEntries() { return list.entries; }
