// CHASEVIEW - the chase camera. The step functions run on the physics task,
// the publication on the main thread while the tick dispatch holds the
// steps back, so the drawing copy is always one consistent pose.
#include "presentation/chaseview.h"

#include "presentation/camera.h"
#include "sim/physics.h"
#include "sim/track.h"
#include "sim/worldstep.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

// Half a turn; a full turn is 2^32, so angle sums may wrap freely.
constexpr int32_t kBehind = int32_t(0x80000000u);
constexpr int32_t kFullFactorAbove = 17579;
// Below this speed the camera follows the car's heading instead of its motion.
constexpr int32_t kMotionFrom = 586;

struct ChaseShape {
    int32_t distance, height, width;
};
// Near and far.
constexpr ChaseShape kShapes[2] = {{120000, 48000, 108000}, {210000, 90000, 156000}};

// The steps write current, previous and interpolated; only camChasePublishPose writes drawn and
// drawnMode, which the drawing reads.
struct Chase {
    int32_t mode = 0;
    int32_t smoothed = 0; // from the car toward the camera
    // Set by a view change and cleared by the next interpolation, which then ignores the previous
    // pose.
    bool changed = false;
    ChasePose current{}, previous{}, interpolated{}, drawn{};
    int32_t drawnMode = 0;
};
Chase chase;

// Halving the wrapped difference takes the short way round for angles: from 170 to -170 degrees
// the difference is 20, giving 180 and not 0.
int32_t half(int32_t from, int32_t to) {
    return wrapAdd(from, wrapSub(to, from) / 2);
}

} // namespace

// The percentage of the remaining angle the camera makes up in one step: 10 at rest, 40 at speed
// 5860, 100 above the limit.
int32_t camChaseFactor(int32_t speed) {
    return speed <= kFullFactorAbove ? fxMulDiv(speed, 3, kMotionFrom) + 10 : 100;
}

void camCycleView(int32_t carHeading) {
    chase.mode = chase.mode == 0 ? kChaseNear : chase.mode == kChaseNear ? kChaseFar : 0;
    chase.changed = true;
    // Starts straight behind the car, so no old angle has to be swung out.
    chase.smoothed = wrapSub(carHeading, kBehind);
}

int32_t camViewMode() {
    return chase.mode;
}
bool camChaseActive() {
    return chase.mode != 0;
}
void camChaseResetView() {
    chase = Chase{};
}

void camUpdateChase(const ChaseCar& car) {
    const ChaseShape& shape = kShapes[chase.mode == kChaseFar ? 1 : 0];
    const int32_t speed = fxHypot(car.vx, car.vy);
    int32_t direction = wrapSub(int32_t(fxAtan2(car.vx, car.vy)), kBehind);
    const int32_t k = camChaseFactor(speed);
    // A car that hardly moves has no usable direction of motion.
    if (speed < kMotionFrom) direction = wrapSub(car.heading, kBehind);
    // With 90 degrees to go and k = 40 the camera swings 36 degrees in this step.
    chase.smoothed = wrapAdd(chase.smoothed, fxMulDiv(wrapSub(direction, chase.smoothed), k, 100));
    ChasePose& p = chase.current;
    p.x = wrapAdd(car.x, fxMul30(shape.distance, fxCos(BinaryAngle(chase.smoothed))));
    p.y = wrapAdd(car.y, fxMul30(shape.distance, fxSin(BinaryAngle(chase.smoothed))));
    TrackPosition under{};
    // Going to track coordinates and back yields the surface height under the camera, not under
    // the car; the car's section starts the search.
    const int hint = trackFromWorldHint(car.sectionHint, &under, p.x, p.y, car.z);
    WorldPose surface{};
    trackToWorldHint(hint, &surface, under.distance, under.lateral);
    p.z = wrapAdd(surface.z, shape.height);
    const int32_t dx = wrapSub(car.x, p.x), dy = wrapSub(car.y, p.y), dz = wrapSub(car.z, p.z);
    const int32_t horizontal = fxHypot(dx, dy);
    // The width is half of what is seen at the car's distance. For the near view on level ground,
    // 108000 at about 129200 gives 40 degrees, doubled to 80.
    p.viewAngle = int32_t(fxAtan2(fxHypot(horizontal, dz), shape.width) * 2u);
    p.heading = int32_t(fxAtan2(dx, dy));
    p.pitch = int32_t(fxAtan2(horizontal, dz));
    p.bank = 0;
}

void camChaseInterpolateFrom(int32_t vx, int32_t vy) {
    const ChasePose& c = chase.current;
    const ChasePose& p = chase.previous;
    if (chase.changed) {
        chase.changed = false;
        chase.interpolated = c;
        // The previous pose belongs to another view, so half a step of the car's motion is taken
        // back instead.
        chase.interpolated.x = wrapSub(c.x, vx / 2);
        chase.interpolated.y = wrapSub(c.y, vy / 2);
        return;
    }
    chase.interpolated = {half(p.x, c.x),         half(p.y, c.y),         half(p.z, c.z),
                          half(p.heading, c.heading), half(p.pitch, c.pitch), half(p.bank, c.bank),
                          half(p.viewAngle, c.viewAngle)};
}

// Has to run before camUpdateChase in a step; after it both poses would be equal and the halfway
// pose no longer halfway.
void camChaseKeepPrevious() {
    chase.previous = chase.current;
}
void camChaseKeepCurrent() {
    chase.interpolated = chase.current;
}

void camChasePublishPose() {
    // With the chase view off the last drawn position stays.
    if (camChaseActive()) chase.drawn = chase.interpolated;
    chase.drawn.viewAngle = chase.interpolated.viewAngle;
    chase.drawnMode = chase.mode;
}

const ChasePose& camChaseDrawn() {
    return chase.drawn;
}
int32_t camChaseDrawnMode() {
    return chase.drawnMode;
}
const ChasePose& camChaseCurrent() {
    return chase.current;
}
const ChasePose& camChaseInterpolated() {
    return chase.interpolated;
}

namespace {

// The physics keeps 16-bit headings.
int32_t carHeading() {
    // Moves the heading into the upper half, 0x4000 becoming 0x40000000, a quarter turn in both
    // scales.
    return int32_t(uint32_t(physCar().heading) << 16);
}

} // namespace

int32_t ChaseCameras::currentView() {
    return camViewMode();
}
void ChaseCameras::camResetTv() { camReset(); }

void ChaseCameras::camCycleView() {
    ::camCycleView(carHeading());
}
void ChaseCameras::camChaseTick() {
    if (!camChaseActive()) return;
    const PlayerCarPhysics& car = physCar();
    camUpdateChase({car.x, car.y, car.z, carHeading(), car.vx, car.vy, car.sectionHint});
}
void ChaseCameras::camChaseInterpolate() {
    camChaseInterpolateFrom(physCar().vx, physCar().vy);
}
void ChaseCameras::camChaseSavePrev() {
    camChaseKeepPrevious();
}
void ChaseCameras::camChaseSaveCurrent() {
    camChaseKeepCurrent();
}
int32_t ChaseCameras::camChasePublish(ViewState& frame) {
    camChasePublishPose();
    // Outside the chase view the caller's pose is left untouched. The view angle is not passed
    // here; it is read from camChaseDrawn.
    if (camChaseActive()) {
        const ChasePose& p = camChaseDrawn();
        frame.x = p.x;
        frame.y = p.y;
        frame.z = p.z;
        frame.heading = p.heading;
        frame.pitch = p.pitch;
        frame.bank = p.bank;
    }
    return camChaseDrawnMode();
}
