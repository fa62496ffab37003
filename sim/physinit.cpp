// PHYSINIT - the life cycle of the player's physics record outside the
// per-step chain: initialisation from the setup, placement on the track from
// the player's car record, the damage hooks and tyre changes.
#include <algorithm>
#include <cstdlib>

#include "sim/car.h"
#include "sim/physics.h"
#include "sim/physstate.h"
#include "sim/roster.h"
#include "sim/setup.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/weather.h"
#include "sim/worldstep.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kMouseLimit = 3000000;
// Uses the scale of p.ambient, 32 units per degree F from 14688: 150 * 32 + 14688 = 19488. The two
// must agree, because physNewTyre divides one by the other.
constexpr int32_t kNewTyreTemp = 19488; // 150 deg F
constexpr int32_t kEngineStartTemp = 21376;
constexpr int32_t kAmbientManifold = 17929;

bool isPlayer(const CarRecord* car) { return car && car == raceRoots().player; }

}  // namespace

// Turns the setup's ratios, numbered from 1, into 16.16 factors: 1199 becomes 65536, which is 1.0.
// The gear is clamped before it indexes the table, since it may still hold an earlier value.
void physLoadGearRatios() {
    PlayerCarPhysics& p = physCar();
    for (int g = 0; g < 6; ++g) p.ratios[g] = setupGetGearRatio(g + 1) * 65536 / 1199;
    p.gear = std::clamp(p.gear, 0, 5);
    p.gearRatio = p.ratios[p.gear];
}

void physEngineReset(CarRecord* player) {
    PlayerCarPhysics& p = physCar();
    if (player) player->damage &= ~kDamageDisabled;
    p.engineTemp = kEngineStartTemp;
    p.status &= static_cast<uint8_t>(~(kPhysEngineBlown | kPhysEngineStopped));
}

// Fuel is the tank in 16.16, capped at INT32_MAX through 64-bit arithmetic. Mass adds its whole
// units to emptyMass, so emptyMass has to be loaded first. The stopped bit is cleared but a blown
// engine stays blown.
void physLoadFuel() {
    PlayerCarPhysics& p = physCar();
    p.fuel = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{setupCurrent().tank} * 65536));
    p.mass = p.emptyMass + p.fuel / 65536;
    p.status &= static_cast<uint8_t>(~kPhysEngineStopped);
}

// The anti-roll terms count for front and rear but not for left and right. Shares are fractions of
// 32768: front 300 and rear 100 give 300 * 32768 / 400 = 24576. Without any spring the share falls
// back to an even 16384.
void physUpdateSpringSums() {
    PlayerCarPhysics& p = physCar();
    const PhysWheelState* w = p.wheel;
    const int32_t front = w[kWheelLF].spring + w[kWheelRF].spring + p.antiRoll[0];
    const int32_t rear = w[kWheelLR].spring + w[kWheelRR].spring + p.antiRoll[1];
    const int32_t left = w[kWheelLR].spring + w[kWheelLF].spring;
    const int32_t right = w[kWheelRR].spring + w[kWheelRF].spring;
    p.rollSum = front + rear;
    p.pitchSum = left + right;
    p.frontRollShare = p.rollSum > 0 ? front * 32768 / p.rollSum : 16384;
    p.leftPitchShare = p.pitchSum > 0 ? left * 32768 / p.pitchSum : 16384;
}

// Maps angle 300 to d = 0 and angle 1800 to 26200 at the rear or 13100 at the front. The second
// term runs the other way: 0x1C20000 / 0x8000 = 900 at angle 300, falling to 300 at angle 1800.
void physApplyWing(int rear, int32_t angle) {
    PlayerCarPhysics& p = physCar();
    if (rear) {
        const int32_t d = 26200 * (angle - 300) / 1500;
        p.rearWingAero = d + 100;
        p.rearWingEff = static_cast<int32_t>(int64_t{0x1C20000} / (int64_t{d} * 65536 / 26201 + 0x8000));
    } else {
        const int32_t d = 13100 * (angle - 300) / 1500;
        p.frontWingAero = d + 50;
        p.frontWingEff = static_cast<int32_t>(int64_t{0x1C20000} / (int64_t{d} * 65536 / 13101 + 0x8000));
    }
}

// Builds the tyre from the setup's present compound, pressure and stagger, so those must be stored
// before the call. The setup is indexed by corner and the physics by wheel; the loop finds the
// matching corner.
void physNewTyre(int wheel) {
    if (wheel < 0 || wheel >= kWheelCount) return;
    PlayerCarPhysics& p = physCar();
    PhysWheelState& w = p.wheel[wheel];
    int corner = kCornerLR;
    for (int c = 0; c < 4; ++c)
        if (setupWheelOf(c) == wheel) corner = c;
    const int32_t compound = setupGetCompound(corner);
    const int32_t gain = physTyreHeatGain(compound);
    // 47514 / 32768 is about 1.45, the extra heat gain of a front tyre of the same compound.
    w.heatGain = physFrontWheel(wheel) ? gain * 47514 / 32768 : gain;
    w.optimum = physTyreOptimum(compound);
    w.gripLimit = physFrontWheel(wheel) ? physTyreFrontGrip(compound) : physTyreRearGrip(compound);
    p.stagger = setupGetStagger();
    w.life = w.referenceLife = physTyreLife(compound);
    p.status &= static_cast<uint8_t>(~(1u << wheel));
    w.inner = w.middle = w.outer = kNewTyreTemp;
    w.coldPressure = std::clamp(setupGetPressure(corner) * 444, 10240, 20480);
    // Pressure follows absolute temperature. A setting of 30 gives 13320 cold; in air of 70 deg F,
    // ambient 16928, that becomes 13320 * 19488 / 16928 = 15334 hot.
    w.hotPressure = p.ambient > 0 ? static_cast<int32_t>(int64_t{w.coldPressure} * kNewTyreTemp / p.ambient)
                                  : w.coldPressure;
}

// Needs p.roadHeading already set, because the record's steps are relative to the road and adding
// it turns the direction to the world. The division by 8 before physHypot is undone after it; 64 /
// 500 then changes the unit, so 50000 becomes 6400.
void physTakeCarVelocity(const CarRecord* car) {
    PlayerCarPhysics& p = physCar();
    if (!car) return;
    p.yaw = p.prevYaw = car->yawStep / 65536;
    const int32_t along = car->speed, across = car->lateralStep;
    const int64_t len = (int64_t{physHypot(along / 8, across / 8)} * 8) * 64 / 500;
    p.speed = static_cast<int32_t>(len);
    if (p.speed <= 12) p.speedReading = 0;
    p.direction = (physDirection(along, across) + p.roadHeading) & 0xFFFF;
    physPolarToXY(p.speed, p.direction, &p.vx, &p.vy);
}

// Mode 0 is a fresh start that wipes the motion history; mode 1 carries the record's movement over
// through physTakeCarVelocity.
void physPlaceCarRecord(CarRecord* car, int mode) {
    PlayerCarPhysics& p = physCar();
    if (!car) return;
    p.height = car->bodyHeight;
    p.distance = car->distance;
    p.lateral = car->lateral;
    p.prevLateral = car->lateral;
    p.mouseTarget = car->lateral;
    if (mode == 0) {
        for (int i = 0; i < 3; ++i) p.lastX[i] = p.lastY[i] = p.lastZ[i] = 0;
        p.normalAccel = p.normalX = p.normalY = 0;
        p.lastDx = p.lastDy = 0;
    }
    WorldPose pose{};
    if (trackSectionCount() > 0) p.sectionHint = trackToWorldHint(car->sectionHint, &pose, car->distance, car->lateral);
    p.x = pose.x;
    p.y = pose.y;
    p.z = pose.z;
    if (mode == 0) {
        for (int i = 0; i < 3; ++i) {
            // The three past positions all get the present one, so differences between them start
            // at 0 instead of showing a jump from the old place.
            p.lastX[i] = p.x;
            p.lastY[i] = p.y;
            p.lastZ[i] = p.z;
        }
        ViewState& v = viewLive();
        v.steer = 0;
        v.rideStep[0] = v.rideStep[1] = 0;
        v.speedReading = 0;
    }
    p.roadHeading = (pose.heading >> 16) & 0xFFFF;
    p.roadPitch = (pose.pitch >> 16) & 0xFFFF;
    p.roadBank = (wrapNeg(pose.bank) >> 16) & 0xFFFF;
    // The record's heading is an offset from the road, and the mask wraps the 16-bit turn: road
    // 0xC000 plus 0x5000 gives 0x1000.
    p.heading = (p.roadHeading + (car->heading >> 16)) & 0xFFFF;
    car->sectionHint = p.sectionHint;
    if (mode == 1) physTakeCarVelocity(car);
    p.mouseLow = -kMouseLimit;
    p.mouseHigh = kMouseLimit;
    physWriteView();
}

void physPlaceFromCar(CarRecord* player) { physPlaceCarRecord(player, 1); }

// Puts the player at a standstill on the track with everything derived from the setup. The order
// matters: emptyMass and ambient are set before setupApply because the fuel mass and the tyre
// pressures are worked out from them, and the placement comes before the resets that override
// parts of it.
void physInitFromSetup(CarRecord* player) {
    PlayerCarPhysics& p = physCar();
    for (int w = 0; w < kWheelCount; ++w) {
        int corner = kCornerLR;
        for (int c = 0; c < 4; ++c)
            if (setupWheelOf(c) == w) corner = c;
        const int64_t life = physTyreLife(setupGetCompound(corner)) / 65536;
        p.wheel[w].wearDivisor = static_cast<int32_t>(life * life / 7000);
    }
    // The engine and chassis of the player's roster entry.
    const int entry = player ? player->index : 0;
    const PhysEngineKind& e = physEngineKind(rosterEngineIndex(entry));
    p.consumption = e.consumption;
    p.upShiftRpm = e.upShift;
    p.downShiftRpm = e.downShift;
    p.c1 = e.c1;
    p.c2 = e.c2;
    p.c0 = e.c0;
    p.rpmLimit = e.rpmLimit;
    const PhysChassisKind& ch = physChassisKind(rosterChassisIndex(entry));
    const bool speedway = trackInfo().speedway != 0;
    p.emptyMass = ch.emptyMass;
    p.bodyDrag = speedway ? ch.speedwayDrag : ch.drag;
    p.bodyDownforce = speedway ? ch.speedwayDownforce : ch.downforce;
    p.rearDownShare = ch.rearShare;
    // The weekend's air temperature; the divisor of the air's density stays
    // above 0 whatever a restored record says.
    p.ambient = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{weatherCurrent().temperature} / 10 * 32 + 14688, 1, INT32_MAX));

    physPlaceCarRecord(player, 0);

    p.vx = p.vy = p.speed = 0;
    p.rearRolling = 0;
    // The placement added the record's own heading offset; a start from the setup points straight
    // down the road instead.
    p.heading = p.direction = p.roadHeading;
    p.yaw = p.prevYaw = 0;
    p.pitch = p.roll = 0;
    for (PhysWheelState& w : p.wheel) {
        w.rolling = w.sliding = 0;
        w.smoke = 0;
        w.latForce = w.longForce = 0;
        w.bump = w.bumpChange = 0;
        w.tempGrip = 65535;
    }
    p.latForceSum = p.longForceSum = 0;
    p.latTransfer = p.longTransfer = 0;
    p.reverse = 0;
    p.throttle = p.brake = p.steer = 0;
    p.throttleLimit = 65535;
    p.selfCentreRate = 0;
    p.steerRate = 100;
    p.reverseForce = 1200;
    p.brakeGain = 900;
    p.driveGain = kStandardDriveGain;
    p.fuelCountdown = 15;
    p.boost = p.boostTarget;
    p.manifold = p.boostGauge = kAmbientManifold;
    const int32_t countdowns[2][4] = {{10, 8, 5, 3}, {40, 30, 20, 10}};
    for (int w = 0; w < kWheelCount; ++w) {
        // The wheels start from different counts, so countdowns running at the same rate come due
        // on different steps.
        p.wheel[w].tempCountdown = countdowns[0][w];
        p.wheel[w].pressureCountdown = countdowns[1][w];
        p.wheel[w].coolGain = 785;
    }

    physLoadGearRatios();
    p.gear = 0;
    p.rpm = 0;
    for (int g = 0; g < 6; ++g) {
        // Looks for the lowest gear that stays under the up-shift speed. With rearRolling just
        // zeroed the speed is 0, so any positive up-shift limit selects gear 0; the floor of 1000
        // below then supplies the running speed.
        const int32_t rpm = static_cast<int32_t>(int64_t{p.rearRolling} * p.ratios[g] / 65536);
        if (rpm < p.upShiftRpm) {
            p.gear = g;
            p.rpm = rpm;
            break;
        }
    }
    p.gearRatio = p.ratios[p.gear];
    p.rpm = std::max(p.rpm, 1000);

    physEngineReset(player);
    // Fuel, new tyres, wings, springs and the other derived terms.
    const CarSetup setup = setupCurrent();
    setupApply(setup);
    // Taken again because the target may have moved while the setup was applied.
    p.boost = p.boostTarget;
    physResetSpinRecovery();
}

void physInit(CarRecord* player) { physInitFromSetup(player); }

void physEngineDestroyed(const CarRecord* car) {
    if (!isPlayer(car)) return;
    physCar().status |= kPhysEngineBlown | kPhysEngineStopped;
    physSoundMutable().throttleLevel = 0;
}

// The blown bit is read before physEngineDestroyed sets it, so the message is posted for the first
// damage and not for repeats.
void physEngineDamaged(const CarRecord* car) {
    if (!isPlayer(car)) return;
    const bool first = !(physCar().status & kPhysEngineBlown);
    physEngineDestroyed(car);
    if (first) physPost(kMsgDamagedEngine);
}

// Works on the present value, so repeated damage adds up: 600 becomes 480, then 384.
// physRestoreWing undoes it by computing the wing afresh from the setup.
void physFrontDownforceDamage(const CarRecord* car, bool lost) {
    if (!isPlayer(car)) return;
    PlayerCarPhysics& p = physCar();
    p.frontWingEff = lost ? p.frontWingEff * 3 / 8 : p.frontWingEff * 4 / 5;
}

void physRearDownforceDamage(const CarRecord* car, bool lost) {
    if (!isPlayer(car)) return;
    PlayerCarPhysics& p = physCar();
    p.rearWingEff = lost ? 0 : p.rearWingEff * 3 / 5;
}

void physRestoreWing(const CarRecord* car, int rear) {
    if (!isPlayer(car)) return;
    physApplyWing(rear, setupCurrent().wing[rear ? 1 : 0]);
}

void physPostFailure(const CarRecord* car, const char* text) {
    if (isPlayer(car)) physPostFailureText(text);
}

// The status bit makes the message appear once per tyre; physNewTyre clears it, after which the
// same wheel can report damage again.
void physWheelDamaged(const CarRecord* car, int wheel) {
    if (!isPlayer(car) || wheel < 0 || wheel >= kWheelCount) return;
    PlayerCarPhysics& p = physCar();
    const auto bit = static_cast<uint8_t>(1u << wheel);
    if (p.status & bit) return;
    p.status |= bit;
    physPost(kMsgDamagedWheel);
}
