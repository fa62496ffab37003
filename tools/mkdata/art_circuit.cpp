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
// comes first and the near one last. Road, kerb and verges are textured
// polygons, u across the lap and v along it: v runs on from piece to piece
// (the textures repeat), so every texture keeps one texel size along the
// lap, the one its texel scale is taken from. The road's first two corners
// lie along the lap for the rise test.
//
// Scenery groups belong to a section and are shared by all its pieces:
// advertising walls along the far edge of the verges, trees on them, the
// pit lane with its wall and garages beside the pit straights, grandstands
// opposite the boxes and gravel on the outside of the corners. Walls are
// drawn in four segments per section, so they follow the bends, each a
// two-sided node (its painted face toward the road).
//
// Geometry comes from the circuit's own track geometry (trackToWorld), so
// the road lies where the cars drive.
#include "tools/mkdata/art.h"

#include "graphics/dlbuild.h"
#include "graphics/drawlist.h"
#include "sim/track.h"
#include "support/wrap.h"
#include "tools/mkdata/circuit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

struct Point {
    double x, y, z;
};

constexpr int32_t kFoot = 6000;
constexpr int32_t kArtSectionTarget = 1 << 20;
constexpr int32_t kMinSections = 24;
constexpr int32_t kWallSegments = 4;

// Detail bits of the textured polygons (the detail items' bits).
constexpr uint32_t kDetailAsphalt = 1u << 0, kDetailGrass = 1u << 1, kDetailWall = 1u << 2,
                   kDetailObjects = 1u << 3, kDetailHorizon = 1u << 5, kDetailGrandstand = 1u << 6;

// The circuit's textures, in the order of its texture table.
enum Tex : int32_t {
    TEX_ASPHALT,
    TEX_GRASS,
    TEX_START,
    TEX_KERB,
    TEX_GRAVEL,
    TEX_PITLANE,
    TEX_PITWALL,
    TEX_GARAGE,
    TEX_AD, // four panels
    TEX_TREE = TEX_AD + 4,
    TEX_CROWD,
    TEX_SKY,
};

std::vector<NamedTexture> circuitTextures() {
    std::vector<NamedTexture> t = {
        {"ASPHALT", artAsphalt()}, {"GRASS", artGrass()},   {"STARTLIN", artStartLine()},
        {"KERB", artKerb()},       {"GRAVEL", artGravel()}, {"PITLANE", artPitLane()},
        {"PITWALL", artPitWall()}, {"GARAGE", artGarage()},
    };
    for (int32_t i = 0; i < 4; ++i) t.push_back({"ADS" + std::to_string(i + 1), artAdPanel(i)});
    t.push_back({"TREE", artTree()});
    t.push_back({"CROWD", artCrowd()});
    t.push_back({"SKY", artSky()});
    return t;
}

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
        nop_ = b_.nop();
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
        art.textures = textures_;
        std::vector<std::string> names;
        for (const NamedTexture& t : art.textures) names.push_back(t.name);
        names.pop_back(); // the sky's
        art.track = b_.file(root, names);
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

    // Texel coordinate of a lap distance for a texture whose texels are
    // `size` units long: kept small (the textures repeat every 64 texels),
    // and running on from piece to piece.
    static int16_t along(int32_t distance, int32_t size) {
        return int16_t((distance / size) & 1023);
    }
    static int16_t alongTo(int32_t from, int32_t to, int32_t size) {
        return int16_t(along(from, size) + to / size - from / size);
    }

    // A ground quad: a0-a1 and b0-b1 along the lap (a0, b0 at `from`), u
    // from 0 at a to uEnd at b, v along the lap in texels of `size` units.
    int32_t groundQuad(int32_t texture, int32_t colour, uint32_t detail, int32_t from, int32_t to,
                       int32_t size, int16_t uEnd, const Point& a0, const Point& a1,
                       const Point& b1, const Point& b0) {
        const int16_t v0 = along(from, size), v1 = alongTo(from, to, size);
        const int32_t quad = b_.texPoly(
            detail, -1,
            {vertex(a0, 0, v0), vertex(a1, 0, v1), vertex(b1, uEnd, v1), vertex(b0, uEnd, v0)});
        return b_.texture(texture, colour, quad);
    }

    // The plane through p0, p1 and p2, facing toward `towards`.
    static ViewPlane planeThrough(const Point& p0, const Point& p1, const Point& p2,
                                  const Point& towards) {
        const double ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
        const double bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
        double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const double len = std::max(1e-9, std::sqrt(nx * nx + ny * ny + nz * nz));
        nx = nx / len * 16384.0;
        ny = ny / len * 16384.0;
        nz = nz / len * 16384.0;
        if (nx * (towards.x - p0.x) + ny * (towards.y - p0.y) + nz * (towards.z - p0.z) < 0) {
            nx = -nx;
            ny = -ny;
            nz = -nz;
        }
        const int32_t a = toWord(nx), b = toWord(ny), c = toWord(nz);
        const int64_t d =
            -(int64_t(a) * toWord(p0.x) + int64_t(b) * toWord(p0.y) + int64_t(c) * toWord(p0.z));
        return {a, b, c, d};
    }

    // The vertical plane through p0 and p1, facing toward `towards` or away.
    static ViewPlane wall(const Point& p0, const Point& p1, const Point& towards, bool facing) {
        const ViewPlane toward = planeThrough(p0, p1, {p0.x, p0.y, p0.z + 1000.0}, towards);
        if (facing) return toward;
        return {-toward.a, -toward.b, -toward.c, -toward.d};
    }

    // A two-sided panel standing on the ground from lap distance d0 to d1 at
    // `lateral`, `height` high: its textured face toward `face` (u along in
    // texels of `size` units, v 0 at the top to 63 at the foot), the back
    // in `back` (textured when back >= 0 is a texture, else that colour
    // negated).
    int32_t panel(int32_t d0, int32_t d1, int32_t lateral, double height, int32_t texture,
                  uint32_t detail, int32_t size, const Point& face, int32_t back) {
        const Point p0 = world(d0, lateral), p1 = world(d1, lateral);
        const Point t0{p0.x, p0.y, p0.z + height}, t1{p1.x, p1.y, p1.z + height};
        const int16_t u0 = along(d0, size), u1 = alongTo(d0, d1, size);
        const auto textured = [&](int32_t tex) {
            const int32_t quad = b_.texPoly(
                detail, -1,
                {vertex(p0, u0, 63), vertex(p1, u1, 63), vertex(t1, u1, 0), vertex(t0, u0, 0)});
            return b_.texture(tex, artMipFlat(tex), quad);
        };
        const int32_t front = textured(texture);
        const int32_t rear = back >= 0
                                 ? textured(back)
                                 : b_.poly(-back, {vertex(p0), vertex(p1), vertex(t1), vertex(t0)});
        return b_.plane(DL_SIDE, wall(p0, p1, face, true), {front, rear});
    }

    // The flat colour of a circuit texture, for its texture nodes.
    int32_t artMipFlat(int32_t texture) const {
        return textures_[size_t(texture)].texture.flatColour;
    }

    // What a section has beside its road, on the outer (+1) and inner (-1)
    // side.
    struct Style {
        bool pit[2] = {false, false};   // the pit lane on this side
        bool boxes[2] = {false, false}; // with the wall and the garages
        bool stand[2] = {false, false}; // a grandstand
        bool gravel[2] = {false, false};
        // 1 or -1 when the next section bends that way (this one does not):
        // the braking zone into it, over the section's distances.
        int32_t approach = 0;
        int32_t sectionFrom = 0, sectionTo = 0;
    };
    static size_t sideIndex(int32_t side) { return side > 0 ? 0 : 1; }

    Style style(int32_t from, int32_t to) const {
        Style st;
        const size_t pitSide = sideIndex(circuit_.pitSide), other = 1 - pitSide;
        for (const Circuit::PitStraight& p : circuit_.pitStraights) {
            if (p.from >= to || p.to <= from) continue;
            st.pit[pitSide] = true;
            if (p.boxes) {
                st.boxes[pitSide] = true;
                st.stand[other] = true;
            }
        }
        // Gravel on the outside of a bend: the side away from the turn.
        WorldPose a, b;
        trackToWorld(&a, from, 0);
        trackToWorld(&b, to == lap_ ? 0 : to, 0);
        const int32_t turn = wrapSub(b.heading, a.heading);
        constexpr int32_t kBend = int32_t(1) << 26; // about 5.6 degrees
        if (turn > kBend && !st.pit[1]) st.gravel[1] = true;
        if (turn < -kBend && !st.pit[0]) st.gravel[0] = true;
        st.sectionFrom = from;
        st.sectionTo = to;
        if (std::abs(turn) <= kBend) {
            const auto next = int32_t((int64_t(to) + (to - from)) % lap_);
            WorldPose c;
            trackToWorld(&c, next, 0);
            const int32_t ahead = wrapSub(c.heading, b.heading);
            if (std::abs(ahead) > kBend) st.approach = ahead > 0 ? 1 : -1;
        }
        return st;
    }

    // The verge of one side between its road-side edge e and far edge f.
    int32_t verge(const Style& st, int32_t side, int32_t from, int32_t to, const Point& e0,
                  const Point& e1, const Point& f1, const Point& f0) {
        const size_t i = sideIndex(side);
        const int32_t size = verge_ / 64;
        if (st.pit[i])
            return groundQuad(TEX_PITLANE, artMipFlat(TEX_PITLANE), kDetailAsphalt, from, to, size,
                              63, e0, e1, f1, f0);
        if (st.gravel[i])
            return groundQuad(TEX_GRAVEL, artMipFlat(TEX_GRAVEL), kDetailGrass, from, to, size, 63,
                              e0, e1, f1, f0);
        return groundQuad(TEX_GRASS, artMipFlat(TEX_GRASS), kDetailGrass, from, to, size, 63, e0,
                          e1, f1, f0);
    }

    int32_t piece(int32_t from, int32_t to, int32_t outerScenery, int32_t innerScenery,
                  const Style& st) {
        const Cross c0 = cross(from), c1 = cross(to);
        const int32_t roadTexel = 2 * halfWidth_ / 128;
        // The piece at the lap's start begins with the start and finish
        // line, two rows of chequers across the road, the asphalt after it
        // (the line is the group's last child).
        const int32_t lineEnd = from == 0 ? std::min(to, 6 * kFoot) : from;
        const Cross r0 = cross(lineEnd);
        int32_t road =
            groundQuad(TEX_ASPHALT, artMipFlat(TEX_ASPHALT), kDetailAsphalt, lineEnd, to,
                       roadTexel, 127, r0.outerEdge, c1.outerEdge, c1.innerEdge, r0.innerEdge);
        if (from == 0)
            road = b_.group(
                {road, groundQuad(TEX_START, ART_WHITE, kDetailAsphalt, 0, lineEnd, roadTexel, 127,
                                  c0.outerEdge, r0.outerEdge, r0.innerEdge, c0.innerEdge)});
        const int32_t outerVerge =
            verge(st, 1, from, to, c0.outerEdge, c1.outerEdge, c1.outer, c0.outer);
        const int32_t innerVerge = verge(st, -1, from, to, c0.kerb, c1.kerb, c1.inner, c0.inner);
        const int32_t kerb =
            groundQuad(TEX_KERB, ART_KERB_RED, kDetailAsphalt, from, to, 8 * kFoot / 64, 63,
                       c0.innerEdge, c1.innerEdge, c1.kerb, c0.kerb);
        // Each verge carries the window of the cars standing on it (the pit
        // lane, a car off the road), drawn right after its ground: the
        // piece's own window comes before the verge of the viewer's side.
        const int32_t reach = halfWidth_ + kerb_ + verge_;
        const int32_t pairX =
            b_.group({b_.group({outerVerge, b_.objects(from, to, halfWidth_ + 1, reach)}), outerScenery});
        const int32_t pairY = b_.group(
            {b_.group({innerVerge, b_.objects(from, to, -reach, -(halfWidth_ + kerb_) - 1)}), innerScenery});
        const Point mid = world(from + (to - from) / 2, 0);
        const int32_t splitB = b_.plane(
            DL_BSP_ONPLANE, wall(c0.innerEdge, c1.innerEdge, mid, false), {pairY, empty_, kerb});
        const int32_t splitA = b_.plane(DL_BSP_ONPLANE, wall(c0.outerEdge, c1.outerEdge, mid, true),
                                        {splitB, pairX, road});
        // The moving-object window of the road and kerb; each verge has its own.
        const int32_t window = b_.objects(from, to, -(halfWidth_ + kerb_), halfWidth_);
        // The marks come before the moving-object window, so a car standing
        // on them is drawn over them; the first object stays a plain node
        // (a group there is deferred as a scenery object).
        return b_.group({splitA, nop_, marks(from, to, st), window});
    }

    // A flat strip on the road from lap distance d0 to d1 between the
    // laterals l0 (outer side) and l1, cut to the piece [from, to).
    void strip(std::vector<int32_t>& out, int32_t colour, int32_t from, int32_t to, int32_t d0,
               int32_t d1, int32_t l0, int32_t l1) {
        d0 = std::max(d0, from);
        d1 = std::min(d1, to);
        if (d1 <= d0) return;
        out.push_back(b_.poly(colour, {vertex(world(d0, l0)), vertex(world(d1, l0)),
                                       vertex(world(d1, l1)), vertex(world(d0, l1))}));
    }

    // What is laid on the road of a piece: the white lines along both road
    // edges, and in the braking zone before a bend the black streaks of
    // locked tyres, on the outside of the line into it. One group, which
    // the draw list shows only while the Skids/Paint detail is on.
    int32_t marks(int32_t from, int32_t to, const Style& st) {
        std::vector<int32_t> polys;
        constexpr int32_t kLine = kFoot * 3 / 5;
        const int32_t lineIn = halfWidth_ - kFoot / 3;
        strip(polys, ART_WHITE, from, to, from, to, lineIn, lineIn - kLine);
        strip(polys, ART_WHITE, from, to, from, to, -lineIn + kLine, -lineIn);
        if (st.approach != 0) {
            constexpr int32_t kTyre = kFoot * 4 / 5, kTrack = 5 * kFoot;
            const int32_t line = -st.approach * halfWidth_ / 2;
            const int32_t len = st.sectionTo - st.sectionFrom;
            // Two cars' streaks: (start, end) along the section, lateral shift.
            const struct {
                int32_t start, end, shift;
            } cars[] = {{25, 100, 0}, {50, 95, 3 * kFoot / 2}};
            for (const auto& c : cars) {
                const int32_t d0 = st.sectionFrom + int32_t(int64_t(len) * c.start / 100);
                const int32_t d1 = st.sectionFrom + int32_t(int64_t(len) * c.end / 100);
                for (const int32_t tyre : {kTrack / 2, -kTrack / 2}) {
                    const int32_t l = line + tyre - st.approach * c.shift;
                    strip(polys, ART_TYRE, from, to, d0, d1, l + kTyre / 2, l - kTyre / 2);
                }
            }
        }
        return b_.group(polys);
    }

    // The scenery of one side of section k: far things first, as seen from
    // the road.
    int32_t scenery(int32_t k, int32_t side, int32_t from, int32_t to, const Style& st) {
        const size_t i = sideIndex(side);
        const int32_t nearEdge = side > 0 ? halfWidth_ : halfWidth_ + kerb_;
        const int32_t farEdge = nearEdge + verge_;
        std::vector<int32_t> parts;
        const auto segment = [&](int32_t j) {
            return std::pair{from + int32_t(int64_t(to - from) * j / kWallSegments),
                             from + int32_t(int64_t(to - from) * (j + 1) / kWallSegments)};
        };
        const Point road = world(from + (to - from) / 2, 0);
        if (st.pit[i]) {
            for (int32_t j = 0; j < kWallSegments && st.boxes[i]; ++j) {
                const auto [d0, d1] = segment(j);
                parts.push_back(panel(d0, d1, side * farEdge, 14.0 * kFoot, TEX_GARAGE,
                                      kDetailObjects, 30 * kFoot / 64, road, -(ART_CONCRETE + 2)));
            }
            for (int32_t j = 0; j < kWallSegments; ++j) {
                const auto [d0, d1] = segment(j);
                parts.push_back(panel(d0, d1, side * (nearEdge + kFoot / 2), 3.5 * kFoot,
                                      TEX_PITWALL, kDetailWall, 16 * kFoot / 64, road,
                                      TEX_PITWALL));
            }
            return b_.group(parts);
        }
        if (st.stand[i]) {
            // Seats rising away from the wall.
            const double standDepth = 40.0 * kFoot;
            for (int32_t j = 0; j < kWallSegments; ++j) {
                const auto [d0, d1] = segment(j);
                const int32_t at = side * (farEdge + 2 * kFoot);
                const int32_t back = side * (farEdge + 2 * kFoot + int32_t(standDepth));
                Point n0 = world(d0, at), n1 = world(d1, at);
                Point f0 = world(d0, back), f1 = world(d1, back);
                n0.z += 5.0 * kFoot;
                n1.z += 5.0 * kFoot;
                f0.z += 30.0 * kFoot;
                f1.z += 30.0 * kFoot;
                const int32_t size = 16 * kFoot / 64;
                const int16_t u0 = along(d0, size), u1 = alongTo(d0, d1, size);
                const int32_t seats =
                    b_.texture(TEX_CROWD, artMipFlat(TEX_CROWD),
                               b_.texPoly(kDetailGrandstand, -1,
                                          {vertex(n0, u0, 127), vertex(n1, u1, 127),
                                           vertex(f1, u1, 0), vertex(f0, u0, 0)}));
                const int32_t under =
                    b_.poly(ART_CONCRETE + 2, {vertex(n0), vertex(n1), vertex(f1), vertex(f0)});
                parts.push_back(b_.plane(DL_SIDE, planeThrough(n0, n1, f1, road), {seats, under}));
            }
        } else {
            // Trees on the verge, one or two a section.
            for (int32_t t = 0; t < 1 + (k + (side > 0)) % 2; ++t) {
                const int32_t d = from + int32_t(int64_t(to - from) * (1 + 2 * t) / 4);
                const int32_t lateral = side * (nearEdge + verge_ * (5 + (k + t) % 3) / 10);
                parts.push_back(tree(world(d, lateral), 1.0 + 0.3 * ((k * 7 + t) % 3)));
            }
        }
        // The advertising wall along the far edge, drawn after what stands
        // beyond it.
        std::vector<int32_t> wallParts;
        for (int32_t j = 0; j < kWallSegments; ++j) {
            const auto [d0, d1] = segment(j);
            wallParts.push_back(panel(d0, d1, side * farEdge, 5.0 * kFoot,
                                      TEX_AD + (k + (side > 0 ? 0 : 2) + j / 2) % 4, kDetailWall,
                                      10 * kFoot / 64, road, -(ART_CONCRETE + 3)));
        }
        if (st.stand[i])
            parts.insert(parts.end(), wallParts.begin(), wallParts.end());
        else
            parts.insert(parts.begin(), wallParts.begin(), wallParts.end());
        return b_.group(parts);
    }

    // Two crossed textured triangles, `scale` times 20 feet high.
    int32_t tree(const Point& base, double scale) {
        const double r = 6.0 * kFoot * scale, h = 20.0 * kFoot * scale;
        const int32_t top = vertex({base.x, base.y, base.z + h}, 32, 0);
        const auto half = [&](double dx, double dy) {
            return b_.texture(
                TEX_TREE, artMipFlat(TEX_TREE),
                b_.texPoly(kDetailObjects, -1,
                           {vertex({base.x - dx, base.y - dy, base.z}, 0, 63),
                            vertex({base.x + dx, base.y + dy, base.z}, 63, 63), top}));
        };
        return b_.group({half(r, 0), half(0, r)});
    }

    std::array<int32_t, 7> section(int32_t k, int32_t n) {
        const int32_t from = sectionStart(k, n), to = sectionStart(k + 1, n);
        // The last section ends on the lap's end, which is distance 0 again.
        const auto cut = [&](int32_t q, int32_t of) {
            return from + int32_t(int64_t(to - from) * q / of);
        };
        const Style st = style(from, to);
        const int32_t outer = scenery(k, 1, from, to, st), inner = scenery(k, -1, from, to, st);
        std::array<int32_t, 7> p{};
        for (int32_t q = 0; q < 4; ++q)
            p[size_t(q)] = piece(cut(q, 4), cut(q + 1, 4), outer, inner, st);
        for (int32_t h = 0; h < 2; ++h)
            p[size_t(4 + h)] = piece(cut(h, 2), cut(h + 1, 2), outer, inner, st);
        p[6] = piece(from, to, outer, inner, st);
        return p;
    }

    // A dome of bands around the eye: the lowest textured with the clouds (v from 63 at the
    // horizon, u round it repeating every two steps), clear blue bands above and a flat cap.
    static ObjectFile sky() {
        DlBuilder b;
        constexpr int kSteps = 16;
        constexpr double kRadius = double(1 << 24);
        // The lowest band starts just under the horizon's ground (its rim lies at -0.01), which
        // covers everything below it: no sky is drawn where it could never show.
        const double elevations[] = {-0.015, 0.12, 0.3, 0.55, 0.9};
        // The clouds lie in the lowest band, v from the horizon (63) up.
        constexpr int kCloudBands = 1;
        const auto vOf = [&](int e) { return int16_t(std::lround(63.0 * (4 - e) / 4.0)); };
        std::vector<int32_t> bands;
        const auto at = [&](int step, double elevation, int16_t u, int16_t v) {
            const double a = 2 * M_PI * step / kSteps;
            const double r = kRadius * std::cos(elevation);
            return b.vertex(toWord(r * std::cos(a)), toWord(r * std::sin(a)),
                            toWord(kRadius * std::sin(elevation)), u, v);
        };
        for (int e = 0; e + 1 < 5; ++e) {
            for (int i = 0; i < kSteps; ++i) {
                const int32_t a0 = at(i, elevations[e], 0, 0), a1 = at(i + 1, elevations[e], 0, 0);
                const int32_t b1 = at(i + 1, elevations[e + 1], 0, 0),
                              b0 = at(i, elevations[e + 1], 0, 0);
                if (e >= kCloudBands) { // clear sky above the clouds
                    bands.push_back(b.poly(ART_SKY + 4 + 4 * (e - kCloudBands), {a0, a1, b1, b0}));
                    continue;
                }
                const int16_t u0 = int16_t(32 * (i % 2)), u1 = int16_t(u0 + 32);
                const int32_t quad = b.texPoly(kDetailHorizon, -1,
                                               {at(i, elevations[e], u0, vOf(e)),
                                                at(i + 1, elevations[e], u1, vOf(e)),
                                                at(i + 1, elevations[e + 1], u1, vOf(e + 1)),
                                                at(i, elevations[e + 1], u0, vOf(e + 1))});
                bands.push_back(b.texture(0, ART_SKY + 3 * e + (i % 2), quad));
            }
        }
        std::vector<int32_t> cap;
        for (int i = 0; i < kSteps; ++i) cap.push_back(at(i, elevations[4], 0, 0));
        bands.push_back(b.poly(ART_SKY + 15, cap));
        return b.file(b.group(bands), {"SKY"});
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
    const std::vector<NamedTexture> textures_ = circuitTextures();
    DlBuilder b_;
    int32_t halfWidth_, kerb_, verge_;
    int32_t lap_ = 0;
    int32_t empty_ = 0;
    int32_t nop_ = 0;
};

} // namespace

CircuitArt artBuildCircuit(const Circuit& circuit) {
    return CircuitBuilder(circuit).build();
}
