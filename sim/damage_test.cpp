// The damage word, severity ratings with an injected draw, the failure
// draw and the pit stop's repairs.
#include "sim/damage.h"

#include <gtest/gtest.h>

#include "sim/collide.h"
#include "sim/options.h"
#include "sim/physics.h"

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

// A computer car whose roll breaks something other than an accident is out
// for good: parked off the road in the retired state, no longer driven, so
// it cannot go on lapping and finish.
TEST_F(Damage, AFailureRetiresAComputerCarForGood) {
    CarRecord* car = raceCar(1);
    setCarState(car, kStateComputer, kSubGreen);
    // A draw small enough to fail the roll, whose kind is not an accident.
    int32_t k = 0;
    while (k < 88 && dmgFailureKind(k) == static_cast<int>(kReasonAccident)) ++k;
    const int kind = dmgFailureKind(k);
    ASSERT_NE(kind, static_cast<int>(kReasonAccident));
    drawValue = static_cast<uint32_t>(k) << 8;
    RollMechanicalFailure(*car);
    EXPECT_EQ(car->reasonOut, static_cast<uint32_t>(kind));
    EXPECT_EQ(car->outOfRace, 1);
    EXPECT_TRUE(carInState(car, kStateComputer) && carInSubState(car, kSubRetired));
}

} // namespace
