// Collision bodies against the walls of the test oval's first straight (walls
// at laterals -150000 and 150000), the crash volumes and the car-to-car pass.
#include "sim/collide.h"

#include <gtest/gtest.h>

#include <random>

#include "sim/trackfixture_testing.h"
#include "support/fxmath.h"

namespace {

constexpr int32_t kWall = 150000;

struct Corridor : ::testing::Test {
    void SetUp() override {
        trackInstallGeometry(fixture::oval());
        collReset();
    }
    void TearDown() override {
        trackFreeGeometry();
        collReset();
    }
};

// A point's lateral with the body at its current pose.
int32_t pointLateral(const CollisionBody& b, const ContactPoint& p) {
    const auto h = static_cast<BinaryAngle>(b.heading);
    return static_cast<int32_t>(b.lateral + ((int64_t{p.x} * fxSin(h) + int64_t{p.y} * fxCos(h)) >> 30));
}

TEST_F(Corridor, RandomMovesIntoAWallEndWithEveryPointInside) {
    std::mt19937 rng(7);
    const auto uni = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    constexpr int32_t kDegree = 11930465;
    int touched = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        CollisionBody body = collMakeBody();
        const int32_t d = uni(300000, 900000);
        const int32_t h = uni(-20 * kDegree, 20 * kDegree);
        const int32_t lat = uni(-kWall + 65000, kWall - 65000);
        collBodyReset(body, d, lat, h, h);
        const int32_t h2 = h + uni(-6 * kDegree, 6 * kDegree);
        collBodyMove(body, d + uni(0, 60000), lat + uni(-130000, 130000), h2, h2);
        touched += resolveWallCollision(body) ? 1 : 0;
        for (const ContactPoint& p : body.points) {
            const int32_t l = pointLateral(body, p);
            ASSERT_GT(l, -kWall) << "trial " << trial;
            ASSERT_LT(l, kWall) << "trial " << trial;
        }
    }
    EXPECT_GT(touched, 200); // the moves really do reach the walls
}

TEST_F(Corridor, ABodyClearOfTheWallsByMoreThanItsSizeIsLeftAlone) {
    std::mt19937 rng(11);
    CollisionBody body = collMakeBody();
    const int32_t reach = kWall - body.size - 1;
    for (int trial = 0; trial < 500; ++trial) {
        const int32_t lat = std::uniform_int_distribution<int32_t>(-reach, reach)(rng);
        const int32_t h = std::uniform_int_distribution<int32_t>(-400000000, 400000000)(rng);
        collBodyReset(body, 500000, 0, 0, 0);
        collBodyMove(body, 520000, lat, h, h);
        ASSERT_FALSE(resolveWallCollision(body)) << "lateral " << lat;
        EXPECT_EQ(body.distance, 520000);
        EXPECT_EQ(body.lateral, lat);
        EXPECT_EQ(body.heading, h);
    }
}

TEST_F(Corridor, AFastMoveDeepIntoTheWallThrowsFlamesAndAGlancingOneOnlySounds) {
    CollisionBody body = collMakeBody();
    collBodyReset(body, 400000, 60000, 0, 0);
    collBodyMove(body, 430000, 140000, 0, 0);
    ASSERT_TRUE(resolveWallCollision(body));
    EXPECT_EQ(collLastWallSound().effect, CrashEffect::Flames);
    EXPECT_EQ(collLastWallSound().volume, 127);
    collBodyReset(body, 400000, 60000, 0, 0);
    collBodyMove(body, 400100, 132000, 0, 0); // the left corners 1700 into the wall
    ASSERT_TRUE(resolveWallCollision(body));
    EXPECT_EQ(collLastWallSound().effect, CrashEffect::Sound);
    collBodyReset(body, 400000, 0, 0, 0);
    collBodyMove(body, 430000, 0, 0, 0);
    EXPECT_FALSE(resolveWallCollision(body));
    EXPECT_EQ(collLastWallSound().effect, CrashEffect::None);
}

TEST_F(Corridor, WallQueryBracketsTheLateral) {
    const WallQuery mid = collLocateBoundaries(100000, 0);
    EXPECT_EQ(mid.above, kWall);
    EXPECT_EQ(mid.below, -kWall);
    EXPECT_EQ(mid.countAbove, 1);
    EXPECT_EQ(mid.countBelow, 1);
    const WallQuery out = collLocateBoundaries(100000, kWall + 1);
    EXPECT_EQ(out.above, kNoWallAbove);
    EXPECT_EQ(out.countAbove, 0);
    EXPECT_EQ(out.countBelow, 2);
    EXPECT_EQ(out.below, kWall);
}

TEST(CrashSound, CarContactVolumeFollowsTheImpulse) {
    const struct {
        int32_t impulse, volume;
    } cases[] = {{0, 55}, {7000, 55}, {7001, 65}, {11000, 85}, {11001, 122}, {22000, 122}, {22001, 127}, {900000, 127}};
    for (const auto& c : cases) EXPECT_EQ(collCrashVolume(c.impulse), c.volume) << c.impulse;
}

TEST(CrashSound, WallContactEffectByMoveAndImpulse) {
    const struct {
        int32_t dist, lat, impulse;
        CrashEffect effect;
        int32_t volume;
    } cases[] = {
        {5000, 859, 2500, CrashEffect::None, 0},       {5000, 860, 2499, CrashEffect::None, 0},
        {5000, 860, 2500, CrashEffect::Sound, 2},      {14649, 0, 100000, CrashEffect::Sound, 101},
        {14650, 0, 9999, CrashEffect::Sound, 10},      {-14650, 0, 10000, CrashEffect::Sparks, 10},
        {14650, 0, 124999, CrashEffect::Sparks, 127},  {14650, 0, 125000, CrashEffect::Flames, 127},
    };
    for (const auto& c : cases) {
        const CrashSound s = collWallEffect(c.dist, c.lat, c.impulse);
        EXPECT_EQ(s.effect, c.effect) << c.dist << " " << c.impulse;
        EXPECT_EQ(s.volume, c.volume) << c.dist << " " << c.impulse;
    }
}

TEST(CarPairs, TheListHoldsThirtyOnePairsAndEveryFurtherPairCountsAsTested) {
    collReset();
    CarRecord cars[kCarSlots] = {};
    for (int i = 1; i < kCarSlots; ++i) {
        const bool tested = collPairTested(&cars[0], &cars[i]);
        EXPECT_EQ(tested, i > kMaxCarPairs) << i;
    }
    EXPECT_EQ(collPairCount(), kMaxCarPairs);
    collPairsClear();
    EXPECT_FALSE(collPairTested(&cars[1], &cars[2]));
    EXPECT_TRUE(collPairTested(&cars[2], &cars[1])); // either order is the same pair
    collReset();
}

// The player's car closing fast on a parked car ahead of it: the pair is
// tested only while the gap is inside the reach.
TEST_F(Corridor, CarsFarApartAreNeverTested) {
    for (const int32_t gap : {379999, 380000, 500000}) {
        carResetModule();
        collReset();
        CarRecord* a = raceCar(1);
        CarRecord* b = raceCar(2);
        raceRoots().player = a;
        a->roadAhead = a->roadBehind = b;
        b->roadAhead = b->roadBehind = a;
        a->arcInverse = b->arcInverse = 4096;
        a->distance = 100000;
        b->distance = 100000 + gap;
        a->speed = 200000;
        runCarCollisions();
        EXPECT_EQ(collPairCount(), gap < kNeighbourReach ? 1 : 0) << gap;
    }
    carResetModule();
}

TEST_F(Corridor, SuspendedPassesTestNothing) {
    carResetModule();
    CarRecord* a = raceCar(1);
    CarRecord* b = raceCar(2);
    raceRoots().player = a;
    a->roadAhead = a->roadBehind = b;
    b->roadAhead = b->roadBehind = a;
    a->distance = 100000;
    b->distance = 150000;
    collSuspendCarCollisions(2);
    runCarCollisions();
    runCarCollisions();
    EXPECT_EQ(collPairCount(), 0);
    runCarCollisions();
    EXPECT_EQ(collPairCount(), 1);
    carResetModule();
}

// The player's car runs into the tail of a stopped car: the speeds close
// up, and only the car ahead (hit at its tail) takes damage.
TEST_F(Corridor, ARamFromBehindPassesSpeedOnAndDamagesTheTail) {
    carResetModule();
    CarRecord* a = raceCar(1);
    CarRecord* b = raceCar(2);
    raceRoots().player = a;
    setCarState(b, kStateComputer, kSubGreen);
    a->roadAhead = a->roadBehind = b;
    b->roadAhead = b->roadBehind = a;
    a->distance = 100000;
    b->distance = 195000; // 1329 between the nose and the tail
    a->speed = a->prevSpeed = 60000; // the world tick saves the speed before the pass
    runCarCollisions();
    EXPECT_EQ(collPairCount(), 1);
    EXPECT_LT(a->speed, 60000);
    EXPECT_GT(b->speed, 0);
    EXPECT_GE(b->speed, a->speed); // parting, no longer closing
    EXPECT_EQ(a->lateralStep, 0);
    EXPECT_NE(b->damage, 0u);
    carResetModule();
}

}  // namespace
