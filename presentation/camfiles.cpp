// CAMFILES - the camera files, little-endian i32 throughout.
//
// "%s.cam": count A and A television cameras (36 bytes each), count B and B
// records of the same form, count C and C fixed views (48 bytes each).
// "%s.scr": the list count L, L entry counts, then every list's 16-byte
// entries, list after list. Each record's layout is its packing descriptor,
// used by the reader and the writer alike. Counts come from the file, so each
// is checked against the bytes left before anything is allocated.
#include "presentation/camfiles.h"

#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"
#include "support/packing.h"

#include <cstring>

namespace {

// One run covers the whole record at offset 0, since the struct lists its members in file order;
// the entry of size 0 ends the walk, which stops at the first size not above 0.
constexpr PackField kTrackCameraDesc[] = {{36, 0, 0}, {0, int32_t(sizeof(TrackCamera)), 0}};
constexpr PackField kFixedViewDesc[] = {{48, 0, 0}, {0, int32_t(sizeof(FixedCameraView)), 0}};
constexpr PackField kCutDesc[] = {{16, 0, 0}, {0, int32_t(sizeof(CameraCut)), 0}};
// Records are copied raw in both directions, so a struct must have exactly the file's size, and a
// member added to it has to fail here. The host's byte order must be the file's as well.
static_assert(sizeof(TrackCamera) == 36 && sizeof(FixedCameraView) == 48 &&
              sizeof(CameraCut) == 16);

// A cursor over bytes it does not own, with end - at as what is left. After a false return the
// position may already have moved, so callers give up the whole read.
struct Reader {
    const uint8_t* at;
    const uint8_t* end;

    bool count(size_t* n) {
        if (end - at < 4) return false;
        const int32_t v = packGetI32(at);
        at += 4;
        if (v < 0) return false;
        *n = static_cast<size_t>(v);
        return true;
    }
    // Sizes the vector to n and fills it, moving on one record at a time because unpack itself
    // leaves the position alone. A count of 0 passes and gives an empty vector.
    template <typename T> bool records(size_t n, const PackField* desc, std::vector<T>* out) {
        const size_t bytes = static_cast<size_t>(packSize(desc));
        // Dividing the bytes left, instead of multiplying n, cannot overflow on a huge count. With
        // 100 bytes left and 36-byte records the limit is 2, so a count of 3 is refused.
        if (n > static_cast<size_t>(end - at) / bytes) return false;
        out->resize(n);
        for (T& record : *out) {
            unpack(desc, &record);
            at += bytes;
        }
        return true;
    }
    template <typename T> bool list(const PackField* desc, std::vector<T>* out) {
        size_t n = 0;
        return count(&n) && records(n, desc, out);
    }
    template <typename T> void unpack(const PackField* desc, T* record) const {
        const uint8_t* p = at;
        for (const PackField* f = desc; f->size > 0; ++f) {
            std::memcpy(reinterpret_cast<uint8_t*>(record) + f->offset, p,
                        static_cast<size_t>(f->size));
            p += f->size;
        }
    }
};

// A size above the int32_t maximum would come out negative, which Reader::count refuses.
void putCount(std::vector<uint8_t>& out, size_t n) {
    uint8_t b[4];
    packPutI32(b, static_cast<int32_t>(n));
    out.insert(out.end(), b, b + 4);
}

template <typename T> void putRecords(std::vector<uint8_t>& out, const std::vector<T>& records,
                                      const PackField* desc) {
    for (const T& r : records)
        for (const PackField* f = desc; f->size > 0; ++f) {
            const auto* p = reinterpret_cast<const uint8_t*>(&r) + f->offset;
            out.insert(out.end(), p, p + f->size);
        }
}

TrackCameraSet cameras;
TrackCutLists cutLists;

// Decodes into a local and moves it over the loaded data only on success, so a failed read leaves
// the previous circuit's data in place. Success does not clear errFlag.
template <typename T>
int readWhole(const char* path, bool (*decode)(const uint8_t*, size_t, T*), T* into) {
    std::vector<uint8_t> bytes;
    T read;
    if (!trackReadTextFile(path, &bytes) || !decode(bytes.data(), bytes.size(), &read)) {
        errFlag = 1;
        return 1;
    }
    *into = std::move(read);
    return 0;
}

} // namespace

std::vector<uint8_t> camEncodeTrackCameras(const TrackCameraSet& set) {
    std::vector<uint8_t> out;
    putCount(out, set.tv.size());
    putRecords(out, set.tv, kTrackCameraDesc);
    putCount(out, set.second.size());
    putRecords(out, set.second, kTrackCameraDesc);
    putCount(out, set.fixed.size());
    putRecords(out, set.fixed, kFixedViewDesc);
    return out;
}

// Bytes after the third list are not looked at.
bool camDecodeTrackCameras(const uint8_t* data, size_t size, TrackCameraSet* out) {
    Reader r{data, data + size};
    TrackCameraSet set;
    if (!r.list(kTrackCameraDesc, &set.tv) || !r.list(kTrackCameraDesc, &set.second) ||
        !r.list(kFixedViewDesc, &set.fixed))
        return false;
    *out = std::move(set);
    return true;
}

std::vector<uint8_t> camEncodeTrackScr(const TrackCutLists& lists) {
    std::vector<uint8_t> out;
    putCount(out, lists.size());
    // Two passes, as all counts precede all entries: lists of 2 and 1 entries put the first entry
    // at byte 12.
    for (const auto& list : lists) putCount(out, list.size());
    for (const auto& list : lists) putRecords(out, list, kCutDesc);
    return out;
}

bool camDecodeTrackScr(const uint8_t* data, size_t size, TrackCutLists* out) {
    Reader r{data, data + size};
    size_t lists = 0;
    // Each list needs at least its own 4-byte count, so the bytes left bound the number of lists
    // before the vectors are sized: a 60-byte file has 56 left here and can announce at most 14.
    if (!r.count(&lists) || lists > static_cast<size_t>(r.end - r.at) / 4) return false;
    std::vector<size_t> counts(lists);
    for (size_t& n : counts)
        if (!r.count(&n)) return false;
    TrackCutLists read(lists);
    for (size_t i = 0; i < lists; ++i)
        if (!r.records(counts[i], kCutDesc, &read[i])) return false;
    *out = std::move(read);
    return true;
}

int readTrackCameras(const char* path) {
    return readWhole(path, camDecodeTrackCameras, &cameras);
}

int readTrackScr(const char* path) {
    return readWhole(path, camDecodeTrackScr, &cutLists);
}

void camFreeTrackCameras() {
    cameras = TrackCameraSet{};
}

void camFreeTrackScr() {
    cutLists.clear();
}

// The reference stays valid, but its elements go with the next successful read or free.
const TrackCameraSet& camTrackCameras() {
    return cameras;
}

const TrackCutLists& camTrackScr() {
    return cutLists;
}
