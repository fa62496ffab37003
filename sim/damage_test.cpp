// The damage word, severity ratings with an injected draw, the failure
// draw and the pit stop's repairs.
#include "sim/damage.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/collide.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/pits.h"
#include "sim/raceservices.h"
#include "sim/roster.h"
#include "sim/setup.h"
#include "sim/wreck.h"

namespace {

uint32_t drawValue = 0;
uint32_t fixedDraw() { return drawValue; }

struct Damage : ::testing::Test {
    void SetUp() override {
        carResetModule();
        drawValue = 0;
        dmgSetRandom(fixedDraw);
        setOption(-1, OPT_CAR_DAMAGE, 1);
    }
    void TearDown() override {
        dmgSetRandom(nullptr);
        setOption(-1, OPT_CAR_DAMAGE, 1);
        carResetModule();
    }
};

// Each type's three bounds: the largest value still at levels 0, 1 and 2.
TEST_F(Damage, SeverityLevelsChangeJustPastEachBound) {
    const struct {
        int type;
        int32_t bounds[3];
    } cases[] = {
        {0, {4687, 7031, 18165}},   {1, {4687, 7031, 18165}},   {2, {5859, 11719, 25197}},
        {3, {5859, 11719, 25197}},  {4, {2929, 4101, 5859}},    {5, {2929, 4101, 5859}},
        {6, {4101, 7031, 14649}},   {7, {5859, 10547, 29299}},  {10, {5859, 10547, 29299}},
        {11, {11719, 20509, 32229}}, {12, {8789, 14649, 23439}}, {14, {14649, 23439, 52739}},
        {15, {14649, 23439, 43949}},
    };
    for (const auto& c : cases) {
        for (int level = 0; level < 3; ++level) {
            const int32_t b = c.bounds[level];
            EXPECT_EQ(dmgSeverityLevel(c.type, b - 1), level) << c.type << " at " << b - 1;
            EXPECT_EQ(dmgSeverityLevel(c.type, b), level) << c.type << " at " << b;
            EXPECT_EQ(dmgSeverityLevel(c.type, b + 1), level + 1) << c.type << " at " << b + 1;
        }
    }
    EXPECT_EQ(dmgSeverityLevel(13, 0), kLevelDestroyed);
}

// With every draw 0 the impact value is the components' mean; arcade damage
// takes a quarter of it.
TEST_F(Damage, ImpactValueFromTheDrawsAndTheDamageOption) {
    EXPECT_EQ(dmgImpactValue(30000, -10000), 20000);
    drawValue = 25;
    EXPECT_EQ(dmgImpactValue(30, 10), 25 + 20 + 5); // 25 mod 40, the mean, 25 mod 20
    drawValue = 0;
    setOption(-1, OPT_CAR_DAMAGE, 2);
    EXPECT_EQ(dmgImpactValue(30000, -10000), 5000);
    CarRecord* car = raceCar(4);
    EXPECT_EQ(collDamagePart(*car, kPartNose, 4 * 2 * 14649, 0), 2);
    EXPECT_EQ(collDamagePart(*car, kPartNose, 4 * 2 * 14650, 0), kLevelDestroyed);
}

TEST_F(Damage, APartRatedDestroyedIsGoneAndOnlyRises) {
    CarRecord* car = raceCar(4);
    setCarState(car, kStateComputer, kSubGreen);
    EXPECT_EQ(collDamagePart(*car, kPartNose, 2 * 14649, 0), 2);
    EXPECT_EQ(collDamagePart(*car, kPartNose, 0, 0), 0);
    EXPECT_EQ(damageLevel(*car, kPartNose), 2); // levels never fall
    EXPECT_EQ(collDamagePart(*car, kPartNose, 2 * 14650, 0), kLevelDestroyed);
    EXPECT_EQ(damageLevel(*car, kPartNose), kLevelDestroyed);
    setCarState(car, kStateComputer, kSubGrid);
    EXPECT_EQ(collDamagePart(*car, kPartWingLeft, 100000, 0), 0); // in formation
    EXPECT_EQ(damageLevel(*car, kPartWingLeft), 0);
}

TEST_F(Damage, OptionNoneSparesOnlyThePlayerAndThePaceCarIsNeverDamaged) {
    CarSessionSetup& setup = carSessionSetup();
    setup.carCount = 6;
    setup.playerSlot = 1;
    raceInitCars();
    CarRecord* player = raceRoots().player;
    ASSERT_NE(player, nullptr);
    CarRecord* other = raceCar(3);
    CarRecord* pace = raceCar(kPaceCarSlot);
    setOption(-1, OPT_CAR_DAMAGE, 0);
    EXPECT_FALSE(dmgApplies(*player));
    EXPECT_TRUE(dmgApplies(*other));
    EXPECT_FALSE(dmgApplies(*pace));
    dmgPointHit(player, 1, true, 200000, 0);
    dmgPointHit(pace, 1, true, 200000, 0);
    dmgPointHit(other, 1, true, 200000, 0);
    EXPECT_EQ(player->damage, 0u);
    EXPECT_EQ(pace->damage, 0u);
    EXPECT_NE(other->damage, 0u);
    setOption(-1, OPT_CAR_DAMAGE, 1);
    EXPECT_TRUE(dmgApplies(*player));
    EXPECT_FALSE(dmgApplies(*pace));
    pace->damage = kDamageDisabled;
    EXPECT_FALSE(dmgMustStop(*pace));
}

// A destroyed nose takes both wing halves and pulls the nose point back;
// repairing it restores the hull.
TEST_F(Damage, ALostNoseShrinksTheHullUntilRepaired) {
    CarRecord* car = raceCar(4);
    setCarState(car, kStateComputer, kSubGreen);
    CollisionBody* body = collBodyOf(*car);
    ASSERT_NE(body, nullptr);
    collRestoreShape(*body);
    dmgPointHit(car, 1, false, 2 * 14650, 0);
    collSettleShape(*body);
    EXPECT_EQ(damageLevel(*car, kPartNose), kLevelDestroyed);
    EXPECT_EQ(damageLevel(*car, kPartWingLeft), kLevelDestroyed);
    EXPECT_EQ(damageLevel(*car, kPartWingRight), kLevelDestroyed);
    EXPECT_EQ(body->points[1].x, 40356);
    EXPECT_EQ(body->points[0].x, kBodyTemplate[0].x); // the corners stand
    dmgRepairAll(*car);
    EXPECT_EQ(body->points[1].x, kBodyTemplate[1].x);
    EXPECT_EQ(damageLevel(*car, kPartNose), 0);
}

// Draws k = 0..88 give each kind as often as its weight.
TEST(FailureDraw, KindsFollowTheirWeights) {
    const int weights[16] = {0, 31, 16, 8, 6, 3, 3, 3, 4, 3, 1, 3, 1, 1, 4, 2};
    int count[16] = {};
    for (int32_t k = 0; k <= 88; ++k) {
        const int kind = dmgFailureKind(k);
        ASSERT_GE(kind, 1) << k;
        ASSERT_LE(kind, 15) << k;
        ++count[kind];
    }
    for (int kind = 0; kind < 16; ++kind) EXPECT_EQ(count[kind], weights[kind]) << kind;
}

// Bit 31 is part 15's top level bit and the disabled flag at once.
TEST_F(Damage, DisabledBitIsTheTopBitOfTheRearStructure) {
    CarRecord* car = raceCar(4);
    dmgSetDisabled(*car);
    EXPECT_TRUE(dmgIsDisabled(car->damage));
    EXPECT_EQ(damageLevel(*car, kPartRearStructure), 2);
    raiseDamageLevel(*car, kPartRearStructure, kLevelDestroyed);
    dmgClearDisabled(*car);
    EXPECT_EQ(damageLevel(*car, kPartRearStructure), 1);
    EXPECT_FALSE(dmgIsDisabled(car->damage));
    raiseDamageLevel(*car, kPartRearStructure, 2);
    EXPECT_TRUE(dmgIsDisabled(car->damage)); // badly damaged reads disabled
}

TEST_F(Damage, RepairsAddTheNoseTimeOnceAndATyreChange) {
    CarRecord* car = raceCar(4);
    drawValue = 3; // every front repair takes 13
    for (int part : {kPartNose, kPartWingLeft, kPartWingRight}) raiseDamageLevel(*car, part, 2);
    raiseDamageLevel(*car, kPartWheelLeftFront, 1);
    raiseDamageLevel(*car, kPartWheelRightRear, 2);
    raiseDamageLevel(*car, kPartGearbox, 1);
    EXPECT_EQ(dmgRepairAll(*car), 13 + 1);
    for (int part : {kPartNose, kPartWingLeft, kPartWingRight, kPartWheelLeftFront})
        EXPECT_EQ(damageLevel(*car, part), 0) << part;
    EXPECT_EQ(damageLevel(*car, kPartWheelRightRear), 2); // no repair in the pits
    EXPECT_EQ(damageLevel(*car, kPartGearbox), 1);
    raiseDamageLevel(*car, kPartWingRight, 1);
    EXPECT_EQ(dmgRepairAll(*car), 13);
    EXPECT_EQ(dmgRepairAll(*car), 0);
}

TEST_F(Damage, WordTestsForThePitsAndTheStop) {
    CarRecord* car = raceCar(4);
    EXPECT_FALSE(dmgNeedsPit(*car));
    EXPECT_FALSE(dmgMustStop(*car));
    raiseDamageLevel(*car, kPartWingLeft, 1);
    EXPECT_TRUE(dmgNeedsPit(*car));
    EXPECT_FALSE(dmgMustStop(*car));
    raiseDamageLevel(*car, kPartWheelLeftRear, 2);
    EXPECT_TRUE(dmgMustStop(*car));
    EXPECT_FALSE(dmgWrecked(*car));
    raiseDamageLevel(*car, kPartSuspRightFront, 3);
    EXPECT_TRUE(dmgWrecked(*car));
    EXPECT_EQ(dmgSpeedLoss(*car, kPartWingLeft, kPartSuspRightFront), 40 + 40);
    EXPECT_EQ(dmgCountWheelsAtLeast(*car, 2), 1);
}

}  // namespace

namespace {

// A computer car whose roll breaks something other than an accident comes
// in at the end of its lap and its race ends in the pit stall, with the
// failure as its reason; on the road it races on.
TEST_F(Damage, AFailureBringsAComputerCarInAndEndsItsRaceInTheStall) {
    int32_t k = 0;
    while (k < 88 && dmgFailureKind(k) == static_cast<int>(kReasonAccident)) ++k;
    const int kind = dmgFailureKind(k);
    ASSERT_NE(kind, static_cast<int>(kReasonAccident));
    const struct {
        int32_t lapsToStop, after;
    } rows[] = {{7, 1}, {1, 1}, {0, 0}};
    for (const auto& r : rows) {
        carResetModule();
        CarRecord* car = raceCar(1);
        car->index = 1;
        setCarState(car, kStateComputer, kSubGreen);
        car->pitCountdown = r.lapsToStop;
        // A draw small enough to fail the roll, whose kind is not an accident.
        drawValue = static_cast<uint32_t>(k) << 8;
        RollMechanicalFailure(*car);
        EXPECT_EQ(car->pendingReason, kind);
        EXPECT_EQ(car->pitCountdown, r.after) << r.lapsToStop;
        EXPECT_EQ(car->reasonOut, static_cast<uint32_t>(kReasonRunning)) << "still racing";
        EXPECT_EQ(car->outOfRace, 0);
        EXPECT_TRUE(carInSubState(car, kSubGreen));
        EXPECT_FALSE(dmgIsDisabled(car->damage));

        setCarState(car, kStateComputer, kSubPitStall);
        car->stopTicks = 1;
        pitStallUpdate(car);
        EXPECT_EQ(car->reasonOut, static_cast<uint32_t>(kind));
        EXPECT_TRUE(dmgIsDisabled(car->damage));
        EXPECT_TRUE(carInSubState(car, kSubPitStall)) << "it stays in its stall";
    }
}

// A pending accident waits for a car above 70 mph whose line error exceeds
// its traction less 1 g, counts 2 to 6 such checks down and then spins the
// car toward the side of its error into a wreck; nothing more is pending.
TEST_F(Damage, APendingAccidentCountsDownToASpinOut) {
    raceIncidentsReset();
    raceRoots().player = raceCar(5);
    for (const int32_t side : {1, -1}) {
        CarRecord* car = raceCar(side > 0 ? 1 : 2);
        car->index = raceCarIndex(car);
        setCarState(car, kStateComputer, kSubGreen);
        car->traction = 1430;
        car->speed = 50000;
        drawValue = 3; // the roll fails, the kind is an accident, the countdown 3 % 5 + 2
        RollMechanicalFailure(*car);
        ASSERT_EQ(car->pendingReason, static_cast<int>(kReasonAccident));
        EXPECT_EQ(car->accidentCountdown, 5);
        EXPECT_TRUE(carInSubState(car, kSubGreen)) << "an accident waits";

        const struct {
            int32_t speed, error;
        } calm[] = {{50000, 1430 - 853}, {41020, 2000}, {90000, 0}};
        for (const auto& c : calm) {
            car->speed = c.speed;
            car->lineError = side * c.error;
            RollMechanicalFailure(*car);
        }
        EXPECT_EQ(car->accidentCountdown, 5) << "no count while the car is calm or slow";

        car->speed = 50000;
        car->lineError = side * (1430 - 852);
        car->yawStep = 0;
        for (int check = 1; check < 5; ++check) RollMechanicalFailure(*car);
        EXPECT_TRUE(carInSubState(car, kSubGreen));
        RollMechanicalFailure(*car);
        EXPECT_TRUE(carInSubState(car, kSubWrecked));
        EXPECT_EQ(car->yawStep, side * 59652322) << "5 degrees a tick toward the error";
        EXPECT_EQ(car->prevYawStep, car->yawStep);
        EXPECT_EQ(car->speedStep, 0);
        EXPECT_EQ(car->pendingReason, 0);
    }
    EXPECT_EQ(raceIncidents().spins, 2);
    EXPECT_EQ(raceIncidents().wrecks, 2);
}

} // namespace

namespace {

// Records the parts thrown off.
struct PieceCatcher : RaceCameras {
    std::vector<LoosePart> pieces;
    void effectSpawnLoosePart(const LoosePart& part) override { pieces.push_back(part); }
};

struct Pieces : Damage {
    void SetUp() override {
        Damage::SetUp();
        RaceServices services{};
        services.cameras = &catcher;
        raceSetServices(services);
    }
    void TearDown() override {
        raceResetServices();
        Damage::TearDown();
    }
    PieceCatcher catcher;
};

// With every draw 0 a thrown piece keeps 84 % of the impact, is scattered
// by -f/6 and carries the car's own velocity; its lift falls with its mass.
// A second throw of a destroyed part throws nothing.
TEST_F(Pieces, AThrownPartFliesWithTheImpactAndTheCarAndOnlyOnce) {
    CarRecord* car = raceCar(4);
    setCarState(car, kStateComputer, kSubGreen);
    car->speed = 50000;
    collThrowPart(*car, kPartNose, 12000, 0);
    collThrowPart(*car, kPartNose, 12000, 0);
    ASSERT_EQ(catcher.pieces.size(), 1u);
    const LoosePart nose = catcher.pieces[0];
    EXPECT_EQ(nose.part, kPartNose);
    EXPECT_EQ(nose.carIndex, 4);
    EXPECT_EQ(nose.vx, 12000 * 84 / 100 - 12000 / 6 + 50000);
    EXPECT_EQ(nose.vy, -12000 / 6);
    EXPECT_EQ(nose.vz, 12000 * 10 / 96 * 50 / 28);
    collThrowPart(*car, kPartEngine, 12000, 0);
    ASSERT_EQ(catcher.pieces.size(), 2u);
    EXPECT_LT(catcher.pieces[1].vz, nose.vz); // the engine is heavier
    EXPECT_EQ(damageLevel(*car, kPartEngine), kLevelDestroyed);
}

// A wheel thrown off goes as a loose wheel with the car's tyre maker and
// wheel angle; the impact is capped at 70320 for the scatter and lift.
TEST_F(Pieces, AWheelGoesWithItsTyreMakerAndTheScatterIsCapped) {
    CarRecord* car = raceCar(4);
    setCarState(car, kStateComputer, kSubGreen);
    rosterSetTireIndex(4, 1);
    car->wheelAngle = 0x12345678u;
    collThrowPart(*car, kPartWheelRightRear, 0, -200000);
    ASSERT_EQ(catcher.pieces.size(), 1u);
    const LoosePart& wheel = catcher.pieces[0];
    EXPECT_EQ(wheel.tyreMaker, 1);
    EXPECT_EQ(wheel.wheelAngle, 0x12345678);
    EXPECT_EQ(wheel.vy, -200000 * 84 / 100 - 70320 / 6);
    EXPECT_EQ(wheel.vz, 70320 * 10 / 96 * 50 / 40);
    rosterReset();
}

// The corner handlers tell the physics which wheel was damaged in its own
// numbering (rear wheels first).
TEST_F(Damage, AWheelHitMarksThatWheelOfThePlayersPhysics) {
    const struct {
        int point, wheel;
    } cases[] = {{0, kWheelLF}, {2, kWheelRF}, {3, kWheelRR}, {5, kWheelLR}};
    for (const auto& c : cases) {
        carResetModule();
        physReset();
        CarSessionSetup& setup = carSessionSetup();
        setup.carCount = 3;
        setup.playerSlot = 1;
        raceInitCars();
        CarRecord* player = raceRoots().player;
        dmgPointHit(player, c.point, false, 14000, 0); // the wheel damaged, nothing worse
        EXPECT_EQ(physCar().status & kPhysTyreBlown, 1u << c.wheel) << "point " << c.point;
    }
    physReset();
}

// The damaged wings cost the player's car downforce: a damaged front half a
// fifth of the front wing's, a lost one five eighths more; the rear wing two
// fifths, all when lost. A hit that leaves a level as it was costs nothing,
// and clearing the damage puts the setup's wings back.
TEST_F(Damage, DamagedWingsCostThePlayerDownforceUntilCleared) {
    physReset();
    CarSessionSetup& setup = carSessionSetup();
    setup.carCount = 3;
    setup.playerSlot = 1;
    raceInitCars();
    CarRecord* player = raceRoots().player;
    physApplyWing(0, setupCurrent().wing[0]);
    physApplyWing(1, setupCurrent().wing[1]);
    const int32_t front = physCar().frontWingEff, rear = physCar().rearWingEff;
    ASSERT_GT(front, 0);
    ASSERT_GT(rear, 0);
    collDamagePart(*player, kPartWingLeft, 2 * 3000, 0); // level 1
    EXPECT_EQ(physCar().frontWingEff, front * 4 / 5);
    collDamagePart(*player, kPartWingLeft, 2 * 3000, 0); // still level 1
    EXPECT_EQ(physCar().frontWingEff, front * 4 / 5);
    collDamagePart(*player, kPartWingRight, 2 * 6000, 0); // lost
    EXPECT_EQ(physCar().frontWingEff, front * 4 / 5 * 3 / 8);
    collDamagePart(*player, kPartRearWing, 2 * 9000, 0); // level 1
    EXPECT_EQ(physCar().rearWingEff, rear * 3 / 5);
    collDamagePart(*player, kPartRearWing, 2 * 24000, 0); // lost
    EXPECT_EQ(physCar().rearWingEff, 0);
    CarRecord* other = raceCar(2);
    setCarState(other, kStateComputer, kSubGreen);
    collDamagePart(*other, kPartRearWing, 2 * 24000, 0); // another car's wing is not the player's
    dmgClear(*player);
    EXPECT_EQ(physCar().frontWingEff, front);
    EXPECT_EQ(physCar().rearWingEff, rear);
    physReset();
}

// A heavy hit on the pace car's rear arms the player's delayed sound; a
// plain hit, or one on its front, does not.
TEST_F(Damage, AHeavyHitOnThePaceCarsRearArmsTheDelayedSound) {
    const struct {
        int point;
        bool heavy, arms;
    } cases[] = {{3, true, true}, {4, true, true}, {5, true, true}, {4, false, false}, {1, true, false}};
    for (const auto& c : cases) {
        physReset();
        dmgPointHit(raceCar(kPaceCarSlot), c.point, c.heavy, 600000, 0);
        EXPECT_EQ(physCar().delayedSound == 35, c.arms) << c.point << " " << c.heavy;
        EXPECT_EQ(raceCar(kPaceCarSlot)->damage, 0u);
    }
    physReset();
}

// Each wheel by its level: in place up to 1, knocked out at 2, gone at 3;
// the other parts' levels do not move the wheels.
TEST(WheelPlacement, EachWheelFollowsItsOwnLevel) {
    const uint32_t word = (1u << 0) | (2u << 2) | (3u << 4) | (0u << 6) | (3u << (2 * kPartNose)) | kDamageDisabled;
    const WheelPlacements p = dmgPlaceWheels(word);
    EXPECT_TRUE(p.wheel[0].shown);
    EXPECT_EQ(p.wheel[0].x, 32284);
    EXPECT_EQ(p.wheel[0].y, 17497);
    EXPECT_EQ(p.wheel[0].yaw, 0u);
    EXPECT_TRUE(p.wheel[1].shown);
    EXPECT_EQ(p.wheel[1].x, 28784);
    EXPECT_EQ(p.wheel[1].y, -12997);
    EXPECT_EQ(p.wheel[1].z, -253);
    EXPECT_EQ(p.wheel[1].roll, 0x12492492u);
    EXPECT_FALSE(p.wheel[2].shown);
    EXPECT_TRUE(p.wheel[3].shown);
    EXPECT_EQ(p.wheel[3].x, -29426);
    EXPECT_EQ(p.wheel[3].y, -16248);
    EXPECT_EQ(p.wheel[3].z, -2253);
}

TEST(FailureText, EachKindBeyondAnAccidentHasItsMessage) {
    const struct {
        int kind;
        const char* text;
    } cases[] = {{0, ""}, {1, ""}, {2, "Engine failure"}, {3, "Electrical system failure"}, {10, "Fire!"},
                 {15, "Turbo failure"}, {16, ""}};
    for (const auto& c : cases) EXPECT_STREQ(dmgFailureText(c.kind), c.text) << c.kind;
}

} // namespace
