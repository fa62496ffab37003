// PILOT - aims the car at the race line some way ahead (the farther the
// faster it goes) and counter-steers its yaw, but never turns the front
// wheels more than their peak slip angle off their path. It holds the speed
// from which the car can still brake to every target speed of the line
// ahead, and lifts off while the rear slides. Shifting is left to the
// automatic box; steering is linear, and the wanted wheel angle is turned
// back into the input that gives it. Under caution it keeps to the caution
// speed of the field.
#include "tools/racesim/pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "sim/flags.h"
#include "sim/lines.h"
#include "sim/pacecar.h"
#include "sim/physics.h"
#include "sim/track.h"

namespace {

constexpr int32_t kMinLook = 150000;
// The deceleration the pilot plans its braking with: about 1 g in track
// units per step per step, well inside what the tyres give.
constexpr int64_t kPlannedBrake = 850;
// Past this slip angle (16-bit) a front tyre loses grip on the slip curve.
constexpr int32_t kPeakSlip = 1400;
// The throttle eases off as the rear slip angle grows past kRearGrip; past
// kRearSlide the rear slides and both pedals are released.
constexpr int32_t kRearGrip = 600, kRearSlide = 1200;
// The speed band (track units per step) over which a pedal goes from 0 to
// full.
constexpr int64_t kPedalBand = 2000;
// The lines are made for cars that turn at 2.6 to 2.9 g; the player's car on
// its built-in setup (tyres below their working temperature) turns at about
// 1 g at low speed, a share kGripShare of that, and its downforce equals its
// weight at kDownforceSpeed (track units per step, about 119 mph).
constexpr double kGripShare = 0.35;
constexpr double kDownforceSpeed = 69900;

int32_t angle16(int32_t a) { return static_cast<int16_t>(static_cast<uint16_t>(a & 0xFFFF)); }
int32_t ahead(int32_t d, int64_t by) {
    const int32_t lap = trackLapLength();
    if (lap <= 0) return d;
    return static_cast<int32_t>((d + by) % lap);
}

// The linear-steering input that turns the wheels by angle (left positive):
// the physics steers by (3 sqrt(input^2 + 100^2) - 300) x lock / 15.
int32_t steeringInput(int64_t angle, int32_t lock) {
    const double h = (std::llabs(angle) * 15.0 / std::max(1, lock) + 300.0) / 3.0;
    const double x = std::min(1024.0, std::sqrt(std::max(0.0, h * h - 100.0 * 100.0)));
    return static_cast<int32_t>(angle > 0 ? -x : x);
}

// The speed at which the car takes a bend that the line takes at v. The
// bend's radius is v^2 / (line grip); the car turns at g x (1 + s^2 / D^2)
// at speed s, so s^2 = c v^2 / (1 - c v^2 / D^2) with c its grip share. Fast
// bends the car takes at the line's speed.
int64_t cornerSpeed(int64_t v) {
    const double r = double(v) / kDownforceSpeed;
    const double rest = 1.0 - kGripShare * r * r;
    if (rest <= kGripShare) return v;
    return static_cast<int64_t>(v * std::sqrt(kGripShare / rest));
}

// The highest speed from which the car can brake to every target of the
// race line within its braking distance.
int64_t speedLimit(int32_t distance, int64_t speed, int32_t step) {
    const int64_t reach = speed * speed / (2 * kPlannedBrake) + step;
    int64_t limit = INT64_MAX;
    for (int64_t d = 0; d <= reach; d += step) {
        const int64_t target = cornerSpeed(lineSpeedAt(kLineRace, ahead(distance, d)));
        limit = std::min(limit, static_cast<int64_t>(
                                    std::sqrt(double(target * target + 2 * kPlannedBrake * d))));
    }
    return limit;
}

}  // namespace

DriverInputs pilotInputs() {
    const PlayerCarPhysics& p = physCar();
    DriverInputs in;
    in.shiftUp = in.shiftDown = -1;
    in.linearSteering = 1;
    in.throttleGain = kStandardDriveGain;
    in.brakeGain = 900;

    const int64_t speed = int64_t{p.speed} * 500 / 64; // track units per step
    const int32_t look = static_cast<int32_t>(std::max<int64_t>(kMinLook, speed * 5));
    const int32_t target = ahead(p.distance, look);
    WorldPose there{};
    trackToWorld(&there, target, lineLateralAt(kLineRace, target));
    // The heading that points at the line's point ahead, against the car's.
    const int32_t aim = physDirection(there.x - p.x, there.y - p.y);
    int64_t steer = angle16(aim - p.heading) * 2 - int64_t{p.yaw} * 4;
    // The wheel angle at which the front tyres would roll along their path.
    const int64_t rolling =
        p.steer - (int64_t{p.wheel[kWheelLF].slip} + p.wheel[kWheelRF].slip) / 2;
    steer = std::clamp(steer, rolling - kPeakSlip, rolling + kPeakSlip);
    in.steering = steeringInput(steer, p.steerLock);

    const int64_t rearSlip =
        std::llabs((int64_t{p.wheel[kWheelLR].slip} + p.wheel[kWheelRR].slip) / 2);
    if (rearSlip > kRearSlide) return in;
    const int64_t traction =
        std::min<int64_t>(1024, (kRearSlide - rearSlip) * 1024 / (kRearSlide - kRearGrip));
    int64_t limit = speedLimit(p.distance, speed, look / 2);
    if (flagCautionActive()) limit = std::min<int64_t>(limit, paceCautionSpeed(p.distance, kPaceSpeedCap));
    in.throttle =
        static_cast<int32_t>(std::clamp<int64_t>((limit - speed) * 1024 / kPedalBand, 0, traction));
    in.brake =
        static_cast<int32_t>(std::clamp<int64_t>((speed - limit) * 1024 / kPedalBand, 0, 1024));
    return in;
}
