// The car: a 1990s open-wheel racing car - a monocoque tub with an open
// cockpit, a nose cone, front and rear wings with endplates, sidepods, an
// engine cover with its airbox, a gearbox, suspension arms, four exposed
// wheels with tyres and rims and a helmeted driver - in convex solids whose
// faces are drawn only from outside. There is no depth buffer, so the solids
// are ordered by a tree of separating planes built here (bspTree): any two
// solids lie on opposite sides of some plane of the tree.
//
// The body's painted faces are textured polygons with no texture of their
// own: each car of the field is a texture node (its paint: team colour,
// stripe, number) over the shared body, so one body carries every paint;
// drawn bare it shows its flat colours. The damaged body and the piece sets
// are built from the same parts, so a broken car is the same car. The pace
// car is a closed road car of its own, built and ordered the same way.
#include "tools/mkdata/art.h"

#include "graphics/carsheet.h"
#include "graphics/dlbuild.h"
#include "presentation/carmodels.h"
#include "sim/damage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr double kFoot = 6000;
constexpr uint32_t kDetailCar = 1u << 4;
constexpr int32_t kUnit = 1 << 14;
constexpr double kPi = 3.14159265358979323846;

struct Point {
    int32_t x, y, z;
};

Point feet(double x, double y, double z) {
    return {int32_t(std::lround(x * kFoot)), int32_t(std::lround(y * kFoot)),
            int32_t(std::lround(z * kFoot))};
}

// The wheels' placements as the damage drawing puts them back (the body's
// origin stands a little above the ground: a placed wheel stands on it).
const WheelPlacements kWheelsInPlace = dmgPlaceWheels(0);

// A point of the body, in feet over the ground.
Point body(double x, double y, double z) {
    const Point p = feet(x, y, z);
    return {p.x, p.y, p.z + kWheelsInPlace.wheel[0].z};
}

// A face of a convex solid: its corners (indices into the solid's points)
// as seen from outside, top left first, clockwise; decals are polygons on
// the face's plane drawn over it in their own colour.
struct Decal {
    int32_t colour;
    std::vector<Point> corners;
};
struct Face {
    std::vector<int> corners;
    int32_t colour;
    std::vector<Decal> decals;
};
struct Solid {
    std::vector<Point> points;
    std::vector<Face> faces;
    bool painted = false;
};

// A cross-section of a tapered box: the rectangle (y0..y1, z0..z1) at x.
struct Section {
    double x, y0, y1, z0, z1;
};

// A tapered box between two cross-sections (a plain box when they match):
// every face is flat because opposite edges stay parallel. Painted solids
// take the car's paint, shaded per face (bottom 0, sides 1, ends 2, top 3);
// the others are one flat colour. Corner n is (section n & 1, y n >> 1 & 1,
// z n >> 2), and the corner tables put the paint upright seen from outside.
Solid taper(const Section& back, const Section& front, int32_t colour, bool painted) {
    Solid s;
    s.painted = painted;
    for (int n = 0; n < 8; ++n) {
        const Section& c = n & 1 ? front : back;
        s.points.push_back(body(c.x, (n >> 1) & 1 ? c.y1 : c.y0, n >> 2 ? c.z1 : c.z0));
    }
    const auto shade = [&](int32_t k) { return painted ? colour + k : colour; };
    s.faces = {
        {{5, 7, 3, 1}, shade(2), {}}, // front
        {{6, 4, 0, 2}, shade(2), {}}, // back
        {{7, 6, 2, 3}, shade(1), {}}, // left side
        {{4, 5, 1, 0}, shade(1), {}}, // right side
        {{6, 7, 5, 4}, shade(3), {}}, // top
        {{0, 1, 3, 2}, shade(0), {}}, // bottom
    };
    return s;
}

Solid box(double x0, double y0, double z0, double x1, double y1, double z1, int32_t colour,
          bool painted = false) {
    return taper({x0, y0, y1, z0, z1}, {x1, y0, y1, z0, z1}, colour, painted);
}

// The same solid mirrored across the car's centre line (emit turns its
// faces back the right way).
Solid mirrored(Solid s) {
    for (Point& p : s.points) p.y = -p.y;
    for (Face& f : s.faces)
        for (Decal& d : f.decals)
            for (Point& p : d.corners) p.y = -p.y;
    return s;
}

// A wheel standing on the ground at the origin, its axle along y: a tyre of
// kWheelSides tread faces and two side walls, each wall with its rim and hub.
constexpr int kWheelSides = 10;
struct WheelSize {
    double radius, halfWidth;
};
// Their radii are the axle heights the game turns the wheels about.
constexpr WheelSize kFrontWheel = {kWheelAxleHeight[0] / kFoot, 0.5},
                    kRearWheel = {kWheelAxleHeight[1] / kFoot, 0.7};

std::vector<Point> ring(const WheelSize& w, double r, double y) {
    std::vector<Point> points;
    for (int k = 0; k < kWheelSides; ++k) {
        const double a = 2 * kPi * (k + 0.5) / kWheelSides;
        points.push_back(feet(r * std::cos(a), y, w.radius + r * std::sin(a)));
    }
    return points;
}

Solid wheel(const WheelSize& w, int32_t wallColour, int32_t rim, int32_t hub) {
    Solid s;
    for (const double y : {-w.halfWidth, w.halfWidth}) {
        const std::vector<Point> r = ring(w, w.radius, y);
        s.points.insert(s.points.end(), r.begin(), r.end());
    }
    for (int side = 0; side < 2; ++side) {
        const double y = side ? w.halfWidth : -w.halfWidth;
        Face wall{{}, wallColour, {{rim, ring(w, w.radius * 0.68, y)}, {hub, ring(w, w.radius * 0.2, y)}}};
        for (int k = 0; k < kWheelSides; ++k) wall.corners.push_back(side * kWheelSides + k);
        s.faces.push_back(wall);
    }
    for (int k = 0; k < kWheelSides; ++k) {
        const int next = (k + 1) % kWheelSides;
        s.faces.push_back({{k, next, kWheelSides + next, kWheelSides + k}, ART_ASPHALT + 2, {}});
    }
    return s;
}

Solid moved(Solid s, const Point& d) {
    for (Point& p : s.points) p = {p.x + d.x, p.y + d.y, p.z + d.z};
    for (Face& f : s.faces)
        for (Decal& dc : f.decals)
            for (Point& p : dc.corners) p = {p.x + d.x, p.y + d.y, p.z + d.z};
    return s;
}

// The solid with its height brought down to `eighths` / 8 over its lowest point.
Solid squashed(Solid s, int32_t lowest, int32_t eighths) {
    const auto squash = [&](Point& p) { p.z = lowest + (p.z - lowest) * eighths / 8; };
    for (Point& p : s.points) squash(p);
    for (Face& f : s.faces)
        for (Decal& d : f.decals)
            for (Point& p : d.corners) squash(p);
    return s;
}

// The outward plane of points a, b, c of a convex solid whose centre is c0.
ViewPlane planeThrough(const Point& a, const Point& b, const Point& c, const double centre[3]) {
    const double u[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
    const double v[3] = {double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if ((centre[0] - a.x) * n[0] + (centre[1] - a.y) * n[1] + (centre[2] - a.z) * n[2] > 0)
        for (double& k : n) k = -k;
    const int32_t na = int32_t(std::lround(n[0] / len * kUnit)),
                  nb = int32_t(std::lround(n[1] / len * kUnit)),
                  nc = int32_t(std::lround(n[2] / len * kUnit));
    return {na, nb, nc, -(int64_t(na) * a.x + int64_t(nb) * a.y + int64_t(nc) * a.z)};
}

std::vector<ViewPlane> facePlanes(const Solid& s) {
    double centre[3] = {0, 0, 0};
    for (const Point& p : s.points) centre[0] += p.x, centre[1] += p.y, centre[2] += p.z;
    for (double& k : centre) k /= double(s.points.size());
    std::vector<ViewPlane> planes;
    for (const Face& f : s.faces) {
        const Point& a = s.points[size_t(f.corners[0])];
        const Point& b = s.points[size_t(f.corners[1])];
        const Point& c = s.points[size_t(f.corners[2])];
        planes.push_back(planeThrough(a, b, c, centre));
    }
    return planes;
}

// Whether corners a, b, c turn the way the rasterisers expect seen from
// outside: (b - a) x (c - a) points into the solid.
bool turnsInward(const Point& a, const Point& b, const Point& c, const ViewPlane& outward) {
    const double u[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
    const double v[3] = {double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
    return (u[1] * v[2] - u[2] * v[1]) * outward.a + (u[2] * v[0] - u[0] * v[2]) * outward.b +
               (u[0] * v[1] - u[1] * v[0]) * outward.c <
           0;
}

// The texels a painted face wears: the box, in the car's texture, of the
// body part of the paint sheet that faces the same way - the flanks on the
// sides, the engine deck on top, the nose below, a sidepod in front and the
// tail fin behind (polygons 9, 10, 11, 6, 4 and 20 of graphics/carsheet.h).
std::array<int16_t, 4> paintBox(const ViewPlane& outward) {
    const double a = std::abs(double(outward.a)), bb = std::abs(double(outward.b)), c = std::abs(double(outward.c));
    int part = 0;
    if (c >= a && c >= bb) part = outward.c > 0 ? 10 : 5;
    else if (bb >= a) part = outward.b > 0 ? 8 : 9;
    else part = outward.a > 0 ? 3 : 19;
    const PScrunchedPolygon& p = carPolygonTable()[size_t(part)];
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = 0, y1 = 0;
    for (const int32_t x : {p.boxLeft, p.boxRight})
        for (const int32_t y : {p.firstRow, p.lastRow()}) {
            int32_t tx = 0, ty = 0;
            p.TexelOf(x, y, tx, ty);
            x0 = std::min(x0, tx), y0 = std::min(y0, ty), x1 = std::max(x1, tx), y1 = std::max(y1, ty);
        }
    return {int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)};
}

// One front-only plane node per face. Painted faces have their own corners
// with texture coordinates (quads: the corners of their part's box in
// order); plain faces share the solid's corners, so each is transformed once.
int32_t emit(DlBuilder& b, const Solid& s) {
    std::vector<int32_t> shared(s.points.size(), -1);
    const auto corner = [&](int i) {
        int32_t& at = shared[size_t(i)];
        const Point& p = s.points[size_t(i)];
        if (at < 0) at = b.vertex(p.x, p.y, p.z);
        return at;
    };
    const std::vector<ViewPlane> planes = facePlanes(s);
    std::vector<int32_t> faces;
    for (size_t f = 0; f < s.faces.size(); ++f) {
        const Face& face = s.faces[f];
        std::vector<int> order = face.corners;
        const auto at = [&](size_t k) { return s.points[size_t(order[k])]; };
        if (!turnsInward(at(0), at(1), at(2), planes[f])) std::reverse(order.begin(), order.end());
        const std::array<int16_t, 4> box = paintBox(planes[f]);
        const int16_t uv[4][2] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
        std::vector<int32_t> v;
        for (size_t k = 0; k < order.size(); ++k) {
            const Point& p = at(k);
            v.push_back(s.painted ? b.vertex(p.x, p.y, p.z, uv[k % 4][0], uv[k % 4][1]) : corner(order[k]));
        }
        std::vector<int32_t> polys = {s.painted ? b.texPoly(kDetailCar, face.colour, v)
                                                : b.poly(face.colour, v)};
        for (const Decal& d : face.decals) {
            std::vector<Point> dc = d.corners;
            if (!turnsInward(dc[0], dc[1], dc[2], planes[f])) std::reverse(dc.begin(), dc.end());
            std::vector<int32_t> dv;
            for (const Point& p : dc) dv.push_back(b.vertex(p.x, p.y, p.z));
            polys.push_back(b.poly(d.colour, dv));
        }
        faces.push_back(b.plane(DL_FRONT_ONLY, planes[f], {polys.size() == 1 ? polys[0] : b.group(polys)}));
    }
    return b.group(faces);
}

// A thing the tree orders: a node and every point it may draw; the planes
// that may separate it from the others.
struct Leaf {
    int32_t node;
    std::vector<Point> hull;
    std::vector<ViewPlane> planes;
};

Leaf solidLeaf(DlBuilder& b, const Solid& s) {
    return {emit(b, s), s.points, facePlanes(s)};
}

// Which side of a plane a leaf lies: 1 in front, -1 behind, 0 across it.
// Points within eight units of the plane count on either side.
int sideOf(const ViewPlane& p, const Leaf& leaf) {
    bool front = false, back = false;
    const double slack = 8.0 * kUnit;
    for (const Point& q : leaf.hull) {
        const double v = double(p.a) * q.x + double(p.b) * q.y + double(p.c) * q.z + double(p.d);
        front = front || v > slack;
        back = back || v < -slack;
    }
    return front && back ? 0 : back ? -1 : 1;
}

// Orders the leaves by planes that separate them: each split takes the plane
// (a leaf's face, or an axis plane through a leaf's extent) that parts the
// set most evenly with no leaf across it. Children A are in front.
int32_t bspTree(DlBuilder& b, const std::vector<Leaf>& leaves) {
    if (leaves.size() == 1) return leaves[0].node;
    std::vector<ViewPlane> candidates;
    for (const Leaf& l : leaves) {
        candidates.insert(candidates.end(), l.planes.begin(), l.planes.end());
        for (const Point& q : l.hull) {
            candidates.push_back({kUnit, 0, 0, -int64_t(kUnit) * q.x});
            candidates.push_back({0, kUnit, 0, -int64_t(kUnit) * q.y});
            candidates.push_back({0, 0, kUnit, -int64_t(kUnit) * q.z});
        }
    }
    const ViewPlane* best = nullptr;
    size_t bestSplit = 0;
    for (const ViewPlane& p : candidates) {
        size_t front = 0, back = 0;
        bool across = false;
        for (const Leaf& l : leaves) {
            const int side = sideOf(p, l);
            across = across || side == 0;
            (side > 0 ? front : back) += 1;
        }
        const size_t split = std::min(front, back);
        if (!across && split > bestSplit) best = &p, bestSplit = split;
    }
    if (!best) throw std::logic_error("car parts that no plane separates");
    std::vector<Leaf> front, back;
    for (const Leaf& l : leaves) (sideOf(*best, l) > 0 ? front : back).push_back(l);
    const ViewPlane plane = *best;
    const int32_t a = bspTree(b, front);
    return b.plane(DL_BSP, plane, {a, bspTree(b, back)});
}

// A leaf of a placed child: its points are those of the solids it may show.
Leaf placedLeaf(int32_t place, const std::vector<Solid>& shows) {
    Leaf l{place, {}, {}};
    for (const Solid& s : shows) {
        l.hull.insert(l.hull.end(), s.points.begin(), s.points.end());
        const std::vector<ViewPlane> planes = facePlanes(s);
        l.planes.insert(l.planes.end(), planes.begin(), planes.end());
    }
    return l;
}

// The car's layout, in feet: x forward, y to the left, z up from the ground.

Solid sidepod() {
    return taper({-3, 1.1, 2.8, 0.35, 1.4}, {2.2, 1.1, 2.6, 0.45, 1.25}, ART_CAR, true);
}

Solid tub() {
    Solid s = taper({-3, -1.1, 1.1, 0.4, 1.9}, {4, -0.9, 0.9, 0.4, 1.6}, ART_CAR, true);
    // The open cockpit: a dark opening in the top face round the driver.
    const auto top = [](double x, double y) { return body(x, y, 1.9 + (x + 3) * (1.6 - 1.9) / 7); };
    s.faces[4].decals.push_back(
        {ART_BLACK, {top(-2.7, 0.62), top(0.3, 0.55), top(0.3, -0.55), top(-2.7, -0.62)}});
    return s;
}

// The driver: a helmet with its visor, standing in the cockpit opening.
Solid helmet() {
    Solid s = taper({-0.45, -0.38, 0.38, 0, 0.75}, {0.4, -0.32, 0.32, 0.05, 0.65}, ART_YELLOW, false);
    s.faces[0].decals.push_back({ART_BLACK,
                                 {body(0.4, -0.28, 0.52), body(0.4, 0.28, 0.52),
                                  body(0.4, 0.28, 0.32), body(0.4, -0.28, 0.32)}});
    return s;
}
constexpr double kHelmetX = -1.8, kHelmetZ = 1.92;
const Point kHelmetAt = feet(kHelmetX, 0, kHelmetZ);

// One part of the damage word: the solids of its placement node (item 2i of
// the damaged body; a wheel's are its own, standing at its placement) and of
// its second node (item 2i + 1: the endplate, upright, lower arm or other
// piece that goes with it; none for some).
struct CarPart {
    std::vector<Solid> first, second;
    Point at; // the placement of the first
};

Point wheelAt(int w) {
    const WheelPlacement& p = kWheelsInPlace.wheel[w];
    return {p.x, p.y, p.z};
}

// The parts 0-15 of the damage word.
std::vector<CarPart> carParts() {
    const int32_t grey = ART_CONCRETE + 1, metal = ART_CONCRETE + 3;
    const Solid frontWheel = wheel(kFrontWheel, ART_TYRE, ART_CONCRETE + 5, grey);
    const Solid rearWheel = wheel(kRearWheel, ART_TYRE, ART_CONCRETE + 5, grey);
    // The suspension reaches from the tub to each wheel's inner face.
    const double fx = wheelAt(0).x / kFoot, rx = wheelAt(2).x / kFoot;
    const double fIn = wheelAt(0).y / kFoot - kFrontWheel.halfWidth;
    const double rIn = wheelAt(2).y / kFoot - kRearWheel.halfWidth;
    const Solid upright = box(fx - 0.2, fIn - 0.15, 1.0, fx + 0.2, fIn, 1.6, grey);
    const Solid rearUpright = box(rx - 0.2, rIn - 0.15, 1.0, rx + 0.2, rIn, 1.6, grey);
    const Solid upperArm = box(fx - 0.3, 0.9, 1.15, fx + 0.3, fIn - 0.15, 1.3, metal);
    const Solid lowerArm = box(fx - 0.4, 0.9, 0.55, fx + 0.4, fIn - 0.15, 0.65, metal);
    const Solid rearUpperArm = box(rx - 0.3, 1.0, 1.15, rx + 0.3, rIn - 0.15, 1.3, metal);
    const Solid rearLowerArm = box(rx - 0.4, 1.0, 0.55, rx + 0.4, rIn - 0.15, 0.65, metal);
    // The front wing runs under the nose: its middle follows the nose's sides.
    const auto noseSide = [](double x) { return 0.9 - 0.6 * (x - 4) / 5; };
    const Solid wingHalf =
        taper({7.4, noseSide(7.4), 3.5, 0.3, 0.5}, {9.0, noseSide(9.0), 3.5, 0.3, 0.5}, ART_CAR, true);
    const Solid endplate = box(7.3, 3.5, 0.2, 9.1, 3.65, 1.1, ART_CAR, true);
    const Solid rearEndplate = box(-9.2, 2.4, 1.0, -7.1, 2.55, 2.85, ART_CAR, true);
    return {
        {{frontWheel}, {upright}, wheelAt(0)},
        {{frontWheel}, {mirrored(upright)}, wheelAt(1)},
        {{rearWheel}, {rearUpright}, wheelAt(2)},
        {{rearWheel}, {mirrored(rearUpright)}, wheelAt(3)},
        {{wingHalf}, {endplate}, {}},
        {{mirrored(wingHalf)}, {mirrored(endplate)}, {}},
        {{taper({4, -0.9, 0.9, 0.4, 1.6}, {9.0, -0.3, 0.3, 0.6, 0.92}, ART_CAR, true),
          taper({7.4, -noseSide(7.4), noseSide(7.4), 0.3, 0.5},
                {9.0, -noseSide(9.0), noseSide(9.0), 0.3, 0.5}, ART_CAR, true)},
         {box(9.0, -0.26, 0.63, 9.25, 0.26, 0.88, ART_BLACK)},
         {}},
        {{upperArm}, {lowerArm}, {}},
        {{mirrored(upperArm)}, {mirrored(lowerArm)}, {}},
        {{rearUpperArm}, {rearLowerArm}, {}},
        {{mirrored(rearUpperArm)}, {mirrored(rearLowerArm)}, {}},
        {{box(-7.0, -0.5, 0.4, -6.0, 0.5, 1.1, ART_CONCRETE)}, {}, {}},
        {{box(-9.0, -2.4, 2.6, -7.2, 2.4, 2.85, ART_CAR, true), rearEndplate, mirrored(rearEndplate),
          box(-7.7, -0.15, 0.5, -7.0, 0.15, 2.6, ART_BLACK)},
         {box(-9.1, -2.55, 2.85, -8.4, 2.55, 3.15, ART_CAR, true)},
         {}},
        {{box(-7.4, -0.25, 0.3, -7.0, 0.25, 0.5, ART_KERB_RED)}, {}, {}},
        {{taper({-6.0, -0.6, 0.6, 0.4, 1.2}, {-3, -1.0, 1.0, 0.4, 2.3}, ART_CAR, true)},
         {box(-3.35, -0.3, 2.3, -3.0, 0.3, 2.65, ART_BLACK)},
         {}},
        {{box(-7.0, -0.95, 0.3, -6.0, 0.95, 0.4, ART_BLACK)}, {}, {}},
    };
}

// The solids of a part's first node where they stand on the car.
std::vector<Solid> placedFirst(const CarPart& p) {
    std::vector<Solid> out;
    for (const Solid& s : p.first) out.push_back(moved(s, p.at));
    return out;
}

// The intact solids of a part's list as one node, ordered among themselves.
int32_t partNode(DlBuilder& b, const std::vector<Solid>& solids) {
    if (solids.empty()) return b.end();
    std::vector<Leaf> leaves;
    for (const Solid& s : solids) leaves.push_back(solidLeaf(b, s));
    return bspTree(b, leaves);
}

int32_t lowestOf(const std::vector<Solid>& solids) {
    int32_t z = INT32_MAX;
    for (const Solid& s : solids)
        for (const Point& p : s.points) z = std::min(z, p.z);
    return z;
}

std::vector<Solid> squashedAll(const std::vector<Solid>& solids, int32_t eighths) {
    std::vector<Solid> out;
    const int32_t lowest = lowestOf(solids);
    for (const Solid& s : solids) out.push_back(squashed(s, lowest, eighths));
    return out;
}

std::vector<Solid> joined(const std::vector<Solid>& a, const std::vector<Solid>& b) {
    std::vector<Solid> all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

// A wheel of the game's wheel set. The rim's shade tells the speed bands
// apart, the hub the tyre makers; the walls are a shade off the body's own
// wheels, so a picture shows which are drawn.
Solid wheelSetWheel(bool rear, int32_t band, int32_t maker) {
    return wheel(rear ? kRearWheel : kFrontWheel, ART_ASPHALT + 1, ART_CONCRETE + 6 - 2 * band,
                 maker ? ART_YELLOW : ART_CONCRETE + 1);
}

// The car body with the wheels of parts 0-3 in its wheel nodes.
ObjectFile carBody(const std::vector<CarPart>& parts) {
    DlBuilder b;
    std::vector<Leaf> leaves;
    std::vector<int32_t> items;
    // Items 0-3: the wheels, placed so that the game can fit the wheels of
    // the speed band; their uprights stay with the body.
    for (size_t i = 0; i < 4; ++i) {
        const CarPart& p = parts[i];
        items.push_back(b.place(p.at.x, p.at.y, p.at.z, 0, 0, 0, emit(b, p.first[0])));
        leaves.push_back(placedLeaf(items.back(), placedFirst(p)));
        for (const Solid& s : p.second) leaves.push_back(solidLeaf(b, s));
    }
    // Item 4: the driver.
    items.push_back(b.place(kHelmetAt.x, kHelmetAt.y, kHelmetAt.z, 0, 0, 0, emit(b, helmet())));
    leaves.push_back(placedLeaf(items.back(), {moved(helmet(), kHelmetAt)}));
    for (const Solid& s : {tub(), sidepod(), mirrored(sidepod())}) leaves.push_back(solidLeaf(b, s));
    for (size_t i = 4; i < parts.size(); ++i)
        for (const Solid& s : joined(parts[i].first, parts[i].second)) leaves.push_back(solidLeaf(b, s));
    return b.file(b.items(bspTree(b, leaves), items));
}

} // namespace

ObjectFile artCarWheel(bool rear, int32_t band, int32_t maker) {
    DlBuilder b;
    return b.file(emit(b, wheelSetWheel(rear, band, maker)));
}

ObjectFile artCarBody() { return carBody(carParts()); }

ObjectFile artCarBodyOnWheels(int32_t band, int32_t maker) {
    std::vector<CarPart> parts = carParts();
    for (int k = 0; k < 4; ++k) parts[size_t(k)].first = {wheelSetWheel(k >= 2, band, maker)};
    return carBody(parts);
}

ObjectFile artCarDamagedBody() {
    DlBuilder b;
    std::vector<Leaf> leaves;
    for (const Solid& s : {tub(), sidepod(), mirrored(sidepod())}) leaves.push_back(solidLeaf(b, s));
    std::vector<int32_t> items;
    for (const CarPart& p : carParts()) {
        items.push_back(b.place(p.at.x, p.at.y, p.at.z, 0, 0, 0, partNode(b, p.first)));
        leaves.push_back(placedLeaf(items.back(), placedFirst(p)));
        items.push_back(b.place(0, 0, 0, 0, 0, 0, partNode(b, p.second)));
        if (!p.second.empty()) leaves.push_back(placedLeaf(items.back(), p.second));
    }
    items.push_back(b.place(kHelmetAt.x, kHelmetAt.y, kHelmetAt.z, 0, 0, 0, emit(b, helmet())));
    leaves.push_back(placedLeaf(items.back(), {moved(helmet(), kHelmetAt)}));
    return b.file(b.items(bspTree(b, leaves), items));
}

namespace {

// The box round each solid, in feet.
std::vector<ArtCarBox> boxesRound(const std::vector<Solid>& solids) {
    std::vector<ArtCarBox> boxes;
    for (const Solid& s : solids) {
        Point lo = s.points[0], hi = s.points[0];
        for (const Point& p : s.points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        boxes.push_back({lo.x / kFoot, lo.y / kFoot, lo.z / kFoot, hi.x / kFoot, hi.y / kFoot,
                         hi.z / kFoot, s.painted, s.faces[0].colour});
    }
    return boxes;
}

} // namespace

std::vector<ArtCarBox> artCarBoxes() {
    std::vector<Solid> solids = {tub(), sidepod(), mirrored(sidepod()), moved(helmet(), kHelmetAt)};
    for (const CarPart& p : carParts()) solids = joined(solids, joined(placedFirst(p), p.second));
    return boxesRound(solids);
}

ObjectFile artCarPieces() {
    DlBuilder b;
    std::vector<int32_t> items;
    for (const CarPart& p : carParts()) {
        items.push_back(b.place(0, 0, 0, 0, 0, 0, partNode(b, squashedAll(p.first, 5)))); // dented
        items.push_back(b.place(0, 0, 0, 0, 0, 0, partNode(b, squashedAll(p.first, 2)))); // crushed
    }
    return b.file(b.items(b.end(), items));
}

std::vector<NamedTexture> artCarPaints() {
    std::vector<NamedTexture> paints;
    const std::vector<MkdataDriverCar> cars = mkdataDriverCars();
    for (size_t i = 0; i < cars.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        paints.push_back({"CAR" + std::string(n.size() < 2 ? "0" : "") + n,
                          artCarPaint(cars[i].team, cars[i].number)});
    }
    return paints;
}

ObjectFile artCarSet() {
    DlBuilder b;
    const std::vector<NamedTexture> paints = artCarPaints();
    const std::vector<MkdataDriverCar> drivers = mkdataDriverCars();
    std::vector<int32_t> cars = {b.group({DlBuilder::subObject(1)})}; // the pace car, its own
    std::vector<std::string> names;
    for (size_t i = 0; i < paints.size(); ++i) {
        cars.push_back(b.texture(int32_t(i), artTeamColour(drivers[i].team) + 2,
                                 DlBuilder::subObject(0)));
        names.push_back(paints[i].name);
    }
    return b.file(b.items(b.end(), cars), names, {}, {"ROADCAR", "PACECAR"});
}

namespace {

// The pace car: a closed road car in silver with a red stripe, glass all
// round the cabin, a light bar on the roof and four wheels under its
// fenders. Its wheels stand where the car's own placements put them; the
// game fits the wheel set's models there.
constexpr double kPaceFrontX = 4.6, kPaceRearX = -4.4, kPaceFrontY = 2.45, kPaceRearY = 2.35;
constexpr int32_t kPaceSilver = ART_CONCRETE + 3, kPaceGlass = ART_ASPHALT + 2;

// Faces shaded as the painted solids are (bottom darkest, top lightest).
Solid paceShaded(Solid s) {
    const int32_t shade[6] = {2, 2, 1, 1, 3, 0};
    for (size_t f = 0; f < s.faces.size(); ++f) s.faces[f].colour = kPaceSilver + shade[f];
    return s;
}

Solid paceBox(double x0, double y0, double z0, double x1, double y1, double z1) {
    return paceShaded(box(x0, y0, z0, x1, y1, z1, kPaceSilver));
}

// A decal on the face of a box at x (front or back), between y0..y1 and z0..z1.
Decal endDecal(int32_t colour, double x, double y0, double y1, double z0, double z1) {
    return {colour, {body(x, y0, z1), body(x, y1, z1), body(x, y1, z0), body(x, y0, z0)}};
}

// The body's solids on one side of the centre line (the left; the right is
// its mirror).
std::vector<Solid> paceSide() {
    Solid frontCorner = paceBox(6.0, 1.6, 0.7, 7.9, 3.05, 3.1);
    frontCorner.faces[0].decals.push_back(endDecal(ART_YELLOW, 7.9, 1.9, 2.8, 2.35, 2.8));
    Solid rearCorner = paceBox(-7.6, 1.6, 0.7, -5.9, 3.05, 3.1);
    rearCorner.faces[1].decals.push_back(endDecal(ART_KERB_RED, -7.6, 1.9, 2.8, 2.3, 2.8));
    return {
        paceBox(-2.9, 1.6, 0.7, 3.2, 3.05, 3.1), // sill and doors
        frontCorner,
        rearCorner,
        paceBox(3.2, 1.6, 2.65, 6.0, 3.05, 3.1),  // front fender
        paceBox(-5.9, 1.6, 2.85, -2.9, 3.05, 3.1), // rear fender
    };
}

std::vector<Solid> paceBody() {
    // The middle, from bumper to bumper between the wheels, its stripe on
    // the bonnet and the boot lid, the grille in front.
    Solid core = paceBox(-7.6, -1.6, 0.7, 7.9, 1.6, 3.1);
    const auto top = [](double x, double y) { return body(x, y, 3.1); };
    for (const auto& [x0, x1] : {std::pair{3.4, 7.9}, std::pair{-7.6, -4.6}})
        core.faces[4].decals.push_back({ART_KERB_RED, {top(x0, 0.45), top(x1, 0.45), top(x1, -0.45), top(x0, -0.45)}});
    core.faces[0].decals.push_back(endDecal(ART_BLACK, 7.9, -1.3, 1.3, 1.4, 2.3));
    // The cabin: a roof over side windows, the windscreen and the rear window.
    Solid cabin = paceBox(-2.4, -2.6, 3.1, 1.0, 2.6, 4.4);
    for (const int side : {2, 3}) {
        const double y = side == 2 ? 2.6 : -2.6;
        cabin.faces[size_t(side)].decals.push_back(
            {kPaceGlass, {body(-2.2, y, 4.2), body(0.8, y, 4.2), body(0.8, y, 3.3), body(-2.2, y, 3.3)}});
    }
    cabin.faces[4].decals.push_back({ART_KERB_RED, {body(-2.4, 0.45, 4.4), body(1.0, 0.45, 4.4),
                                                    body(1.0, -0.45, 4.4), body(-2.4, -0.45, 4.4)}});
    std::vector<Solid> solids = {
        core,
        cabin,
        taper({1.0, -2.6, 2.6, 3.1, 4.4}, {3.4, -2.6, 2.6, 3.1, 3.2}, kPaceGlass, false),   // windscreen
        taper({-4.6, -2.6, 2.6, 3.1, 3.2}, {-2.4, -2.6, 2.6, 3.1, 4.4}, kPaceGlass, false), // rear window
        box(-0.9, 0.05, 4.4, -0.3, 1.9, 4.7, ART_KERB_RED), // the light bar: red left, blue right
        box(-0.9, -1.9, 4.4, -0.3, -0.05, 4.7, ART_SKY + 2),
    };
    for (const Solid& s : paceSide()) {
        solids.push_back(s);
        solids.push_back(mirrored(s));
    }
    return solids;
}

// Wheel w of the pace car (left front, right front, left rear, right rear)
// and where it stands.
Solid paceWheel(int w) {
    return wheel(w >= 2 ? kRearWheel : kFrontWheel, ART_TYRE, ART_CONCRETE + 5, ART_CONCRETE + 1);
}
Point paceWheelAt(int w) {
    const bool rear = w >= 2;
    const double y = (w % 2 ? -1 : 1) * (rear ? kPaceRearY : kPaceFrontY);
    return {feet(rear ? kPaceRearX : kPaceFrontX, y, 0).x, feet(0, y, 0).y, wheelAt(w).z};
}

} // namespace

ObjectFile artPaceCar() {
    DlBuilder b;
    std::vector<Leaf> leaves;
    std::vector<int32_t> items;
    // Items 0-3: left front, right front, left rear, right rear.
    for (int w = 0; w < 4; ++w) {
        const Point at = paceWheelAt(w);
        const Solid own = paceWheel(w);
        items.push_back(b.place(at.x, at.y, at.z, 0, 0, 0, emit(b, own)));
        leaves.push_back(placedLeaf(items.back(), {moved(own, at)}));
    }
    for (const Solid& s : paceBody()) leaves.push_back(solidLeaf(b, s));
    return b.file(b.items(bspTree(b, leaves), items));
}

std::vector<ArtCarBox> artPaceCarBoxes() {
    std::vector<Solid> solids = paceBody();
    for (int w = 0; w < 4; ++w) solids.push_back(moved(paceWheel(w), paceWheelAt(w)));
    return boxesRound(solids);
}
