// PHYSICS - one world step of the player's car: the driver inputs become
// steering, throttle and brake; gears change; the stage chain carries the car
// from loads and tyre temperatures through engine and forces to its new place
// on the track; spin recovery runs after it. The dynamics work in the world
// frame (x, y as the track's world coordinates, angles counter-clockwise)
// with 64-bit intermediates throughout.
#include "sim/physics.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "sim/car.h"
#include "sim/collide.h"
#include "sim/damage.h"
#include "sim/options.h"
#include "sim/physstate.h"
#include "sim/raceservices.h"
#include "sim/setup.h"
#include "sim/track.h"
#include "sim/weather.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/wrap.h"

namespace {

// The single player car. The stages below share it and pass their results through its fields, many
// of which carry over into the next step.
PlayerCarPhysics car{};
PlayerSoundBlock sound{};
PhysicsParts defaultParts;
// Neither this pointer nor inputs owns its target, and neither is null: the setters put the
// defaults back when given null.
PhysicsParts* parts = &defaultParts;
const DriverInputs neutralInputs{};
const DriverInputs* inputs = &neutralInputs;

// State 0 watches for a spin, 1 is a spin in progress, 2 eases the car to rest along the road, and
// 3 waits for a caught spin to stay calm.
struct SpinRecovery {
    int state;
    int32_t lastAngle;
    int32_t counter, calm;
    int32_t heading, angle, vx, vy;
    bool suppressDamage;
};
SpinRecovery spin{};
int32_t stepSkid = 0; // the skid value gathered over one step

constexpr int32_t kGravity = 110;
constexpr int32_t kFrontAxle = 32285, kRearAxle = 29426, kHalfTrack = 17498;
// These must stay the sums of the offsets above: 32285 + 29426 = 61711 and 2 * 17498 = 34996.
constexpr int32_t kWheelbase = 61711, kTrack = 34996;
constexpr int32_t kAmbientManifold = 17929;
// As 32-bit binary angles these are about 3.8 and 0.64 degrees of turn per step, and 30 degrees
// away from the road.
constexpr int32_t kSpinTurn = 0x2B70000, kCalmTurn = 0x740000, kSpinAngle = 0x15550000;
constexpr int32_t kRecoverySpeed = 374;

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Zero counts as positive, so a product with the sign never loses its magnitude.
int64_t sign(int64_t v) { return v < 0 ? -1 : 1; }
int64_t divOr(int64_t a, int64_t b, int64_t fallback) { return b != 0 ? a / b : fallback; }
// Brings an angle difference into -32768 to 32767, so 0xF000 reads as -4096. Comparing magnitudes
// needs this, since plain differences of headings can be almost a whole turn off.
int32_t angle16(int32_t a) { return static_cast<int16_t>(static_cast<uint16_t>(a & 0xFFFF)); }
int32_t sin16(int32_t a) {
    int32_t s, c;
    physSinCos(a, &s, &c);
    return s;
}
int32_t cos16(int32_t a) {
    int32_t s, c;
    physSinCos(a, &s, &c);
    return c;
}

// Wheel offsets from the centre of mass: ahead and to the left.
constexpr int32_t kAhead[kWheelCount] = {-kRearAxle, -kRearAxle, kFrontAxle, kFrontAxle};
// The signs fix the wheel order used by plain indices: the rear pair comes first, and left comes
// before right in each pair.
constexpr int32_t kLeft[kWheelCount] = {kHalfTrack, -kHalfTrack, kHalfTrack, -kHalfTrack};

// ---- Input phase ----------------------------------------------------------

void steering(const DriverInputs& in) {
    PlayerCarPhysics& p = car;
    // The full lock in 16-bit angle units. Each input branch ends within plus or minus this value.
    const int32_t lock = p.steerLock * 177;
    if (in.steerFromKeys) {
        int64_t s = p.steer;
        if (in.steering < 0) s += p.steerRate;
        if (in.steering > 0) s -= p.steerRate;
        // Self-centring takes its share from the magnitude and stops at zero, so a released wheel
        // cannot swing past the middle. The rates are those steerRates() set in the previous step.
        const int64_t m = std::max<int64_t>(0, std::llabs(s) - p.selfCentreRate);
        p.steer = clamp32(std::min<int64_t>(m, lock) * sign(s));
        return;
    }
    const int64_t input = in.steering;
    if (getOption(0, OPT_MOUSE_STEERING) && in.steerByPosition) {
        static constexpr int32_t gains[3][2] = {{53, 80}, {47, 85}, {40, 90}};
        const int32_t* g = gains[std::clamp(getOption(0, OPT_MOUSE_GAIN), 0, 2)];
        // A car pointing more than a quarter turn away from the road sees left and right
        // exchanged, so the mouse movement changes sign.
        const bool backwards = std::abs(angle16(p.heading - p.roadHeading)) > 0x4000;
        // The lateral grows to the left: a move to the right lowers the
        // target, and a car left of its target steers right (negative).
        const int64_t move = input * 300000 / 1024;
        p.mouseTarget = clamp32(std::clamp<int64_t>(p.mouseTarget + (backwards ? move : -move),
                                                    int64_t{p.mouseLow} - 30000, int64_t{p.mouseHigh} + 30000));
        // The second term is the sideways movement since the last placement. It damps the
        // approach, so the car doesn't weave across its target.
        const int64_t e = ((int64_t{p.lateral} - p.mouseTarget) + 26 * (int64_t{p.lateral} - p.prevLateral)) / 1000;
        // The response grows with throttle and shrinks with speed. The added 50 keeps the divisor
        // above zero when the car stands.
        const int64_t a = -e * (g[1] + int64_t{g[0]} * p.throttle / 65536) / (p.speed / 256 + 50);
        p.steer = clamp32(std::clamp<int64_t>(a, -lock, lock));
        return;
    }
    const int64_t mag = std::llabs(input);
    int64_t a;
    if (in.linearSteering) {
        // The hypotenuse softens the centre and tends to a straight line further out: input 0
        // gives 0, 100 gives 123 and 1000 gives 2712, before scaling by the lock.
        a = (3 * physHypot(clamp32(mag), 100) - 300) * int64_t{p.steerLock} / 15;
    } else {
        // Sensitivity falls with speed: k is 12000 at rest and 7200 at speed 9000. With the square
        // capped at an input of 1024, full input asks for 200 times steerLock at rest, which the
        // clamp cuts to 177, and 120 times at 9000.
        const int64_t k = 86400000 / (int64_t{std::max(p.speed, 0)} + 9000) + 2400;
        a = std::min<int64_t>(mag * mag, 0x100000) * k / 0x400000 * p.steerLock / 15;
    }
    // Positive input steers right, which is a negative steer angle.
    p.steer = clamp32(std::clamp<int64_t>(input < 0 ? a : -a, -lock, lock));
}

// A pedal from an analog input, or ramped while its key is held.
int32_t pedal(int32_t current, int32_t input, bool fromKey) {
    // An analog input of 1024 gives 53544 before the clamp.
    if (!fromKey) return clamp32(std::clamp<int64_t>(int64_t{input} * 64 * 53544 / 65536, 0, kPedalMax));
    int32_t v = current;
    if (input >= 500) v = std::min(v + 8192, kPedalMax);
    // The release is taken off even while the key is held, so a held pedal gains 4096 a step and
    // settles 4096 below kPedalMax.
    return std::max(0, v - 4096);
}

void pedals(const DriverInputs& in) {
    PlayerCarPhysics& p = car;
    int32_t throttle = in.throttle;
    // While an assist is active the inputs count as analog values even if they came from keys, so
    // they act at once instead of ramping.
    const bool throttleKey = in.throttleFromKey && !in.assistActive;
    const bool brakeKey = in.brakeFromKey && !in.assistActive;
    if (in.throttleCut > 0 && !throttleKey) throttle = 0;
    p.throttle = pedal(p.throttle, throttle, throttleKey);
    p.brake = pedal(p.brake, in.brake, brakeKey);
    // Braking wins over throttle. Clearing the stored value also makes a throttle key ramp up from
    // zero afterwards.
    if (in.brake > 0) p.throttle = 0;
}

void gears(const DriverInputs& in) {
    PlayerCarPhysics& p = car;
    // A negative shiftUp selects automatic shifting. A shift changes the gear and its ratio but
    // not rpm, which engine() moves later in the step.
    if (in.shiftUp < 0) {
        if (p.rpm > p.upShiftRpm && p.gear < 5) physShiftUp();
        if (p.rpm < p.downShiftRpm && p.gear > 0) physShiftDown();
    } else {
        if (in.shiftUp > 0) physShiftUp();
        if (in.shiftDown > 0) physShiftDown();
    }
}

// ---- Stages 1-8 -----------------------------------------------------------

void bodyLoads(const CarRecord* player) {
    PlayerCarPhysics& p = car;
    // The road carries gravity and the measured acceleration along its
    // normal; on a bank the normal force also pushes the car towards the
    // low side, which is what holds it in a banked turn.
    const int64_t a = p.normalAccel;
    // placeCar() keeps normalAccel at or above -kGravity, so the weight can fall to zero over a
    // crest but not turn negative.
    int64_t total = (a + kGravity) * p.mass / 256;
    for (int w = 0; w < kWheelCount; ++w)
        p.wheel[w].staticLoad = clamp32(std::max<int64_t>(0, total) * setupWeightShare(w) / (1 << 30));
    const int64_t lift = std::max<int64_t>(0, a);
    p.vx = clamp32(p.vx + lift * p.normalX / (1 << 30));
    p.vy = clamp32(p.vy + lift * p.normalY / (1 << 30));

    // The slope of the contact plane pulls the car along and across.
    const int64_t along = -int64_t{kGravity} * sin16(p.planePitch) / 16384;
    const int64_t across = -int64_t{kGravity} * sin16(p.planeBank) / 16384;
    const int32_t c = cos16(p.heading), s = sin16(p.heading);
    p.vx = clamp32(p.vx + (along * c - across * s) / 16384);
    p.vy = clamp32(p.vy + (along * s + across * c) / 16384);

    // Air: the last step's displacement less the weekend's wind, less the
    // slipstream of the car ahead.
    const WeatherRecord& weather = weatherCurrent();
    // lastDx and lastDy are positions per step, so the wind and the draft terms are in that unit
    // too, not in velocity units.
    const int32_t airX = wrapSub(p.lastDx, weather.windX), airY = wrapSub(p.lastDy, weather.windY);
    p.airSpeed = physHypot(airX / 4, airY / 4) * 4;
    const int32_t airDir = physDirection(airX, airY);
    const int32_t draft = player ? std::max(0, player->draftDrag) : 0;
    const int32_t push = player ? std::max(0, player->draftPush) : 0;
    auto pressure = [&](int64_t v) {
        // Converts to velocity units before squaring. The pressure falls as the ambient value
        // rises, being unscaled at 17184.
        v = std::max<int64_t>(0, v) * 64 / 500;
        return divOr(v * v / 65536 * 17184, p.ambient, 0);
    };
    const int64_t qFront = pressure(int64_t{p.airSpeed} - draft);
    const int64_t qRear = pressure(int64_t{p.airSpeed} - push);
    const int64_t qBody = pressure(int64_t{p.airSpeed} - draft - push);
    const int32_t alpha = p.heading - airDir;
    // Air from behind gives no downforce. The powers make the body most sensitive to yaw: 30
    // degrees off the airflow leaves about 65 percent of the front wing's downforce, 32 of the
    // rear's and 1 of the body's.
    const int64_t c1 = std::max(0, cos16(alpha)) * 4;  // 65536 = 1
    auto pow2 = [](int64_t v) { return v * v / 65536; };
    const int64_t c2 = pow2(c1), c3 = c2 * c1 / 65536, c4 = pow2(c2), c8 = pow2(c4), c16 = pow2(c8),
                  c32 = pow2(c16);
    const int64_t d = qBody * p.bodyDrag / 65536;
    const int64_t nb = d * p.bodyDownforce / 100 * c32 / 65536;
    const int64_t nr = nb * p.rearDownShare / 65536;
    // Damage drags the car and costs the wings their grip on the air; like
    // the air's drag it acts only on a moving car (at rest it would push
    // and turn it).
    const bool moving = p.airSpeed > 0;
    const int64_t frontDamage = player && moving ? dmgFrontDrag(*player) : 0;
    const int64_t rearDamage = player && moving ? dmgRearDrag(*player) : 0;
    // The damage is added twice because the wing drags below have it taken off once. While they
    // stay above zero, the net effect is the damage counted once.
    int64_t drag = d + 2 * (frontDamage + rearDamage);
    const int64_t dr = std::max<int64_t>(0, qRear * p.rearWingAero / 65536 - rearDamage);
    const int64_t df = std::max<int64_t>(0, qFront * p.frontWingAero / 65536 - frontDamage);
    drag += dr + df;
    const int64_t downRear = nr + dr * p.rearWingEff / 100 * c8 / 65536;
    const int64_t downFront = (nb - nr) + df * p.frontWingEff / 100 * c3 / 65536;
    total += downRear + downFront;
    p.wheel[kWheelLR].staticLoad = clamp32(p.wheel[kWheelLR].staticLoad + downRear / 2);
    p.wheel[kWheelRR].staticLoad = clamp32(p.wheel[kWheelRR].staticLoad + downRear / 2);
    p.wheel[kWheelLF].staticLoad = clamp32(p.wheel[kWheelLF].staticLoad + downFront / 2);
    p.wheel[kWheelRF].staticLoad = clamp32(p.wheel[kWheelRF].staticLoad + downFront / 2);
    // The load is a divisor in the tyre forces, so it stays at least 1.
    p.totalLoad = clamp32(std::max<int64_t>(1, total));

    p.drag = static_cast<int32_t>(std::min<int64_t>(drag, 65535));
    // The airflow swings the nose towards the direction the air is met from: a heading to the left
    // of it gives a turn to the right.
    p.yaw = clamp32(p.yaw + divOr(-int64_t{p.drag} * sin16(alpha) / 16384 * 120, p.mass, 0));
    int32_t dx, dy;
    physPolarToXY(clamp32(divOr(int64_t{p.drag} * 256, p.mass, 0)), airDir, &dx, &dy);
    // Drag never reverses the car's motion.
    if (std::llabs(dx) > std::llabs(p.vx) && (int64_t{dx} * p.vx) > 0) dx = p.vx;
    // A drag step larger than the speed on an axis is cut to that speed, so it stops the car
    // there. Drag against the motion, as from a tailwind, is left whole.
    if (std::llabs(dy) > std::llabs(p.vy) && (int64_t{dy} * p.vy) > 0) dy = p.vy;
    p.vx = clamp32(int64_t{p.vx} - dx);
    p.vy = clamp32(int64_t{p.vy} - dy);

    // The grip is rebuilt from the load suspension() left in the previous step. tyreHeat(),
    // tyrePressure() and wheelContacts() then multiply it down in turn, so it must be reset here
    // first.
    for (int w = 0; w < kWheelCount; ++w)
        p.wheel[w].grip = physFrontWheel(w) ? physLoadGripFront(p.wheel[w].load) : physLoadGrip(p.wheel[w].load);
}

// Temperatures and wear advance once in ten steps, but their grip factors are applied in each step
// because bodyLoads() has just rebuilt the grip. The heat comes from the previous step's
// tyreWork().
void tyreHeat() {
    PlayerCarPhysics& p = car;
    for (int i = 0; i < kWheelCount; ++i) {
        PhysWheelState& w = p.wheel[i];
        if (--w.tempCountdown <= 0) {
            w.tempCountdown = 10;
            const bool front = physFrontWheel(i);
            const int64_t h = int64_t{w.heatInput} * w.heatGain / 65536;
            // Camber moves heat from the inner to the outer edge without changing the total.
            const int64_t cam = int64_t{w.camber} * h / (front ? 2048 : 3604);
            // Pressure above 20000 heats the middle at the expense of both edges, and pressure
            // below it does the reverse.
            const int64_t pr = (int64_t{w.hotPressure} - 20000) / 4 * h / (front ? 18700 : 32000);
            int64_t in = w.inner + h - cam - pr, mid = w.middle + h + 2 * pr, out = w.outer + h + cam - pr;
            // Conduction between the middle and each edge: what one gains the other loses, so the
            // sum is kept.
            const int64_t e1 = 2 * (out - mid) / 256;
            mid += e1;
            out -= e1;
            const int64_t e2 = 2 * (in - mid) / 256;
            mid += e2;
            in -= e2;
            const int64_t t = (mid + (in + out) / 2) / 2;
            // Negative for a tyre hotter than the air, so adding it cools. Airspeed strengthens
            // the exchange, and the clamp limits how far one update can go.
            int64_t cool = (int64_t{p.airSpeed} / 4 + 711) * ((p.ambient - t) * w.coolGain / 65536) / 4096;
            cool = std::clamp<int64_t>(cool, -2048, 2047);
            w.inner = clamp32(in + cool);
            w.middle = clamp32(mid + cool);
            w.outer = clamp32(out + cool);
            // Grip drops by two for each unit the average is off the optimum, reaching zero about
            // 32768 away.
            w.tempGrip = clamp32(std::max<int64_t>(0, 65535 - 2 * std::llabs(t - w.optimum)));
            const int64_t hottest = std::max({w.inner, w.middle, w.outer});
            // The heat penalty begins 3200 below the optimum and grows with the fourth power: an
            // excess of 8192 gives n = 1024 and a factor of 1024 + 133, against 133 for a cool
            // tyre.
            const int64_t excess = std::max<int64_t>(0, hottest + 3200 - w.optimum);
            const int64_t n = excess * excess / 65536;
            const int64_t loss = (n * n / 1024 + 133) * (w.work / 16384);
            // The low status bits mark blown tyres by wheel index. Testing the bit first makes the
            // message and sound come once per tyre.
            if (!((p.status >> i) & 1)) {
                if (w.life - loss < 0) {
                    w.life = 0;
                    p.status |= static_cast<uint8_t>(1u << i);
                    sound.blownTyre = 127;
                    physPost(kMsgBlownTire);
                } else {
                    w.life = clamp32(w.life - loss);
                }
            }
        }
        // Wear is the squared distance of the life from its reference in units of 65536, so the
        // first laps cost little and the last ones most.
        const int64_t d = (int64_t{w.life} - w.referenceLife) / 65536;
        // A worn-out tyre loses up to 7000 / 65536 of its grip.
        const int64_t wear = w.wearDivisor > 0 ? std::max<int64_t>(0, 65536 - d * d / w.wearDivisor) : 65536;
        w.grip = clamp32(int64_t{w.grip} * w.tempGrip / 65536 * wear / 65536);
    }
}

// Pressure adjusts the grip in each step but is itself updated once in 40. It follows the
// temperature of the tyre's middle, which tyreHeat() has already updated.
void tyrePressure() {
    PlayerCarPhysics& p = car;
    for (PhysWheelState& w : p.wheel) {
        // Wrong pressure and camber both cost grip, and camber costs more the harder the tyre is.
        // Pressure 22000 with camber 64 gives 65535 - 2000 - 6000 = 57535.
        const int64_t factor = 65535 - std::llabs(int64_t{w.hotPressure} - 20000) -
                               2 * std::llabs(w.camber) * (int64_t{w.hotPressure} - 10000) / 256;
        w.grip = clamp32(int64_t{w.grip} * std::max<int64_t>(0, factor) / 65536);
        if (--w.pressureCountdown <= 0) {
            w.pressureCountdown = 40;
            w.rollDragTerm = clamp32(divOr(0x12C0000, w.hotPressure, 0));
            // Pressure rises in proportion to temperature, as in a closed volume of gas. A zero
            // ambient leaves it where it is.
            const int64_t target = divOr(int64_t{w.coldPressure} * w.middle, p.ambient, w.hotPressure);
            // The set low bit keeps the step from being zero: a gap of 100 moves it by 7, and a
            // gap of 5 still moves it by 1.
            w.hotPressure = clamp32(w.hotPressure + ((target - w.hotPressure) / 16 | 1));
        }
        // Restored in each step because wheelContacts() adds to rollDrag and brakeDrag() may cut
        // it.
        w.rollDrag = w.rollDragTerm;
    }
}

// Finds the surface and height under each wheel. It needs the heading and place from the end of
// the previous step, and leaves the plane angles for the next bodyLoads(). With no track loaded
// the old values stay.
void wheelContacts() {
    PlayerCarPhysics& p = car;
    if (trackSectionCount() == 0) return;
    const int32_t c = cos16(p.heading), s = sin16(p.heading);
    for (int i = 0; i < kWheelCount; ++i) {
        PhysWheelState& w = p.wheel[i];
        w.x = clamp32(p.x + (int64_t{kAhead[i]} * c - int64_t{kLeft[i]} * s) / 16384);
        w.y = clamp32(p.y + (int64_t{kAhead[i]} * s + int64_t{kLeft[i]} * c) / 16384);
        TrackPosition pos{};
        // The returned hint is ignored here, so the car's own hint stays tied to its centre and
        // not to a wheel.
        trackFromWorldHint(p.sectionHint, &pos, w.x, w.y, 0);
        WorldPose pose{};
        trackToWorldHint(p.sectionHint, &pose, pos.distance, pos.lateral);
        w.z = pose.z;
        const int kind = trackSurfaceAt(pos.distance, pos.lateral);
        int32_t gripMul = 65535, extra = 0, bump = 0;
        w.offTrack = 0;
        // Against 65535, loose ground keeps 57 percent of the grip, kinds 16 to 19 keep 95, 20 to
        // 23 keep it whole, and the remaining kinds 87.
        if (kind <= kTrackLooseSurfaceMax) {
            gripMul = 37355;
            extra = 1500;
            bump = physBump((pos.lateral >> 10) + (pos.distance >> 11));
            w.offTrack = 1;
        } else if (kind <= 15 || kind >= 24) {
            gripMul = 57000;
        } else if (kind <= 19) {
            gripMul = 62258;
        }
        w.grip = clamp32(int64_t{w.grip} * gripMul / 65536);
        w.rollDrag += extra;
        // The change must be taken before the old bump is overwritten. Back on the road the bump
        // is 0, so leaving rough ground gives one last change that undoes its offset.
        w.bumpChange = bump - w.bump;
        w.bump = bump;
        w.staticLoad = std::max(0, w.staticLoad + w.bumpChange);
    }
    const PhysWheelState* w = p.wheel;
    const int64_t left = (int64_t{w[kWheelLR].z} + w[kWheelLF].z) / 2, right = (int64_t{w[kWheelRR].z} + w[kWheelRF].z) / 2;
    const int64_t front = (int64_t{w[kWheelLF].z} + w[kWheelRF].z) / 2, rear = (int64_t{w[kWheelLR].z} + w[kWheelRR].z) / 2;
    // The bank is positive with the left side higher and the pitch with the front higher, the
    // signs bodyLoads() counts on.
    p.planeBank = physDirection(kTrack, clamp32(left - right));
    p.planePitch = physDirection(kWheelbase, clamp32(front - rear));
}

// Moves load between the wheels from the force sums of the previous step. The static loads must be
// final by now, with downforce and bumps included.
void suspension() {
    PlayerCarPhysics& p = car;
    PhysWheelState* w = p.wheel;
    const int64_t kr = std::max(1, p.rollSum), kp = std::max(1, p.pitchSum);
    // The lateral force pointing left loads the right-hand wheels.
    p.latTransfer = clamp32(p.latTransfer + (-int64_t{p.latForceSum} * 12812 / 65536 - p.latTransfer) * (kr / 2 + 16383) / 32768);
    // The rear takes the remainder instead of its own rounded share, so the two parts add up
    // exactly to the transfer.
    int64_t tlf = int64_t{p.latTransfer} * p.frontRollShare / 32768, tlr = p.latTransfer - tlf;
    const int64_t rollBase = int64_t{p.latTransfer} * 2048 / kr;
    const int64_t rightBumps = w[kWheelRR].bumpChange + w[kWheelRF].bumpChange;
    const int64_t leftBumps = w[kWheelLR].bumpChange + w[kWheelLF].bumpChange;
    p.roll = clamp32(rollBase + (rightBumps - leftBumps) * 512 / std::max<int64_t>(1, 36863 - kr));
    // The transfer closes part of the gap to its target in each step, a larger part for a stiffer
    // car: a pitchSum of 16384 closes about three quarters.
    p.longTransfer = clamp32(p.longTransfer + (int64_t{p.longForceSum} * 7345 / 65536 - p.longTransfer) * (kp / 2 + 16383) / 32768);
    int64_t pl = int64_t{p.longTransfer} * p.leftPitchShare / 32768, pr = p.longTransfer - pl;
    const int64_t pitchBase = int64_t{p.longTransfer} * 4096 / kp;
    const int64_t frontBumps = w[kWheelLF].bumpChange + w[kWheelRF].bumpChange;
    const int64_t rearBumps = w[kWheelLR].bumpChange + w[kWheelRR].bumpChange;
    p.pitch = clamp32(pitchBase + (frontBumps - rearBumps) * 2048 / std::max<int64_t>(1, 36863 - kp));
    // Forward force loads the rear, and a wheel that would carry less than nothing is lifted to
    // zero load.
    w[kWheelLR].load = clamp32(std::max<int64_t>(0, w[kWheelLR].staticLoad + tlr + pl));
    w[kWheelRR].load = clamp32(std::max<int64_t>(0, w[kWheelRR].staticLoad - tlr + pr));
    w[kWheelLF].load = clamp32(std::max<int64_t>(0, w[kWheelLF].staticLoad + tlf - pl));
    w[kWheelRF].load = clamp32(std::max<int64_t>(0, w[kWheelRF].staticLoad - tlf - pr));
    auto toward0 = [](int64_t v) { return v > 0 ? v - 1 : v < 0 ? v + 1 : v; };
    // Taking one unit off each part lets leftover transfers run down to zero instead of sticking
    // at a small rounded value. The loads above have already used the full parts.
    tlf = toward0(tlf);
    tlr = toward0(tlr);
    pl = toward0(pl);
    pr = toward0(pr);
    p.latTransfer = clamp32(tlf + tlr);
    p.longTransfer = clamp32(pl + pr);
    for (int i = 0; i < kWheelCount; ++i) {
        const int64_t per = std::max(1, w[i].spring / 256);
        const bool left = physLeftWheel(i);
        int64_t comp = 256 - (int64_t{w[i].staticLoad} - 1000) / per + (left ? -rollBase / 2 : rollBase / 2);
        // Limits the spring travel to the range the ride steps below also use.
        comp = std::clamp<int64_t>(comp, 0, 574);
        // Body roll changes camber in opposite directions on the two sides of the car.
        w[i].camber = clamp32(comp + w[i].staticCamber + (left ? p.roll : -p.roll));
    }
    const int64_t lf = 256 - (int64_t{w[kWheelLF].staticLoad} - 1000) / std::max(1, w[kWheelLF].spring / 256) -
                       (rollBase - pitchBase) / 2;
    const int64_t rf = 256 - (int64_t{w[kWheelRF].staticLoad} - 1000) / std::max(1, w[kWheelRF].spring / 256) +
                       (rollBase + pitchBase) / 2;
    // Front corner heights for the view, left then right, in steps from 0 to 17.
    p.rideStep[0] = static_cast<int32_t>(std::clamp<int64_t>(lf, 0, 574) / 32);
    p.rideStep[1] = static_cast<int32_t>(std::clamp<int64_t>(rf, 0, 574) / 32);
}

// What a wheel throws in the step (handed to the effects once the step
// moves the car, so a physics record that drives nothing throws nothing).
enum class Throw : int32_t { None, Dirt, Smoke };
struct WheelThrow {
    Throw kind;
    int32_t vx, vy;
};
// Filled by wheelSlip() and read by physUpdateCarRecord(). Each step overwrites the entries of the
// wheels, with None where nothing is thrown.
std::array<WheelThrow, kWheelCount> throws{};

// A wheel's dirt and smoke: a hot wheel off the road throws dirt; the
// tyre's hard work fills its smoke energy, which drains by three quarters a
// step (a tenth while the car slides 18 degrees or more off its way), and a
// wheel on the road with energy to spare throws smoke. px, py: the contact
// patch's velocity.
WheelThrow wheelEffects(PhysWheelState& w, bool front, int64_t px, int64_t py) {
    constexpr int32_t kDirtHeat = 65, kSmokeWork = 2000000, kSmokeEnergy = 250000;
    WheelThrow t{};
    if (w.heatInput >= kDirtHeat && w.offTrack) t = {Throw::Dirt, clamp32(px * 500 / 64), clamp32(py * 500 / 64)};
    // The work is that of the previous step, since tyreWork() runs later in the chain.
    if (w.work >= kSmokeWork) w.smoke = wrapAdd(w.smoke, (w.work - kSmokeWork) / (front ? 30 : 60));
    const bool sliding = std::abs(angle16(car.heading - car.direction)) >= 0x0CCC;
    // With a steady gain, the energy settles near a third of it when driving straight but near
    // nine times it in a slide, so the same work smokes far sooner when the car is sideways.
    w.smoke = w.smoke - (sliding ? w.smoke / 10 : w.smoke * 3 / 4);
    if (!w.offTrack && w.smoke >= kSmokeEnergy) t = {Throw::Smoke, clamp32(px), clamp32(py)};
    return t;
}

// Splits the ground speed at each wheel into rolling and sliding and asks for the forces that
// would stop both. Later stages read those demands, and engine() and steerRates() read the rolling
// speeds.
void wheelSlip() {
    PlayerCarPhysics& p = car;
    // The yaw rate turns into a patch velocity of yaw x 2 pi / 65536 x the
    // offset, the offset in velocity units (x 64 / 500).
    sound.tyreNoise = 8192;
    stepSkid = 0;
    int64_t rearRolling = 0;
    for (int i = 0; i < kWheelCount; ++i) {
        PhysWheelState& w = p.wheel[i];
        const int64_t ahead = kAhead[i], left = kLeft[i];
        const int32_t c = cos16(p.heading), s = sin16(p.heading);
        const int64_t rx = (ahead * c - left * s) / 16384, ry = (ahead * s + left * c) / 16384;
        const int64_t k = int64_t{p.yaw} * 52707;  // 2 pi x 64 / 500 x 65536
        // The turning adds a speed at right angles to the wheel's offset, so the wheels on the
        // outside of a turn move faster than those inside it.
        const int64_t px = p.vx - k * ry / 65536 / 65536, py = p.vy + k * rx / 65536 / 65536;
        const int32_t dir = physFrontWheel(i) ? p.heading + p.steer : p.heading;
        const int32_t wc = cos16(dir), ws = sin16(dir);
        w.rolling = clamp32((px * wc + py * ws) / 16384);
        w.sliding = clamp32((-px * ws + py * wc) / 16384);
        w.slip = angle16(dir - physDirection(clamp32(px), clamp32(py)));
        // A resting patch has no direction of travel, so its slip must not be read from the angle
        // of a zero vector.
        if (px == 0 && py == 0) w.slip = 0;
        const TyreForce f = physTyreLateralForce(i, w.rolling, w.sliding, w.slip);
        w.rollDemand = f.rolling;
        w.lateral = f.lateral;
        if (!physFrontWheel(i)) rearRolling += w.rolling;
        if (!w.offTrack && std::abs(w.sliding) >= 300) {
            int32_t skid = w.skid;
            // Fades the skid in with the sliding speed: 300 gives 75 / 256 of it and 1019 gives
            // 254 / 256.
            if (std::abs(w.sliding) < 1020) skid = skid * ((std::abs(w.sliding) / 4) & 255) / 256;
            stepSkid |= skid;
            sound.tyreNoise += w.rolling / 32 - 256;
        }
        throws[size_t(i)] = wheelEffects(w, physFrontWheel(i), px, py);
    }
    p.rearRolling = clamp32(rearRolling / 2);
    p.speedReading = p.wheel[kWheelLF].rolling;
}

// The self-centring rate grows as v / 2 and then falls, and both formulas give 1200 at 2400, so
// there is no jump. The steering rate includes it, so a held key gains just the first term: 200 at
// rest, 154 at 2400.
void steerRates() {
    PlayerCarPhysics& p = car;
    const int64_t v = (std::llabs(p.wheel[kWheelLF].rolling) + std::llabs(p.wheel[kWheelRF].rolling)) / 2;
    p.selfCentreRate = clamp32(v < 2400 ? v / 2 : 7560000 / (v + 3900));
    p.steerRate = clamp32(1617430 / (v + 8087) + p.selfCentreRate);
}

// ---- Stages 9-16 ----------------------------------------------------------

void brakeDrag() {
    PlayerCarPhysics& p = car;
    p.frontBrake = p.brake;
    for (PhysWheelState& w : p.wheel) {
        // rollDemand is the force that would stop the wheel within the step. Rolling drag takes
        // its part first and the brake gets a share of the rest, so together they cannot drive the
        // wheel backwards.
        int64_t margin = int64_t{w.rollDemand} - w.rollDrag;
        if (w.rollDemand <= w.rollDrag) {
            w.rollDrag = w.rollDemand;
            margin = 0;
        }
        w.brakeDemand = clamp32(margin * p.brake / 65536);
    }
}

void engine(CarRecord* player) {
    PlayerCarPhysics& p = car;
    const bool stopped = p.status & kPhysEngineStopped;
    // The rear wheels set the engine speed through the gear. It idles at 1000 unless stopped and
    // moves by at most 250 a step, which smooths gear changes.
    int64_t target = int64_t{p.rearRolling} * p.gearRatio / 65536;
    if (target < 1000 && !stopped) target = 1000;
    target = std::max<int64_t>(0, target);
    p.rpm = clamp32(std::clamp<int64_t>(target, int64_t{p.rpm} - 250, int64_t{p.rpm} + 250));
    const int64_t r = p.rpm;
    const int64_t power = ((r * p.c1 / 256) * r + p.c0 - ((p.c2 * r / 65536) * r / 256) * r) * 17184 / std::max(1, p.ambient);
    // Force is power over speed, which would grow without limit near rest, hence the cap of 6000.
    // A car at rest or rolling backwards gets the cap.
    const int64_t torque = p.rearRolling > 0 ? std::min<int64_t>(6000, std::max<int64_t>(0, power) / p.rearRolling) : 6000;

    if (p.status & kPhysEngineBlown) p.rpm = 0;
    // Repeated in each step while it holds, so an engine without fuel stays off. Mixed-in throttle
    // is cleared so that no drive force is left below.
    if ((p.status & kPhysEngineBlown) || p.fuel <= 0) {
        if (player) player->damage |= kDamageDisabled;
        p.status |= kPhysEngineStopped;
        p.effThrottle = 0;
        p.manifold = kAmbientManifold;
    } else {
        // The boost closes a 64th of its gap in a step, by at most 1024, so power arrives late
        // after a change of target.
        p.boost = clamp32(p.boost + std::clamp<int64_t>((int64_t{p.boostTarget} - p.boost) / 64, -1024, 1024));
        p.effThrottle = clamp32(int64_t{std::min(p.throttle, p.throttleLimit)} * p.boost / 65536);
        p.manifold = p.effThrottle - p.throttle / 2 + 20000;
    }
    p.boostGauge += (p.manifold - p.boostGauge) / 32;

    const int64_t t = torque * p.effThrottle / 65536;
    // Takes off 13 percent of the surplus over drag: t = 2000 against a drag of 1000 gives 1870
    // before the gain.
    const int64_t f = (t - 13 * (t - p.drag) / 100) * p.driveGain / kStandardDriveGain;
    p.driveForce = clamp32(std::max<int64_t>(0, f));
    // Stagger moves drive from the right rear to the left rear, leaving the sum as it was.
    const int64_t st = int64_t{p.driveForce} * p.stagger / 65536;
    const int64_t drive[2] = {(p.driveForce + st) / 2, (p.driveForce - st) / 2};
    for (int i = 0; i < 2; ++i) {
        PhysWheelState& w = p.wheel[i];
        // Drive is kept as a share of the wheel's load, 32768 being equal to it. frictionCircle()
        // multiplies the load back in, so an unloaded wheel pushes with nothing.
        w.drive = clamp32(drive[i] * 32768 / std::max(1, w.load));
        if (drive[i] >= 2 * int64_t{w.load}) w.drive = w.gripLimit;
        w.drive = std::min(w.drive, w.gripLimit);
    }

    if (--p.fuelCountdown <= 0) {
        p.fuelCountdown = 15;
        // At 6000 rpm the bracket is 600 + 300, so consumption rises faster than engine speed.
        // Without effective throttle no fuel is used.
        const int64_t q = int64_t{p.effThrottle} * (r / 10 + r * r / 120000) / 32768 * p.consumption / 128;
        // Both flags are read before the fuel is taken off, so the message comes in the update
        // that empties the tank and not again.
        const bool wasStopped = p.status & kPhysEngineStopped;
        const bool hadFuel = p.fuel > 0;
        p.fuel = clamp32(std::max<int64_t>(0, p.fuel - q));
        p.fuelFlow = clamp32(q);
        p.fuelUse = clamp32(q / 17);
        // Burnt fuel lightens the car, which changes its loads and accelerations from here on.
        p.mass = p.emptyMass + p.fuel / 65536;
        if (p.fuel == 0 && hadFuel && !wasStopped) {
            p.status |= kPhysEngineStopped;
            if (player) player->damage |= kDamageDisabled;
            physPost(kMsgNoFuel);
        }
        // A positive value lowers the temperature. Airflow cools and burning fuel heats. A result
        // of zero is turned into 1, so the temperature never stands still above its floor.
        int64_t cool = ((int64_t{p.engineTemp} - 17184) * (p.airSpeed / 2 + 7000) / 65536 * 890 / 256 - p.fuelUse + 32) / 64;
        if (cool == 0) cool = 1;
        p.engineTemp = clamp32(std::max<int64_t>(20768, p.engineTemp - cool));
        // Overrevving is tested with the fuel update, once in 15 steps. The status bit stops the
        // engine from the next step on.
        if (p.rpm > p.rpmLimit + 750 && !(p.status & kPhysEngineBlown)) {
            p.status |= kPhysEngineBlown;
            parts->sndCrashAtCar(127);
            physPost(kMsgBlownEngine);
        }
    }
}

// The friction circle of one wheel: the demands in, the forces out.
void frictionCircle(PhysWheelState& w, int64_t a, int64_t b, int64_t latSign, int64_t forceSign, int64_t fr,
                    int64_t sr) {
    // Works with half values throughout. If the combined demand leaves the circle of radius 2 * d,
    // each part is cut to its share: with d = 10000 and shares of 0.6 and 0.8 the limits are 12000
    // and 16000.
    const int64_t d = int64_t{w.grip} * (w.gripLimit / 2) / 65536;
    if (d < physHypot(clamp32(a / 2), clamp32(b / 2))) {
        a = std::min(a, 2 * d * sr / 65536);
        b = std::min(b, 2 * d * fr / 65536);
    }
    w.latForce = clamp32(a * w.load / 32768 * latSign);
    w.longForce = clamp32(b * w.load / 32768 * forceSign);
}

void ratios(int64_t f, int64_t s, int64_t* fr, int64_t* sr) {
    // The shares are the sides of a triangle over its hypotenuse: 300 and 400 give 39321 and 52428
    // of 65536. With both zero, each direction may use the full circle.
    const int64_t r = physHypot(clamp32(std::llabs(s)), clamp32(f));
    *fr = r == 0 || f >= r ? 65535 : f * 65536 / r;
    *sr = r == 0 || std::llabs(s) >= r ? 65535 : std::llabs(s) * 65536 / r;
}

void axleForces() {
    PlayerCarPhysics& p = car;
    // Continues from the skid wheelSlip() gathered, so sliding and wheelspin feed one sound level.
    int32_t skid = stepSkid;
    for (int i = 0; i < kWheelCount; ++i) {
        PhysWheelState& w = p.wheel[i];
        const int64_t latSign = w.sliding > 0 ? -1 : 1;
        int64_t demand, forceSign, f;
        if (!physFrontWheel(i)) {
            forceSign = 1;
            demand = int64_t{w.drive} - w.brakeDemand;
            if (w.brakeDemand > w.drive) {
                demand = int64_t{w.brakeDemand} - w.drive;
                forceSign = -1;
            }
            // On a wheel rolling backwards, drive and brake both push forwards.
            if (w.rolling < 0) {
                demand = int64_t{w.drive} + w.brakeDemand;
                forceSign = 1;
            }
            f = p.effThrottle > 0 ? int64_t{p.effThrottle} * p.driveForce / 65536
                                  : int64_t{p.brake} * (int64_t{p.brakeGain} * p.rearBrakeFactor / 32768) / 65536;
            w.workFactor = clamp32(f);
            // Wheelspin noise needs a pedal pressed beyond about a quarter and a wheel rolling
            // slowly. The combined bits stand in for the stronger pedal.
            const int64_t pedalWord = (int64_t{p.brake} | p.effThrottle) - 16385;
            w.spin = std::abs(w.rolling) >= 300 && std::abs(w.rolling) < 2000 && pedalWord >= 0 && pedalWord <= 32767
                         ? static_cast<int32_t>(pedalWord / 256)
                         : 0;
            if (!w.offTrack) skid |= w.spin;
        } else {
            f = int64_t{p.frontBrake} * p.brakeGain / 65536;
            // Front heat depends on sliding speed, while the rear factor above comes from drive or
            // braking.
            w.workFactor = std::abs(w.sliding);
            demand = w.brakeDemand;
            forceSign = w.rolling > 0 ? -1 : 1;
        }
        int64_t fr, sr;
        ratios(f, w.sliding, &fr, &sr);
        frictionCircle(w, w.lateral, demand, latSign, forceSign, fr, sr);
    }
    int32_t change = (skid - sound.skid + 3) / 8;
    if (skid && sound.skid && change == 0) change = -1;
    sound.skidChange = change;
    sound.skid = std::clamp(sound.skid + change, 0, 127);
    // Reverse replaces whatever the friction circle gave the rear wheels, so it must come after
    // the loop.
    if (p.reverse) p.wheel[kWheelLR].longForce = p.wheel[kWheelRR].longForce = -p.reverseForce;
}

void tyreWork() {
    PlayerCarPhysics& p = car;
    for (int i = 0; i < kWheelCount; ++i) {
        PhysWheelState& w = p.wheel[i];
        // Rolling resistance is added after the friction circle and so takes no grip from
        // cornering or braking.
        const int64_t resist = 2 * int64_t{w.rollDrag} * w.load / 65536;
        w.longForce = clamp32(w.longForce + (w.rolling < 0 ? resist : -resist));
        const int64_t work = std::llabs(w.longForce) * w.workFactor + std::llabs(w.latForce) * std::llabs(w.sliding);
        w.work = clamp32(work);
        w.heatInput = clamp32((work + resist * std::llabs(w.rolling)) / 8192);
        // Halved after the work is computed, so a blown tyre still heats as if it carried the full
        // force.
        if ((p.status >> i) & 1) {
            w.latForce /= 2;
            w.longForce /= 2;
        }
    }
}

void sumForces() {
    PlayerCarPhysics& p = car;
    int64_t fwd = 0, side = 0, frontLat = 0, rearLat = 0, leftLong = 0, rightLong = 0;
    // The front forces are in the axes of the steered wheels and must be turned into those of the
    // car before they are added up.
    const int32_t sc = cos16(p.steer), ss = sin16(p.steer);
    for (int i = 0; i < kWheelCount; ++i) {
        const PhysWheelState& w = p.wheel[i];
        int64_t lo = w.longForce, la = w.latForce;
        if (physFrontWheel(i)) {
            const int64_t l2 = (lo * sc - la * ss) / 16384;
            la = (lo * ss + la * sc) / 16384;
            lo = l2;
            frontLat += la;
        } else {
            rearLat += la;
        }
        (physLeftWheel(i) ? leftLong : rightLong) += lo;
        fwd += lo;
        side += la;
    }
    // Kept for the next step's suspension(), which turns them into load transfer.
    p.latForceSum = clamp32(side);
    p.longForceSum = clamp32(fwd);
    const int32_t c = cos16(p.heading), s = sin16(p.heading);
    const int64_t fx = (fwd * c - side * s) / 16384, fy = (fwd * s + side * c) / 16384;
    p.vx = clamp32(p.vx + divOr(fx * 256, p.mass, 0));
    p.vy = clamp32(p.vy + divOr(fy * 256, p.mass, 0));
    // Each axle turns the car by its own lever arm. Positive is to the left, so more push on the
    // right side turns the car left.
    p.yaw = clamp32(p.yaw + divOr(frontLat * 1278 - rearLat * 852 + (rightLong - leftLong) * 442, p.mass, 0));
}

void integrate(const CarRecord* player) {
    PlayerCarPhysics& p = car;
    // Averages with the previous rate and rounds away from zero, so 5 and 4 give 5 and their
    // negatives -5. Rates of 10 or less become zero, which keeps a nearly straight car from
    // creeping round.
    int64_t yaw = (int64_t{p.yaw} + p.prevYaw + (p.yaw + p.prevYaw < 0 ? -1 : 1)) / 2;
    if (std::llabs(yaw) <= 10) yaw = 0;
    p.yaw = p.prevYaw = clamp32(yaw);
    p.heading = (p.heading + p.yaw) & 0xFFFF;
    const int64_t dx = int64_t{p.vx} * 500 / 64, dy = int64_t{p.vy} * 500 / 64;
    // Per axis, a speed of up to 20 gives 156 and moves nothing, while 21 gives 164 and does. This
    // holds a resting car still against small leftover forces.
    p.lastDx = std::llabs(dx) > 156 ? clamp32(dx) : 0;
    p.lastDy = std::llabs(dy) > 156 ? clamp32(dy) : 0;
    p.x = wrapAdd(p.x, p.lastDx);
    p.y = wrapAdd(p.y, p.lastDy);
    p.direction = physDirection(p.vx, p.vy);
    p.speed = physHypot(p.vx, p.vy);
    if (p.speed <= 20) p.speedReading = 0;
    if (p.speed < 100 && (p.status & kPhysEngineBlown) && !(player && raceControl().carInPitLane(*player)))
        physPost(kMsgPressEsc);
}

// The car's track place resolved against the walls: with contact the
// physics takes the corrected place, heading and the velocity of the move.
void wallCheck(CarRecord* player, WorldPose& pose) {
    PlayerCarPhysics& p = car;
    WorldMotion to{0, p.distance, p.lateral, wrapSub(p.heading << 16, pose.heading), p.yaw << 16, p.speed};
    WorldMotion back{};
    // Without contact, both the car and the pose stay as they were.
    if (!collResolveMotion(*player, to, &back)) return;
    const CrashSound crash = collLastWallSound();
    if (crash.effect != CrashEffect::None) parts->sndCrashAtCar(crash.volume);
    WorldPose moved{};
    p.sectionHint = trackToWorldHint(p.sectionHint, &moved, back.distance, back.lateral);
    // The correction is added to the velocity as if it had been made within this step. It must be
    // taken before p.x and p.y receive the new place.
    p.vx = clamp32(p.vx + (int64_t{moved.x} - p.x) * 64 / 500);
    p.vy = clamp32(p.vy + (int64_t{moved.y} - p.y) * 64 / 500);
    p.x = moved.x;
    p.y = moved.y;
    p.distance = back.distance;
    p.lateral = back.lateral;
    p.heading = (wrapAdd(moved.heading, back.heading) >> 16) & 0xFFFF;
    p.speed = physHypot(p.vx, p.vy);
    p.direction = physDirection(p.vx, p.vy);
    if (p.speed <= 12) p.speedReading = 0;
    // Hands the corrected pose back, so that the caller sets the road angles of the place where
    // the car ended up.
    pose = moved;
}

void setRoadAngles(const WorldPose& pose) {
    PlayerCarPhysics& p = car;
    p.z = pose.z;
    p.roadHeading = (pose.heading >> 16) & 0xFFFF;
    p.roadPitch = (pose.pitch >> 16) & 0xFFFF;
    // The track's bank has the opposite sign to the car's.
    p.roadBank = (wrapNeg(pose.bank) >> 16) & 0xFFFF;
}

void placeCar(CarRecord* player) {
    PlayerCarPhysics& p = car;
    if (trackSectionCount() == 0) return;
    TrackPosition pos{};
    p.sectionHint = trackFromWorldHint(p.sectionHint, &pos, p.x, p.y, 0);
    // Saved before the new value comes in, since mouse steering takes the sideways movement from
    // the difference.
    p.prevLateral = p.lateral;
    p.distance = pos.distance;
    p.lateral = pos.lateral;
    WorldPose pose{};
    p.sectionHint = trackToWorldHint(p.sectionHint, &pose, p.distance, p.lateral);
    if (player) {
        player->sectionHint = p.sectionHint;
        // The walls come before the road angles and the acceleration, so both see the corrected
        // place.
        wallCheck(player, pose);
    }
    setRoadAngles(pose);
    // The world acceleration (second differences) along the road normal, in
    // velocity units per step.
    int32_t n[3];
    trackSurfaceNormal(n, pose);
    // A jump (a tow, a wall correction) gives one wild difference; bounding
    // it keeps the products inside 64 bits, and the result is clamped anyway.
    const auto second = [](int32_t now, int32_t last, int32_t before) {
        return std::clamp<int64_t>(int64_t{wrapSub(now, last)} - wrapSub(last, before), -(1 << 24),
                                   1 << 24);
    };
    const int64_t along =
        (second(p.x, p.lastX[0], p.lastX[1]) * n[0] + second(p.y, p.lastY[0], p.lastY[1]) * n[1] +
         second(p.z, p.lastZ[0], p.lastZ[1]) * n[2]) /
        (1 << 30) * 64 / 500;
    // The lower bound means weightless. The upper one lets the wheels carry at most five times the
    // weight.
    p.normalAccel = static_cast<int32_t>(std::clamp<int64_t>(along, -kGravity, 4 * kGravity));
    p.normalX = n[0];
    p.normalY = n[1];
    // Runs from the oldest entry down, as each takes the value of the one before it.
    for (int i = 2; i > 0; --i) {
        p.lastX[i] = p.lastX[i - 1];
        p.lastY[i] = p.lastY[i - 1];
        p.lastZ[i] = p.lastZ[i - 1];
    }
    p.lastX[0] = p.x;
    p.lastY[0] = p.y;
    p.lastZ[0] = p.z;
    physWriteView();
}

void soundOutputs() {
    PlayerCarPhysics& p = car;
    if (p.status & kPhysEngineStopped) {
        sound.engineChange = 0;
        sound.throttleLevel = 0;
        sound.engine = 2048;
        return;
    }
    // Moves a quarter of the way towards twice the rpm, so the pitch glides instead of jumping.
    sound.engineChange = (2 * p.rpm - sound.engine) / 4;
    sound.engine += sound.engineChange;
    sound.throttleLevel = std::min(p.throttle / 655, 75) + 52;
}

// The order is fixed by the data. Loads and grip come before slip, slip before drive and brakes,
// and those before the forces that move the car. Load transfer, tyre heat and the road's push run
// one step behind, since they use what the end of the last chain left.
void stageChain(CarRecord* player) {
    bodyLoads(player);
    tyreHeat();
    tyrePressure();
    wheelContacts();
    suspension();
    wheelSlip();
    steerRates();
    brakeDrag();
    engine(player);
    axleForces();
    tyreWork();
    sumForces();
    integrate(player);
    placeCar(player);
    soundOutputs();
}

// ---- Spin recovery --------------------------------------------------------

void endRecovery() {
    spin.suppressDamage = false;
    spin.state = 0;
}

void spinRecovery() {
    PlayerCarPhysics& p = car;
    // Full 32-bit angles make the differences wrap by themselves across the half turn.
    const int32_t angle = wrapSub(p.heading << 16, p.roadHeading << 16);
    const int32_t turn = wrapSub(angle, spin.lastAngle);
    spin.lastAngle = angle;
    // The magnitude of INT32_MIN doesn't fit in an int32_t, so it is given as the largest value.
    const auto mag = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : std::abs(v); };
    const bool wide = mag(angle) > kSpinAngle;
    switch (spin.state) {
    case 0:
        if (mag(turn) > kSpinTurn || wide) spin.state = 1;
        break;
    case 1:
        // A spinning car that is still fast may yet be caught and goes to state 3. Once it is down
        // to kRecoverySpeed, the recovery takes over.
        if (p.speed > kRecoverySpeed) {
            if (mag(turn) < kCalmTurn && !wide) {
                spin.state = 3;
                spin.calm = 0;
            }
        } else {
            spin.heading = p.heading;
            spin.angle = angle16(p.heading - p.roadHeading);
            spin.vx = p.vx;
            spin.vy = p.vy;
            spin.counter = 45;
            spin.suppressDamage = true;
            spin.state = 2;
        }
        break;
    case 2: {
        // Dividing what is left by the steps left ends exactly at zero, because the last division
        // is by 1. After 45 steps the car stands still and points along the road, whatever the
        // chain did in between.
        const int32_t step = spin.angle / spin.counter;
        spin.heading -= step;
        spin.angle -= step;
        spin.vx -= spin.vx / spin.counter;
        spin.vy -= spin.vy / spin.counter;
        p.heading = spin.heading & 0xFFFF;
        p.vx = spin.vx;
        p.vy = spin.vy;
        p.yaw = p.prevYaw = 0;
        if (--spin.counter == 0) endRecovery();
        break;
    }
    default:
        // A new sharp turn counts as a spin again. The 75 calm steps need not be consecutive, as a
        // step in between leaves the count unchanged.
        if (mag(turn) > kSpinTurn) {
            spin.state = 1;
        } else if (mag(turn) < kCalmTurn && !wide && ++spin.calm >= 75) {
            spin.state = 0;
        }
        break;
    }
}

}  // namespace

PlayerCarPhysics& physCar() { return car; }
const PlayerSoundBlock& physSound() { return sound; }
PlayerSoundBlock& physSoundMutable() { return sound; }
void physSetParts(PhysicsParts* p) { parts = p ? p : &defaultParts; }
// Keeps the pointer and reads through it in each step, so the inputs must outlive their use here.
void physSetDriverInputs(const DriverInputs* in) { inputs = in ? in : &neutralInputs; }
const DriverInputs& physDriverInputs() { return *inputs; }
void physPost(int32_t messageId) { parts->msgLinePost(messageId); }
void physPostFailureText(const char* text) { parts->msgLineFailure(text); }

// Widens the 16-bit angles to 32-bit ones for the view. The body's pitch and roll from
// suspension() are added on top of the slope of the ground.
void physWriteView() {
    const PlayerCarPhysics& p = car;
    ViewState& v = viewLive();
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.heading = p.heading << 16;
    v.pitch = wrapAdd(p.planePitch, p.pitch) << 16;
    v.bank = wrapSub(p.planeBank, p.roll) << 16;
    v.distance = p.distance;
    v.lateral = p.lateral;
    v.height = p.height;
    v.trackHeading = wrapSub(p.heading, p.roadHeading) << 16;
    v.roadHeading = p.roadHeading << 16;
    v.roadPitch = p.roadPitch << 16;
    v.roadBank = p.roadBank << 16;
    v.steer = wrapMul(p.steer, 65536);
    v.rideStep[0] = p.rideStep[0];
    v.rideStep[1] = p.rideStep[1];
    v.speedReading = p.speedReading;
}

// The ratio is looked up again even at the top gear, so gear and gearRatio always leave here in
// agreement.
int32_t physShiftUp() {
    car.gear = std::min(car.gear + 1, 5);
    car.gearRatio = car.ratios[car.gear];
    return car.gearRatio;
}

int32_t physShiftDown() {
    car.gear = std::max(car.gear - 1, 0);
    car.gearRatio = car.ratios[car.gear];
    return car.gearRatio;
}

void physArmDelayedSound() { car.delayedSound = 35; }

// Takes a 32-bit heading and keeps its upper half. The position history is left alone, so the next
// placeCar() sees a jump, which its bounds absorb.
void physPlaceAtWorld(CarRecord* player, int32_t x, int32_t y, int32_t heading) {
    PlayerCarPhysics& p = car;
    if (trackSectionCount() == 0) return;
    p.x = x;
    p.y = y;
    p.heading = (heading >> 16) & 0xFFFF;
    TrackPosition pos{};
    p.sectionHint = trackFromWorldHint(p.sectionHint, &pos, x, y, 0);
    p.distance = pos.distance;
    p.lateral = pos.lateral;
    WorldPose pose{};
    p.sectionHint = trackToWorldHint(p.sectionHint, &pose, p.distance, p.lateral);
    if (player) wallCheck(player, pose);
    setRoadAngles(pose);
    physWriteView();
}

void physResetSpinRecovery() { spin = SpinRecovery{}; }

// True just while state 2 is bringing the car to rest.
bool physDamageSuppressed() { return spin.suppressDamage; }

int physPlayerStep(CarRecord* player) {
    PlayerCarPhysics& p = car;
    const DriverInputs& in = *inputs;
    // A zero gain in the inputs keeps the value already set.
    if (in.brakeGain) p.brakeGain = in.brakeGain;
    if (in.throttleGain) p.driveGain = in.throttleGain;
    steering(in);
    pedals(in);
    p.reverse = 0;
    // Tests the pedals just computed, so it must follow pedals(). With an engine running and both
    // pedals nearly free, axleForces() applies the reverse force.
    if (p.throttle + p.brake < 12000 && in.reverse >= 500 && !(p.status & kPhysEngineStopped)) {
        p.reverse = 1;
        p.reverseForce = 1200;
    }
    gears(in);
    stageChain(player);
    // After the chain, so that it can overwrite the velocity and heading the forces produced.
    if (getOption(0, OPT_SPIN_RECOVERY)) spinRecovery();
    // Armed with 35, the sample plays in the 35th step, and that step returns 1.
    if (p.delayedSound > 0 && --p.delayedSound == 0) {
        parts->sndPlayEffect(kDelayedSample, 120);
        return 1;
    }
    return 0;
}

void physUpdateCarRecord(CarRecord* rec) {
    const PlayerCarPhysics& p = car;
    const int32_t speed = static_cast<int32_t>(int64_t{p.speed} * 500 / 64);
    // The steps are differences from the record's old values, so this one has to be taken before
    // speed is overwritten. The record's lateral and heading are not written here.
    rec->speedStep = wrapSub(speed, rec->speed);
    rec->speed = speed;
    rec->prevSpeed = speed;
    rec->lateralStep = wrapSub(p.lateral, rec->lateral);
    rec->lateralAccel = 0;
    rec->prevLateralStep = rec->lateralStep;
    const int32_t heading = static_cast<int32_t>(static_cast<uint32_t>(p.heading - p.roadHeading) << 16);
    rec->yawStep = wrapSub(heading, rec->heading); // binary angles wrap
    rec->prevYawStep = rec->yawStep;
    // The wheels roll with the front wheel's rolling speed (backwards when the
    // car goes backwards) and the front ones turn with the steering.
    rec->wheelRate = worldWheelRate(static_cast<int32_t>(int64_t{p.wheel[kWheelLF].rolling} * 500 / 64));
    rec->steerAngle = wrapMul(p.steer, 65536);
    for (int i = 0; i < kWheelCount; ++i) {
        // Effects start at the wheel places wheelContacts() computed, converted to track
        // positions.
        const WheelThrow& t = throws[size_t(i)];
        if (t.kind == Throw::None) continue;
        TrackPosition at{};
        trackFromWorldHint(p.sectionHint, &at, p.wheel[i].x, p.wheel[i].y, 0);
        if (t.kind == Throw::Dirt)
            raceServices().cameras->effectSpawnDust(at.distance, at.lateral, t.vx, t.vy);
        else
            raceServices().cameras->effectSpawnSmoke(at.distance, at.lateral, t.vx, t.vy);
    }
}

// Also drops the parts and driver inputs set earlier, so a caller that uses its own must set them
// again afterwards.
void physReset() {
    car = PlayerCarPhysics{};
    sound = PlayerSoundBlock{};
    spin = SpinRecovery{};
    stepSkid = 0;
    throws = {};
    parts = &defaultParts;
    inputs = &neutralInputs;
    setupReset();
}
