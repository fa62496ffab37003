#include <gtest/gtest.h>

#include <cstdlib>

#include "presentation/camera.h"
#include "sim/track.h"
#include "sim/trackfixture_testing.h"

namespace {

TEST(Camera, SpanChoiceAcrossTheLineFirstMatchAndBadIndexes) {
    // On a lap of 10,000,000 the span 9000000..500000 runs across the line.
    const struct {
        int32_t start, end, distance;
        bool inside;
    } spans[] = {
        {9000000, 500000, 9500000, true}, {9000000, 500000, 200000, true},
        {9000000, 500000, 600000, false}, {9000000, 500000, 9000000, true},
        {9000000, 500000, 500000, true},  {100, 200, 100, true},
        {100, 200, 201, false},           {100, 100, 100, true},
    };
    for (const auto& s : spans)
        EXPECT_EQ(camSpanContains(s.start, s.end, s.distance), s.inside)
            << s.start << ".." << s.end << " at " << s.distance;

    TrackCameraSet cameras;
    cameras.tv.resize(2);
    cameras.fixed.resize(1);
    const std::vector<CameraCut> list = {
        {kCutTrackCamera, 5, 0, 1000},         // names no camera: skipped
        {kCutFixedView, 0, 500, 2000},
        {kCutTrackCamera, 1, 0, 3000},         // overlaps the one before: the first wins
        {kCutTrackCamera, -1, 3000, 4600000},  // negative index: skipped
        {3, 0, 3000, 4600000},                 // kind with no camera: skipped
        {kCutTrackCamera, 0, 9000000, 500000}, // across the line
    };
    const struct {
        int32_t distance, chosen;
    } picks[] = {{100, 2}, {600, 1}, {2500, 2}, {3500, 5}, {4500000, -1}, {9500000, 5}, {200000, 5}, {600000, -1}};
    for (const auto& p : picks) EXPECT_EQ(camChooseCut(list, cameras, p.distance), p.chosen) << p.distance;
}

TEST(Camera, ZoomWidthRunsFromStartToMiddleToEndAndNeverDividesByZero) {
    trackInstallGeometry(fixture::oval());
    const TrackCamera tv{1000000, 0, 0, 0, 500000, 300000, 100000, 2000000, 500000};
    EXPECT_EQ(camZoomWidth(tv, 500000), 300000);
    EXPECT_EQ(camZoomWidth(tv, 750000), 200000);
    EXPECT_EQ(camZoomWidth(tv, 1000000), 100000);
    EXPECT_EQ(camZoomWidth(tv, 1500000), 300000);
    EXPECT_EQ(camZoomWidth(tv, 2000000), 500000);
    // Start and middle at one distance: the divisor is taken as 1.
    const TrackCamera flat{500000, 0, 0, 0, 500000, 300000, 100000, 2000000, 500000};
    EXPECT_EQ(camZoomWidth(flat, 500000), 300000);
    // Widths falling below zero are taken by size.
    const TrackCamera neg{1000000, 0, 0, 0, 500000, -300000, -300000, 2000000, -300000};
    EXPECT_EQ(camZoomWidth(neg, 700000), 300000);
    trackFreeGeometry();
}

TEST(Camera, AFlightTakesFortyUpdatesAndEndsExactlyOnTheViewpoint) {
    camSelect(kCamFlight, 0);
    camUpdate();
    camSetCarViewpoint(0);
    EXPECT_TRUE(camIsCarViewpoint(0));
    camMoveToCarViewpoint(5);
    int updates = 0;
    while (!camIsCarViewpoint(5) && updates < 100) {
        camUpdate();
        ++updates;
        if (updates < 40) {
            EXPECT_TRUE(camIsCarViewpoint(-1));
        }
    }
    EXPECT_EQ(updates, 40);
    const CameraPose& p = camPose();
    EXPECT_EQ(p.x, 60049);
    EXPECT_EQ(p.y, 46518);
    EXPECT_EQ(p.z, 23773);
    EXPECT_EQ(p.heading, -1475018752);
    EXPECT_EQ(p.pitch, -210632704);
    EXPECT_EQ(p.bank, 0);
    EXPECT_EQ(camZoom(), BinaryAngle(kCamDefaultZoom));

    // Half way the camera is out round the car, away from both ends.
    camMoveToCarViewpoint(0);
    for (int i = 0; i < 20; ++i) camUpdate();
    const CameraPose mid = camPose();
    EXPECT_TRUE(camIsCarViewpoint(-1));
    EXPECT_NE(mid.x, 60049);
    EXPECT_NE(mid.x, -92578);
    // Asking again for the flight's own target changes nothing.
    camMoveToCarViewpoint(0);
    camUpdate();
    const CameraPose next = camPose();
    EXPECT_NE(next.x, mid.x);
    for (int i = 0; i < 19; ++i) camUpdate();
    EXPECT_TRUE(camIsCarViewpoint(0));
    EXPECT_EQ(camPose().x, -92578);
}

TEST(Camera, OnlyTheCarCamerasAreOnTheCar) {
    for (int32_t mode = 0; mode < kCamModeCount; ++mode)
        EXPECT_EQ(camOnCar(mode), mode >= kCamRearWing && mode <= kCamRearChase) << mode;
}

} // namespace

namespace {

TEST(Camera, CarCamerasRideWithTheCarAndChaseSitsBehindIt) {
    trackInstallGeometry(fixture::oval());
    // On the first straight, which runs along +x.
    const struct {
        int32_t mode, x, z;
        uint32_t heading;
        BinaryAngle view;
    } cases[] = {
        {kCamRearWing, 400000 - 48000, -100, 0x80000000u, 0x49249248u},
        {kCamFrontWing, 400000 + 44000, 0, 0, 0x40000000u},
        {kCamRoof, 400000 - 32000, 10000, 0, 0x40000000u},
        {kCamRightSide, 400000 - 16000, 8000, 0xC0000000u, 0x40000000u},
        {kCamChase, 400000 - 180000, 36000, 0, 0x40000000u},
        {kCamRearChase, 400000 + 180000, 36000, 0x80000000u, 0x40000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        camSelect(c.mode, 0);
        camSetTarget(400000, 0, 0, 0);
        camUpdate();
        EXPECT_NEAR(camPose().x, c.x, 2);
        EXPECT_NEAR(camPose().z, c.z, 2);
        EXPECT_EQ(uint32_t(camPose().heading), c.heading);
        EXPECT_EQ(camZoom(), c.view);
    }
    // The side cameras stand on either side of the car.
    camSelect(kCamRightSide, 0);
    camUpdate();
    const int32_t right = camPose().y;
    camSelect(kCamLeftSide, 0);
    camUpdate();
    EXPECT_EQ(camPose().y, -right);
    EXPECT_NE(right, 0);
    trackFreeGeometry();
}

// The blimp hangs at its height over the circuit's blimp point, looks down
// at the car and drifts after it only once the car is far off.
TEST(Camera, TheBlimpHangsHighAndDriftsAfterAFarCar) {
    trackInstallGeometry(fixture::oval());
    camReset();
    camSelect(kCamBlimp, 0);
    camSetTarget(400000, 0, 0, 0);
    camUpdate();
    const CameraPose start = camPose();
    EXPECT_EQ(start.z, 6000000);
    EXPECT_EQ(camKind(), kCamKindAiming);
    EXPECT_LT(start.pitch, 0) << "looking down";
    camUpdate();
    EXPECT_EQ(camPose().x, start.x) << "the car is near: the blimp stays";
    // Far off to the side of the straight (along y), the blimp follows by
    // its step each update.
    WorldPose to{};
    trackToWorld(&to, 400000, 2500000);
    ASSERT_GT(std::abs(to.y - start.y), 1800000);
    camSetTarget(400000, 2500000, 0, 0);
    camUpdate();
    camUpdate();
    EXPECT_EQ(camPose().y, start.y + (to.y > start.y ? 2 : -2) * 12000);
    EXPECT_EQ(camPose().x, start.x);
    EXPECT_EQ(camPose().z, 6000000);
    // Held, it stays where it is.
    const int32_t held = camPose().y;
    camSetBlimpHold(true);
    camUpdate();
    EXPECT_EQ(camPose().y, held);
    camSetBlimpHold(false);
    camUpdate();
    EXPECT_NE(camPose().y, held);
    camReset();
    trackFreeGeometry();
}

} // namespace
