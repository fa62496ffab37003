// COLLIDE - every car has a hexagonal collision body of six contact points.
// A wall resolve finds the points that crossed a wall of the section under
// them since the previous pose, pushes the body back along the crossed
// walls' normals and relaxes the pose three quarters of the way, at most 11
// times. The car-to-car pass walks the road ring around each car of the
// collision list (the player's car, then the wrecks) and answers the pairs
// whose hulls meet at the end of the tick; each pair once a tick, at most 31.
// Point positions are mapped to the track by distance and lateral alone.
#include "sim/collide.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "sim/damage.h"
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

struct CollideState {
    std::array<CollisionBody, kCarSlots> bodies{};
    int32_t largestImpulse = 0; // of the current wall resolve
    CrashSound sound{CrashEffect::None, 0};
    std::array<std::pair<const CarRecord*, const CarRecord*>, kMaxCarPairs> pairs{};
    int pairCount = 0;
    int32_t suspend = 0;
};
CollideState cs;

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
        if (!found[0] || pt.penetration > found[0]->penetration) {
            found[1] = found[0];
            found[0] = &pt;
        } else if (!found[1] || pt.penetration > found[1]->penetration) {
            found[1] = &pt;
        }
    }
    return n;
}

void respond(CollisionBody& body, ContactPoint& pt, int32_t a, int32_t impulse, CarRecord* car, int index) {
    cs.largestImpulse = std::max(cs.largestImpulse, impulse);
    const uint32_t mag = wrapAbs(a);
    if (mag > static_cast<uint32_t>(kSteepLow) && mag < static_cast<uint32_t>(kSteepHigh)) {
        const bool forward = trackDistDiff(pt.prev.distance, pt.cur.distance) > 0;
        const bool away = forward == (a > 0);
        a = away ? wrapAdd(a, kSteepTurn) : wrapSub(a, kSteepTurn);
    }
    if (car) {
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

bool resolveStep(CollisionBody& body, CarRecord* car) {
    ContactPoint* found[2];
    if (detect(body, found) == 0) return false;
    const int32_t d = found[0]->penetration;
    const int32_t b = found[1] ? found[1]->penetration : 0;
    const int64_t e = (int64_t{d} + b) / (b > 0 ? 2 : 1);
    const int64_t f = body.mass * e / 256;
    for (ContactPoint* pt : found) {
        if (!pt) continue;
        const int32_t normal = pt->kind == 0 ? pt->curQuery.normalAbove : pt->curQuery.normalBelow;
        const int32_t impulse = sat(f * pt->penetration / e);
        respond(body, *pt, wrapAdd(normal, INT32_MIN), impulse, car, static_cast<int>(pt - body.points));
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
        const auto slope = static_cast<int32_t>(fxAtan2(s.length, wrapSub(w.endLateral, w.startLateral)));
        if (at > lateral) {
            if (q.countAbove++ == 0 || at < q.above) {
                q.above = at;
                q.normalAbove = wrapSub(slope, kQuarterTurn);
            }
        } else {
            if (q.countBelow++ == 0 || at > q.below) {
                q.below = at;
                q.normalBelow = wrapAdd(slope, kQuarterTurn);
            }
        }
    }
    return q;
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
    if (contact) cs.sound = collWallEffect(body.distChange, wrapSub(body.lateral, body.prevLateral), cs.largestImpulse);
    return contact;
}

CrashSound collLastWallSound() { return cs.sound; }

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

struct Hull {
    int64_t x[kBodyPoints], y[kBodyPoints]; // distance, lateral at the end of the tick
};

Hull hullAfterTick(const CarRecord& car, int64_t distance) {
    Hull h{};
    const auto a = static_cast<BinaryAngle>(wrapAdd(car.heading, car.yawStep));
    const int32_t c = fxCos(a), s = fxSin(a);
    const int64_t cx = distance + car.speed;
    const int64_t cy = int64_t{car.lateral} + car.lateralStep;
    for (int i = 0; i < kBodyPoints; ++i) {
        const BodyPointRest& p = kBodyTemplate[i];
        h.x[i] = cx + ((int64_t{p.x} * c - int64_t{p.y} * s) >> 30);
        h.y[i] = cy + ((int64_t{p.x} * s + int64_t{p.y} * c) >> 30);
    }
    return h;
}

// How deep point (px, py) lies inside the hull (the template runs clockwise),
// having moved (vx, vy) against it over the tick; 0 outside. The edge it
// entered through is the last whose line it crossed: its outward normal and
// its start are given back.
int64_t depthInside(const Hull& h, int64_t px, int64_t py, int64_t vx, int64_t vy, int64_t* nx, int64_t* ny,
                    int* edge) {
    int64_t depth = 0;
    int64_t latest = -1; // the crossing time, 4096 = the whole tick
    for (int i = 0; i < kBodyPoints; ++i) {
        const int j = (i + 1) % kBodyPoints;
        const int64_t ex = h.x[j] - h.x[i], ey = h.y[j] - h.y[i];
        const int64_t len = std::max<int64_t>(1, fxHypot(sat(ex), sat(ey)));
        // Clockwise: the outside lies to the left of each edge.
        const int64_t ox = -ey * 4096 / len, oy = ex * 4096 / len;
        const int64_t end = -((px - h.x[i]) * ox + (py - h.y[i]) * oy) / 4096;
        if (end <= 0) return 0;
        const int64_t start = end - (-(vx * ox + vy * oy) / 4096);
        const int64_t t = start >= 0 ? 0 : -start * 4096 / (end - start);
        if (t > latest) {
            latest = t;
            depth = end;
            *nx = ox;
            *ny = oy;
            *edge = i;
        }
    }
    return depth;
}

void applyVelocity(CarRecord& car, int64_t dSpeed, int64_t dLateral) {
    car.speed = std::max(0, sat(car.speed + dSpeed));
    car.lateralStep = sat(car.lateralStep + dLateral);
    car.speedStep = 0;
    car.lateralAccel = 0;
}

void resolveCarCollision(CarRecord* a, CarRecord* b) {
    const int64_t lat = int64_t{b->lateral} + b->lateralStep - (int64_t{a->lateral} + a->lateralStep);
    if (std::llabs(lat) >= kLateralReach) return;
    const Hull ha = hullAfterTick(*a, 0);
    const Hull hb = hullAfterTick(*b, trackDistDiff(a->distance, b->distance));
    // The deepest point of either car inside the other.
    int64_t depth = 0, nx = 0, ny = 0;
    CarRecord *hit = nullptr, *other = nullptr;
    int point = 0, edge = 0;
    for (int side = 0; side < 2; ++side) {
        const Hull& mine = side ? hb : ha;
        const Hull& theirs = side ? ha : hb;
        const CarRecord& me = side ? *b : *a;
        const CarRecord& them = side ? *a : *b;
        const int64_t vx = int64_t{me.speed} - them.speed, vy = int64_t{me.lateralStep} - them.lateralStep;
        for (int i = 0; i < kBodyPoints; ++i) {
            int64_t ex = 0, ey = 0;
            int e = 0;
            const int64_t d = depthInside(theirs, mine.x[i], mine.y[i], vx, vy, &ex, &ey, &e);
            if (d > depth) {
                depth = d;
                nx = ex;
                ny = ey;
                hit = side ? b : a;
                other = side ? a : b;
                point = i;
                edge = e;
            }
        }
    }
    if (!hit) return;
    const int64_t vn = ((int64_t{hit->speed} - other->speed) * nx + (int64_t{hit->lateralStep} - other->lateralStep) * ny) / 4096;
    if (vn >= 0) return;
    const int64_t impulse = (-vn * 33 / 32) / 2 + 800;
    applyVelocity(*hit, impulse * nx / 4096, impulse * ny / 4096);
    applyVelocity(*other, -impulse * nx / 4096, -impulse * ny / 4096);
    const bool heavy = impulse > kHeavyCarImpulse;
    const auto ia = sat(impulse * nx / 4096), ib = sat(impulse * ny / 4096);
    dmgPointHit(hit, point, heavy, ia, ib);
    const int nearer = (edge + 1) % kBodyPoints;
    dmgPointHit(other, nearer, heavy, wrapNeg(ia), wrapNeg(ib));
    for (CarRecord* car : {hit, other})
        if (CollisionBody* body = collBodyOf(*car)) collSettleShape(*body);
    for (CarRecord* car : {a, b})
        if (car != raceRoots().player && carShouldWreck(*car)) carStartWreck(car);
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

bool carShouldWreck(const CarRecord& car) {
    return dmgMustStop(car) || wrapAbs(car.yawStep) > static_cast<uint32_t>(kWreckYawRate);
}

int32_t wreckStopTime(int32_t trackType) {
    constexpr int32_t kStop[] = {120, 180, 210, 285, 180, 1};
    return trackType >= 0 && trackType < 6 ? kStop[trackType] : kStop[0];
}

void carStartWreck(CarRecord* car) {
    if (!carInState(car, kStateComputer) || carInSubState(car, kSubGrid) || carInSubState(car, kSubWrecked)) return;
    setCarState(car, kStateComputer, kSubWrecked);
    raceControl().leaveCautionQueue(*car);
    raceAddWreck(car, wreckStopTime(trackInfo().trackType));
}

void collReset() { cs = CollideState{}; }
