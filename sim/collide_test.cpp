// Collision bodies against the walls of the test oval's first straight (walls
// at laterals -150000 and 150000), the crash volumes and the car-to-car pass.
#include "sim/collide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "sim/options.h"
#include "sim/physics.h"
#include "sim/racelink_testing.h"
#include "sim/raceservices.h"
#include "sim/trackfixture_testing.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kWall = 150000;

// Cars 1 (the player's) and 2 alone on the road ring, at these distances.
std::pair<CarRecord*, CarRecord*> twoCars(int32_t distanceA, int32_t distanceB) {
    CarRecord* a = raceCar(1);
    CarRecord* b = raceCar(2);
    raceRoots().player = a;
    a->roadAhead = a->roadBehind = b;
    b->roadAhead = b->roadBehind = a;
    a->distance = distanceA;
    b->distance = distanceB;
    return {a, b};
}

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

// Counts the sparks and flames thrown, and where the last one was.
struct FireWatch : RaceCameras {
    int sparks = 0, flames = 0;
    int32_t lateral = 0;
    void effectSpawnSparks(int32_t, int32_t l) override { ++sparks, lateral = l; }
    void effectSpawnFlame(int32_t, int32_t l) override { ++flames, lateral = l; }
};

TEST_F(Corridor, AFastMoveDeepIntoTheWallThrowsFlamesAndAGlancingOneOnlySounds) {
    FireWatch fire;
    RaceServices services{};
    services.cameras = &fire;
    raceSetServices(services);
    CollisionBody body = collMakeBody();
    collBodyReset(body, 400000, 60000, 0, 0);
    collBodyMove(body, 430000, 140000, 0, 0);
    ASSERT_TRUE(resolveWallCollision(body));
    EXPECT_EQ(collLastWallSound().effect, CrashEffect::Flames);
    EXPECT_EQ(collLastWallSound().volume, 127);
    EXPECT_EQ(fire.flames, 1);
    EXPECT_EQ(fire.lateral, kWall - 12000); // on the wall, toward the track
    collBodyReset(body, 400000, -60000, 0, 0);
    collBodyMove(body, 430000, -140000, 0, 0);
    ASSERT_TRUE(resolveWallCollision(body));
    EXPECT_EQ(fire.flames, 2);
    EXPECT_EQ(fire.lateral, -kWall + 12000);
    raceResetServices();
    collBodyReset(body, 400000, 60000, 0, 0);
    collBodyMove(body, 400100, 132000, 0, 0); // the left corners 1700 into the wall
    ASSERT_TRUE(resolveWallCollision(body));
    EXPECT_EQ(collLastWallSound().effect, CrashEffect::Sound);
    collBodyReset(body, 400000, 0, 0, 0);
    collBodyMove(body, 430000, 0, 0, 0);
    EXPECT_FALSE(resolveWallCollision(body));
    EXPECT_EQ(collLastWallSound().effect, CrashEffect::None);
}

// On the joining machine of a two-player race only the local car's wall
// contacts play and damage; another car is still kept inside the walls.
TEST_F(Corridor, AJoinerMakesEffectsAndDamageOnlyForItsOwnCar) {
    RecordingLink link(NetRole::Joiner);
    carResetModule();
    const int32_t damageOption = getOption(-1, OPT_CAR_DAMAGE);
    setOption(-1, OPT_CAR_DAMAGE, 1);
    CarRecord* own = raceCar(1);
    CarRecord* other = raceCar(2);
    raceRoots().player = own;
    setCarState(other, kStateComputer, kSubGreen);
    for (CarRecord* car : {own, other}) {
        car->distance = 400000;
        car->lateral = 60000;
        const WorldMotion into{30000, 430000, 140000, 0, 0, 30000};
        WorldMotion back{};
        ASSERT_TRUE(collResolveMotion(*car, into, &back));
        EXPECT_LT(back.lateral, 140000);
        EXPECT_EQ(collLastWallSound().effect == CrashEffect::None, car == other) << car->index;
        EXPECT_EQ(car->damage == 0, car == other) << car->index;
    }
    setOption(-1, OPT_CAR_DAMAGE, damageOption);
    carResetModule();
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
        auto [a, b] = twoCars(100000, 100000 + gap);
        a->arcInverse = b->arcInverse = 4096;
        a->speed = 200000;
        runCarCollisions();
        EXPECT_EQ(collPairCount(), gap < kNeighbourReach ? 1 : 0) << gap;
    }
    carResetModule();
}

TEST_F(Corridor, SuspendedPassesTestNothing) {
    carResetModule();
    twoCars(100000, 150000);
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
    auto [a, b] = twoCars(100000, 195000); // 1329 between the nose and the tail
    setCarState(b, kStateComputer, kSubGreen);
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

// Hears the crashes of the car-to-car pass.
struct CrashEar : RaceSound {
    std::vector<std::array<int32_t, 3>> crashes; // volume, distance, lateral
    void sndPlayCrash(int32_t volume, int32_t distance, int32_t lateral) override {
        crashes.push_back({volume, distance, lateral});
    }
};

// The player's car runs at 60000 a tick into the tail of a stopped car, off
// its centre line by `offset`.
struct RamResult {
    int32_t speedA, speedB, latA, latB, yawA, yawB;
    std::vector<std::array<int32_t, 3>> crashes;
    int flames;
};
RamResult ram(int32_t offset) {
    carResetModule();
    collReset();
    CrashEar ear;
    FireWatch fire;
    RaceServices services{};
    services.sound = &ear;
    services.cameras = &fire;
    raceSetServices(services);
    auto [a, b] = twoCars(100000, 195000);
    setCarState(b, kStateComputer, kSubGreen);
    a->lateral = offset;
    a->speed = a->prevSpeed = 60000;
    runCarCollisions();
    raceResetServices();
    EXPECT_EQ(b->prevSpeed, b->speed); // the world tick moves it at the new speed
    RamResult r{a->speed, b->speed, a->lateralStep, b->lateralStep, a->yawStep, b->yawStep, ear.crashes, fire.flames};
    physReset();
    carResetModule();
    return r;
}

// The impulses are equal and opposite; the car ahead turns away from the
// side it was struck on, a hit on its centre line turns neither car, and a
// hit on the other side is the mirror image. The crash is heard at the tail.
TEST_F(Corridor, AnOffCentreRamTurnsTheCarAheadAndKeepsTheMomentum) {
    const RamResult centre = ram(0);
    EXPECT_EQ(centre.yawA, 0);
    EXPECT_EQ(centre.yawB, 0);
    EXPECT_EQ(centre.latA, 0);
    for (const int32_t offset : {8000, 15000}) {
        const RamResult left = ram(offset);
        const RamResult right = ram(-offset);
        ASSERT_EQ(left.crashes.size(), 1u) << offset;
        EXPECT_EQ(int64_t{60000} - left.speedA, left.speedB) << offset;
        EXPECT_EQ(left.latA, wrapNeg(left.latB)) << offset;
        EXPECT_LT(left.yawB, 0) << offset; // pushed forward at its left rear: turned right
        // The mirror image, up to the rounding of the fixed-point products.
        constexpr int32_t kYawRounding = 1 << 13;
        EXPECT_NEAR(right.speedA, left.speedA, 2) << offset;
        EXPECT_NEAR(right.speedB, left.speedB, 2) << offset;
        EXPECT_NEAR(right.yawA, -int64_t{left.yawA}, kYawRounding) << offset;
        EXPECT_NEAR(right.yawB, -int64_t{left.yawB}, kYawRounding) << offset;
        EXPECT_NEAR(right.latB, -int64_t{left.latB}, 2) << offset;
        EXPECT_EQ(left.crashes[0][0], 127); // a hard hit (over 22000): the loudest crash, with flames
        EXPECT_GE(left.flames, 1);
        EXPECT_NEAR(left.crashes[0][1], 195000 - 36500, 3000) << offset;
        EXPECT_NEAR(left.crashes[0][2], offset, 3000) << offset;
    }
}

// Random pairs of cars close together, at any heading, speed, lateral step
// and yaw: every impulse acts on both cars alike, so the lateral steps
// change by equal and opposite amounts, and so do the speeds while neither
// is held at 0.
TEST_F(Corridor, RandomPairsKeepTheirMomentum) {
    std::mt19937 rng(5);
    const auto uni = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    CrashEar ear;
    RaceServices services{};
    services.sound = &ear;
    raceSetServices(services);
    for (int trial = 0; trial < 1000; ++trial) {
        carResetModule();
        collReset();
        auto [a, b] = twoCars(400000, 400000 + uni(100000, 180000));
        setCarState(b, kStateComputer, kSubGreen);
        for (CarRecord* car : {a, b}) {
            car->lateral = uni(-40000, 40000);
            car->heading = uni(-300000000, 300000000);
            car->speed = car->prevSpeed = uni(0, 120000);
            car->lateralStep = car->prevLateralStep = uni(-20000, 20000);
            car->yawStep = car->prevYawStep = uni(-60000000, 60000000);
        }
        const int32_t speeds = a->speed + b->speed, laterals = a->lateralStep + b->lateralStep;
        const size_t heard = ear.crashes.size();
        runCarCollisions();
        if (ear.crashes.size() == heard) continue;
        ASSERT_EQ(a->lateralStep + b->lateralStep, laterals) << "trial " << trial;
        if (a->speed > 0 && b->speed > 0) {
            ASSERT_EQ(a->speed + b->speed, speeds) << "trial " << trial;
        }
    }
    raceResetServices();
    physReset();
    carResetModule();
    EXPECT_GT(ear.crashes.size(), 100u);
}

// A car after a hit becomes a wreck when it must stop for damage, spins
// faster than 4 degrees a tick, slides more than 15 degrees off its path,
// or crawls under 1 mph (for its first 30 checks).
TEST(WreckTest, ShouldWreckByDamageSpinSlideAndCrawl) {
    constexpr int32_t kDegree = 11930465;
    const struct {
        const char* why;
        int32_t speed, lateralStep, heading, yawStep;
        bool suspension, wrecks;
    } cases[] = {
        {"racing", 50000, 0, 0, 0, false, false},
        {"spinning just past 4 degrees", 50000, 0, 0, 47721859, false, true},
        {"turning at 4 degrees", 50000, 0, 0, -47721858, false, false},
        {"16 degrees off its path", 50000, 0, 16 * kDegree, 0, false, true},
        {"14 degrees off its path", 50000, 0, -14 * kDegree, 0, false, false},
        {"changing lanes along its heading", 50000, 20000, static_cast<int32_t>(fxAtan2(50000, 20000)), 0, false, false},
        {"sliding sideways", 50000, 20000, 0, 0, false, true},
        {"damaged suspension", 50000, 0, 0, 0, true, true},
        {"crawling", 585, 0, 0, 0, false, true},
        {"at 1 mph", 586, 0, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        carResetModule();
        collReset();
        CarRecord* car = raceCar(3);
        car->speed = c.speed;
        car->lateralStep = c.lateralStep;
        car->heading = c.heading;
        car->yawStep = c.yawStep;
        if (c.suspension) car->damage = 1u << (2 * 8);
        EXPECT_EQ(carShouldWreck(*car), c.wrecks) << c.why;
    }
    carResetModule();
    collReset();
}

TEST(WreckTest, ACrawlingCarCountsAsWreckedForThirtyChecksAfterItsLastSpin) {
    carResetModule();
    collReset();
    CarRecord* car = raceCar(3);
    car->speed = 100;
    for (int check = 1; check <= 30; ++check) ASSERT_TRUE(carShouldWreck(*car)) << check;
    EXPECT_FALSE(carShouldWreck(*car));
    car->yawStep = 60000000; // a spin starts the count again
    EXPECT_TRUE(carShouldWreck(*car));
    car->yawStep = 0;
    for (int check = 1; check <= 30; ++check) ASSERT_TRUE(carShouldWreck(*car)) << check;
    EXPECT_FALSE(carShouldWreck(*car));
    carResetModule();
    collReset();
}

// A wall down the middle of the first bend, beginning where the straight
// ends: a body driving across the boundary meets the wall's end between its
// points, and one backing out of the bend meets it from the other side.
struct WallEnd : Corridor {
    static constexpr int32_t kBoundary = fixture::kStraight;
    static constexpr int32_t kEndLateral = 5000;
    void SetUp() override {
        TrackGeometry g = fixture::oval();
        g.sections[1].walls = {{-150000, -150000}, {kEndLateral, kEndLateral}, {150000, 150000}};
        trackInstallGeometry(g);
        collReset();
    }
};

// The body's points at its current pose, as track distance from the
// boundary and lateral.
std::array<std::pair<int64_t, int64_t>, kBodyPoints> hullAt(const CollisionBody& b) {
    std::array<std::pair<int64_t, int64_t>, kBodyPoints> hull{};
    const auto h = static_cast<BinaryAngle>(b.heading);
    for (int i = 0; i < kBodyPoints; ++i) {
        const ContactPoint& p = b.points[i];
        const int64_t along = (int64_t{p.x} * fxCos(h) - int64_t{p.y} * fxSin(h)) >> 30;
        hull[static_cast<size_t>(i)] = {trackDistDiff(WallEnd::kBoundary, b.distance) + along, pointLateral(b, p)};
    }
    return hull;
}

// How deep (x, y) lies inside the clockwise hull: the least distance-like
// margin to its edges, 0 or less outside.
int64_t insideBy(const std::array<std::pair<int64_t, int64_t>, kBodyPoints>& hull, int64_t x, int64_t y) {
    int64_t least = INT64_MAX;
    for (size_t i = 0; i < hull.size(); ++i) {
        const auto& a = hull[i];
        const auto& b = hull[(i + 1) % hull.size()];
        const int64_t ex = b.first - a.first, ey = b.second - a.second;
        const int64_t len = std::max<int64_t>(1, static_cast<int64_t>(std::hypot(double(ex), double(ey))));
        least = std::min(least, -(ex * (y - a.second) - ey * (x - a.first)) / len);
    }
    return least;
}

TEST_F(WallEnd, AWallEndBetweenTwoPointsPushesTheBodyBackAlongTheTrack) {
    const struct {
        const char* why;
        int section;      // holding the middle wall: 1 begins at the boundary, 0 ends there
        int32_t from, to; // the body's distance from the boundary
        int32_t lateral;
    } cases[] = {
        {"nose first into the wall's start", 1, -60000, -40000, 0},
        {"a front corner into it", 1, -60000, -35000, 14000},
        {"backing tail first into the wall's end", 0, 42000, 30000, 0},
        {"a rear corner into it", 0, 42000, 28000, -12000},
    };
    for (const auto& c : cases) {
        TrackGeometry g = fixture::oval();
        g.sections[static_cast<size_t>(c.section)].walls = {
            {-150000, -150000}, {kEndLateral, kEndLateral}, {150000, 150000}};
        trackInstallGeometry(g);
        CollisionBody body = collMakeBody();
        collBodyReset(body, kBoundary + c.from, c.lateral, 0, 0);
        collBodyMove(body, kBoundary + c.to, c.lateral, 0, 0);
        ASSERT_TRUE(resolveWallCollision(body)) << c.why;
        const int64_t moved = trackDistDiff(kBoundary + c.to, body.distance);
        EXPECT_EQ(moved > 0, c.section == 0) << c.why << " moved " << moved;
        EXPECT_LE(insideBy(hullAt(body), 0, kEndLateral), 0) << c.why;
        EXPECT_NEAR(body.lateral, c.lateral, 11) << c.why; // pushed along the track
    }
}

TEST_F(WallEnd, RandomMovesAcrossTheBoundaryNeverEndWithTheWallsEndInside) {
    std::mt19937 rng(3);
    const auto uni = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    constexpr int32_t kDegree = 11930465;
    int touched = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        CollisionBody body = collMakeBody();
        const int32_t h = uni(-10 * kDegree, 10 * kDegree);
        const int32_t lat = uni(-30000, 40000);
        collBodyReset(body, kBoundary - uni(62000, 90000), lat, h, h);
        collBodyMove(body, wrapAdd(body.distance, uni(0, 40000)), lat + uni(-3000, 3000), h, h);
        touched += resolveWallCollision(body) ? 1 : 0;
        ASSERT_LE(insideBy(hullAt(body), 0, kEndLateral), 0) << "trial " << trial;
    }
    EXPECT_GT(touched, 100);
}

}  // namespace
