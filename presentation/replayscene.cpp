// REPLAYSCENE - the replay picture.
//
// The published frame's cars become the race view's field (entries that are
// padding, name no car record, lie off the lap or off the track are left
// out), each with its heading on the track, its damage and the wheels the
// decoding turned, and the race view draws them from the published camera
// pose, with the frame's particles where they were recorded; the frame's
// flags are stamped from the race stamps. No state of its own; main thread.
#include "presentation/replayscene.h"

#include "graphics/display.h"
#include "presentation/camera.h"
#include "presentation/stamps.h"
#include "sim/car.h"
#include "sim/roster.h"

namespace {

// Cars further off than this are not on the track (padding carries -2999808).
constexpr int32_t kLowestLateral = -2993999;

bool drawable(const ReplayCarPose& car, int32_t lap) {
    return !car.empty && car.slot < kCarSlots && car.distance >= 0 && car.distance < lap &&
           car.lateral >= kLowestLateral;
}

}  // namespace

bool replayCameraOnCarBody(int32_t cameraId) { return cameraId >= kCamRearWing && cameraId <= kCamLeftSide; }
bool replayCameraInCar(int32_t cameraId) { return cameraId == kCamInCar || cameraId == kCamRoof; }

int32_t replaySceneField(const ReplayRenderFrame& frame, const ReplayViewState& view, int32_t lap,
                         std::vector<RaceViewCar>* field) {
    const bool onCar = replayCameraOnCarBody(view.cameraId);
    field->clear();
    int32_t leftOut = -1;
    for (const ReplayCarPose& car : frame.cars) {
        if (!drawable(car, lap)) continue;
        if (onCar && car.slot == view.followedCar) leftOut = static_cast<int32_t>(field->size());
        field->push_back({car.distance, car.lateral, replayWheelSpeed(car.slot), rosterCarItem(car.slot), car.damage,
                          rosterTireIndex(car.slot), static_cast<int32_t>(car.heading), replayWheelAngle(car.slot),
                          static_cast<int32_t>(car.steering)});
    }
    return leftOut;
}

void replaySceneParticles(const ReplayRenderFrame& frame, int32_t lap, std::vector<ParticleDraw>* particles) {
    particles->clear();
    for (const ReplayParticle& p : frame.particles) {
        if (p.distance < 0 || p.distance >= lap) continue;
        WorldPose at{};
        trackToWorldAbove(&at, p.distance, p.lateral, p.height);
        particles->push_back({p.kind, p.frame, at.x, at.y, at.z, uint32_t(p.heading) << 24, uint32_t(p.pitch) << 24,
                              uint32_t(p.roll) << 24, p.distance, p.lateral, p.height});
    }
}

void replayDrawScene() {
    if (!replayHasFrames()) return;
    const ReplayViewState& view = replayPublishedState();
    replaySceneParticles(replayPublishedFrame(), raceviewLapLength(), &raceviewParticles());
    const int32_t leftOut = replaySceneField(replayPublishedFrame(), view, raceviewLapLength(), &raceviewCars());
    const WorldPose eye{view.x, view.y, view.z, view.heading, view.pitch, view.bank};
    raceviewDrawFromCamera(eye, static_cast<BinaryAngle>(view.viewAngle), leftOut);
    int32_t x, y, z;
    if (leftOut >= 0 && replayCameraInCar(view.cameraId) && camOnCarOffset(view.cameraId, &x, &y, &z))
        raceviewDrawCarAround(leftOut, x, y, z);
}

std::vector<int32_t> replayFlagStamps(uint8_t flagBits) {
    const struct {
        uint8_t bit;
        int32_t stamp;
    } flags[] = {{2, kStampGreenFlag}, {1, kStampYellowFlag}, {4, kStampWhiteFlag}, {8, kStampChequeredFlag}};
    std::vector<int32_t> stamps;
    for (const auto& f : flags)
        if (flagBits & f.bit) stamps.push_back(f.stamp);
    return stamps;
}

void replayDrawFlagLight(const ImageBuffer& target) {
    const SpriteRoll* roll = stampRaceRoll();
    if (!roll || !replayHasFrames()) return;
    const int32_t y = gfxRaceScreenMode() == RACE_MODE_HIGH ? 5 : 2;
    for (int32_t stamp : replayFlagStamps(replayPublishedFrame().flagBits)) stampDraw(target, 0, y, *roll, stamp);
}
