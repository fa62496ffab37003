// The particle pool: each kind's life, the pool's giving way, the loose
// wheel's fall and the Smoke/Dirt detail, on the fixture oval.
#include "presentation/particles.h"

#include "graphics/detail.h"
#include "sim/damage.h"
#include "sim/options.h"
#include "sim/trackfixture_testing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int32_t kAt = 300000;

// Each test starts with the oval installed, the detail at its reset state and an empty pool, so
// particle counts and effect randomness do not depend on the tests run before it.
class Particles : public ::testing::Test {
  protected:
    void SetUp() override {
        trackInstallGeometry(fixture::oval());
        detailReset();
        effectResetPool();
    }
    void TearDown() override {
        effectResetPool();
        detailReset();
        trackFreeGeometry();
    }
    // World steps until the pool is empty (at most `limit`), with the
    // largest frame seen.
    static int stepsToEmpty(int limit, int32_t* lastFrame) {
        // The frame is read after each step, so a particle's spawn frame is not counted, and the
        // step that frees the last one adds nothing. If the pool never empties, the result is
        // `limit`, which fails the caller's comparison instead of hanging.
        int steps = 0;
        *lastFrame = -1;
        while (effectLiveCount() > 0 && steps < limit) {
            updateParticles();
            ++steps;
            for (int k = 0; k < effectLiveCount(); ++k) *lastFrame = std::max(*lastFrame, effectLive(k).frame);
        }
        return steps;
    }
};

TEST_F(Particles, EachKindLivesItsStepsAndStopsAtItsLastFrame) {
    // The wheel and the nose are freed on step 151, one after the 150 steps of kParticleLooseLife.
    // Their frame is no animation but the number passed to the spawner: tyre maker 1 and car 7.
    // The sparks end at 4, their entry in kParticleLastFrame.
    const struct {
        const char* name;
        std::function<bool()> spawn;
        int steps;      // until freed
        int32_t frame;  // the largest frame shown
    } cases[] = {
        {"sparks", [] { return effectSpawnSparks(kAt, 0); }, 6, 4},
        {"wheel", [] { return effectSpawnWheel(1, kAt, 0, 0, 0, 0, 0, 0); }, 151, 1},
        {"nose", [] { return effectSpawnPiece(7, kPartNose, kAt, 0, 0, 100, 0, 2000); }, 151, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case has to empty the pool itself.
        effectResetPool();
        ASSERT_TRUE(c.spawn());
        int32_t frame = 0;
        EXPECT_EQ(stepsToEmpty(1000, &frame), c.steps);
        EXPECT_EQ(frame, c.frame);
    }
}

TEST_F(Particles, AFlameBurnsOneStepThenLeavesSmokeThatSwellsToFrameTwentyAndEnds) {
    ASSERT_TRUE(effectSpawnFlame(kAt, 0));
    updateParticles();
    ASSERT_EQ(effectLiveCount(), 1);
    EXPECT_EQ(effectLive(0).kind, kParticleFlame);
    // The second step turns the flame into smoke while the live count stays at one.
    updateParticles();
    ASSERT_EQ(effectLiveCount(), 1);
    EXPECT_EQ(effectLive(0).kind, kParticleSmoke);
    // The puff's frame only grows, never past 20, and stays there while
    // its life runs out.
    int32_t frame = effectLive(0).frame, atTwenty = 0;
    int steps = 0;
    while (effectLiveCount() > 0 && steps < 200) {
        updateParticles();
        ++steps;
        // Once the puff is freed there is no particle 0 left to read.
        if (effectLiveCount() == 0) break;
        EXPECT_GE(effectLive(0).frame, frame);
        frame = effectLive(0).frame;
        EXPECT_LE(frame, 20);
        EXPECT_EQ(effectLive(0).height, 0);
        atTwenty += frame == 20;
    }
    EXPECT_EQ(effectLiveCount(), 0);
    EXPECT_GT(atTwenty, 0);
}

// A puff's size grows by its rate a step, half in the step and half in the
// interpolation, wrapping as an unsigned angle past 2^32.
TEST_F(Particles, APuffsSizeGrowsAndWrapsAsAnAngle) {
    ASSERT_TRUE(effectSpawnSmoke(kAt, 0, 0, 0));
    // The expected size wraps like the particle's own: after 16 steps it is 4259840000, and the
    // 17th takes it past 2^32 to 128712704.
    uint32_t size = 1638400000u;
    for (int k = 0; k < 40 && effectLiveCount() > 0; ++k) {
        EXPECT_EQ(effectLive(0).roll, size) << k;
        // Both calls are needed for one full growth of 163840000, since each adds half of it.
        updateParticles();
        effectInterpolate();
        size += 163840000u;
    }
}

TEST_F(Particles, AFullPoolGivesUpItsOldestSmokeOrRefuses) {
    // With nothing but sparks in the pool there is no smoke to give up, so both a spark and a
    // flame are refused.
    for (int k = 0; k < kParticlePool; ++k) ASSERT_TRUE(effectSpawnSparks(kAt, 0));
    EXPECT_FALSE(effectSpawnSparks(kAt, 0));
    EXPECT_FALSE(effectSpawnFlame(kAt, 0));
    EXPECT_EQ(effectLiveCount(), kParticlePool);

    effectResetPool();
    ASSERT_TRUE(effectSpawnSmoke(kAt, 0, 0, 0));
    ASSERT_TRUE(effectSpawnSmoke(kAt, 0, 0, 0));
    // Two puffs and 98 sparks fill the pool. The first two wheels take the places of the puffs and
    // the third finds only sparks and wheels, so it is refused.
    for (int k = 2; k < kParticlePool; ++k) ASSERT_TRUE(effectSpawnSparks(kAt, 0));
    EXPECT_TRUE(effectSpawnWheel(0, kAt, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(effectSpawnWheel(0, kAt, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(effectSpawnWheel(0, kAt, 0, 0, 0, 0, 0, 0));
    ASSERT_EQ(effectLiveCount(), kParticlePool);
    EXPECT_EQ(effectLive(0).kind, kParticleWheel) << "newest first";
    for (int k = 0; k < kParticlePool; ++k) EXPECT_NE(effectLive(k).kind, kParticleSmoke);
}

TEST_F(Particles, ADroppedWheelBouncesWhileItHitsHardThenRestsAboveTheRoad) {
    ASSERT_TRUE(effectSpawnWheel(0, kAt, 0, 0, 0, 0, 0, 0));
    int bounces = 0;
    int32_t vz = 0;
    // Sixty steps stay well inside the wheel's life of 150, so particle 0 is still the wheel
    // throughout.
    for (int k = 0; k < 60; ++k) {
        updateParticles();
        const Particle& p = effectLive(0);
        // A bounce is a step on which the vertical speed turns from zero or falling to rising;
        // later rising steps of the same bounce are not counted again.
        if (p.vz > 0 && vz <= 0) ++bounces;
        vz = p.vz;
    }
    EXPECT_GT(bounces, 0);
    EXPECT_EQ(effectLive(0).height, kParticleRestHeight);
    EXPECT_EQ(effectLive(0).vz, 0);
}

// A wheel or a heavy part thrown at a wall stays inside it and comes back
// off it; a light part (0-3) only flies, through the wall.
TEST_F(Particles, ALooseWheelOrPartTurnsOffTheWall) {
    constexpr int32_t kWall = 150000, kSpeed = 9000;
    const struct {
        const char* what;
        int32_t kind; // kParticleWheel, or kParticlePart + part
        int32_t side; // toward the wall above (+1) or below (-1)
        bool turns;
    } cases[] = {
        {"a wheel, toward the wall above", kParticleWheel, 1, true},
        {"a wheel, toward the wall below", kParticleWheel, -1, true},
        {"a heavy part", kParticlePart + 14, 1, true},
        {"a light part flies through", kParticlePart + 1, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        effectResetPool();
        WorldPose a{}, b{};
        trackToWorld(&a, kAt, 0);
        trackToWorld(&b, kAt, c.side * 100000);
        // The world offset of 100000 lateral units gives the direction across the track, which is
        // scaled to 9000 a step. Multiplying before dividing matters, because the integer division
        // would otherwise cut the direction away.
        const int32_t vx = int32_t(int64_t{b.x - a.x} * kSpeed / 100000);
        const int32_t vy = int32_t(int64_t{b.y - a.y} * kSpeed / 100000);
        // The start is 30000 inside the wall, at lateral 120000 or -120000, so the particle has to
        // fly before it meets the wall.
        const int32_t start = c.side * (kWall - 30000);
        ASSERT_TRUE(c.kind == kParticleWheel ? effectSpawnWheel(0, kAt, start, vx, vy, 0, 0, 0)
                                             : effectSpawnPiece(3, c.kind - kParticlePart, kAt, start, 0, vx, vy, 0));
        int32_t farthest = 0;
        for (int k = 0; k < 20; ++k) {
            updateParticles();
            // Multiplying by the side makes outward positive for both walls, so one set of
            // comparisons serves every case.
            farthest = std::max(farthest, c.side * effectLive(0).lateral);
        }
        const int32_t last = c.side * effectLive(0).lateral;
        if (c.turns) {
            EXPECT_LT(farthest, kWall) << "never beyond the wall";
            EXPECT_LT(last, farthest) << "on its way back";
        } else {
            EXPECT_GT(last, kWall);
        }
    }
}

TEST_F(Particles, SmokeDirtOffKeepsSparksSmokeAndDustButNotFlamesOrPieces) {
    setOption(0, OPT_SMOKE_DIRT, 0);
    // The option takes effect on the spawners only once the settings are applied.
    detailApplySettings();
    EXPECT_FALSE(effectSpawnSparks(kAt, 0));
    EXPECT_FALSE(effectSpawnSmoke(kAt, 0, 10, 10));
    EXPECT_FALSE(effectSpawnDust(kAt, 0, 10, 10));
    EXPECT_EQ(effectLiveCount(), 0);
    // Flames, wheels and car parts ignore the Smoke/Dirt detail and must still spawn.
    EXPECT_TRUE(effectSpawnFlame(kAt, 0));
    EXPECT_TRUE(effectSpawnWheel(0, kAt, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(effectSpawnPiece(3, kPartRearWing, kAt, 0, 0, 0, 0, 0));
    EXPECT_TRUE(effectCarHasPieces(3));
    EXPECT_FALSE(effectCarHasPieces(4));
    // Sets the option on again for the tests that follow. The checks above are EXPECTs, which do
    // not leave the test when they fail, so this line is still reached.
    setOption(0, OPT_SMOKE_DIRT, 1);
}

TEST_F(Particles, TheFrameDrawsTheCopyTakenAtItsStart) {
    // The sideways speed of 500 is what makes x differ after the second step; a wheel at rest
    // could not tell the copy from the live particle.
    ASSERT_TRUE(effectSpawnWheel(0, kAt, 0, 500, 0, 3000, 0, 0));
    updateParticles();
    effectSnapshot();
    // Held by value, because effectDrawn returns a reference to the list itself and a reference
    // would compare it with itself.
    const ParticleDraw taken = effectDrawn().at(0);
    updateParticles();
    EXPECT_EQ(effectDrawn().at(0).x, taken.x);
    EXPECT_NE(effectLive(0).x, taken.x);
}

} // namespace
