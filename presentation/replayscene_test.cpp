#include "presentation/replayscene.h"

#include <gtest/gtest.h>

#include "presentation/camera.h"
#include "presentation/replay.h"
#include "sim/damage.h"
#include "sim/roster.h"
#include "sim/trackfixture_testing.h"
#include "support/err.h"
#include "support/fgmem.h"

#include <cstdlib>

namespace {

ReplayCarPose carAt(int32_t slot, int32_t distance, int32_t lateral = 0) {
    ReplayCarPose c{};
    c.slot = slot;
    c.distance = distance;
    c.lateral = lateral;
    return c;
}

// Padding, a slot beyond the car records, a distance off the lap and a car
// off the track never reach the field; the followed car is left out only
// while the camera sits on its body.
TEST(ReplayScene, FieldOfAFrame) {
    constexpr int32_t lap = 1000000;
    ReplayRenderFrame frame;
    ReplayCarPose padding = carAt(0, 0, -11719 * 256);
    padding.empty = true;
    frame.cars = {carAt(3, 5000), padding, carAt(41, 6000), carAt(2, -256), carAt(4, lap),
                  carAt(5, 7000, -3000000), carAt(1, 8000)};
    frame.cars[0].steering = 0xF2000000u;
    ReplayViewState view{};
    view.followedCar = 1;
    std::vector<RaceViewCar> field;
    const struct {
        int32_t camera, leftOut;
    } cases[] = {{kCamTv1, -1}, {kCamChase, -1}, {kCamInCar, 1}, {kCamRoof, 1}, {kCamRearWing, 1},
                 {kCamLeftSide, 1}, {kCamSky, -1}};
    for (const auto& c : cases) {
        view.cameraId = c.camera;
        EXPECT_EQ(replaySceneField(frame, view, lap, &field), c.leftOut) << c.camera;
        ASSERT_EQ(field.size(), 2u) << c.camera;
        EXPECT_EQ(field[0].distance, 5000);
        EXPECT_EQ(field[0].paint, rosterCarItem(3)) << "the paint the roster gives slot 3";
        EXPECT_EQ(field[0].steerAngle, int32_t(0xF2000000u)) << "the front wheels steered as recorded";
        EXPECT_EQ(field[0].wheelAngle, replayWheelAngle(3)) << "the wheels turned as played";
        EXPECT_EQ(field[1].distance, 8000);
    }
}

// The live particles go into the recorded frame (a spark not yet stepped,
// which shows nothing, stays out) and come back out of it for the replay
// scene where they were, to the entries' 256 units.
TEST(ReplayScene, TheRecordedParticlesAreDrawnWhereTheyFlew) {
    trackInstallGeometry(fixture::oval());
    effectResetPool();
    memSetAvail(20000);
    ASSERT_EQ(replayCreateBuffer(0), 0);
    replayReset(2);
    ASSERT_TRUE(effectSpawnWheel(1, 500000, 20000, 3000, 1000, 2000, 0, 0));
    ASSERT_TRUE(effectSpawnPiece(4, kPartRearWing, 800000, -30000, 0, 1000, 0, 0));
    for (int k = 0; k < 3; ++k) updateParticles();
    ASSERT_TRUE(effectSpawnSparks(600000, 0));
    replayRecordCars({}, 0);
    effectSnapshot();
    ReplayRenderFrame frame;
    replayDecodeInto(replayOldestFrame(), &frame);
    ASSERT_EQ(frame.particles.size(), 2u);
    std::vector<ParticleDraw> drawn;
    replaySceneParticles(frame, fixture::kLap, &drawn);
    ASSERT_EQ(drawn.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const ParticleDraw& live = effectDrawn()[k + 1]; // after the spark, the newest
        EXPECT_EQ(drawn[k].kind, live.kind);
        EXPECT_EQ(drawn[k].frame, live.frame);
        EXPECT_LE(std::abs(drawn[k].x - live.x) + std::abs(drawn[k].y - live.y) + std::abs(drawn[k].z - live.z), 800);
        EXPECT_EQ(drawn[k].heading >> 24, live.heading >> 24);
    }
    frame.particles[0].distance = fixture::kLap;
    replaySceneParticles(frame, fixture::kLap, &drawn);
    EXPECT_EQ(drawn.size(), 1u) << "off the lap";
    replayFreeBuffer();
    effectResetPool();
    trackFreeGeometry();
    errClear();
}

}  // namespace
