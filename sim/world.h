// WORLD - the world tick: every car's controller and motion, the road ring
// kept in distance order and the running order recorded (see world.cpp).
#pragma once

#include <cstdint>

#include "sim/car.h"

enum class WreckDebris { Sparks, Smoke, Dust };

// A place and motion of a car's collision body: the distance step, the
// lateral position, heading and yaw step, and the speed after a contact.
struct WorldMotion {
    int32_t distStep;
    int32_t distance;
    int32_t lateral;
    int32_t heading;
    int32_t yawStep;
    int32_t speed;
};

// Race control as the world tick's checks, the wreck and the retiring
// player need it: flags, caution and the pace car, the standing start, the
// caution queue, the disabled cars and the pit lane.
class RaceControlParts {
public:
    virtual ~RaceControlParts() = default;
    virtual bool cautionInForce() { return false; }
    virtual int32_t cautionLapAllowance() { return 0; }
    virtual void setCautionLapAllowance(int32_t value) { (void)value; }
    virtual bool paceCarLeadsField() { return false; }
    virtual void keepPaceCarOut() {}
    virtual void showGreenFlag() {}
    virtual int32_t cautionCountdown() { return 0; }
    virtual void setCautionCountdown(int32_t value) { (void)value; }
    // Yellow to everyone; one more caution.
    virtual void showYellowFlag() {}
    virtual void throwCaution() {}
    virtual int32_t standingStartCountdown() { return 0; }
    virtual void clearStandingStart() {}
    virtual bool carDisabled(const CarRecord& car) { (void)car; return false; }
    virtual bool carInPitLane(const CarRecord& car) { (void)car; return false; }
    virtual void joinCautionQueue(CarRecord& car) { (void)car; }
    virtual void leaveCautionQueue(CarRecord& car) { (void)car; }
};

// The motion of the field as the world tick and the wreck's slide need it:
// the computer drivers' dynamics, the player's physics, the collisions.
class FieldMotionParts {
public:
    virtual ~FieldMotionParts() = default;
    // The field's dynamics, and the distance step a car makes at a speed.
    virtual void computerDynamics() {}
    virtual int32_t distanceStepAt(const CarRecord& car, int32_t speed) { (void)car; return speed; }
    // The track distance the player's physics reached this tick.
    virtual int32_t playerTrackDistance(const CarRecord& player) { return player.distance; }
    // A wrecked computer car: whether the collision code still holds it
    // wrecked; the debris a point of its body throws; whether it needs
    // repairs once back under control.
    virtual bool carStillWrecked(const CarRecord& car) { (void)car; return false; }
    virtual void placeBodyPoints(const CarRecord& car) { (void)car; }
    virtual void throwDebris(const CarRecord& car, int point, WreckDebris kind) { (void)car; (void)point; (void)kind; }
    virtual bool carNeedsRepairs(const CarRecord& car) { (void)car; return false; }
};

// The lap accounting of the line crossings (the distance has already been
// brought back into the lap; `time` is the race-clock time of a forward
// crossing), and what a restored race state rebuilds.
class LapAccountingParts {
public:
    virtual ~LapAccountingParts() = default;
    virtual void lineCrossedForward(CarRecord& car, int32_t time) { (void)car; (void)time; }
    virtual void lineCrossedBackward(CarRecord& car) { (void)car; }
    virtual void lineCrossedFollower(CarRecord& car) { (void)car; }
    virtual void rebuildTimingOrder() {}
    virtual void reformField() {}
};

// The three together, installed as one by the modules that own them (and by
// tests and tools as a plain field). The defaults are a field with no caution,
// no collisions and no lap accounting, whose computer cars travel their speed
// each tick. All calls come from the physics task.
class WorldParts : public RaceControlParts, public FieldMotionParts, public LapAccountingParts {};

// nullptr puts the defaults back. Install before a session starts.
void worldSetParts(WorldParts* parts);
RaceControlParts& raceControl();
FieldMotionParts& fieldMotion();
LapAccountingParts& lapAccounting();

// The world tick.
void raceWorldTick();
void raceCarPlace(CarRecord* car, int32_t distance, int32_t lateral);
void carUpdatePose(CarRecord* car);
// The wheel rate of a car that travels `step` distance units a world step.
int32_t worldWheelRate(int32_t step);

// Back to the start-up state, with the orders, snapshots, wrecks and saved
// race state (tests).
void worldReset();
