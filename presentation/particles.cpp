// PARTICLES - the particle pool and its world steps (see particles.h).
//
// State: 100 particle records, the live ones listed newest first (an index
// list; the free ones are those not listed), the effects' random generator
// and the frame's draw copy. The spawners and the steps run on the physics
// task; effectSnapshot runs in the frame's held section, and drawing reads
// only its copy.
//
// The effects draw their own random numbers: whether smoke is on must not
// change what the race's random generator gives the cars, so a race with
// the Smoke/Dirt detail off ends as the same race with it on.
//
// Angles and the puff size (a smoke or dust particle's third angle) wrap at
// 32 bits as unsigned binary angles: the size grows by its rate every step
// and passes 2^32 within a puff's life. It is kept and recorded; a puff is
// drawn at its frame's item, which grows with the frame.
#include "presentation/particles.h"

#include "graphics/detail.h"
#include "sim/collide.h"
#include "sim/damage.h"
#include "sim/track.h"
#include "support/fxmath.h"
#include "support/wrap.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t kPuffSize = 1638400000u;
constexpr int32_t kPuffGrowth = 163840000;
constexpr int32_t kFlameLife = 1;
constexpr int32_t kSparksLife = 5;
constexpr int32_t kPuffLife = 21;
constexpr uint32_t kRandomSeed = 0x2545F491u;
// Parts 0-3 only fly and age; from part 4 on they meet the walls, fall and
// settle as a wheel does.
constexpr int32_t kPartFirstSettling = 4;

struct Pool {
    std::array<Particle, kParticlePool> records{};
    std::array<uint8_t, kParticlePool> live{}; // record indexes, newest first
    int liveCount = 0;
    uint32_t random = kRandomSeed;
    std::vector<ParticleDraw> drawn;
};
Pool pool;

uint32_t nextRandom() {
    pool.random = pool.random * 1103515245u + 12345u;
    return pool.random >> 8;
}

bool isSmokeOrDust(int32_t kind) { return kind == kParticleSmoke || kind == kParticleDust; }

void freeAt(int k) {
    std::copy(pool.live.begin() + k + 1, pool.live.begin() + pool.liveCount, pool.live.begin() + k);
    --pool.liveCount;
}

// A record at the front of the live list; when none is free the oldest
// smoke or dust gives way, and with none of those the take fails.
Particle* take() {
    if (pool.liveCount == kParticlePool) {
        int oldest = -1;
        for (int k = pool.liveCount - 1; k >= 0 && oldest < 0; --k)
            if (isSmokeOrDust(pool.records[pool.live[size_t(k)]].kind)) oldest = k;
        if (oldest < 0) return nullptr;
        freeAt(oldest);
    }
    std::array<bool, kParticlePool> used{};
    for (int k = 0; k < pool.liveCount; ++k) used[pool.live[size_t(k)]] = true;
    const auto free = std::find(used.begin(), used.end(), false);
    const uint8_t index = uint8_t(free - used.begin());
    std::copy_backward(pool.live.begin(), pool.live.begin() + pool.liveCount,
                       pool.live.begin() + pool.liveCount + 1);
    pool.live[0] = index;
    ++pool.liveCount;
    Particle& p = pool.records[index];
    p = Particle{};
    return &p;
}

// The surface under a track position.
WorldPose surfaceAt(int32_t distance, int32_t lateral) {
    WorldPose pose{};
    trackToWorld(&pose, distance, lateral);
    return pose;
}

Particle* spawnAt(int32_t kind, int32_t distance, int32_t lateral, int32_t height, int32_t life) {
    Particle* p = take();
    if (!p) return nullptr;
    const WorldPose at = surfaceAt(distance, lateral);
    p->kind = kind;
    p->x = at.x;
    p->y = at.y;
    p->z = wrapAdd(at.z, height);
    p->distance = distance;
    p->lateral = lateral;
    p->height = height;
    p->life = life;
    p->sectionHint = trackSectionAt(distance);
    return p;
}

bool spawnPuff(int32_t kind, int32_t distance, int32_t lateral, int32_t vx, int32_t vy) {
    if (!detailSmokeDirtOn()) return false;
    Particle* p = spawnAt(kind, distance, lateral, 0, 0);
    if (!p) return false;
    p->vx = int32_t(int64_t{vx} * 2 / 5);
    p->vy = int32_t(int64_t{vy} * 2 / 5);
    p->roll = kPuffSize;
    p->rollRate = kPuffGrowth;
    p->frame = int32_t((nextRandom() >> 5) & 7);
    p->life = kPuffLife - p->frame;
    return true;
}

// Half a step of velocity and spin.
void moveHalf(Particle& p) {
    p.x = wrapAdd(p.x, p.vx / 2);
    p.y = wrapAdd(p.y, p.vy / 2);
    p.z = wrapAdd(p.z, p.vz / 2);
    p.heading += uint32_t(p.headingRate / 2);
    p.pitch += uint32_t(p.pitchRate / 2);
    p.roll += uint32_t(p.rollRate / 2);
}

// v -= v |v| / divisor.
int32_t damp(int32_t v, int64_t divisor) { return int32_t(v - int64_t{v} * std::llabs(v) / divisor); }

// The horizontal speed less `loss` along its direction, never past 0.
void slow(Particle& p, int32_t loss) {
    const int32_t speed = fxHypot(p.vx, p.vy);
    if (speed <= loss) {
        p.vx = p.vy = 0;
        return;
    }
    p.vx = int32_t(int64_t{p.vx} * (speed - loss) / speed);
    p.vy = int32_t(int64_t{p.vy} * (speed - loss) / speed);
}

// The nearest of the resting angles, a half turn apart: flat either way up.
uint32_t restingAngle(uint32_t a) { return (a + 0x40000000u) & 0x80000000u; }

// A wheel or part falling, bouncing and settling; true once it rests.
bool fall(Particle& p) {
    const int32_t oldVz = p.vz;
    p.vz = wrapSub(p.vz, kParticleGravity);
    if (p.height >= kParticleSpawnHeight || p.vz > 0) return false;
    if (oldVz <= -kParticleGravity) {
        p.vz = int32_t(int64_t{p.vz} * -45 / 100);
        p.vx = int32_t(int64_t{p.vx} * 85 / 100);
        p.vy = int32_t(int64_t{p.vy} * 85 / 100);
        return false;
    }
    p.z = wrapAdd(surfaceAt(p.distance, p.lateral).z, kParticleRestHeight);
    p.height = kParticleRestHeight;
    p.vz = 0;
    return true;
}

void stepWheel(Particle& p) {
    if (fall(p)) {
        slow(p, 21);
        p.pitchRate = wrapMul(fxHypot(p.vx, p.vy), 109385);
    }
    p.vx = damp(p.vx, 2000000);
    p.vy = damp(p.vy, 2000000);
}

void stepPart(Particle& p) {
    const int part = p.kind - kParticlePart;
    if (part < kPartFirstSettling) return; // only flies and ages
    if (fall(p)) {
        p.pitch = restingAngle(p.pitch);
        p.roll = restingAngle(p.roll);
        p.pitchRate = p.rollRate = 0;
        constexpr int32_t kSpinLoss = 0x2000000;
        p.headingRate = p.headingRate > 0 ? std::max(0, p.headingRate - kSpinLoss)
                                          : std::min(0, p.headingRate + kSpinLoss);
        slow(p, 286);
    }
    const int64_t divisor = int64_t{kPartMass[part]} * 1300000 / 40;
    p.vx = damp(p.vx, divisor);
    p.vy = damp(p.vy, divisor);
    p.vz = damp(p.vz, divisor);
}

// A loose wheel or part against the walls, as one contact point of a
// car's collision body: in contact when it lies beyond the last wall on a
// side, or has crossed a wall since its last step. It then goes back to
// where it was, and its velocity, when it runs into the wall, is mirrored
// off the wall's face. `from` is where the step began.
void wallContact(Particle& p, const Particle& from) {
    const WallQuery now = collLocateBoundaries(p.distance, p.lateral);
    const WallQuery before = collLocateBoundaries(from.distance, from.lateral);
    const bool noneAbove = now.countAbove == 0, noneBelow = now.countBelow == 0;
    const bool crossed = now.countAbove != before.countAbove && now.countBelow != before.countBelow;
    if (!noneAbove && !noneBelow && !crossed) return;
    // The wall crossed toward higher laterals lies below the particle now;
    // the push back into the track is the wall's normal turned round.
    const bool wallBelow = noneAbove || (!noneBelow && now.countBelow >= before.countBelow);
    const int32_t normal = wallBelow ? now.normalBelow : now.normalAbove;
    // One that was outside already only turns: put back, it could never
    // come in again.
    if (before.countAbove != 0 && before.countBelow != 0) {
        p.x = from.x;
        p.y = from.y;
        p.distance = from.distance;
        p.lateral = from.lateral;
        p.distanceChange = p.lateralChange = 0;
    }
    const WorldPose surface = surfaceAt(p.distance, p.lateral);
    p.height = wrapSub(p.z, surface.z);
    const BinaryAngle push = BinaryAngle(normal) + 0x80000000u + BinaryAngle(surface.heading);
    const int64_t nx = fxCos(push), ny = fxSin(push);
    const int64_t into = (int64_t{p.vx} * nx + int64_t{p.vy} * ny) >> 30;
    if (into >= 0) return;
    p.vx = int32_t(p.vx - ((2 * into * nx) >> 30));
    p.vy = int32_t(p.vy - ((2 * into * ny) >> 30));
}

// One step of one particle; false when its life is over.
bool step(Particle& p) {
    const bool loose = p.kind >= kParticleWheel;
    const Particle from = p;
    if (!(loose && p.life == kParticleLooseLife)) moveHalf(p);
    TrackPosition at{};
    p.sectionHint = trackFromWorldHint(p.sectionHint, &at, p.x, p.y, p.z);
    p.distanceChange = trackDistDiff(p.distance, at.distance);
    p.lateralChange = wrapSub(at.lateral, p.lateral);
    p.distance = at.distance;
    p.lateral = at.lateral;
    const int32_t surface = surfaceAt(p.distance, p.lateral).z;
    p.height = wrapSub(p.z, surface);
    switch (p.kind) {
    case kParticleSmoke:
    case kParticleDust:
        p.z = surface;
        p.height = 0;
        if (((nextRandom() >> 6) & 3) != 0)
            p.frame = std::min(p.frame + 1, kParticleLastFrame[kParticleSmoke]);
        else
            ++p.life;
        p.vx = damp(p.vx, 900000);
        p.vy = damp(p.vy, 900000);
        break;
    case kParticleSparks:
        p.frame = std::min(p.frame + 1, kParticleLastFrame[kParticleSparks]);
        break;
    case kParticleFlame:
        p.frame = 0;
        break;
    case kParticleWheel:
        wallContact(p, from);
        stepWheel(p);
        break;
    default:
        if (p.kind - kParticlePart >= kPartFirstSettling) wallContact(p, from);
        stepPart(p);
        break;
    }
    return --p.life >= 0;
}

} // namespace

void effectResetPool() {
    pool.liveCount = 0;
    pool.random = kRandomSeed;
    pool.drawn.clear();
}

bool effectSpawnSparks(int32_t distance, int32_t lateral) {
    if (!detailSmokeDirtOn()) return false;
    Particle* p = spawnAt(kParticleSparks, distance, lateral, kParticleSpawnHeight, kSparksLife);
    if (p) p->frame = -1;
    return p != nullptr;
}

bool effectSpawnFlame(int32_t distance, int32_t lateral) {
    return spawnAt(kParticleFlame, distance, lateral, kParticleSpawnHeight, kFlameLife) != nullptr;
}

bool effectSpawnSmoke(int32_t distance, int32_t lateral, int32_t vx, int32_t vy) {
    return spawnPuff(kParticleSmoke, distance, lateral, vx, vy);
}

bool effectSpawnDust(int32_t distance, int32_t lateral, int32_t vx, int32_t vy) {
    return spawnPuff(kParticleDust, distance, lateral, vx, vy);
}

bool effectSpawnWheel(int32_t tyreMaker, int32_t distance, int32_t lateral, int32_t vx, int32_t vy, int32_t vz,
                      int32_t heading, int32_t pitch) {
    Particle* p = spawnAt(kParticleWheel, distance, lateral, kParticleSpawnHeight, kParticleLooseLife);
    if (!p) return false;
    p->vx = vx;
    p->vy = vy;
    p->vz = vz;
    p->heading = uint32_t(wrapAdd(heading, surfaceAt(distance, lateral).heading));
    p->pitch = uint32_t(pitch);
    p->pitchRate = wrapMul(vx, -854550);
    p->frame = tyreMaker;
    return true;
}

bool effectSpawnPiece(int32_t car, int32_t part, int32_t distance, int32_t lateral, int32_t heading, int32_t vx,
                      int32_t vy, int32_t vz) {
    if (part < 0 || part >= kPartCount) return false;
    Particle* p = spawnAt(kParticlePart + part, distance, lateral, kParticleSpawnHeight, kParticleLooseLife);
    if (!p) return false;
    p->vx = vx;
    p->vy = vy;
    p->vz = vz;
    p->heading = uint32_t(wrapAdd(heading, surfaceAt(distance, lateral).heading));
    const uint32_t r1 = nextRandom() & 0x3FFFFFFFu;
    const uint32_t second = nextRandom() % (0x40000000u - r1);
    p->headingRate = int32_t(r1) - 0x20000000;
    p->pitchRate = int32_t(second);
    p->rollRate = int32_t(0x40000000u - r1 - second);
    p->frame = car;
    return true;
}

bool effectCarHasPieces(int32_t car) {
    for (int k = 0; k < pool.liveCount; ++k) {
        const Particle& p = pool.records[pool.live[size_t(k)]];
        if (p.kind >= kParticlePart && p.frame == car) return true;
    }
    return false;
}

void updateParticles() {
    // A flame's smoke goes to the front of the list; the walk covers the
    // particles live when it began.
    std::array<uint8_t, kParticlePool> walk = pool.live;
    const int count = pool.liveCount;
    for (int k = 0; k < count; ++k) {
        Particle& p = pool.records[walk[size_t(k)]];
        if (step(p)) continue;
        const bool flame = p.kind == kParticleFlame;
        const int32_t distance = p.distance, lateral = p.lateral;
        freeAt(int(std::find(pool.live.begin(), pool.live.begin() + pool.liveCount, walk[size_t(k)]) -
                   pool.live.begin()));
        if (flame) effectSpawnSmoke(distance, lateral, 0, 0);
    }
}

void effectInterpolate() {
    for (int k = 0; k < pool.liveCount; ++k) moveHalf(pool.records[pool.live[size_t(k)]]);
}

int effectLiveCount() { return pool.liveCount; }
const Particle& effectLive(int k) { return pool.records[pool.live[size_t(k)]]; }

void effectSnapshot() {
    pool.drawn.clear();
    for (int k = 0; k < pool.liveCount; ++k) {
        const Particle& p = effectLive(k);
        pool.drawn.push_back({p.kind, p.frame, p.x, p.y, p.z, p.heading, p.pitch, p.roll, p.distance, p.lateral,
                              p.height});
    }
}

const std::vector<ParticleDraw>& effectDrawn() { return pool.drawn; }

void RaceEffects::updateParticles() { ::updateParticles(); }
void RaceEffects::effectSpawnSparks(int32_t distance, int32_t lateral) { ::effectSpawnSparks(distance, lateral); }
void RaceEffects::effectSpawnFlame(int32_t distance, int32_t lateral) { ::effectSpawnFlame(distance, lateral); }
void RaceEffects::effectSpawnSmoke(int32_t distance, int32_t lateral, int32_t vx, int32_t vy) {
    ::effectSpawnSmoke(distance, lateral, vx, vy);
}
void RaceEffects::effectSpawnDust(int32_t distance, int32_t lateral, int32_t vx, int32_t vy) {
    ::effectSpawnDust(distance, lateral, vx, vy);
}
void RaceEffects::effectSpawnLoosePart(const LoosePart& part) {
    if (part.part <= kPartWheelRightRear)
        ::effectSpawnWheel(part.tyreMaker, part.distance, part.lateral, part.vx, part.vy, part.vz, part.heading,
                           part.wheelAngle);
    else
        ::effectSpawnPiece(part.carIndex, part.part, part.distance, part.lateral, part.heading, part.vx, part.vy,
                           part.vz);
}
void RaceEffects::effectInterpolate() { ::effectInterpolate(); }
