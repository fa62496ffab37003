// The generated camera files watched through the cameras: over a whole lap
// the chosen television camera (of either cut list) and the chase camera
// have the car in their picture.
#include <gtest/gtest.h>

#include "graphics/display.h"
#include "graphics/viewproject_testing.h"
#include "presentation/camera.h"
#include "presentation/chaseview.h"
#include "presentation/circuitparts.h"
#include "sim/physics.h"
#include "sim/setupfile.h"
#include "sim/track.h"
#include "sim/trackload.h"
#include "support/err.h"
#include "tools/mkdata/mkdata_testing.h"

#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

bool project(const WorldPose& eye, BinaryAngle viewAngle, const WorldPose& point, int32_t* sx,
             int32_t* sy) {
    const int32_t at[3] = {point.x, point.y, point.z};
    return viewProjectPoint(eye.x, eye.y, eye.z, BinaryAngle(eye.heading), BinaryAngle(eye.pitch),
                            BinaryAngle(eye.bank), viewAngle, at, sx, sy);
}

class CameraLap : public GeneratedHome {
  protected:
    void SetUp() override {
        GeneratedHome::SetUp();
        gfxSetFrame(pixels.data(), kWidth, kHeight, kWidth, 100);
        trackSetLoadParts(&parts);
    }
    void TearDown() override {
        trackSetLoadParts(nullptr);
        setupRecordReset();
        physReset();
        camChaseResetView();
        GeneratedHome::TearDown();
    }
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth * kHeight));
    CircuitLoadParts parts;
};

TEST_F(CameraLap, TheChosenTelevisionCameraSeesTheCarRoundTheWholeLap) {
    for (const char* folder : {"LAKEVIEW", "OVAL"}) {
        SCOPED_TRACE(folder);
        physReset();
        ASSERT_EQ(LoadTrack(folder), 0);
        ASSERT_EQ(camListCount(), 2);
        const int32_t lap = trackLapLength();
        for (int32_t mode : {kCamTv1, kCamTv2}) {
            camSelect(mode, mode);
            for (int32_t d = 0; d < lap; d += 20000) {
                SCOPED_TRACE(d);
                errClear();
                camSetTarget(d, 0, 0, 0);
                camUpdate();
                ASSERT_EQ(errFlag, 0) << "no camera for the distance";
                ASSERT_EQ(camKind(), kCamKindAiming);
                const CameraPose& p = camPose();
                WorldPose car{};
                trackToWorld(&car, d, 0);
                int32_t sx = 0, sy = 0;
                ASSERT_TRUE(project({p.x, p.y, p.z, p.heading, p.pitch, p.bank}, camZoom(), car, &sx, &sy));
                // Aimed at: the car stands near the middle of the picture.
                EXPECT_NEAR(sx, kWidth / 2, kWidth / 16);
                EXPECT_NEAR(sy, kHeight / 2, kHeight / 16);
            }
        }
        // A cut list the circuit does not have: the flag, and the camera stays.
        const CameraPose before = camPose();
        camSelect(kCamTv2, 2);
        errClear();
        camUpdate();
        EXPECT_EQ(errFlag, 1);
        EXPECT_EQ(camPose().x, before.x);
        EXPECT_EQ(camPose().y, before.y);
        errClear();
        UnloadTrack();
    }
}

TEST_F(CameraLap, TheNearestCamerasChangeOnlyEverySeventyFiveUpdates) {
    ASSERT_EQ(LoadTrack("LAKEVIEW"), 0);
    const int32_t lap = trackLapLength();
    const TrackCameraSet& set = camTrackCameras();
    ASSERT_EQ(set.fixed.size(), 2u);
    // Nearest track camera: moves only on the first update and every 75th.
    camSelect(kCamNearestTrack, 0);
    int32_t d = set.tv[0].middle;
    int32_t moves = 0;
    int32_t lastX = 0;
    for (int32_t update = 0; update < 300; ++update) {
        camSetTarget(d, 0, 0, 0);
        camUpdate();
        if (camPose().x != lastX) {
            EXPECT_EQ(update % 75, 0) << update;
            ++moves;
            lastX = camPose().x;
        }
        d = trackWrap(d + lap / 40); // on past a camera every five updates
    }
    EXPECT_EQ(moves, 4);
    // Nearest fixed view: the one nearest a point 2160000 ahead, round the lap.
    const struct {
        int32_t distance, view;
    } ahead[] = {{set.fixed[0].distance - 2160000, 0}, {set.fixed[1].distance - 2160000, 1},
                 {trackWrap(set.fixed[1].distance + lap / 4 - 2160000 + 1000), 0}};
    for (const auto& a : ahead) {
        camSelect(kCamNearestFixed, 0);
        camSetTarget(a.distance, 0, 0, 0);
        camUpdate();
        EXPECT_EQ(camPose().x, set.fixed[size_t(a.view)].x) << a.distance;
        EXPECT_EQ(camPose().heading, set.fixed[size_t(a.view)].heading);
        EXPECT_EQ(camZoom(), 0x40000000u);
    }
    UnloadTrack();
}

TEST_F(CameraLap, TheChaseCameraHasTheCarNearTheBottomCentre) {
    ASSERT_EQ(LoadTrack("LAKEVIEW"), 0);
    const int32_t lap = trackLapLength();
    for (int32_t view = 0; view < 2; ++view) {
        camCycleView(0);
        SCOPED_TRACE(camViewMode());
        for (int32_t d = 0; d < lap; d += 100000) {
            SCOPED_TRACE(d);
            WorldPose car{}, ahead{};
            trackToWorld(&car, d, 0);
            trackToWorld(&ahead, trackWrap(d + 20000), 0);
            // Moving along the track at full speed, the camera straight behind.
            const int32_t vx = ahead.x - car.x, vy = ahead.y - car.y;
            camCycleView(car.heading);
            camCycleView(car.heading);
            camCycleView(car.heading); // back to the view under test, smoothed behind the car
            camUpdateChase({car.x, car.y, car.z, car.heading, vx, vy, 0});
            const ChasePose& p = camChaseCurrent();
            int32_t sx = 0, sy = 0;
            ASSERT_TRUE(project({p.x, p.y, p.z, p.heading, p.pitch, p.bank}, BinaryAngle(p.viewAngle),
                                car, &sx, &sy));
            EXPECT_NEAR(sx, kWidth / 2, 8);
            EXPECT_GE(sy, kHeight / 2);
        }
    }
    UnloadTrack();
}

} // namespace
