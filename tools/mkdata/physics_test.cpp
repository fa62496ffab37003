// The player car's physics on a generated flat circuit: a golden trace of a
// standing start, steering, spin recovery, fuel and engine failures, the
// helpers, and the initialisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "sim/car.h"
#include "sim/damage.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/raceservices.h"
#include "sim/roster.h"
#include "sim/plainfield_testing.h"
#include "sim/setup.h"
#include "sim/track.h"
#include "sim/weather.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "tools/mkdata/circuit.h"

namespace {

// A flat circuit with a straight of 14000 feet after the pit exit.
constexpr const char* kFlat = R"(folder   FLAT
width    40
pitside  1
grip     2.9
topspeed 200
straight 600  pit
straight 300  pitexit
straight 14000
turn     180  600
straight 15800
turn     180  600
straight 300  pitentry
straight 600  pit
)";

constexpr int32_t kStart = 6000000; // 1000 feet past the line

// The flat circuit with its first bend banked at 24 degrees.
std::string banked() {
    std::string text = kFlat;
    const size_t at = text.find("turn     180  600");
    text.insert(at + 17, "  bank 24");
    return text;
}

class Messages : public PhysicsParts {
public:
    std::vector<int32_t> posted;
    std::vector<int32_t> crashes;
    std::vector<std::pair<int32_t, int32_t>> effects;
    void sndPlayEffect(int32_t sample, int32_t volume) override { effects.emplace_back(sample, volume); }
    void msgLinePost(int32_t id) override { posted.push_back(id); }
    void msgLineFailure(const char* text) override { failures.emplace_back(text); }
    std::vector<std::string> failures;
    void sndCrashAtCar(int32_t volume) override { crashes.push_back(volume); }
    int count(int32_t id) const { return static_cast<int>(std::count(posted.begin(), posted.end(), id)); }
};

class Physics : public ::testing::Test {
protected:
    void SetUp() override { start(kFlat); }
    void start(const std::string& description) {
        Circuit circuit;
        std::string error;
        ASSERT_TRUE(circuitBuild(description, &circuit, &error)) << error;

        trackFreeGeometry();
        trackInstallGeometry(circuit.geometry);
        optReset();
        weatherRoll(0); // the weekend's weather: the options' fixed weather
        physReset();
        physSetParts(&messages);
        physSetDriverInputs(&in);
        carResetModule();
        CarSessionSetup& s = carSessionSetup();
        s.carCount = 2;
        s.playerSlot = 1;
        raceInitCars();
        player = raceRoots().player = raceCar(1);
        raceCarPlace(player, kStart, 0);
        physInit(player);
    }
    void TearDown() override {
        physReset();
        carResetModule();
        trackFreeGeometry();
        optReset();
        weatherReset();
        rosterReset();
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) physPlayerStep(player);
    }
    DriverInputs in;
    Messages messages;
    CarRecord* player = nullptr;
};

// One row of the golden trace.
struct TraceRow {
    int32_t step, speed, rpm, gear, inner, middle, outer;
};

// A standing start with the throttle wide open and the automatic box, on a
// setup with a short first gear, the wings flat and the tyres at 45 psi, for
// 30 seconds along the straight. Recorded once and checked for
// plausibility: the speed only rises (about 3.5 s to 60 mph, 10 s to 146
// mph, 248 mph at the end, near the fifth gear's up-shift), the box shifts
// up to the fifth gear, the rpm stays under its limit at every row and under
// the over-rev line at every step, and the tyres, fitted at 150 deg F, warm a
// little while the launch works them and then cool towards the 70 deg F air.
// Columns: step, speed, rpm, gear index, left rear inner, middle and outer
// (deg F).
TEST_F(Physics, FullThrottleFromAStandstillFollowsTheRecordedTrace) {
    CarSetup s = setupCurrent();
    s.gearRatio[0] = 1190;
    s.wing[0] = s.wing[1] = 300;
    for (int c = 0; c < 4; ++c) s.pressure[c] = 45;
    setupApply(s);
    physInit(player);
    in.throttle = 1024;
    in.shiftUp = in.shiftDown = -1;
    const TraceRow golden[] = {
        {30, 1993, 1915, 0, 155, 156, 156},   {60, 3905, 3808, 0, 159, 161, 161},
        {90, 5948, 5824, 0, 160, 163, 163},   {120, 8254, 5101, 1, 160, 164, 164},
        {150, 11000, 5352, 2, 159, 165, 165}, {180, 13503, 6021, 3, 154, 162, 161},
        {210, 15128, 6142, 3, 145, 153, 152}, {240, 16268, 5600, 4, 136, 145, 142},
        {270, 16991, 5851, 4, 127, 136, 133}, {300, 17529, 6037, 4, 120, 129, 126},
        {330, 17921, 6173, 4, 115, 125, 120}, {360, 18203, 6271, 4, 110, 121, 116},
        {390, 18405, 6341, 4, 107, 118, 113}, {420, 18537, 6387, 4, 105, 116, 110},
        {450, 18636, 6421, 4, 103, 114, 108},
    };
    std::vector<TraceRow> trace;
    for (int step = 1; step <= 450; ++step) {
        physPlayerStep(player);
        const PlayerCarPhysics& p = physCar();
        if (step % 30 == 0) {
            EXPECT_LE(p.rpm, p.rpmLimit) << "step " << step;
            const TyreTemps t = physTyreTemps(kCornerLR);
            trace.push_back({step, p.speed, p.rpm, p.gear, t.inner, t.middle, t.outer});
        }
        ASSERT_LE(p.rpm, p.rpmLimit + 750) << "step " << step;
    }
    ASSERT_EQ(trace.size(), std::size(golden));
    for (size_t i = 0; i < trace.size(); ++i) {
        const TraceRow& a = trace[i];
        const TraceRow& e = golden[i];
        EXPECT_EQ(a.speed, e.speed) << "step " << e.step;
        EXPECT_EQ(a.rpm, e.rpm) << "step " << e.step;
        EXPECT_EQ(a.gear, e.gear) << "step " << e.step;
        EXPECT_EQ(a.inner, e.inner) << "step " << e.step;
        EXPECT_EQ(a.middle, e.middle) << "step " << e.step;
        EXPECT_EQ(a.outer, e.outer) << "step " << e.step;
        if (i > 0) {
            EXPECT_GT(a.speed, trace[i - 1].speed) << "step " << e.step;
            EXPECT_GE(a.gear, trace[i - 1].gear) << "step " << e.step;
        }
    }
    EXPECT_EQ(trace.back().gear, 4) << "the box shifted up to the fifth gear";
    for (const TraceRow& r : trace)
        EXPECT_TRUE(r.middle > 70 && r.middle < 200) << "step " << r.step;
}

// Coasting round the first bend at 100 mph, steered at the centre line some
// way ahead: on the banked bend the road's normal takes a share of the turn,
// so the tyres carry more load than on the flat one.
TEST_F(Physics, ABankedBendLoadsTheTyresWithTheTurn) {
    const auto meanLoadInTheBend = [&](const std::string& description) {
        start(description);
        raceCarPlace(player, 15200 * 6000, 0);
        physInit(player);
        PlayerCarPhysics& p = physCar();
        physPolarToXY(7500, p.heading, &p.vx, &p.vy);
        in.linearSteering = 1;
        int64_t sum = 0;
        for (int step = 0; step < 150; ++step) {
            WorldPose there{};
            trackToWorld(&there, p.distance + 150000 + p.speed * 40, 0);
            const int32_t aim = physDirection(there.x - p.x, there.y - p.y);
            const int32_t error = static_cast<int16_t>(static_cast<uint16_t>(aim - p.heading));
            in.steering = std::clamp(-(error * 2 - p.yaw * 4) * 10 / 36, -1024, 1024);
            physPlayerStep(player);
            EXPECT_EQ(p.wheel[kWheelLR].offTrack, 0) << "step " << step;
            if (step >= 30) sum += p.totalLoad;
        }
        return sum / 120;
    };
    const int64_t flat = meanLoadInTheBend(kFlat);
    const int64_t bank = meanLoadInTheBend(banked());
    const int64_t weight = int64_t{110} * physCar().mass / 256;
    EXPECT_GT(bank, flat + weight / 8) << "flat " << flat << ", banked " << bank;
}

TEST_F(Physics, ReleasedKeySteeringCentresItselfToZero) {
    in.steerFromKeys = 1;
    in.throttle = 1024;
    run(60);  // rolling
    in.steering = -1024;
    run(10);
    const int32_t held = physCar().steer;
    EXPECT_GT(held, 0) << "left turns the wheels to positive angles";
    in.steering = 0;
    int32_t last = held;
    for (int i = 0; i < 40; ++i) {
        physPlayerStep(player);
        EXPECT_LE(physCar().steer, last) << "step " << i;
        EXPECT_GE(physCar().steer, 0) << "step " << i;
        last = physCar().steer;
    }
    EXPECT_EQ(physCar().steer, 0);
}

// The car record the race view draws from takes the physics' steering and
// the front wheel's roll: the front wheels turn with the steering (left to
// positive angles) and every wheel rolls at the rate a computer car's
// wheels roll at that speed, so the player's car is not drawn with still,
// straight wheels.
TEST_F(Physics, TheCarRecordSteersAndRollsItsWheelsWithThePhysics) {
    const auto drive = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            physPlayerStep(player);
            physUpdateCarRecord(player);
        }
    };
    in.steerFromKeys = 1;
    in.throttle = 1024;
    drive(90);
    EXPECT_EQ(player->steerAngle, 0) << "straight ahead";
    ASSERT_GT(player->speed, 3000);
    const int32_t rate = worldWheelRate(player->speed);
    EXPECT_GT(player->wheelRate, 0);
    EXPECT_NEAR(player->wheelRate, rate, 1 + rate / 50) << "the rate of a computer car at the speed";
    struct Case {
        int32_t steering;
        bool left;
    };
    for (const Case c : {Case{-1024, true}, Case{1024, false}}) {
        SCOPED_TRACE(c.left ? "left" : "right");
        in.steering = c.steering;
        drive(20);
        EXPECT_EQ(player->steerAngle, physCar().steer * 65536);
        if (c.left)
            EXPECT_GT(player->steerAngle, 0);
        else
            EXPECT_LT(player->steerAngle, 0);
    }
    in.steering = 0;
    in.throttle = 0;
    in.brake = 1024;
    drive(400);
    EXPECT_EQ(player->wheelRate, 0) << "standing";
}

// Mouse steering moves a target lateral; the lateral grows to the left, so
// moving the mouse right puts the target right of the car and steers right.
TEST_F(Physics, MouseSteeringFollowsItsTargetLateral) {
    setOption(0, OPT_MOUSE_STEERING, 1);
    in.steerByPosition = 1;
    in.steering = 1024;
    physPlayerStep(player);
    EXPECT_EQ(physCar().mouseTarget, -300000);
    EXPECT_LT(physCar().steer, 0);
    in.steering = -1024 * 30;  // far to the left: held at the widened limit
    physPlayerStep(player);
    EXPECT_EQ(physCar().mouseTarget, 3030000);
    EXPECT_GT(physCar().steer, 0);
}

TEST_F(Physics, SpinRecoveryTurnsACarAcrossTheTrackBackWithoutDamageOrTheOption) {
    setOption(0, OPT_SPIN_RECOVERY, 1);
    setOption(0, OPT_CAR_DAMAGE, 1);
    PlayerCarPhysics& p = physCar();
    p.heading = (p.roadHeading + 0x4000) & 0xFFFF;  // 90 degrees across
    int steps = 0;
    bool suppressedSeen = false;
    for (; steps < 60; ++steps) {
        physPlayerStep(player);
        suppressedSeen = suppressedSeen || physDamageSuppressed();
        EXPECT_EQ(getOption(0, OPT_CAR_DAMAGE), 1) << "step " << steps;
        const int32_t angle = static_cast<int16_t>(static_cast<uint16_t>(p.heading - p.roadHeading));
        if (steps > 2 && !physDamageSuppressed() && std::abs(angle) < 0x100) break;
    }
    EXPECT_TRUE(suppressedSeen) << "the car was spared damage while turned back";
    EXPECT_LE(steps, 47) << "one step to notice, one to start, 45 to turn";
    EXPECT_FALSE(physDamageSuppressed());
    EXPECT_EQ(getOption(0, OPT_CAR_DAMAGE), 1);
}

TEST_F(Physics, RunningDryPostsNoFuelOnceAndTheBoostGaugeFallsToAmbient) {
    in.throttle = 1024;
    run(20);
    physCar().fuel = 2000;
    run(400);
    EXPECT_EQ(messages.count(kMsgNoFuel), 1);
    EXPECT_TRUE(physCar().status & kPhysEngineStopped);
    EXPECT_TRUE(player->damage & kDamageDisabled);
    EXPECT_EQ(physCar().effThrottle, 0);
    EXPECT_EQ(physBoostInHg(), 29);
}

TEST_F(Physics, AnOverRevAtTheEngineCheckBlowsTheEngineOnceAndTheStrandedCarIsToldToPressEsc) {
    physCar().rpmLimit = 200;  // idle is above the over-rev line of 950
    run(14);
    EXPECT_EQ(messages.count(kMsgBlownEngine), 0) << "the check runs every 15 steps";
    run(1);
    EXPECT_EQ(messages.count(kMsgBlownEngine), 1);
    run(45);
    EXPECT_EQ(messages.count(kMsgBlownEngine), 1);
    EXPECT_EQ(messages.crashes, std::vector<int32_t>{127});
    EXPECT_EQ(physCar().rpm, 0) << "a blown engine holds no idle";
    EXPECT_GE(messages.count(kMsgPressEsc), 1);
}

TEST_F(Physics, AWornOutTyreBlowsOnceAndPostsOnce) {
    in.throttle = 1024;
    run(30);
    physCar().wheel[kWheelLR].life = 1;
    run(30);
    EXPECT_EQ(messages.count(kMsgBlownTire), 1);
    EXPECT_TRUE(physCar().status & (1u << kWheelLR));
    EXPECT_EQ(physSound().blownTyre, 127);
    physCar().wheel[kWheelLR].life = 1;
    run(30);
    EXPECT_EQ(messages.count(kMsgBlownTire), 1) << "a blown tyre cannot blow again";
    EXPECT_EQ(physTyreTemps(kCornerLR).inner, 0);
}

TEST_F(Physics, TheDelayedSoundPlaysOnItsThirtyFifthStep) {
    physArmDelayedSound();
    for (int step = 1; step <= 40; ++step)
        EXPECT_EQ(physPlayerStep(player), step == 35 ? 1 : 0) << "step " << step;
    EXPECT_EQ(messages.effects, (std::vector<std::pair<int32_t, int32_t>>{{kDelayedSample, 120}}));
}

TEST_F(Physics, InitialisationAtAStandstillGivesFirstGearAndIdle) {
    physCar().gear = 4;
    physCar().rpm = 6000;
    physInit(player);
    EXPECT_EQ(physGearNumber(), 1);
    EXPECT_EQ(physCar().rpm, 1000);
    EXPECT_EQ(physCar().speed, 0);
    EXPECT_EQ(physCar().heading, physCar().roadHeading);
    EXPECT_EQ(viewLive().distance, kStart);
}

TEST_F(Physics, ASecondDamageReportIsSilent) {
    physWheelDamaged(player, kWheelLF);
    physWheelDamaged(player, kWheelLF);
    physEngineDamaged(player);
    physEngineDamaged(player);
    physWheelDamaged(raceCar(0), kWheelRF);  // not the player's car
    EXPECT_EQ(messages.count(kMsgDamagedWheel), 1);
    EXPECT_EQ(messages.count(kMsgDamagedEngine), 1);
    EXPECT_EQ(physTyreTemps(kCornerLF).middle, 0) << "a blown tyre reads 0";
    EXPECT_FALSE((physCar().status >> kWheelRF) & 1);
}

// Damage to the front and rear drags the car: after the same 20 seconds at
// full throttle the damaged car is slower, and a damaged car with its wings
// lost is slower than one with only its wishbones bent (the drag is the
// same, the wings' drag is gone but so is their grip on the air).
TEST_F(Physics, DamageDragSlowsTheCarOnAStraight) {
    in.throttle = 1024;
    in.shiftUp = in.shiftDown = -1;
    const auto speedAfter = [&](uint32_t damage) {
        raceCarPlace(player, kStart, 0);
        player->damage = damage;
        physInit(player);
        run(600);
        return physCar().speed;
    };
    const int32_t clean = speedAfter(0);
    const uint32_t bent = (2u << (2 * 7)) | (2u << (2 * 8)) | (2u << (2 * 11)); // suspensions, gearbox
    const int32_t damaged = speedAfter(bent);
    EXPECT_LT(damaged, clean);
    EXPECT_GT(damaged, clean / 2);
    // The drag only ever slows: a damaged car at rest stays there.
    in.throttle = 0;
    raceCarPlace(player, kStart, 0);
    physInit(player);
    run(60);
    EXPECT_EQ(physCar().speed, 0);
    EXPECT_EQ(physCar().distance, kStart);
    player->damage = 0;
}

// A mechanical failure of the player's car stops the engine, disables the
// car and puts the failure's text on the message line.
TEST_F(Physics, APlayersFailureStopsTheEngineAndPostsItsText) {
    // Every draw reads r = 56 (the word >> 8): the roll passes (56 mod
    // 1800000 is at most 100) and the kind is draw 56 mod 89, a gearbox.
    dmgSetRandom([] { return uint32_t{56} << 8; });
    const int kind = dmgFailureKind(56);
    ASSERT_EQ(kind, static_cast<int>(kReasonGearbox));
    RollMechanicalFailure(*player);
    dmgSetRandom(nullptr);
    EXPECT_EQ(player->pendingReason, kind);
    EXPECT_TRUE(dmgIsDisabled(player->damage));
    EXPECT_TRUE(physCar().status & kPhysEngineStopped);
    EXPECT_EQ(messages.count(kMsgDamagedEngine), 1);
    ASSERT_EQ(messages.failures.size(), 1u);
    EXPECT_EQ(messages.failures[0], dmgFailureText(kind));
    player->damage = 0;
}

// Two Newton steps from max + min / 2 land within 2 of the exact length.
// The tyres' effects as the race's effects service receives them.
struct Throws : RaceCameras {
    int smoke = 0, dust = 0;
    void effectSpawnSmoke(int32_t, int32_t, int32_t, int32_t) override { ++smoke; }
    void effectSpawnDust(int32_t, int32_t, int32_t, int32_t) override { ++dust; }
};

// A car at speed kicked into a slide smokes its tyres: their work fills the
// smoke energy, which drains only slowly while the car slides; running
// straight it throws nothing. Off the road the hot wheels throw dirt. What
// the wheels throw reaches the effects only when the step moves the car: a
// physics record that drives no car throws nothing.
TEST_F(Physics, ASlideSmokesTheTyresAndTheGrassThrowsDirt) {
    Throws throws;
    RaceServices services = raceServices();
    services.cameras = &throws;
    raceSetServices(services);
    const auto drive = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            physPlayerStep(player);
            physUpdateCarRecord(player);
        }
    };
    in.throttle = 1024;
    in.shiftUp = in.shiftDown = -1;
    drive(150);
    EXPECT_EQ(throws.smoke + throws.dust, 0) << "running straight";
    PlayerCarPhysics& p = physCar();
    const int32_t straight = p.heading;
    p.heading = (straight + 0x1555) & 0xFFFF; // 30 degrees off its way
    drive(10);
    EXPECT_GT(throws.smoke, 0) << "the slide";
    EXPECT_EQ(throws.dust, 0);
    throws = Throws{};
    p.heading = (straight + 0x1555) & 0xFFFF;
    run(10);
    EXPECT_EQ(throws.smoke, 0) << "a slide that moves no car";

    raceCarPlace(player, kStart, 60 * 6000); // on the grass beside the road
    physInit(player);
    throws = Throws{};
    drive(60);
    EXPECT_GT(throws.dust, 0) << "dirt off the grass";
    EXPECT_EQ(throws.smoke, 0);
    raceResetServices();
}

TEST(PhysicsHelpers, HypotIsWithinTwoOfTheExactLength) {
    std::vector<int32_t> values{0, 1, 2, 3, 100, 65535, -1, -65535};
    for (int32_t v = -65535; v <= 65535; v += 4111) values.push_back(v);
    for (int32_t a : values)
        for (int32_t b : values) {
            const auto exact = static_cast<int64_t>(std::floor(std::hypot(double(a), double(b))));
            EXPECT_LE(std::llabs(physHypot(a, b) - exact), 2) << a << ", " << b;
        }
    EXPECT_EQ(physHypot(0, 0), 0);
    EXPECT_EQ(physHypot(3, -4), 5);
}

TEST(PhysicsHelpers, LoadGripNeverFallsBelowItsFloor) {
    for (int32_t load : {0, 1000, 5000, 10000, 100000, 10000000, INT32_MAX}) {
        EXPECT_GE(physLoadGrip(load), 5000) << load;
        EXPECT_GE(physLoadGripFront(load), 5000) << load;
    }
    EXPECT_EQ(physLoadGrip(0), 64554);
    EXPECT_LT(physLoadGripFront(1000), physLoadGrip(1000));
}

TEST(PhysicsHelpers, BumpTableIsSmoothAndWrapsAround) {
    for (int i = 0; i < 256; ++i) {
        EXPECT_LE(std::abs(physBump(i + 1) - physBump(i)), 3) << i;
        EXPECT_EQ(physBump(i), physBump(i + 256));
    }
}

}  // namespace

// The car is made from the player's roster entry (engine and chassis kinds)
// and the weekend's weather: the air temperature and the wind, which blows
// past a car standing still.
TEST_F(Physics, TheRosterEntryAndTheWeatherMakeTheCar) {
    rosterSetEngineIndex(1, 2);
    rosterSetChassisIndex(1, 1);
    setOption(0, OPT_TEMPERATURE, 1000);
    setOption(0, OPT_WIND_SPEED, 100);
    weatherRoll(0);
    physInit(player);
    const PlayerCarPhysics& p = physCar();
    EXPECT_EQ(p.consumption, physEngineKind(2).consumption);
    EXPECT_EQ(p.rpmLimit, physEngineKind(2).rpmLimit);
    EXPECT_EQ(p.emptyMass, physChassisKind(1).emptyMass);
    EXPECT_EQ(p.ambient, 1000 / 10 * 32 + 14688);
    physPlayerStep(player);
    EXPECT_NEAR(physCar().airSpeed, 5860, 16) << "a 10 mph wind";
}
