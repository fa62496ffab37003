// PILOT - aims the car at the race line some way ahead (the farther the
// faster it goes), counter-steers its yaw, and lifts or brakes when the
// line's target speed a little further on, scaled to the car's grip, is
// below the car's speed. Shifting
// is left to the automatic box; steering is linear, so the input maps to the
// wheel angle in proportion.
#include "tools/racesim/pilot.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "sim/lines.h"
#include "sim/physics.h"
#include "sim/track.h"

namespace {

constexpr int32_t kMinLook = 150000;
// The lines' speeds are the computer cars'; the player's car corners at
// about half of them.
constexpr int32_t kLineShare = 50;
// Speed the car may carry above a slow point per unit of distance to it.
constexpr int32_t kBrakeSlack = 40;

int32_t angle16(int32_t a) { return static_cast<int16_t>(static_cast<uint16_t>(a & 0xFFFF)); }
int32_t ahead(int32_t d, int32_t by) {
    const int32_t lap = trackLapLength();
    if (lap <= 0) return d;
    return static_cast<int32_t>((int64_t{d} + by) % lap);
}

}  // namespace

DriverInputs pilotInputs() {
    const PlayerCarPhysics& p = physCar();
    DriverInputs in;
    in.shiftUp = in.shiftDown = -1;
    in.linearSteering = 1;
    in.throttleGain = 700;
    in.brakeGain = 900;

    const int64_t speed = int64_t{p.speed} * 500 / 64; // track units per step
    const int32_t look = static_cast<int32_t>(std::max<int64_t>(kMinLook, speed * 5));
    const int32_t target = ahead(p.distance, look);
    WorldPose there{};
    trackToWorld(&there, target, lineLateralAt(kLineRace, target));
    // The heading that points at the line's point ahead, against the car's.
    const int32_t aim = physDirection(there.x - p.x, there.y - p.y);
    const int64_t error = angle16(aim - p.heading);
    const int64_t steer = std::clamp<int64_t>(error * 2 - int64_t{p.yaw} * 3, -3300, 3300);
    // Linear steering: about 3.6 angle units per input unit, left negative.
    in.steering = static_cast<int32_t>(std::clamp<int64_t>(-steer * 10 / 36, -1024, 1024));

    int32_t limit = INT32_MAX;
    for (int32_t d = 0; d <= 3 * look; d += look / 2)
        limit = std::min(limit, lineSpeedAt(kLineRace, ahead(p.distance, d)) * kLineShare / 100 + d / kBrakeSlack);
    if (speed > limit + 600) {
        in.brake = 1024;
    } else if (speed < limit - 300) {
        in.throttle = 1024;
    } else {
        in.throttle = 512;
    }
    return in;
}
