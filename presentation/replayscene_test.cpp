#include "presentation/replayscene.h"

#include <gtest/gtest.h>

#include "presentation/camera.h"
#include "sim/roster.h"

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
        EXPECT_EQ(field[1].distance, 8000);
    }
}

}  // namespace
