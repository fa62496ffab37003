// PILOT - aims the car at the race line some way ahead (the farther the
// faster it goes) and counter-steers its yaw, but never turns the front
// wheels more than their peak slip angle off their path. It holds the speed
// from which the car can still brake to every target speed of the line
// ahead, and lifts off while the rear slides. Shifting is left to the
// automatic box; steering is linear, and the wanted wheel angle is turned
// back into the input that gives it. It brakes in good time for a car
// ahead in its path and keeps the computer cars' follow distance behind it
// (it does not pass). Under caution it keeps to the caution speed of the
// field and behind the car ahead of it in the caution queue.
//
// It pits for fuel and tyres in a race: at each crossing it notes the fuel
// the lap used, and once what is left would not last two more laps, or its
// tyres have run kTyreLaps laps, while the race goes on longer, it asks for four
// tyres, takes the pit line, keeps under the pit-lane limit, brakes to a
// stop in its box and holds the brake until the crew is done.
//
// Module state: the fuel at the last crossing, the last lap's use, the laps
// on the tyres and the stop's stage; pilotReset clears them. Physics task.
#include "tools/racesim/pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "sim/flags.h"
#include "sim/lanes.h"
#include "sim/lines.h"
#include "sim/pacecar.h"
#include "sim/physics.h"
#include "sim/pits.h"
#include "sim/raceservices.h"
#include "sim/setup.h"
#include "sim/track.h"
#include "sim/tracklist.h"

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

// It keeps the computer cars' green follow distance behind a car ahead in
// its path, planning to brake to that car's speed by then.
constexpr int64_t kTrafficFollow = 147250;
// Under caution the pilot keeps this far behind the car ahead in the queue,
// closing on it at an eighth of the gap's excess per step.
constexpr int64_t kQueueGap = 150000;
constexpr int64_t kQueueClosing = 8;
// In the pit lane it keeps to about 70 mph (the limit is 82), and it stops
// its box this far short of the centre.
constexpr int64_t kPitLaneSpeed = 41000;
constexpr int64_t kBoxShort = 6000;
// Out of the pit lane the pilot takes the race line again where the pit
// line has come within this of it.
constexpr int32_t kLinesMet = 20000;
constexpr int32_t kFullBrake = 1024;
// The tyres of the built-in setup last about 35 laps of the oval.
constexpr int32_t kTyreLaps = 30;
constexpr int32_t kLastLapsWithoutStop = 5;

enum class PitStage { None, Wanted, Leaving };
struct PilotState {
    int32_t lastDistance = -1;
    int32_t lapStartFuel = -1;
    int32_t fuelPerLap = 0;
    int32_t tyreLaps = 0;
    int32_t stopsBefore = 0; // the race's stops when the pilot chose to come in
    PitStage stage = PitStage::None;
};
PilotState ps;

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
// The car's downforce for a dynamic pressure of 1 straight ahead, the body's
// and the two wings' as the physics' air step sums them, and what the
// built-in setup on a road course gives, for which kDownforceSpeed holds; a
// car with less downforce reaches its weight in it at a higher speed.
double downforcePerPressure(const PlayerCarPhysics& p) {
    return (double(p.bodyDrag) * p.bodyDownforce + double(p.frontWingAero) * p.frontWingEff +
            double(p.rearWingAero) * p.rearWingEff) /
           (100.0 * 65536.0);
}
constexpr double kBuiltInDownforce = (33000.0 * 255 + 13150.0 * 300 + 26300.0 * 300) / (100.0 * 65536.0);

int64_t cornerSpeed(int64_t v) {
    const double share = std::max(0.1, downforcePerPressure(physCar()) / kBuiltInDownforce);
    const double r = double(v) / (kDownforceSpeed / std::sqrt(share));
    const double rest = 1.0 - kGripShare * r * r;
    if (rest <= kGripShare) return v;
    return static_cast<int64_t>(v * std::sqrt(kGripShare / rest));
}

// The highest speed from which the car can brake to every target of the
// race line within its braking distance.
int64_t speedLimit(int line, int32_t distance, int64_t speed, int32_t step) {
    const int64_t reach = speed * speed / (2 * kPlannedBrake) + step;
    int64_t limit = INT64_MAX;
    for (int64_t d = 0; d <= reach; d += step) {
        const int64_t target = cornerSpeed(lineSpeedAt(line, ahead(distance, d)));
        limit = std::min(limit, static_cast<int64_t>(
                                    std::sqrt(double(target * target + 2 * kPlannedBrake * d))));
    }
    return limit;
}

// The speed from which the car stops within `to` (none when to < 0).
int64_t stoppingSpeed(int64_t to) {
    return to < 0 ? INT64_MAX : static_cast<int64_t>(std::sqrt(double(2 * kPlannedBrake * to)));
}

// The stop's instructions set on the pit board: a full tank and four new
// tyres of the setup's compounds and pressures, the wings and stagger kept.
void askForService() { raceServices().pitBoard->pitBoardResetInstructions(); }

// At each crossing: the lap's fuel, and whether to come in for more.
void noteFuel(const PlayerCarPhysics& p, const CarRecord& car) {
    const bool crossed = ps.lastDistance >= 0 && p.distance < ps.lastDistance - trackLapLength() / 2;
    ps.lastDistance = p.distance;
    if (!crossed && ps.lapStartFuel >= 0) return;
    const int32_t fuel = physFuelNow();
    if (ps.lapStartFuel > fuel) ps.fuelPerLap = ps.lapStartFuel - fuel;
    ps.lapStartFuel = fuel;
    if (crossed) ++ps.tyreLaps;
    if (ps.stage != PitStage::None) return;
    const bool lowFuel = ps.fuelPerLap > 0 && fuel < 2 * ps.fuelPerLap && car.lapsToGo > fuel / ps.fuelPerLap;
    if (lowFuel || (ps.tyreLaps >= kTyreLaps && car.lapsToGo > kLastLapsWithoutStop)) {
        ps.stage = PitStage::Wanted;
        ps.stopsBefore = pitStopCount(car.index);
        askForService();
    }
}

// The pit stop's stages: to the box, and once the crew is done (the pilot
// is not asked while it works) out along the pit line until the pit lane is
// behind and the pit line has met the race line.
void notePitStage(const CarRecord& car) {
    if (ps.stage == PitStage::Wanted && pitStopCount(car.index) > ps.stopsBefore) ps.stage = PitStage::Leaving;
    if (ps.stage == PitStage::Leaving && !pitInPitLane(&car) &&
        std::abs(lineLateralAt(kLinePit, car.distance) - lineLateralAt(kLineRace, car.distance)) < kLinesMet) {
        ps.stage = PitStage::None;
        ps.lapStartFuel = physFuelNow();
        ps.tyreLaps = 0;
    }
}

// The pit line from the pit road's entry to the box on the way in, and on
// the way out until it meets the race line; the race line elsewhere.
int pilotLine(const CarRecord* car) {
    if (!car || ps.stage == PitStage::None) return kLineRace;
    if (ps.stage != PitStage::Wanted) return kLinePit;
    const int32_t entry = trackPitArea(car->pitArea).value[PitAreaValue::kRoadEntry];
    const int32_t toBox = trackDistDiff(car->distance, car->pitCentre);
    return toBox >= -kBoxShort && toBox <= trackDistDiff(entry, car->pitCentre) ? kLinePit : kLineRace;
}

// The highest speed from which the car can still brake to the speed of
// every car ahead in its path (beside its line there, or beside the car
// itself) by the follow distance behind it; closer than that, the car ahead's
// speed less an eighth of the shortfall. Cars in a pit lane are not in it.
int64_t trafficLimit(const CarRecord& car, int line, int64_t speed) {
    const int64_t reach = speed * speed / (2 * kPlannedBrake) + kTrafficFollow;
    int64_t limit = INT64_MAX;
    const CarRecord* y = car.roadAhead;
    for (int n = 0; y && y != &car && n < kCarSlots; ++n, y = y->roadAhead) {
        const int64_t gap = trackDistDiff(car.distance, y->distance);
        if (gap <= 0 || gap > reach) break;
        const bool inPath = std::abs(int64_t{y->lateral} - lineLateralAt(line, y->distance)) < kInPathLateral ||
                            std::abs(int64_t{y->lateral} - car.lateral) < kInPathLateral;
        if (!inPath || pitInPitLane(y)) continue;
        const int64_t room = gap - kTrafficFollow, v = std::max(0, y->speed);
        limit = std::min(limit, room < 0 ? std::max<int64_t>(0, v + room / kQueueClosing)
                                         : static_cast<int64_t>(std::sqrt(double(v * v + 2 * kPlannedBrake * room))));
    }
    return limit;
}

}  // namespace

void pilotReset() { ps = PilotState{}; }

DriverInputs pilotInputs() {
    const PlayerCarPhysics& p = physCar();
    DriverInputs in;
    in.shiftUp = in.shiftDown = -1;
    in.linearSteering = 1;
    in.throttleGain = kStandardDriveGain;
    in.brakeGain = 900;

    const int64_t speed = int64_t{p.speed} * 500 / 64; // track units per step
    const int32_t look = static_cast<int32_t>(std::max<int64_t>(kMinLook, speed * 5));
    const CarRecord* car = raceRoots().player;
    if (car) {
        noteFuel(p, *car);
        notePitStage(*car);
    }
    const int line = pilotLine(car);
    const int32_t target = ahead(p.distance, look);
    WorldPose there{};
    trackToWorld(&there, target, lineLateralAt(line, target));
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
    // At a standstill (leaving the box) the slip angles say nothing.
    const bool moving = speed > kPedalBand;
    if (rearSlip > kRearSlide && moving) return in;
    const int64_t traction =
        moving ? std::min<int64_t>(1024, (kRearSlide - rearSlip) * 1024 / (kRearSlide - kRearGrip)) : 1024;
    // Leaving its box the pit line's speeds would hold the car there: the
    // pit-lane limit below holds it instead.
    const bool leavingLane = car && ps.stage == PitStage::Leaving && pitInPitLane(car);
    int64_t limit = speedLimit(leavingLane ? kLineRace : line, p.distance, speed, look / 2);
    if (flagCautionActive()) limit = std::min<int64_t>(limit, paceCautionSpeed(p.distance, kPaceSpeedCap));
    // The car ahead in the queue, but not a car in a pit lane, nor the pace
    // car once it has released the field.
    const CarRecord* queued = car && flagCautionActive() ? car->queueAhead : nullptr;
    if (queued && !queued->outOfRace && !pitInPitLane(queued) &&
        !(queued == raceRoots().paceCar && paceReleased())) {
        const int64_t gap = trackDistDiff(p.distance, queued->distance);
        if (gap > 0) limit = std::min(limit, std::max<int64_t>(0, queued->speed + (gap - kQueueGap) / kQueueClosing));
    }
    if (car) limit = std::min(limit, trafficLimit(*car, line, speed));
    if (car && ps.stage != PitStage::None && pitInPitLane(car)) limit = std::min(limit, kPitLaneSpeed);
    if (car && ps.stage == PitStage::Wanted) {
        // Down to the pit-lane speed at the pit road's entry, and to a stop
        // at the box.
        const int32_t toEntry = trackDistDiff(p.distance, trackPitArea(car->pitArea).value[PitAreaValue::kRoadEntry]);
        if (toEntry > 0)
            limit = std::min(limit, static_cast<int64_t>(std::sqrt(
                                        double(kPitLaneSpeed * kPitLaneSpeed + 2 * kPlannedBrake * toEntry))));
        const int32_t toBox = trackDistDiff(p.distance, car->pitCentre);
        if (line == kLinePit) limit = std::min(limit, stoppingSpeed(toBox - kBoxShort));
    }
    if (car && ps.stage == PitStage::Wanted && pitInBoxWindow(p.distance, p.lateral) &&
        trackDistDiff(p.distance, car->pitCentre) < kBoxShort) {
        in.throttle = 0;
        in.brake = kFullBrake;
        return in;
    }
    in.throttle =
        static_cast<int32_t>(std::clamp<int64_t>((limit - speed) * 1024 / kPedalBand, 0, traction));
    in.brake =
        static_cast<int32_t>(std::clamp<int64_t>((speed - limit) * 1024 / kPedalBand, 0, 1024));
    return in;
}
