// The circuit object, its sky and its horizon.
//
// The lap is cut into equal art sections of about 2^20 units (at least 24).
// Each section is drawn as four quarters, two halves or one whole piece, and
// every piece has the same shape, which is what the draw list orders:
//
//   piece = group { A, moving-object window }
//   A = split at the plane of the outer (left, higher lateral) road edge,
//       facing the road: { B, pair X, road surface }
//   B = split at the plane of the inner road edge, facing away from the
//       road: { pair Y, C (empty), kerb }
//   pair X = { outer verge, outer scenery }, pair Y = { inner verge, inner
//       scenery }
//
// Seen from the road (in front of A, behind B) the verges come first, then
// the kerb, the road and what stands on it; from either side the far verge
// comes first and the near one last. The road and the verges are textured
// polygons whose corners span their texture once (the span filler does not
// wrap), with the road's first two corners along the lap for the rise test.
// Scenery groups belong to a section and are shared by all its pieces.
//
// Geometry comes from the circuit's own track geometry (trackToWorld), so
// the road lies where the cars drive.
#include "tools/mkdata/art.h"

#include "graphics/dlbuild.h"
#include "graphics/drawlist.h"
#include "sim/track.h"
#include "tools/mkdata/circuit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Point {
    double x, y, z;
};

constexpr int32_t kFoot = 6000;
constexpr int32_t kArtSectionTarget = 1 << 20;
constexpr int32_t kMinSections = 24;
constexpr int16_t kTexEnd = 63; // the textures are 64 texels square
constexpr uint32_t kDetailAsphalt = 1u << 0, kDetailGrass = 1u << 1;

Point world(int32_t distance, int32_t lateral) {
    WorldPose pose;
    trackToWorld(&pose, distance, lateral);
    return {double(pose.x), double(pose.y), double(pose.z)};
}

int32_t toWord(double v) {
    return int32_t(std::lround(v));
}

// One cross-section of the road at a distance: the outer verge edge, the
// outer road edge, the inner road edge, the kerb's outer edge and the inner
// verge edge.
struct Cross {
    Point outer, outerEdge, innerEdge, kerb, inner, centre;
};

class CircuitBuilder {
  public:
    CircuitBuilder(const Circuit& c) : circuit_(c) {
        halfWidth_ = c.roadHalfWidth;
        kerb_ = std::max(halfWidth_ / 6, kFoot);
        verge_ = 3 * halfWidth_;
    }

    CircuitArt build() {
        trackInstallGeometry(circuit_.geometry);
        lap_ = trackLapLength();
        CircuitArt art;
        art.folder = circuit_.folder;
        art.sectionCount =
            std::max<int32_t>(kMinSections, int32_t(int64_t(lap_) / kArtSectionTarget));
        empty_ = b_.end();
        std::vector<std::array<int32_t, 7>> pieces; // quarters, halves, whole per section
        for (int32_t k = 0; k < art.sectionCount; ++k)
            pieces.push_back(section(k, art.sectionCount));

        // Section records, with copies of the neighbours either side of the lap.
        // Each record's last child is the record before it, and the bucket
        // list ends with the last record, so the binder reaches every one.
        const int32_t n = art.sectionCount;
        std::vector<int32_t> records;
        for (int32_t i = -kSectionWindow; i < n + kSectionWindow; ++i) {
            const int32_t k = (i + n) % n;
            const int32_t previous = records.empty() ? empty_ : records.back();
            const int32_t at =
                b_.group({pieces[size_t(k)][0], pieces[size_t(k)][1], pieces[size_t(k)][2],
                          pieces[size_t(k)][3], pieces[size_t(k)][4], pieces[size_t(k)][5],
                          pieces[size_t(k)][6], previous});
            const int32_t start = sectionStart(k, n), end = sectionStart(k + 1, n);
            b_.raw(start);
            for (int q = 1; q < 4; ++q) b_.raw(start + int32_t(int64_t(end - start) * q / 4));
            records.push_back(at);
        }
        art.firstRecord = records[kSectionWindow] / 4;

        std::vector<int32_t> buckets;
        for (int64_t d = 0; d < lap_; d += int64_t(1) << kSectionBucketShift) {
            int32_t k = 0;
            while (k + 1 < n && sectionStart(k + 1, n) <= d) ++k;
            buckets.push_back(records[size_t(kSectionWindow + k)]);
        }
        buckets.push_back(records.back());
        const int32_t root = b_.items(b_.items(empty_, buckets), {});
        art.track = b_.file(root, {"ASPHALT", "GRASS"});
        art.textures = {{"ASPHALT", artTexture(64, ART_ASPHALT + 4, 6, 1)},
                        {"GRASS", artTexture(64, ART_GRASS + 3, 8, 2)}};
        art.sky = sky();
        art.horizon = horizon(circuit_.folder.size());
        trackFreeGeometry();
        return art;
    }

  private:
    int32_t sectionStart(int32_t k, int32_t n) const { return int32_t(int64_t(lap_) * k / n); }

    Cross cross(int32_t distance) const {
        Cross c;
        c.centre = world(distance, 0);
        c.outerEdge = world(distance, halfWidth_);
        c.innerEdge = world(distance, -halfWidth_);
        c.outer = beyond(c.outerEdge, c.centre, verge_);
        c.kerb = beyond(c.innerEdge, c.centre, kerb_);
        c.inner = beyond(c.innerEdge, c.centre, kerb_ + verge_);
        return c;
    }

    // The point `extra` further out from the centre than edge, at its height.
    static Point beyond(const Point& edge, const Point& centre, double extra) {
        const double dx = edge.x - centre.x, dy = edge.y - centre.y;
        const double len = std::max(1.0, std::hypot(dx, dy));
        return {edge.x + dx / len * extra, edge.y + dy / len * extra, edge.z};
    }

    int32_t vertex(const Point& p, int16_t u = 0, int16_t v = 0) {
        return b_.vertex(toWord(p.x), toWord(p.y), toWord(p.z), u, v);
    }

    // A quad spanning its texture once: corners along the lap first.
    int32_t texturedQuad(int32_t texture, int32_t colour, uint32_t detail, const Point& a0,
                         const Point& a1, const Point& b1, const Point& b0) {
        const int32_t quad = b_.texPoly(detail, -1,
                                        {vertex(a0, 0, 0), vertex(a1, 0, kTexEnd),
                                         vertex(b1, kTexEnd, kTexEnd), vertex(b0, kTexEnd, 0)});
        return b_.texture(texture, colour, quad);
    }

    // The vertical plane through p0 and p1, facing toward `towards` or away.
    static ViewPlane wall(const Point& p0, const Point& p1, const Point& towards, bool facing) {
        double nx = p1.y - p0.y, ny = p0.x - p1.x;
        const double len = std::max(1.0, std::hypot(nx, ny));
        nx = nx / len * 16384.0;
        ny = ny / len * 16384.0;
        const bool toward = nx * (towards.x - p0.x) + ny * (towards.y - p0.y) > 0;
        if (toward != facing) {
            nx = -nx;
            ny = -ny;
        }
        const int32_t a = toWord(nx), b = toWord(ny);
        const int64_t d = -(int64_t(a) * toWord(p0.x) + int64_t(b) * toWord(p0.y));
        return {a, b, 0, d};
    }

    int32_t piece(int32_t from, int32_t to, int32_t outerScenery, int32_t innerScenery) {
        const Cross c0 = cross(from), c1 = cross(to);
        int32_t road = texturedQuad(0, ART_ASPHALT + 7, kDetailAsphalt, c0.outerEdge, c1.outerEdge,
                                    c1.innerEdge, c0.innerEdge);
        if (from == 0) {
            // The start line, drawn after the road as the group's last child.
            const Cross line = cross(std::min(to, 2 * kFoot));
            road = b_.group(
                {road, b_.poly(ART_WHITE, {vertex(c0.outerEdge), vertex(line.outerEdge),
                                           vertex(line.innerEdge), vertex(c0.innerEdge)})});
        }
        const int32_t outerVerge = texturedQuad(1, ART_GRASS + 7, kDetailGrass, c0.outer, c1.outer,
                                                c1.outerEdge, c0.outerEdge);
        const int32_t innerVerge =
            texturedQuad(1, ART_GRASS + 7, kDetailGrass, c0.kerb, c1.kerb, c1.inner, c0.inner);
        const int32_t kerb =
            b_.poly((from / (4 * kFoot)) % 2 ? ART_WHITE : ART_KERB_RED,
                    {vertex(c0.innerEdge), vertex(c1.innerEdge), vertex(c1.kerb), vertex(c0.kerb)});
        const int32_t pairX = b_.group({outerVerge, outerScenery});
        const int32_t pairY = b_.group({innerVerge, innerScenery});
        const Point mid = world(from + (to - from) / 2, 0);
        const int32_t splitB = b_.plane(
            DL_BSP_ONPLANE, wall(c0.innerEdge, c1.innerEdge, mid, false), {pairY, empty_, kerb});
        const int32_t splitA = b_.plane(DL_BSP_ONPLANE, wall(c0.outerEdge, c1.outerEdge, mid, true),
                                        {splitB, pairX, road});
        const int32_t reach = halfWidth_ + kerb_ + verge_;
        return b_.group({splitA, b_.objects(from, to, -reach, reach)});
    }

    // A board on the outer verge every third section, a tree on the inner
    // verge every other one.
    int32_t outerScenery(int32_t k, int32_t from, int32_t to) {
        if (k % 3 != 0) return b_.group({});
        const int32_t at = from + (to - from) / 3, until = from + (to - from) / 2;
        const int32_t lateral = halfWidth_ + verge_ / 2;
        const Point p0 = world(at, lateral), p1 = world(until, lateral);
        const double h = 8.0 * kFoot;
        const int32_t v0 = vertex(p0), v1 = vertex(p1);
        const int32_t v2 = vertex({p1.x, p1.y, p1.z + h}), v3 = vertex({p0.x, p0.y, p0.z + h});
        const int32_t front = b_.poly(ART_BOARD + k % 4, {v0, v1, v2, v3});
        const int32_t back = b_.poly(ART_WHITE, {v0, v1, v2, v3});
        return b_.group({b_.plane(DL_SIDE, wall(p0, p1, world(at, 0), true), {front, back})});
    }

    int32_t innerScenery(int32_t k, int32_t from, int32_t to) {
        if (k % 2 != 0) return b_.group({});
        const Point base = world(from + (to - from) / 2, -(halfWidth_ + kerb_ + verge_ / 2));
        const double r = 6.0 * kFoot, h = 20.0 * kFoot;
        const int32_t top = vertex({base.x, base.y, base.z + h});
        const int32_t a = b_.poly(ART_GRASS + 1, {vertex({base.x - r, base.y, base.z}),
                                                  vertex({base.x + r, base.y, base.z}), top});
        const int32_t b = b_.poly(ART_GRASS, {vertex({base.x, base.y - r, base.z}),
                                              vertex({base.x, base.y + r, base.z}), top});
        return b_.group({a, b});
    }

    std::array<int32_t, 7> section(int32_t k, int32_t n) {
        const int32_t from = sectionStart(k, n), to = sectionStart(k + 1, n);
        // The last section ends on the lap's end, which is distance 0 again.
        const auto cut = [&](int32_t q, int32_t of) {
            return from + int32_t(int64_t(to - from) * q / of);
        };
        const int32_t outer = outerScenery(k, from, to), inner = innerScenery(k, from, to);
        std::array<int32_t, 7> p{};
        for (int32_t q = 0; q < 4; ++q)
            p[size_t(q)] = piece(cut(q, 4), cut(q + 1, 4), outer, inner);
        for (int32_t h = 0; h < 2; ++h)
            p[size_t(4 + h)] = piece(cut(h, 2), cut(h + 1, 2), outer, inner);
        p[6] = piece(from, to, outer, inner);
        return p;
    }

    // A dome of flat bands around the eye, darker blue toward the zenith.
    static ObjectFile sky() {
        DlBuilder b;
        constexpr int kSteps = 16;
        constexpr double kRadius = double(1 << 24);
        const double elevations[] = {-0.05, 0.12, 0.3, 0.55, 0.9};
        std::vector<int32_t> bands;
        for (int e = 0; e + 1 < 5; ++e) {
            for (int i = 0; i < kSteps; ++i) {
                const auto at = [&](int step, double elevation) {
                    const double a = 2 * M_PI * step / kSteps;
                    const double r = kRadius * std::cos(elevation);
                    return b.vertex(toWord(r * std::cos(a)), toWord(r * std::sin(a)),
                                    toWord(kRadius * std::sin(elevation)));
                };
                bands.push_back(b.poly(ART_SKY + 3 * e + (i % 2),
                                       {at(i, elevations[e]), at(i + 1, elevations[e]),
                                        at(i + 1, elevations[e + 1]), at(i, elevations[e + 1])}));
            }
        }
        return b.file(b.group(bands));
    }

    // The ground and a ring of hills, their heights seeded by the circuit.
    static ObjectFile horizon(size_t seed) {
        DlBuilder b;
        constexpr int kSteps = 24;
        constexpr double kRadius = double(1 << 23);
        uint32_t state = uint32_t(seed) * 977u + 7u;
        std::vector<double> heights;
        for (int i = 0; i < kSteps; ++i) {
            state = state * 1664525u + 1013904223u;
            heights.push_back(kRadius * (0.02 + 0.06 * double(state >> 24) / 255.0));
        }
        // The ground out to the hills, a little below the eye, drawn first.
        const double ground = -kRadius * 0.01;
        std::vector<int32_t> rim;
        for (int i = 0; i < kSteps; ++i) {
            const double a = 2 * M_PI * i / kSteps;
            rim.push_back(b.vertex(toWord(kRadius * std::cos(a)), toWord(kRadius * std::sin(a)),
                                   toWord(ground)));
        }
        std::vector<int32_t> hills{b.poly(ART_GRASS + 2, rim)};
        for (int i = 0; i < kSteps; ++i) {
            const auto foot = [&](int step, double z) {
                const double a = 2 * M_PI * step / kSteps;
                return b.vertex(toWord(kRadius * std::cos(a)), toWord(kRadius * std::sin(a)),
                                toWord(z));
            };
            const int j = (i + 1) % kSteps;
            hills.push_back(b.poly(ART_HILLS + i % 8,
                                   {foot(i, ground), foot(i + 1, ground),
                                    foot(i + 1, heights[size_t(j)]), foot(i, heights[size_t(i)])}));
        }
        return b.file(b.group(hills));
    }

    const Circuit& circuit_;
    DlBuilder b_;
    int32_t halfWidth_, kerb_, verge_;
    int32_t lap_ = 0;
    int32_t empty_ = 0;
};

} // namespace

CircuitArt artBuildCircuit(const Circuit& circuit) {
    return CircuitBuilder(circuit).build();
}
