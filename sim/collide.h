// COLLIDE - collision bodies kept inside the track's walls, and the per-tick
// car-to-car pass between the collision list (the player's car, then the
// wrecks) and its neighbours on the road (see collide.cpp). Physics task.
#pragma once

#include <cstdint>

#include "sim/car.h"
#include "sim/track.h"
#include "sim/world.h"

// The walls around a track position: the nearest wall above and below the
// lateral (a sentinel when there is none), how many walls lie on each side,
// and each bracketing wall's normal angle (pointing toward the lateral).
constexpr int32_t kNoWallAbove = 0x2D413CCC;
constexpr int32_t kNoWallBelow = static_cast<int32_t>(0xD2BEC334u);
struct WallQuery {
    int32_t above, below;
    int32_t countAbove, countBelow;
    int32_t normalAbove, normalBelow; // 32-bit binary angles, 0 along the track
};
WallQuery collLocateBoundaries(int32_t distance, int32_t lateral);
// A wall's normal angle (toward lower laterals for a wall above, toward
// higher ones for a wall below) in a section of length `length`.
int32_t collWallNormal(const TrackWall& wall, int32_t length, bool above);

constexpr int kBodyPoints = 6;
constexpr int32_t kBodyMass = 7500;
constexpr int32_t kBodyInertia = 168;

struct BodyPointRest {
    int32_t x, y, z;
};
// Left front corner, nose, right front corner, right rear corner, tail,
// left rear corner; x along the car, y across (left positive).
extern const BodyPointRest kBodyTemplate[kBodyPoints];

struct ContactPoint {
    BodyPointRest rest;
    int32_t x, y;               // current position
    int32_t scratchX, scratchY; // the position damage moves it to, made current once settled
    TrackPosition prev, cur;    // at the previous and the current pose
    WallQuery prevQuery, curQuery;
    // 0 the wall now above, 1 the wall now below; 2-5 the end of a wall
    // inside the hull: 2 and 3 a wall beginning ahead (pushed back), 4 and
    // 5 one ending behind (pushed forward), 2 and 4 above the body, 3 and 5
    // below it.
    int32_t kind;
    int32_t penetration; // with contact above 0
    int32_t cornerPush;  // a corner contact's push angle
};

struct CollisionBody {
    int32_t mass, inertia, size;
    int32_t distance, prevDistance;
    int32_t lateral, prevLateral;
    int32_t worldHeading, prevWorldHeading;
    int32_t heading, prevHeading; // relative to the track
    int32_t distChange, worldHeadingChange;
    int32_t resolvedDistance, resolvedLateral, resolvedHeading;
    ContactPoint points[kBodyPoints];
};

CollisionBody collMakeBody();
void collBodyReset(CollisionBody& body, int32_t distance, int32_t lateral, int32_t worldHeading, int32_t heading);
void collBodyMove(CollisionBody& body, int32_t distance, int32_t lateral, int32_t worldHeading, int32_t heading);
// Every point back at its rest position; the damage handlers' hull moves
// (made to the scratch positions) made current.
void collRestoreShape(CollisionBody& body);
void collSettleShape(CollisionBody& body);
// Pushes the body back inside the walls in at most 11 passes; true when it
// touched a wall (its pose has then been corrected). `car` takes the damage
// of the contacts (nullptr: none).
bool resolveWallCollision(CollisionBody& body, CarRecord* car = nullptr);

// The effect of a wall contact: none, the crash sound alone, sparks or
// flames with it; volume 0..127.
enum class CrashEffect { None, Sound, Sparks, Flames };
struct CrashSound {
    CrashEffect effect;
    int32_t volume;
};
CrashSound collWallEffect(int32_t distChange, int32_t latChange, int32_t impulse);
// The effect of the last wall resolve (None without contact).
CrashSound collLastWallSound();
// Where the largest impulse of the last contact struck (loose pieces start
// there).
TrackPosition collImpactPoint();
// The crash volume of a car-to-car contact of impulse `impulse`.
int32_t collCrashVolume(int32_t impulse);

// The body of a car's slot (nullptr for none).
CollisionBody* collBodyOf(const CarRecord& car);

// A car's move resolved against the walls through its body: from the car's
// pose to `to`. False when no wall was touched (`resolved` untouched).
bool collResolveMotion(CarRecord& car, const WorldMotion& to, WorldMotion* resolved);

// The car-to-car pass of the world tick.
void runCarCollisions();
void collSuspendCarCollisions(int32_t ticks);
// The pair list of the current tick: true when the pair was tested already
// (or the list is full), else the pair is noted.
constexpr int kMaxCarPairs = 31;
bool collPairTested(const CarRecord* a, const CarRecord* b);
void collPairsClear();
int collPairCount();
// The path gap inside which two cars are walked to (exclusive).
constexpr int32_t kNeighbourReach = 380000;

// A computer car after a hit: whether it must become a wreck (damage that
// stops it, or spinning faster than 4 degrees a tick), and the change into
// one (not in formation): wrecked, off the caution queue, on the wreck list
// with the stop time of the circuit's track type.
bool carShouldWreck(const CarRecord& car);
// A contact's change of a car's speed, lateral step and yaw step (its speed
// change and lateral acceleration zeroed); the player's physics takes it.
void collApplyVelocity(CarRecord* car, int32_t speedChange, int32_t lateralChange, int32_t yawChange);
void carStartWreck(CarRecord* car);
int32_t wreckStopTime(int32_t trackType);

// The world ticks in which the player's car touched another car since the
// session began.
int32_t collPlayerContacts();

// Back to the start-up state (tests, session start).
void collReset();
