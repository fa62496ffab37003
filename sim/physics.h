// PHYSICS - the player car's vehicle model: the one physics record, the
// input phase, spin recovery, gear changes and the sixteen-stage chain run
// once per world step (physics.cpp); initialisation, placement, damage and
// tyre changes (physinit.cpp); the tyre-force and geometry helpers
// (physforce.cpp). Units and the bump table are in docs/physics.md. Runs on
// the physics task only.
#pragma once

#include <cstdint>

#include "sim/driverinputs.h"
#include "sim/raceservices.h"

struct CarRecord;

// Physics wheels; the garage corners map onto them in setup.h.
enum PhysWheel : int { kWheelLR = 0, kWheelRR = 1, kWheelLF = 2, kWheelRF = 3, kWheelCount = 4 };
constexpr bool physFrontWheel(int wheel) { return wheel >= kWheelLF; }
constexpr bool physLeftWheel(int wheel) { return wheel == kWheelLR || wheel == kWheelLF; }

enum PhysStatus : uint8_t {
    kPhysTyreBlown = 0x0F, // bit w: wheel w
    kPhysEngineBlown = 0x10,
    kPhysEngineStopped = 0x20,
};

constexpr int32_t kPedalMax = 0xD000;
// The input layer's drive gain. At it the force at the rear wheels is the
// wheel torque less the drivetrain's loss (13 % of what the torque exceeds
// the aero drag by): about 1.1 g in first gear and 0.9 g at 200 mph, so the
// car tops out near 245 mph with its wings flat (the top gear's rev limit
// lies at 253 mph) and near 180 mph with them steep.
constexpr int32_t kStandardDriveGain = 700;
constexpr int32_t kDelayedSample = 8199;

struct PhysWheelState {
    int32_t hotPressure, coldPressure; // psi x 444
    int32_t inner, middle, outer;      // deg Rankine x 32
    int32_t optimum;
    int32_t referenceLife; // of the fitted compound
    int32_t heatGain, coolGain;
    int32_t tempCountdown, pressureCountdown;
    int32_t tempGrip;
    int32_t life, work; // 32-bit
    int32_t heatInput;
    int32_t wearDivisor;
    int32_t camber, staticCamber; // dynamic and from the setting
    int32_t staticLoad, load;
    int32_t spring; // from the shock setting, 2047..4095
    int32_t gripLimit;
    int32_t grip;         // the step's grip factor, 65536 = 1
    int32_t rollDrag, rollDragTerm;
    int32_t rolling, sliding; // contact speed along and across the wheel
    int32_t slip;             // 16-bit angle
    int32_t rollDemand;       // the force that stops the rolling
    int32_t lateral;          // lateral tyre force of the step
    int32_t brakeDemand, drive;
    int32_t workFactor;
    int32_t latForce, longForce;
    int32_t bump, bumpChange;
    int32_t offTrack;
    int32_t skid, spin;
    int32_t smoke;
    int32_t x, y, z; // contact point
};

struct PlayerCarPhysics {
    // Inputs and driver controls.
    int32_t steer, throttle, brake;
    int32_t reverse, reverseForce;
    int32_t selfCentreRate, steerRate;
    int32_t steerLock;
    int32_t mouseTarget, mouseLow, mouseHigh, prevLateral;
    // Body, world frame; velocity in 1/7.8125 track units per step.
    int32_t vx, vy, speed, direction;
    int32_t heading, yaw, prevYaw; // 16-bit angles
    int32_t pitch, roll;
    int32_t roadHeading, roadPitch, roadBank; // 16-bit
    int32_t planePitch, planeBank;
    int32_t mass, emptyMass;
    int32_t ambient;
    int32_t x, y, z; // world position
    int32_t lastX[3], lastY[3], lastZ[3];
    int32_t lastDx, lastDy; // the last step's displacement
    int32_t normalAccel;    // the last step's acceleration along the road normal
    int32_t normalX, normalY; // the road normal's horizontal part (2.30)
    int32_t distance, lateral, height, sectionHint;
    int32_t speedReading;
    int32_t airSpeed;
    int32_t drag;
    int32_t totalLoad;
    PhysWheelState wheel[kWheelCount];
    // Axles and suspension.
    int32_t latTransfer, longTransfer;
    int32_t latForceSum, longForceSum;
    int32_t antiRoll[2];
    int32_t rollSum, pitchSum, frontRollShare, leftPitchShare;
    int32_t rideStep[2];
    int32_t frontWingAero, rearWingAero, frontWingEff, rearWingEff;
    int32_t bodyDrag, bodyDownforce, rearDownShare;
    // Engine and drivetrain.
    int32_t rpm, gear, gearRatio, ratios[6];
    int32_t upShiftRpm, downShiftRpm, rpmLimit;
    int32_t c0, c1, c2, consumption;
    int32_t engineTemp;
    int32_t boostTarget, boost, manifold, boostGauge;
    int32_t fuel, fuelFlow, fuelUse, fuelCountdown;
    int32_t brakeGain, driveGain, rearBrakeFactor;
    int32_t stagger;
    int32_t throttleLimit, effThrottle, driveForce;
    int32_t rearRolling;
    int32_t frontBrake;
    uint8_t status;
    int32_t delayedSound;
};

// The values the sound manager reads after each step.
struct PlayerSoundBlock {
    int32_t engine, engineChange, throttleLevel;
    int32_t tyreNoise, skid, skidChange;
    int32_t blownTyre;
};

PlayerCarPhysics& physCar();
const PlayerSoundBlock& physSound();

// What the physics posts: race messages on the message line and sound
// effects at the car. The defaults do nothing.
class PhysicsParts {
public:
    virtual ~PhysicsParts() = default;
    virtual void msgLinePost(int32_t messageId) { (void)messageId; }
    // Message 18: the text of a mechanical failure.
    virtual void msgLineFailure(const char* text) { (void)text; }
    virtual void sndPlayEffect(int32_t sample, int32_t volume) { (void)sample; (void)volume; }
    virtual void sndCrashAtCar(int32_t volume) { (void)volume; }
};
void physSetParts(PhysicsParts* parts); // nullptr: the defaults

// The inputs each step reads (the controls mapping's record in the game); a
// null source reads neutral inputs.
void physSetDriverInputs(const DriverInputs* inputs);
// What the physics reads of the driver this step.
const DriverInputs& physDriverInputs();

// One world step of the player's car; nonzero when the delayed sound played.
int physPlayerStep(CarRecord* player);
// The player's car record takes its speed, lateral place and heading from
// the physics: the update of a player's car that its physics drives (the
// field's playerTrackDistance gives its distance from the physics too). The
// smoke and dirt its wheels threw in the step go to the race's effects.
void physUpdateCarRecord(CarRecord* car);
void physResetSpinRecovery();
int32_t physShiftUp();
int32_t physShiftDown();
void physArmDelayedSound();
// Set while a spin recovery runs: the damage code spares the player's car.
bool physDamageSuppressed();

// Initialisation and placement.
void physInit(CarRecord* player);
void physInitFromSetup(CarRecord* player);
void physPlaceFromCar(CarRecord* player);
void physPlaceCarRecord(CarRecord* player, int mode);
void physTakeCarVelocity(const CarRecord* player);
// The player's car put at a world place and heading after a car-to-car
// contact, then kept inside the walls.
void physPlaceAtWorld(CarRecord* player, int32_t x, int32_t y, int32_t heading);
void physLoadGearRatios();
void physEngineReset(CarRecord* player);
void physLoadFuel();
void physUpdateSpringSums();
void physNewTyre(int wheel);
void physApplyWing(int rear, int32_t angle);

// Damage hooks: nothing unless `car` is the player's.
void physEngineDestroyed(const CarRecord* car);
void physEngineDamaged(const CarRecord* car);
void physWheelDamaged(const CarRecord* car, int wheel);
// A damaged front wing half costs a fifth of the front wing's downforce, a
// lost one five eighths; a damaged rear wing two fifths, a lost one all.
void physFrontDownforceDamage(const CarRecord* car, bool lost);
void physRearDownforceDamage(const CarRecord* car, bool lost);
// The setup's wing angle applied again (0 front, 1 rear): repairs.
void physRestoreWing(const CarRecord* car, int rear);
// A mechanical failure's text on the race message line.
void physPostFailure(const CarRecord* car, const char* text);

// The damage word's disabled flag (bit 31).
constexpr uint32_t kDamageDisabled = 0x80000000u;

// Tyre-force and geometry helpers.
struct TyreForce {
    int32_t rolling; // the force that stops the rolling
    int32_t lateral;
};
TyreForce physTyreLateralForce(int wheel, int32_t rolling, int32_t sliding, int32_t slip);
int32_t physLoadGrip(int32_t load);
int32_t physLoadGripFront(int32_t load);
// The load curve scaled to a factor of 2^30 = 1.0 of a normal load (853 =
// 1 g); the computer cars' traction uses it too.
int32_t physLoadGripScaled(int32_t v);
int32_t physHypot(int32_t a, int32_t b);
int32_t physDirection(int32_t x, int32_t y);
void physSinCos(int32_t angle, int32_t* sine, int32_t* cosine);
void physPolarToXY(int32_t length, int32_t angle, int32_t* x, int32_t* y);
int physFindBand(int32_t v, const int32_t table[21]);
int32_t physSlipFriction(int32_t slip, int32_t grip);
int8_t physBump(int index);

// Built-in tables.
struct PhysEngineKind {
    int32_t consumption, upShift, downShift, c1, c2, c0, rpmLimit;
};
struct PhysChassisKind {
    int32_t emptyMass, drag, downforce, speedwayDrag, speedwayDownforce, rearShare;
};
const PhysEngineKind& physEngineKind(int kind);
const PhysChassisKind& physChassisKind(int kind);
int32_t physRearBrakeFactor(int step); // bias steps 1..8
// Per compound 0..3: the dry entries of the circuit's tyre tables.
int32_t physTyreHeatGain(int compound);
int32_t physTyreLife(int compound);
int32_t physTyreFrontGrip(int compound);
int32_t physTyreRearGrip(int compound);
int32_t physTyreOptimum(int compound);

// Back to the start-up state (tests).
void physReset();
