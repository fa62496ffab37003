/*
 * Exercises the chase camera from its smoothing factor up to the pose it hands to the race frame.
 * Most tests use the free functions in the order a frame needs them: cycle the view, update the
 * pose from a car, interpolate, publish. The last one makes the same trip through ChaseCameras,
 * with the car taken from the physics. Mode and poses are shared by all of these calls rather than
 * held in an object, so the fixture returns to the cockpit before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "presentation/chaseview.h"
#include "support/fxmath.h"
#include "sim/physics.h"
#include "sim/track.h"
#include "sim/worldstep.h"
#include "sim/trackfixture_testing.h"

namespace {

TEST(ChaseView, SmoothingFactorBySpeed) {
    // The pairs straddle the steps of 10 + speed * 90 / 17580 in whole numbers: 585 adds 2, 586
    // adds exactly 3, and from 17580 on the factor stays at 100.
    const struct {
        int32_t speed, factor;
    } cases[] = {{0, 10}, {585, 12}, {586, 13}, {17579, 99}, {17580, 100}, {100000, 100}};
    for (const auto& c : cases) EXPECT_EQ(camChaseFactor(c.speed), c.factor) << c.speed;
}

class Chase : public ::testing::Test {
  protected:
    void SetUp() override {
        trackInstallGeometry(fixture::oval());
        camChaseResetView();
    }
    void TearDown() override {
        camChaseResetView();
        trackFreeGeometry();
    }
};

TEST_F(Chase, F10CyclesNearFarAndBackToTheCockpit) {
    EXPECT_FALSE(camChaseActive());
    const int32_t seen[] = {kChaseNear, kChaseFar, 0};
    for (int32_t mode : seen) {
        camCycleView(0);
        EXPECT_EQ(camViewMode(), mode);
    }
    EXPECT_FALSE(camChaseActive());
}

// A car on the first straight (heading 0, along +x) at 400000.
constexpr ChaseCar kCar{400000, 0, 0, 0, 0, 0, 0};

TEST_F(Chase, AStandingCarTurnsTheCameraTenPercentTowardStraightBehind) {
    // The start value is the car heading plus half a turn: 0x40000000 becomes 0xC0000000.
    camCycleView(0x40000000); // smoothed heading: behind a car facing +y
    camUpdateChase(kCar);     // the car faces +x: behind it is 0x80000000
    const ChasePose& p = camChaseCurrent();
    // 10 percent of the quarter turn from 0xC0000000 toward 0x80000000.
    const BinaryAngle smoothed = 0xC0000000u - 0x40000000u / 10;
    // That is 270 less 9 degrees, so the camera stands near x 381228, y -118523. The tolerance of
    // 2 leaves room for rounding in the integer trigonometry.
    EXPECT_NEAR(p.x, 400000 + int64_t(120000 * std::cos(double(smoothed) * 2 * M_PI / 4294967296.0)), 2);
    EXPECT_NEAR(p.y, int64_t(120000 * std::sin(double(smoothed) * 2 * M_PI / 4294967296.0)), 2);
    EXPECT_EQ(p.z, 48000);
}

TEST_F(Chase, AFastCarHasTheCameraStraightBehindItsMotionLookingAtIt) {
    camCycleView(0);
    ChaseCar car = kCar;
    // 20000 is above 17580, so the factor is 100 and one step puts the camera fully behind the
    // car, with no trace of the starting heading.
    car.vx = 20000;
    camUpdateChase(car);
    const ChasePose& p = camChaseCurrent();
    EXPECT_EQ(p.x, 400000 - 120000);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 48000);
    EXPECT_EQ(BinaryAngle(p.heading), 0u);
    // The lower bound is 22.5 degrees down. A line from 48000 up and 120000 back to the car's
    // origin falls about 21.8 degrees.
    EXPECT_GT(p.pitch, -0x10000000); // a little down
    EXPECT_LT(p.pitch, 0);
    // Far: further back and higher.
    camCycleView(0);
    camUpdateChase(car);
    EXPECT_EQ(camChaseCurrent().x, 400000 - 210000);
    EXPECT_EQ(camChaseCurrent().z, 90000);
}

TEST_F(Chase, TheFirstFrameAfterAChangeSitsHalfAStepBackThenMidpoints) {
    ChaseCar car = kCar;
    car.vx = 20000;
    camCycleView(0);
    camUpdateChase(car);
    camChaseInterpolateFrom(car.vx, car.vy);
    EXPECT_EQ(camChaseInterpolated().x, camChaseCurrent().x - 10000);
    camChaseKeepPrevious();
    // The car moves one whole step of 20000, so the midpoint of the two poses lies 10000 behind
    // the current one, the same distance as the half velocity gave on the first frame.
    car.x += car.vx;
    camUpdateChase(car);
    camChaseInterpolateFrom(car.vx, car.vy);
    EXPECT_EQ(camChaseInterpolated().x, camChaseCurrent().x - 10000);
    EXPECT_EQ(camChaseInterpolated().z, camChaseCurrent().z);
    camChasePublishPose();
    EXPECT_EQ(camChaseDrawn().x, camChaseInterpolated().x);
    EXPECT_EQ(camChaseDrawnMode(), kChaseNear);
}

} // namespace

namespace {

TEST_F(Chase, TheRaceViewsFollowThePlayersCarAndF10ReturnsToTheCockpit) {
    // This car is shared physics state, which is why the test ends with physReset.
    PlayerCarPhysics& car = physCar();
    car.x = 400000;
    car.y = 0;
    car.z = 0;
    car.vx = 20000;
    car.vy = 0;
    car.heading = 0;
    car.sectionHint = 0;
    ChaseCameras views;
    views.camCycleView();
    EXPECT_EQ(views.currentView(), kChaseNear);
    views.camChaseTick();
    views.camChaseInterpolate();
    ViewState frame{};
    EXPECT_EQ(views.camChasePublish(frame), kChaseNear);
    EXPECT_EQ(frame.x, 400000 - 120000 - 10000) << "half a step back after the change";
    EXPECT_EQ(frame.z, 48000);
    views.camCycleView();
    views.camCycleView();
    EXPECT_EQ(views.currentView(), 0);
    ViewState cockpit{};
    // A marker value: it survives only if publishing in cockpit mode leaves the frame alone.
    cockpit.x = 123;
    views.camChaseTick();
    EXPECT_EQ(views.camChasePublish(cockpit), 0);
    EXPECT_EQ(cockpit.x, 123) << "the cockpit keeps the car's own pose";
    physReset();
}

} // namespace
