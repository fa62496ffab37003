// COLLIDE - every car has a hexagonal collision body of six contact points.
// A wall resolve finds the points that crossed a wall of the section under
// them since the previous pose, pushes the body back along the crossed
// walls' normals and relaxes the pose three quarters of the way, at most 11
// times; a wall that begins or ends inside the hull (between two points)
// pushes it back along the track. The car-to-car pass walks the road ring
// around each car of the collision list (the player's car, then the wrecks)
// and sweeps each pair over the tick, answering every crossing of a point
// through the other hull with an impulse and its turn; each pair once a
// tick, at most 31. Point positions are mapped to the track by distance and
// lateral alone.
#include "sim/collide.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "sim/damage.h"
#include "sim/physics.h"
#include "sim/racelink.h"
#include "sim/raceservices.h"
#include "sim/tracklist.h"
#include "sim/wreck.h"
#include "support/fxmath.h"
#include "support/wrap.h"

const BodyPointRest kBodyTemplate[kBodyPoints] = {
    {50445, 19700, -7735},  {57171, 0, -5898},    {50445, -19700, -7735},
    {-36500, -19700, -2253}, {-36500, 0, -2253}, {-36500, 19700, -2253},
};

namespace {

constexpr int kMaxResolvePasses = 11;
constexpr int32_t kContactMargin = 50;
// A point far beyond a wall (a car put down outside) is answered as this
// deep, which keeps the impulse products inside 64 bits.
constexpr int32_t kMaxPenetration = 1 << 24;
constexpr int32_t kQuarterTurn = 0x40000000;
constexpr int32_t kSteepLow = 0x10000000, kSteepHigh = 0x70000000;
constexpr int32_t kSteepTurn = 306783378;
constexpr int32_t kHeavyWallImpulse = 515040;
constexpr int32_t kBodyPushLimit = 900000;
constexpr int32_t kLateralReach = 107000;
constexpr int32_t kClosingReach = 190000;
constexpr int32_t kHeavyCarImpulse = 11000;
constexpr int32_t kWreckYawRate = 47721858; // 4 degrees a tick
constexpr int32_t kWreckSlide = 178956971;   // 15 degrees off the direction of travel
constexpr int32_t kWreckSlowSpeed = 586;     // 1 mph
constexpr int32_t kWreckSlowChecks = 30;

struct CollideState {
    std::array<CollisionBody, kCarSlots> bodies{};
    int32_t largestImpulse = 0; // of the current wall resolve
    TrackPosition impact{};     // of the largest impulse of the current contact
    CrashSound sound{CrashEffect::None, 0};
    std::array<std::pair<const CarRecord*, const CarRecord*>, kMaxCarPairs> pairs{};
    int pairCount = 0;
    int32_t suspend = 0;
    std::array<int32_t, kCarSlots> wreckChecks{}; // carShouldWreck's calls since the car was wrecked
    int32_t playerContacts = 0; // ticks the player's car touched another car
};
CollideState cs;

// On the joining machine of a two-player race only its own car's wall
// contacts make effects and damage; the host reports the others.
bool othersCarOnJoiner(const CarRecord* car) {
    return raceLink().netRole() == NetRole::Joiner && car != raceRoots().player;
}

int32_t mul30(int64_t v, int32_t f) { return static_cast<int32_t>(std::clamp<int64_t>(v * f >> 30, INT32_MIN, INT32_MAX)); }
int32_t sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int32_t wrappedDist(int32_t d) { return trackWrap(d); }

// The point's track position with the body at (distance, lateral, heading).
TrackPosition pointAt(int32_t distance, int32_t lateral, int32_t heading, int32_t x, int32_t y) {
    const auto h = static_cast<BinaryAngle>(heading);
    const int32_t c = fxCos(h), s = fxSin(h);
    TrackPosition p{};
    p.distance = wrappedDist(wrapAdd(distance, sat((int64_t{x} * c - int64_t{y} * s) >> 30)));
    p.lateral = wrapAdd(lateral, sat((int64_t{x} * s + int64_t{y} * c) >> 30));
    return p;
}

void locate(ContactPoint& pt, const TrackPosition& pos, bool current) {
    (current ? pt.cur : pt.prev) = pos;
    (current ? pt.curQuery : pt.prevQuery) = collLocateBoundaries(pos.distance, pos.lateral);
}

// Keeps the two deepest contacts.
void noteDeepest(ContactPoint& pt, ContactPoint* found[2]) {
    if (found[0] == &pt || found[1] == &pt) {
        if (found[1] == &pt && pt.penetration > found[0]->penetration) std::swap(found[0], found[1]);
        return;
    }
    if (!found[0] || pt.penetration > found[0]->penetration) {
        found[1] = found[0];
        found[0] = &pt;
    } else if (!found[1] || pt.penetration > found[1]->penetration) {
        found[1] = &pt;
    }
}

// Where a wall contact is seen: on the crossed wall, 12000 off it toward
// the track (the side the point came from); at a corner, the point itself.
TrackPosition impactAt(const ContactPoint& pt) {
    constexpr int32_t kImpactInset = 12000;
    TrackPosition at = pt.cur;
    if (pt.kind == 0) at.lateral = wrapAdd(pt.curQuery.above, kImpactInset);
    if (pt.kind == 1) at.lateral = wrapSub(pt.curQuery.below, kImpactInset);
    return at;
}

int32_t detect(CollisionBody& body, ContactPoint* found[2]) {
    found[0] = found[1] = nullptr;
    int n = 0;
    for (ContactPoint& pt : body.points) {
        locate(pt, pointAt(body.distance, body.lateral, body.heading, pt.scratchX, pt.scratchY), true);
        const WallQuery& q = pt.curQuery;
        const WallQuery& was = pt.prevQuery;
        const bool crossed = q.countAbove != was.countAbove && q.countBelow != was.countBelow;
        pt.penetration = 0;
        if (q.countAbove + q.countBelow == 0) continue; // a section without walls
        if (!(q.countAbove == 0 || q.countBelow == 0 || crossed)) continue;
        if (q.countAbove == 0 || (q.countBelow > 0 && q.countBelow >= was.countBelow)) {
            pt.kind = 1;
            pt.penetration = mul30(int64_t{pt.cur.lateral} - q.below, fxSin(static_cast<BinaryAngle>(q.normalBelow))) +
                             kContactMargin;
        } else {
            pt.kind = 0;
            pt.penetration = mul30(int64_t{q.above} - pt.cur.lateral, -fxSin(static_cast<BinaryAngle>(q.normalAbove))) +
                             kContactMargin;
        }
        if (pt.penetration <= 0) continue;
        pt.penetration = std::min(pt.penetration, kMaxPenetration);
        ++n;
        noteDeepest(pt, found);
    }
    return n;
}

void respond(CollisionBody& body, ContactPoint& pt, int32_t a, int32_t impulse, CarRecord* car, int index) {
    if (impulse > cs.largestImpulse) {
        cs.largestImpulse = impulse;
        cs.impact = impactAt(pt);
    }
    const uint32_t mag = wrapAbs(a);
    if (mag > static_cast<uint32_t>(kSteepLow) && mag < static_cast<uint32_t>(kSteepHigh)) {
        const bool forward = trackDistDiff(pt.prev.distance, pt.cur.distance) > 0;
        const bool away = forward == (a > 0);
        a = away ? wrapAdd(a, kSteepTurn) : wrapSub(a, kSteepTurn);
    }
    if (car && !othersCarOnJoiner(car)) {
        const auto w = static_cast<BinaryAngle>(wrapAdd(a, body.worldHeading));
        const int32_t ia = sat((int64_t{impulse} * fxCos(w) >> 30) * 256 / kBodyMass);
        const int32_t ib = sat((int64_t{impulse} * fxSin(w) >> 30) * 256 / kBodyMass);
        dmgPointHit(car, index, impulse >= kHeavyWallImpulse, ia, ib);
    }
    const auto rel = static_cast<BinaryAngle>(wrapSub(a, body.heading));
    const int64_t bx = int64_t{impulse} * fxCos(rel) >> 30;
    const int64_t by = int64_t{impulse} * fxSin(rel) >> 30;
    int64_t ox = int64_t{body.mass} * (pt.scratchX - pt.x) / 256;
    int64_t oy = int64_t{body.mass} * (pt.scratchY - pt.y) / 256;
    if (std::llabs(bx) < std::llabs(ox)) ox = bx;
    if (std::llabs(by) < std::llabs(oy)) oy = by;
    int64_t rx = bx - ox, ry = by - oy;
    if (std::llabs(rx) > kBodyPushLimit) {
        const int64_t lim = rx > 0 ? kBodyPushLimit : -kBodyPushLimit;
        ry = ry * lim / rx;
        rx = lim;
    }
    if (std::llabs(ry) > kBodyPushLimit) {
        const int64_t lim = ry > 0 ? kBodyPushLimit : -kBodyPushLimit;
        rx = rx * lim / ry;
        ry = lim;
    }
    body.resolvedHeading = wrapAdd(body.resolvedHeading, sat((ry * pt.scratchX - rx * pt.scratchY) / body.inertia));
    const auto ua = static_cast<BinaryAngle>(a);
    const int32_t c = fxCos(ua), s = fxSin(ua);
    body.resolvedDistance =
        wrapAdd(body.resolvedDistance, sat((int64_t{impulse} * c >> 30) * 256 / body.mass + (c >= 0 ? 1 : -1)));
    body.resolvedLateral =
        wrapAdd(body.resolvedLateral, sat((int64_t{impulse} * s >> 30) * 256 / body.mass + (s >= 0 ? 1 : -1)));
}

int32_t threeQuarters(int32_t from, int32_t to) { return wrapAdd(from, sat(int64_t{wrapSub(to, from)} * 3 / 4)); }

void relax(CollisionBody& body) {
    body.heading = threeQuarters(body.heading, body.resolvedHeading);
    body.distance = wrappedDist(wrapAdd(body.distance, sat(int64_t{trackDistDiff(body.distance, body.resolvedDistance)} * 3 / 4)));
    body.lateral = threeQuarters(body.lateral, body.resolvedLateral);
    body.distChange = trackDistDiff(body.prevDistance, body.distance);
}

// True when track position (distance, lateral) lies inside the hull the
// points make at the current pose (clockwise: inside is right of each edge).
bool insideHull(const CollisionBody& body, int32_t distance, int32_t lateral) {
    for (int i = 0; i < kBodyPoints; ++i) {
        const TrackPosition& a = body.points[i].cur;
        const TrackPosition& b = body.points[(i + 1) % kBodyPoints].cur;
        const int64_t ex = trackDistDiff(a.distance, b.distance), ey = int64_t{b.lateral} - a.lateral;
        const int64_t wx = trackDistDiff(a.distance, distance), wy = int64_t{lateral} - a.lateral;
        if (ex * wy - ey * wx >= 0) return false;
    }
    return true;
}

// Corner contacts, when no point is beyond a wall: a wall that begins or
// ends at a section boundary between two neighbouring hull points, its end
// inside the hull. The nearer of the two points takes the contact, as deep
// as it lies past the boundary.
int edgeCross(CollisionBody& body, ContactPoint* found[2]) {
    const int sections = trackSectionCount();
    int n = 0;
    for (int i = 0; i < kBodyPoints; ++i) {
        ContactPoint* ends[2] = {&body.points[i], &body.points[(i + 1) % kBodyPoints]};
        const WallQuery& qa = ends[0]->curQuery;
        const WallQuery& qb = ends[1]->curQuery;
        if (qa.countAbove == qb.countAbove && qa.countBelow == qb.countBelow && qa.above == qb.above &&
            qa.below == qb.below)
            continue;
        int sa = trackSectionAt(ends[0]->cur.distance), sb = trackSectionAt(ends[1]->cur.distance);
        if (sa == sb) continue;
        if ((sa + 1) % sections != sb) std::swap(sa, sb);
        if ((sa + 1) % sections != sb) continue; // more than one boundary apart
        const TrackSection& before = trackSection(sa);
        const TrackSection& after = trackSection(sb);
        const int32_t boundary = after.start;
        // Walls ending at the boundary (the wall lies behind it) and walls
        // beginning there (ahead of it); a wall that goes on is no end.
        for (int ahead = 0; ahead < 2; ++ahead) {
            const TrackSection& own = ahead ? after : before;
            const TrackSection& other = ahead ? before : after;
            for (const TrackWall& w : own.walls) {
                const int32_t at = ahead ? w.startLateral : w.endLateral;
                const bool goesOn = std::any_of(other.walls.begin(), other.walls.end(), [&](const TrackWall& o) {
                    return (ahead ? o.endLateral : o.startLateral) == at;
                });
                if (goesOn || !insideHull(body, boundary, at)) continue;
                const auto far = [&](const ContactPoint* p) {
                    return std::llabs(trackDistDiff(boundary, p->cur.distance)) + std::llabs(int64_t{p->cur.lateral} - at);
                };
                ContactPoint& pt = *(far(ends[0]) <= far(ends[1]) ? ends[0] : ends[1]);
                const int32_t past = trackDistDiff(boundary, pt.cur.distance);
                const int32_t depth = sat(int64_t{ahead ? past : -past} + kContactMargin);
                if (depth <= 0 || (pt.penetration > 0 && pt.penetration >= depth)) continue;
                const bool above = at > body.lateral;
                const int32_t normal = collWallNormal(w, own.length, above);
                pt.kind = above ? (ahead ? 2 : 4) : (ahead ? 3 : 5);
                const bool turnBack = pt.kind == 2 || pt.kind == 5;
                pt.cornerPush = turnBack ? wrapSub(normal, kQuarterTurn) : wrapAdd(normal, kQuarterTurn);
                if (pt.penetration <= 0) ++n;
                pt.penetration = std::min(depth, kMaxPenetration);
                noteDeepest(pt, found);
            }
        }
    }
    return n;
}

bool resolveStep(CollisionBody& body, CarRecord* car) {
    ContactPoint* found[2];
    if (detect(body, found) == 0 && edgeCross(body, found) == 0) return false;
    const int32_t d = found[0]->penetration;
    const int32_t b = found[1] ? found[1]->penetration : 0;
    const int64_t e = (int64_t{d} + b) / (b > 0 ? 2 : 1);
    const int64_t f = body.mass * e / 256;
    for (ContactPoint* pt : found) {
        if (!pt) continue;
        int32_t push = pt->cornerPush;
        if (pt->kind < 2) push = wrapAdd(pt->kind == 0 ? pt->curQuery.normalAbove : pt->curQuery.normalBelow, INT32_MIN);
        const int32_t impulse = sat(f * pt->penetration / e);
        respond(body, *pt, push, impulse, car, static_cast<int>(pt - body.points));
    }
    relax(body);
    return true;
}

// True when both places see the same walls with the lateral at least the
// body's size from each: no point can reach a wall.
bool clearOfWalls(const CollisionBody& body) {
    const WallQuery q0 = collLocateBoundaries(wrappedDist(wrapSub(body.distance, body.size)), body.lateral);
    const WallQuery q1 = collLocateBoundaries(wrappedDist(wrapAdd(body.distance, body.size)), body.lateral);
    if (q0.countAbove != q1.countAbove || q0.countBelow != q1.countBelow) return false;
    for (const WallQuery& q : {q0, q1}) {
        if (q.countAbove == 0 || q.countBelow == 0) return false;
        if (int64_t{q.above} - body.lateral < body.size || int64_t{body.lateral} - q.below < body.size) return false;
    }
    return true;
}

}  // namespace

WallQuery collLocateBoundaries(int32_t distance, int32_t lateral) {
    WallQuery q{kNoWallAbove, kNoWallBelow, 0, 0, -kQuarterTurn, kQuarterTurn};
    if (trackSectionCount() == 0) return q;
    const TrackSection& s = trackSection(trackSectionAt(distance));
    const int64_t along = std::clamp<int64_t>(trackDistDiff(s.start, distance), 0, s.length);
    for (const TrackWall& w : s.walls) {
        const int32_t at = sat(w.startLateral + (int64_t{w.endLateral} - w.startLateral) * along / s.length);
        if (at > lateral) {
            if (q.countAbove++ == 0 || at < q.above) {
                q.above = at;
                q.normalAbove = collWallNormal(w, s.length, true);
            }
        } else {
            if (q.countBelow++ == 0 || at > q.below) {
                q.below = at;
                q.normalBelow = collWallNormal(w, s.length, false);
            }
        }
    }
    return q;
}

int32_t collWallNormal(const TrackWall& w, int32_t length, bool above) {
    const auto slope = static_cast<int32_t>(fxAtan2(length, wrapSub(w.endLateral, w.startLateral)));
    return above ? wrapSub(slope, kQuarterTurn) : wrapAdd(slope, kQuarterTurn);
}

CollisionBody collMakeBody() {
    CollisionBody b{};
    b.mass = kBodyMass;
    b.inertia = kBodyInertia;
    int32_t reach = 0;
    for (int i = 0; i < kBodyPoints; ++i) {
        ContactPoint& p = b.points[i];
        p.rest = kBodyTemplate[i];
        reach = std::max(reach, fxHypot(p.rest.x, p.rest.y));
    }
    b.size = 2 * reach;
    collRestoreShape(b);
    return b;
}

void collBodyReset(CollisionBody& b, int32_t distance, int32_t lateral, int32_t worldHeading, int32_t heading) {
    b.distance = b.prevDistance = b.resolvedDistance = distance;
    b.lateral = b.prevLateral = b.resolvedLateral = lateral;
    b.worldHeading = b.prevWorldHeading = worldHeading;
    b.heading = b.prevHeading = b.resolvedHeading = heading;
    b.distChange = b.worldHeadingChange = 0;
}

void collBodyMove(CollisionBody& b, int32_t distance, int32_t lateral, int32_t worldHeading, int32_t heading) {
    b.prevDistance = b.distance;
    b.prevLateral = b.lateral;
    b.prevWorldHeading = b.worldHeading;
    b.prevHeading = b.heading;
    b.distance = distance;
    b.lateral = lateral;
    b.worldHeading = worldHeading;
    b.heading = heading;
    b.distChange = trackDistDiff(b.prevDistance, distance);
    b.worldHeadingChange = wrapSub(worldHeading, b.prevWorldHeading);
}

void collRestoreShape(CollisionBody& b) {
    for (ContactPoint& p : b.points) {
        p.x = p.scratchX = p.rest.x;
        p.y = p.scratchY = p.rest.y;
    }
}

void collSettleShape(CollisionBody& b) {
    for (ContactPoint& p : b.points) {
        p.x = p.scratchX;
        p.y = p.scratchY;
    }
}

bool resolveWallCollision(CollisionBody& body, CarRecord* car) {
    cs.sound = {CrashEffect::None, 0};
    if (clearOfWalls(body)) return false;
    cs.largestImpulse = 0;
    for (ContactPoint& pt : body.points) {
        locate(pt, pointAt(body.prevDistance, body.prevLateral, body.prevHeading, pt.x, pt.y), false);
        pt.scratchX = pt.x;
        pt.scratchY = pt.y;
    }
    body.resolvedDistance = body.distance;
    body.resolvedLateral = body.lateral;
    body.resolvedHeading = body.heading;
    bool contact = false;
    for (int pass = 0; pass < kMaxResolvePasses && resolveStep(body, car); ++pass) contact = true;
    collSettleShape(body);
    if (!contact) return false;
    if (othersCarOnJoiner(car)) return true;
    cs.sound = collWallEffect(body.distChange, wrapSub(body.lateral, body.prevLateral), cs.largestImpulse);
    if (cs.sound.effect == CrashEffect::Flames) raceServices().cameras->effectSpawnFlame(cs.impact.distance, cs.impact.lateral);
    if (cs.sound.effect == CrashEffect::Sparks) raceServices().cameras->effectSpawnSparks(cs.impact.distance, cs.impact.lateral);
    return true;
}

CrashSound collLastWallSound() { return cs.sound; }
TrackPosition collImpactPoint() { return cs.impact; }

CrashSound collWallEffect(int32_t distChange, int32_t latChange, int32_t impulse) {
    const int64_t moved = int64_t{std::abs(int64_t{distChange})} + std::abs(int64_t{latChange});
    if (moved < 5860 || impulse < 2500) return {CrashEffect::None, 0};
    if (std::abs(int64_t{distChange}) >= 14650 && impulse >= 10000) {
        if (impulse >= 125000) return {CrashEffect::Flames, 127};
        return {CrashEffect::Sparks, std::min(127, impulse / 984)};
    }
    return {CrashEffect::Sound, std::min(127, impulse / 984)};
}

int32_t collCrashVolume(int32_t impulse) {
    if (impulse < 7001) return 55;
    if (impulse < 11001) return (impulse + 6000) / 200;
    if (impulse < 22001) return 122;
    return 127;
}

CollisionBody* collBodyOf(const CarRecord& car) {
    if (car.index < 0 || car.index >= kCarSlots) return nullptr;
    CollisionBody& body = cs.bodies[static_cast<size_t>(car.index)];
    if (body.mass == 0) body = collMakeBody();
    return &body;
}

bool collResolveMotion(CarRecord& car, const WorldMotion& to, WorldMotion* resolved) {
    CollisionBody* found = collBodyOf(car);
    if (trackSectionCount() == 0 || !found) return false;
    CollisionBody& body = *found;
    WorldPose pose{};
    trackToWorld(&pose, car.distance, car.lateral);
    collBodyReset(body, car.distance, car.lateral, wrapAdd(pose.heading, car.heading), car.heading);
    collBodyMove(body, to.distance, to.lateral, wrapAdd(pose.heading, to.heading), to.heading);
    if (!resolveWallCollision(body, &car)) return false;
    *resolved = to;
    resolved->distance = body.distance;
    resolved->lateral = body.lateral;
    resolved->heading = body.heading;
    resolved->distStep = wrapAdd(to.distStep, trackDistDiff(to.distance, body.distance));
    resolved->yawStep = wrapAdd(to.yawStep, wrapSub(body.heading, to.heading));
    if (to.distStep > 0 && resolved->distStep < to.distStep)
        resolved->speed = sat(int64_t{to.speed} * std::max(0, resolved->distStep) / to.distStep);
    return true;
}

// --- Car to car ------------------------------------------------------------

void collPairsClear() { cs.pairCount = 0; }
int collPairCount() { return cs.pairCount; }

bool collPairTested(const CarRecord* a, const CarRecord* b) {
    for (int i = 0; i < cs.pairCount; ++i) {
        const auto& p = cs.pairs[static_cast<size_t>(i)];
        if ((p.first == a && p.second == b) || (p.first == b && p.second == a)) return true;
    }
    if (cs.pairCount > kMaxCarPairs - 1) return true;
    cs.pairs[static_cast<size_t>(cs.pairCount++)] = {a, b};
    return false;
}

void collSuspendCarCollisions(int32_t ticks) { cs.suspend = std::max(0, ticks); }

namespace {

// The car-to-car sweep works in a flat frame at the first car's place at
// the start of the tick: x along the track, y across it. Times and unit
// normals are 2.30 fixed point.
constexpr int64_t kTimeOne = int64_t{1} << 30;
constexpr int kSweepPasses = 6;
constexpr int64_t kRadian = 683565275; // binary angle units in one radian
// The impulse against the two cars' equal masses: D = kImpulseMass x e x -vn
// / (2 kImpulseMass + kImpulseMass x the two lever terms).
constexpr int64_t kImpulseMass = 19012;
constexpr int64_t kBounce = 0x42000000; // 1.03125
constexpr int64_t kImpulseFloor = 800;
// The yaw a unit of impulse at a unit of lever gives is 256 / 231 binary
// angle units; a large moment turns the car by the cap instead.
constexpr int64_t kYawPerMoment = 256, kYawMomentDiv = 231;
constexpr int64_t kYawCapMoment = 14783;
constexpr int32_t kYawCap = 968765625;
constexpr int32_t kFlameCarImpulse = 22000;

struct Mover {
    CarRecord* car;
    const CollisionBody* body;
    int64_t x, y;  // the car's position
    int32_t heading;
    int64_t vx, vy; // over a whole tick
    int32_t yaw;
    int32_t bankCos;
    int64_t px[kBodyPoints], py[kBodyPoints]; // point offsets from the position
};

void placePoints(Mover& m) {
    const auto h = static_cast<BinaryAngle>(m.heading);
    const int64_t c = fxCos(h), s = fxSin(h);
    for (int i = 0; i < kBodyPoints; ++i) {
        const int64_t lx = m.body ? m.body->points[i].x : kBodyTemplate[i].x;
        const int64_t ly = int64_t{m.body ? m.body->points[i].y : kBodyTemplate[i].y} * m.bankCos >> 30;
        m.px[i] = (lx * c - ly * s) >> 30;
        m.py[i] = (lx * s + ly * c) >> 30;
    }
}

Mover makeMover(CarRecord* car, int64_t x) {
    Mover m{};
    m.car = car;
    m.body = collBodyOf(*car);
    m.x = x;
    m.y = car->lateral;
    m.heading = car->heading;
    m.vx = car->prevSpeed;
    m.vy = int64_t{car->prevLateralStep} + car->lateralAccel / 2;
    m.yaw = car->prevYawStep;
    m.bankCos = fxCos(static_cast<BinaryAngle>(car->pose.bank));
    placePoints(m);
    return m;
}

// The motion over a whole tick of the car's point at offset (rx, ry).
void pointMotion(const Mover& m, int64_t rx, int64_t ry, int64_t* vx, int64_t* vy) {
    *vx = m.vx - int64_t{m.yaw} * ry / kRadian;
    *vy = m.vy + int64_t{m.yaw} * rx / kRadian;
}

void advance(Mover& m, int64_t t) {
    m.x += m.vx * t >> 30;
    m.y += m.vy * t >> 30;
    m.heading = wrapAdd(m.heading, static_cast<int32_t>(int64_t{m.yaw} * t >> 30));
    placePoints(m);
}

// The earliest crossing of a point of one car through a hull edge of the
// other, inward, within a whole tick of their relative motion.
struct Crossing {
    int64_t time = kTimeOne + 1;
    int side = 0, point = 0, edge = 0;
    int64_t mx = 0, my = 0; // the point's motion relative to the other car
};

Crossing earliestCrossing(const Mover (&mv)[2]) {
    Crossing best;
    for (int side = 0; side < 2; ++side) {
        const Mover& me = mv[side];
        const Mover& them = mv[1 - side];
        for (int i = 0; i < kBodyPoints; ++i) {
            const int64_t px = me.x + me.px[i], py = me.y + me.py[i];
            int64_t ax, ay, bx, by;
            pointMotion(me, me.px[i], me.py[i], &ax, &ay);
            pointMotion(them, px - them.x, py - them.y, &bx, &by);
            const int64_t mx = ax - bx, my = ay - by;
            for (int e = 0; e < kBodyPoints; ++e) {
                const int f = (e + 1) % kBodyPoints;
                const int64_t e0x = them.x + them.px[e], e0y = them.y + them.py[e];
                const int64_t ex = them.px[f] - them.px[e], ey = them.py[f] - them.py[e];
                // Inward: the motion against the edge's outer normal (-ey, ex),
                // which is the cross product below being positive.
                const int64_t denom = mx * ey - my * ex;
                if (denom <= 0) continue;
                const int64_t dx = e0x - px, dy = e0y - py;
                const int64_t tn = dx * ey - dy * ex; // along the motion
                const int64_t un = dx * my - dy * mx; // along the edge
                if (tn < 0 || tn > denom || un < 0 || un > denom) continue;
                const auto t = static_cast<int64_t>(static_cast<__int128>(tn) * kTimeOne / denom);
                if (t < best.time) best = Crossing{t, side, i, e, mx, my};
            }
        }
    }
    return best;
}

// The yaw change an impulse d gives at lever `lever`.
int32_t yawFromMoment(int64_t d, int64_t lever) {
    const int64_t moment = d * lever;
    if ((std::llabs(d) / 256) * (std::llabs(lever) / 256) >= kYawCapMoment) return moment < 0 ? -kYawCap : kYawCap;
    return sat(moment * kYawPerMoment / kYawMomentDiv);
}

// A lever's share of the impulse's denominator.
int64_t leverTerm(int64_t lever) {
    return lever * lever * kYawPerMoment * kImpulseMass / (kYawMomentDiv * kRadian);
}

struct Contact {
    int64_t impulse = 0; // the largest of the tick
    int64_t x = 0, y = 0; // where, in the sweep's frame
};

// One crossing answered: the cars at the time of contact, the impulse along
// the crossed edge's normal into both cars' motion, the damage of the point
// and of the edge's nearer end.
void answerCrossing(Mover (&mv)[2], const Crossing& c, Contact& contact) {
    Mover& me = mv[c.side];
    Mover& them = mv[1 - c.side];
    advance(me, c.time);
    advance(them, c.time);
    const int f = (c.edge + 1) % kBodyPoints;
    const int64_t ex = them.px[f] - them.px[c.edge], ey = them.py[f] - them.py[c.edge];
    const int64_t len = std::max<int64_t>(1, fxHypot(sat(ex), sat(ey)));
    const int64_t nx = -ey * kTimeOne / len, ny = ex * kTimeOne / len;
    // Closing speeds beyond 2^32 (no car drives them) are answered as that,
    // which keeps the products below inside 64 bits.
    const int64_t closing = std::clamp<int64_t>(-((c.mx * (nx >> 8) + c.my * (ny >> 8)) >> 22), 0, int64_t{1} << 32);
    const int64_t px = me.x + me.px[c.point], py = me.y + me.py[c.point];
    const int64_t leverA = (me.px[c.point] * ny - me.py[c.point] * nx) >> 30;
    const int64_t leverB = ((px - them.x) * ny - (py - them.y) * nx) >> 30;
    const int64_t d = kImpulseMass * ((closing * kBounce) >> 30) /
                          (2 * kImpulseMass + leverTerm(leverA) + leverTerm(leverB)) +
                      kImpulseFloor;
    const int64_t jx = d * nx >> 30, jy = d * ny >> 30;
    me.vx += jx;
    me.vy += jy;
    them.vx -= jx;
    them.vy -= jy;
    me.yaw = wrapAdd(me.yaw, yawFromMoment(d, leverA));
    them.yaw = wrapSub(them.yaw, yawFromMoment(d, leverB));
    if (d > contact.impulse) contact = Contact{d, px, py};
    cs.impact = TrackPosition{trackWrap(wrapAdd(mv[0].car->distance, sat(px))), sat(py), 0};

    const bool heavy = d > kHeavyCarImpulse;
    const int64_t e0 = std::llabs(them.x + them.px[c.edge] - px) + std::llabs(them.y + them.py[c.edge] - py);
    const int64_t e1 = std::llabs(them.x + them.px[f] - px) + std::llabs(them.y + them.py[f] - py);
    // The damage code takes the impulse in the world frame.
    const auto road = static_cast<BinaryAngle>(mv[0].car->pose.heading);
    const int32_t wx = sat((jx * fxCos(road) - jy * fxSin(road)) >> 30);
    const int32_t wy = sat((jx * fxSin(road) + jy * fxCos(road)) >> 30);
    dmgPointHit(me.car, c.point, heavy, wx, wy);
    dmgPointHit(them.car, e0 <= e1 ? c.edge : f, heavy, wrapNeg(wx), wrapNeg(wy));
    if (heavy) {
        if (d > kFlameCarImpulse) {
            raceServices().cameras->effectSpawnFlame(cs.impact.distance, cs.impact.lateral);
        } else {
            raceServices().cameras->effectSpawnSparks(cs.impact.distance, cs.impact.lateral);
        }
    }
}

void resolveCarCollision(CarRecord* a, CarRecord* b) {
    const int64_t lat = int64_t{b->lateral} + b->prevLateralStep - (int64_t{a->lateral} + a->prevLateralStep);
    if (std::llabs(lat) >= kLateralReach) return;
    Mover mv[2] = {makeMover(a, 0), makeMover(b, trackDistDiff(a->distance, b->distance))};
    const int64_t startVx[2] = {mv[0].vx, mv[1].vx}, startVy[2] = {mv[0].vy, mv[1].vy};
    const int32_t startYaw[2] = {mv[0].yaw, mv[1].yaw};
    Contact contact;
    int64_t remaining = kTimeOne;
    for (int pass = 0; pass < kSweepPasses; ++pass) {
        const Crossing c = earliestCrossing(mv);
        if (c.time >= remaining) break;
        answerCrossing(mv, c, contact);
        remaining -= c.time;
    }
    if (contact.impulse == 0) return;
    advance(mv[0], remaining);
    advance(mv[1], remaining);
    const int32_t at = trackWrap(wrapAdd(a->distance, sat(contact.x)));
    raceServices().sound->sndPlayCrash(collCrashVolume(sat(contact.impulse)), at, sat(contact.y));
    CarRecord* player = raceRoots().player;
    if (a == player || b == player) ++cs.playerContacts;
    for (int i = 0; i < 2; ++i) {
        CarRecord* car = mv[i].car;
        collApplyVelocity(car, sat(mv[i].vx - startVx[i]), sat(mv[i].vy - startVy[i]), wrapSub(mv[i].yaw, startYaw[i]));
        if (car == player) {
            WorldPose pose{};
            trackToWorld(&pose, trackWrap(wrapAdd(a->distance, sat(mv[i].x))), sat(mv[i].y));
            physPlaceAtWorld(car, pose.x, pose.y, wrapAdd(pose.heading, mv[i].heading));
        } else if (carShouldWreck(*car)) {
            carStartWreck(car);
        }
        car->prevSpeed = car->speed;
        car->prevLateralStep = car->lateralStep;
        car->prevYawStep = car->yawStep;
    }
}

// The path gap from car to other, in track units of their average scale.
int64_t pathGap(const CarRecord& car, const CarRecord& other, bool ahead) {
    const int64_t diff = ahead ? trackDistDiff(car.distance, other.distance) : trackDistDiff(other.distance, car.distance);
    const int64_t scale = (int64_t{car.arcInverse} + other.arcInverse) / 2;
    return scale > 0 ? diff * scale / 4096 : diff;
}

void collideWithNeighbours(CarRecord* car) {
    for (int ahead = 1; ahead >= 0; --ahead) {
        CarRecord* other = ahead ? car->roadAhead : car->roadBehind;
        for (int guard = 0; other && other != car && guard < kCarSlots; ++guard) {
            const int64_t gap = pathGap(*car, *other, ahead != 0);
            if (gap < 1 || gap >= kNeighbourReach) break;
            const int64_t closing = ahead ? gap + other->speed - car->speed : gap + car->speed - other->speed;
            if (closing < kClosingReach && !collPairTested(car, other)) resolveCarCollision(car, other);
            other = ahead ? other->roadAhead : other->roadBehind;
        }
    }
}

}  // namespace

void runCarCollisions() {
    if (cs.suspend > 0) {
        --cs.suspend;
        return;
    }
    collPairsClear();
    CarRecord* player = raceRoots().player;
    int guard = 0;
    for (CarRecord* car = player; car && guard < kCarSlots; car = car->wreckNext, ++guard)
        if (!car->outOfRace) collideWithNeighbours(car);
}

void collApplyVelocity(CarRecord* car, int32_t speedChange, int32_t lateralChange, int32_t yawChange) {
    car->speed = std::max(0, wrapAdd(car->speed, speedChange));
    car->lateralStep = wrapAdd(car->lateralStep, lateralChange);
    car->yawStep = wrapAdd(car->yawStep, yawChange);
    car->speedStep = 0;
    car->lateralAccel = 0;
    if (car == raceRoots().player) physTakeCarVelocity(car);
}

bool carShouldWreck(const CarRecord& car) {
    if (car.index < 0 || car.index >= kCarSlots) return false;
    int32_t& checks = cs.wreckChecks[static_cast<size_t>(car.index)];
    if (checks < INT32_MAX) ++checks;
    if (dmgMustStop(car)) return true;
    const int32_t travel = car.speed == 0 && car.lateralStep == 0
                               ? car.heading
                               : static_cast<int32_t>(fxAtan2(car.speed, car.lateralStep));
    if (wrapAbs(car.yawStep) > static_cast<uint32_t>(kWreckYawRate) ||
        wrapAbs(wrapSub(car.heading, travel)) > static_cast<uint32_t>(kWreckSlide)) {
        checks = 0;
        return true;
    }
    return car.speed < kWreckSlowSpeed && checks <= kWreckSlowChecks;
}

int32_t wreckStopTime(int32_t trackType) {
    constexpr int32_t kStop[] = {120, 180, 210, 285, 180, 1};
    return trackType >= 0 && trackType < 6 ? kStop[trackType] : kStop[0];
}

void carStartWreck(CarRecord* car) {
    if (!carInState(car, kStateComputer) || carInSubState(car, kSubGrid) || carInSubState(car, kSubWrecked)) return;
    cs.wreckChecks[static_cast<size_t>(car->index)] = 0;
    setCarState(car, kStateComputer, kSubWrecked);
    raceControl().leaveCautionQueue(*car);
    raceAddWreck(car, wreckStopTime(trackInfo().trackType));
}

int32_t collPlayerContacts() { return cs.playerContacts; }

void collReset() { cs = CollideState{}; }
