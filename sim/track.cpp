// TRACK - the geometry of the loaded circuit.
//
// A circuit is a ring of sections, each a straight or an arc, laid end to end
// from distance 0 at the start/finish line to the lap length L. Across the
// track every section is cut into the same N lateral bands (boundaries h[]);
// the inner edge of each band carries a cubic height profile along the
// section, so the surface can climb, dip and bank. Surface strips and walls
// are per section, with laterals interpolated from the section's start to its
// end. The file layout is written down in docs/track-format.md; the reader and
// the writer sit next to each other here.
//
// State: one loaded TrackGeometry (empty until a load succeeds) with two
// section caches, one for the forward lookups (trackSectionAt) and one for the
// reverse lookups (trackFromWorld). A file is checked whole before it replaces
// the loaded geometry, so a bad file leaves nothing half-loaded and every
// index kept in the geometry is known to be in range. Only the physics task
// calls the queries while a session runs; loading happens between sessions.
//
// Arithmetic follows the fixed-point rules of the support math: 2.30 products
// through fxMul30, ratios through fxMulDiv. Sums of file values wrap at 32
// bits (unsigned arithmetic), so a hostile file cannot cause signed overflow.
#include "sim/track.h"

#include "sim/trackfile.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "support/err.h"
#include "support/file.h"
#include "support/fxmath.h"
#include "support/packing.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kOne30 = 1 << 30;
// Slopes are height changes per this much distance.
constexpr int32_t kSlopeRun = 8192;
// How far past its end a section still places a point.
constexpr int32_t kProjectSlack = 500;
// A reverse lookup stops at a section that places the point this close to
// the centre line; it starts from kNoneYet, which any placement beats.
constexpr int32_t kCloseEnough = 600000;
constexpr int32_t kNoneYet = 759250124;
// Far beyond any real circuit; a larger file is refused before it is read.
constexpr int32_t kMaxFileBytes = 16 << 20;

TrackGeometry g;

uint32_t uabs(int32_t a) {
    return a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
}

// Packed sizes of the file's records.
int64_t headerBytes() {
    PackSize io;
    TrackFileHeader h;
    trackHeaderFields(io, h);
    return io.bytes();
}
int64_t bandBytes() {
    PackSize io;
    TrackBand b{};
    trackBandFields(io, b);
    return io.bytes();
}
int64_t stripBytes() {
    PackSize io;
    TrackStrip s{};
    trackStripFields(io, s);
    return io.bytes();
}
int64_t wallBytes() {
    PackSize io;
    TrackWall w{};
    trackWallFields(io, w);
    return io.bytes();
}
int64_t sectionFixedBytes() {
    PackSize io;
    TrackSection s{};
    int32_t walls = 0;
    trackSectionFields(io, s, walls);
    return io.bytes();
}

// Height and slope of a band's inner edge at the section fraction t (2.30).
struct EdgeHeight {
    int32_t z;
    int32_t slope; // height change per kSlopeRun units of distance
};

EdgeHeight edgeAt(const TrackBand& b, int32_t t, int32_t length) {
    const int32_t z =
        wrapAdd(fxMul30(wrapAdd(fxMul30(wrapAdd(fxMul30(b.c0, t), b.c1), t), b.c2), t), b.c3);
    const int32_t dz = wrapAdd(fxMul30(wrapAdd(fxMul30(b.d0, t), b.d1), t), b.c2);
    return {z, fxMulDiv(dz, kSlopeRun, length)};
}

int32_t slopeAngle(int32_t s) {
    if (uabs(s) <= static_cast<uint32_t>(kSlopeRun)) return fxAsin(fxMulDiv(kOne30, s, kSlopeRun));
    return wrapSub(kOne30, fxAsin(fxMulDiv(kOne30, kSlopeRun, s)));
}

int32_t wrapIntoLap(int32_t d) {
    const int32_t lap = g.lapLength;
    if (lap <= 0) return d;
    int32_t r = d % lap;
    if (r < 0) r += lap;
    return r;
}

int32_t fractionOf(const TrackSection& s, int32_t a) {
    return fxMulDiv(a, kOne30, s.length);
}

const TrackBand& firstBand(const TrackSection& s) {
    return g.bands[static_cast<size_t>(s.bandIndex)];
}

void poseAt(const TrackSection& s, WorldPose* pose, int32_t d, int32_t lateral) {
    const TrackBand* band = nullptr;
    const int k = trackBandAt(s, lateral, &band);
    const int32_t a = d - s.start;
    const int32_t t = fractionOf(s, a);
    const EdgeHeight inner = edgeAt(*band, t, s.length);
    const int32_t m = wrapSub(lateral, g.boundaries[k]);
    if (m < 0 || k == g.bandCount - 1) {
        pose->bank = 0;
        pose->pitch = slopeAngle(inner.slope);
        pose->z = inner.z;
    } else {
        const EdgeHeight outer = edgeAt(band[1], t, s.length);
        const int32_t w = g.boundaries[k + 1] - g.boundaries[k];
        pose->bank = static_cast<int32_t>(fxAtan2(w, wrapSub(outer.z, inner.z)));
        const int32_t e = fxMulDiv(m, kOne30, w);
        pose->pitch =
            slopeAngle(wrapAdd(inner.slope, fxMul30(e, wrapSub(outer.slope, inner.slope))));
        pose->z = wrapAdd(inner.z, fxMul30(e, wrapSub(outer.z, inner.z)));
    }
    if (s.kind == kTrackStraight) {
        pose->heading = static_cast<int32_t>(s.heading);
        pose->x = wrapAdd(wrapAdd(fxMul30(a, s.alongX), band->x), fxMul30(m, s.acrossX));
        pose->y = wrapAdd(wrapAdd(fxMul30(a, s.alongY), band->y), fxMul30(m, s.acrossY));
    } else {
        const uint32_t heading = s.heading + 2u * static_cast<uint32_t>(fxMul30(s.halfTurn, t));
        const int32_t r = wrapSub(band->x, m);
        pose->heading = static_cast<int32_t>(heading);
        pose->x = wrapAdd(fxMul30(r, fxSin(heading)), s.centreX);
        pose->y = wrapAdd(wrapNeg(fxMul30(r, fxCos(heading))), s.centreY);
    }
}

// Places a world point on one section; false when the section does not reach it.
bool projectOnSection(const TrackSection& s, int32_t x, int32_t y, int32_t* distance,
                      int32_t* lateral) {
    const TrackBand& b0 = firstBand(s);
    int32_t along = 0;
    int32_t lat = 0;
    if (s.kind == kTrackStraight) {
        const int32_t dx = wrapSub(x, b0.x);
        const int32_t dy = wrapSub(y, b0.y);
        // The ratio of fxMulDiv, range-checked before it is narrowed: a point
        // far off the section must not produce a quotient beyond 32 bits.
        const int32_t dot = wrapAdd(fxMul30(dx, s.alongX), fxMul30(dy, s.alongY));
        const int64_t along64 = (static_cast<int64_t>(dot) << 30) / s.scale;
        if (along64 < 0 || along64 >= static_cast<int64_t>(s.length) + kProjectSlack) return false;
        along = static_cast<int32_t>(along64);
        lat = wrapAdd(wrapAdd(fxMul30(dx, s.acrossX), fxMul30(dy, s.acrossY)), g.boundaries[0]);
    } else {
        const int32_t vx = wrapSub(x, s.centreX);
        const int32_t vy = wrapSub(y, s.centreY);
        const uint32_t angle = fxAtan2(vx, vy);
        // u is the half-angle turned since the section's start. An arc, like a
        // straight, also takes points up to kProjectSlack past its end: without
        // that slack a point on the joint of two arcs, rounded a unit outside
        // both wedges, would belong to no section at all.
        const int32_t q = s.halfTurn;
        const uint32_t turned = q < 0 ? s.heading - angle : angle - s.heading;
        const uint32_t u = (turned + static_cast<uint32_t>(kOne30)) >> 1;
        const uint32_t span = uabs(q);
        if (u >= 2 * span) return false;
        along = fxMulDiv(s.length, static_cast<int32_t>(u), static_cast<int32_t>(span));
        if (u >= span && along >= s.length + kProjectSlack) return false;
        const int32_t distanceFromCentre = fxHypot(vx, vy);
        lat = q < 0 ? wrapAdd(wrapAdd(distanceFromCentre, b0.x), g.boundaries[0])
                    : wrapSub(wrapAdd(g.boundaries[0], b0.x), distanceFromCentre);
    }
    int32_t d = s.start + along;
    if (d >= g.lapLength) d -= g.lapLength;
    *distance = d;
    *lateral = lat;
    return true;
}

// Checks one section record of the section block and decodes it.
bool decodeSection(const uint8_t* block, int64_t blockBytes, int32_t offset, int32_t stripTotal,
                   TrackSection* s) {
    const int64_t fixedBytes = sectionFixedBytes();
    if (offset < 0 || offset % 4 != 0 || offset + fixedBytes > blockBytes) return false;
    *s = TrackSection{};
    PackGet io(block + offset);
    int32_t wallCount = 0;
    trackSectionFields(io, *s, wallCount);
    if (s->kind == kTrackStraight) {
        // The projection divides by the scale; a unit vector's is close to 2^30.
        if (s->scale < kOne30 / 2) return false;
    } else if (s->kind == kTrackArc) {
        if (s->halfTurn == 0 || uabs(s->halfTurn) > static_cast<uint32_t>(kOne30)) return false;
    } else {
        return false;
    }
    // At most a quarter of the binary range, so that positions up to twice a
    // section's length past its start stay 32-bit values.
    if (s->length <= 0 || s->length > kOne30) return false;
    if (s->stripCount < 1 || s->stripIndex < 0 ||
        static_cast<int64_t>(s->stripIndex) + s->stripCount > stripTotal)
        return false;
    if (wallCount < 0 || wallCount > kTrackMaxWalls) return false;
    if (offset + fixedBytes + wallBytes() * wallCount > blockBytes) return false;
    s->walls.resize(static_cast<size_t>(wallCount));
    for (TrackWall& w : s->walls) trackWallFields(io, w);
    return true;
}

// The slope of a band edge is its derivative scaled by kSlopeRun / length;
// the derivative's coefficients must keep that (and the derivative itself)
// within 32 bits: a grade of at most 2^18 / kSlopeRun, far beyond any real
// surface.
bool slopeFits(const TrackBand& b, int32_t length) {
    const int64_t bound =
        std::abs(int64_t{b.c2}) + std::abs(int64_t{b.d0}) + std::abs(int64_t{b.d1}) + 2;
    return bound * kSlopeRun < int64_t{INT32_MAX} * length && bound < INT32_MAX;
}

bool decodeAll(const uint8_t* data, size_t size, TrackGeometry* out) {
    if (static_cast<int64_t>(size) < headerBytes()) return false;
    TrackFileHeader h;
    PackGet header(data);
    trackHeaderFields(header, h);
    if (h.magic != kTrackFileMagic || h.version != kTrackFileVersion) return false;
    const int32_t lap = h.lapLength;
    const int32_t n = h.bandCount;
    const int32_t sectionCount = h.sectionCount;
    const int64_t stripSize = stripBytes();
    if (lap <= 0 || n < 1 || n > kTrackMaxBands || sectionCount < 1) return false;
    if (h.stripBytes < stripSize || h.stripBytes % stripSize != 0 || h.blockBytes < 0 ||
        h.blockBytes % 4 != 0)
        return false;
    const int64_t offsetsAt = headerBytes();
    const int64_t bandsAt = offsetsAt + 4 * static_cast<int64_t>(sectionCount);
    const int64_t stripsAt = bandsAt + bandBytes() * n * sectionCount;
    const int64_t blockAt = stripsAt + h.stripBytes;
    if (blockAt + h.blockBytes > static_cast<int64_t>(size)) return false;

    out->lapLength = lap;
    out->halfLap = lap / 2;
    out->negHalfLap = -(lap / 2);
    out->bandCount = n;
    for (int k = 0; k < kTrackMaxBands; ++k) out->boundaries[k] = h.boundaries[k];
    for (int k = 0; k + 1 < n; ++k) {
        const int64_t width = static_cast<int64_t>(out->boundaries[k + 1]) - out->boundaries[k];
        if (width <= 0 || width > INT32_MAX) return false;
    }

    const int32_t bandTotal = n * sectionCount;
    out->bands.resize(static_cast<size_t>(bandTotal));
    PackGet bands(data + bandsAt);
    for (TrackBand& b : out->bands) trackBandFields(bands, b);
    const auto stripTotal = static_cast<int32_t>(h.stripBytes / stripSize);
    out->strips.resize(static_cast<size_t>(stripTotal));
    PackGet strips(data + stripsAt);
    for (TrackStrip& strip : out->strips) {
        trackStripFields(strips, strip);
        if (strip.surface < 0 || trackSurfaceKind(strip.surface) > kTrackMaxSurfaceKind)
            return false;
    }

    out->sections.resize(static_cast<size_t>(sectionCount));
    int64_t expectedStart = 0;
    for (int32_t i = 0; i < sectionCount; ++i) {
        TrackSection& s = out->sections[static_cast<size_t>(i)];
        if (!decodeSection(data + blockAt, h.blockBytes, packGetI32(data + offsetsAt + 4 * i),
                           stripTotal, &s))
            return false;
        if (s.bandIndex < 0 || static_cast<int64_t>(s.bandIndex) + n > bandTotal) return false;
        for (int32_t k = 0; k < n; ++k) {
            if (!slopeFits(out->bands[static_cast<size_t>(s.bandIndex + k)], s.length))
                return false;
        }
        // Sections tile the lap in order: every distance belongs to exactly one.
        if (s.start != expectedStart) return false;
        expectedStart += s.length;
    }
    return expectedStart == lap;
}

} // namespace

int trackDecodeGeometry(const uint8_t* data, size_t size) {
    TrackGeometry decoded;
    if (!decodeAll(data, size, &decoded)) {
        trackFreeGeometry();
        errFlag = 1;
        return errFlag;
    }
    trackInstallGeometry(std::move(decoded));
    return 0;
}

int trackLoadGeometry(const char* fileName) {
    std::vector<uint8_t> bytes;
    const int handle = fileOpen(fileName);
    if (handle == -1) {
        trackFreeGeometry();
        errFlag = 1;
        return errFlag;
    }
    const int32_t size = fileSize(handle);
    bool ok = size >= 0 && size <= kMaxFileBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = size == 0 || fileRead(handle, bytes.data(), size) == size;
    }
    fileClose(handle);
    if (!ok) {
        trackFreeGeometry();
        errFlag = 1;
        return errFlag;
    }
    return trackDecodeGeometry(bytes.data(), bytes.size());
}

std::vector<uint8_t> trackEncodeGeometry(const TrackGeometry& geo) {
    TrackFileHeader h;
    h.lapLength = geo.lapLength;
    h.bandCount = geo.bandCount;
    h.sectionCount = static_cast<int32_t>(geo.sections.size());
    h.stripBytes = static_cast<int32_t>(stripBytes() * static_cast<int64_t>(geo.strips.size()));
    std::vector<int32_t> offsets;
    for (const TrackSection& s : geo.sections) {
        offsets.push_back(h.blockBytes);
        h.blockBytes += static_cast<int32_t>(sectionFixedBytes() +
                                             wallBytes() * static_cast<int64_t>(s.walls.size()));
    }
    for (int k = 0; k < kTrackMaxBands; ++k) h.boundaries[k] = geo.boundaries[k];

    std::vector<uint8_t> out(static_cast<size_t>(
        headerBytes() + 4 * static_cast<int64_t>(offsets.size()) +
        bandBytes() * static_cast<int64_t>(geo.bands.size()) + h.stripBytes + h.blockBytes));
    PackPut io(out.data());
    trackHeaderFields(io, h);
    for (const int32_t o : offsets) io.word(o);
    for (const TrackBand& b : geo.bands) trackBandFields(io, b);
    for (const TrackStrip& s : geo.strips) trackStripFields(io, s);
    for (const TrackSection& s : geo.sections) {
        const auto wallCount = static_cast<int32_t>(s.walls.size());
        trackSectionFields(io, s, wallCount);
        for (const TrackWall& w : s.walls) trackWallFields(io, w);
    }
    return out;
}

void trackFreeGeometry() {
    g = TrackGeometry{};
}

void trackInstallGeometry(TrackGeometry geometry) {
    g = std::move(geometry);
    g.halfLap = g.lapLength / 2;
    g.negHalfLap = -(g.lapLength / 2);
    g.forwardCache = 0;
    g.reverseCache = 0;
}

const TrackGeometry& trackGeometry() {
    return g;
}
TrackSection& trackSectionMutable(int index) {
    return g.sections[static_cast<size_t>(index)];
}
int32_t trackLapLength() {
    return g.lapLength;
}
int trackSectionCount() {
    return static_cast<int>(g.sections.size());
}
const TrackSection& trackSection(int index) {
    return g.sections[static_cast<size_t>(index)];
}

int trackSectionIndex(int hint, int32_t d) {
    const int count = trackSectionCount();
    if (count == 0) return 0;
    if (hint < 0 || hint >= count) hint = count / 2;
    const TrackSection& s = trackSection(hint);
    if (d < s.start) {
        for (int i = 1; i < hint; ++i) {
            if (trackSection(i).start > d) return i - 1;
        }
        return hint > 0 ? hint - 1 : 0;
    }
    if (wrapSub(d, s.start) < s.length) return hint;
    for (int i = hint + 1; i < count; ++i) {
        if (trackSection(i).start > d) return i - 1;
    }
    return count - 1;
}

int trackSectionAt(int32_t d) {
    const int count = trackSectionCount();
    if (count == 0) return 0;
    const TrackSection& cached = trackSection(g.forwardCache);
    const int32_t a = wrapSub(d, cached.start);
    if (a >= 0 && a < cached.length) return g.forwardCache;
    int index = 0;
    for (int i = 1; i < count && d >= trackSection(i).start; ++i) index = i;
    g.forwardCache = index;
    return index;
}

int trackBandAt(const TrackSection& s, int32_t lateral, const TrackBand** band) {
    int k = 0;
    while (k + 1 < g.bandCount && lateral >= g.boundaries[k + 1]) ++k;
    *band = &g.bands[static_cast<size_t>(s.bandIndex + k)];
    return k;
}

void trackToWorld(WorldPose* pose, int32_t d, int32_t lateral) {
    *pose = {};
    if (g.sections.empty()) return;
    d = wrapIntoLap(d);
    poseAt(trackSection(trackSectionAt(d)), pose, d, lateral);
}

int trackToWorldHint(int hint, WorldPose* pose, int32_t d, int32_t lateral) {
    *pose = {};
    if (g.sections.empty()) return 0;
    d = wrapIntoLap(d);
    const int index = trackSectionIndex(hint, d);
    poseAt(trackSection(index), pose, d, lateral);
    return index;
}

void trackSurfaceNormal(int32_t n[3], const WorldPose& pose) {
    const auto p = static_cast<uint32_t>(pose.pitch);
    const auto b = static_cast<uint32_t>(pose.bank);
    const auto h = static_cast<uint32_t>(pose.heading);
    n[0] = wrapAdd(wrapNeg(fxMul30(fxSin(p), fxCos(h))), fxMul30(fxSin(b), fxSin(h)));
    n[1] = wrapSub(wrapNeg(fxMul30(fxSin(p), fxSin(h))), fxMul30(fxSin(b), fxCos(h)));
    n[2] = fxMul30(fxCos(p), fxCos(b));
}

void trackToWorldAbove(WorldPose* pose, int32_t d, int32_t lateral, int32_t height) {
    trackToWorld(pose, d, lateral);
    int32_t n[3];
    trackSurfaceNormal(n, *pose);
    pose->x = wrapAdd(pose->x, fxMul30(height, n[0]));
    pose->y = wrapAdd(pose->y, fxMul30(height, n[1]));
    pose->z = wrapAdd(pose->z, fxMul30(height, n[2]));
}

int trackSurfaceAt(int32_t d, int32_t lateral) {
    if (g.sections.empty()) return 0;
    d = wrapIntoLap(d);
    const TrackSection& s = trackSection(trackSectionAt(d));
    const int32_t t = fractionOf(s, d - s.start);
    const TrackStrip* strips = &g.strips[static_cast<size_t>(s.stripIndex)];
    int chosen = s.stripCount - 1;
    for (int j = 1; j < s.stripCount; ++j) {
        const TrackStrip& strip = strips[j];
        const int32_t begins =
            strip.startLateral == strip.endLateral
                ? strip.startLateral
                : wrapAdd(strip.startLateral,
                          fxMul30(wrapSub(strip.endLateral, strip.startLateral), t));
        if (begins > lateral) {
            chosen = j - 1;
            break;
        }
    }
    return trackSurfaceKind(strips[chosen].surface);
}

void trackAddTiltRotated(WorldPose* dst, const WorldPose& src) {
    const auto a = static_cast<uint32_t>(wrapSub(dst->heading, src.heading));
    const int32_t c = fxCos(a);
    const int32_t s = fxSin(a);
    dst->pitch = wrapAdd(dst->pitch, wrapAdd(fxMul30(src.pitch, c), fxMul30(src.bank, s)));
    dst->bank = wrapAdd(dst->bank, wrapSub(fxMul30(src.bank, c), fxMul30(src.pitch, s)));
}

namespace {

// The search shared by both reverse lookups: the hint first, then the
// sections in `order` until one places the point near its centre line.
template <typename Order>
int reverseSearch(int hint, TrackPosition* out, int32_t x, int32_t y, Order&& order) {
    uint32_t best = kNoneYet;
    bool found = false;
    int result = hint;
    int32_t d = 0;
    int32_t lat = 0;
    if (projectOnSection(trackSection(hint), x, y, &d, &lat)) {
        out->distance = d;
        out->lateral = lat;
        found = true;
        best = uabs(lat);
        if (best < kCloseEnough) return hint;
    }
    order([&](int i) {
        if (!projectOnSection(trackSection(i), x, y, &d, &lat) || uabs(lat) >= best) return false;
        out->distance = d;
        out->lateral = lat;
        found = true;
        best = uabs(lat);
        result = i;
        return best < kCloseEnough;
    });
    if (!found) {
        out->distance = 0;
        out->lateral = 0;
    }
    return result;
}

} // namespace

int trackFromWorldHint(int hint, TrackPosition* out, int32_t x, int32_t y, int32_t value) {
    out->value = value;
    const int count = trackSectionCount();
    if (count == 0) {
        out->distance = out->lateral = 0;
        return 0;
    }
    if (hint < 0 || hint >= count) hint = count / 2;
    return reverseSearch(hint, out, x, y, [&](auto&& visit) {
        for (int i = hint + 1; i < count; ++i) {
            if (visit(i)) return true;
        }
        for (int i = 0; i < hint; ++i) {
            if (visit(i)) return true;
        }
        return false;
    });
}

void trackFromWorld(TrackPosition* out, int32_t x, int32_t y, int32_t value) {
    out->value = value;
    const int count = trackSectionCount();
    if (count == 0) {
        out->distance = out->lateral = 0;
        return;
    }
    const int hint = g.reverseCache;
    g.reverseCache = reverseSearch(hint, out, x, y, [&](auto&& visit) {
        for (int i = 0; i < count; ++i) {
            if (i != hint && visit(i)) return true;
        }
        return false;
    });
}

int32_t trackDistDiff(int32_t from, int32_t to) {
    int32_t diff = wrapSub(to, from);
    if (diff < g.negHalfLap) diff = wrapAdd(diff, g.lapLength);
    if (diff > g.halfLap) diff = wrapSub(diff, g.lapLength);
    return diff;
}

int32_t trackWrap(int32_t d) {
    const int32_t lap = g.lapLength;
    if (lap <= 0) return d;
    if (d < 0) {
        int32_t r = d % lap;
        return r < 0 ? r + lap : r;
    }
    if (d > lap) {
        const int32_t r = d % lap;
        return r == 0 ? lap : r;
    }
    return d;
}
