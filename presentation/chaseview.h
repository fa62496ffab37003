// CHASEVIEW - the view mode of the driving window (cockpit, near chase, far
// chase), cycled with F10, and the chase camera behind the player's car,
// computed once per world step and drawn twice (see chaseview.cpp).
#pragma once

#include "sim/raceservices.h"

#include <cstdint>

enum ChaseViewMode : int32_t { kChaseNear = 1, kChaseFar = 2 };

struct ChasePose {
    int32_t x, y, z;
    int32_t heading, pitch, bank; // binary angles
    int32_t viewAngle;
};

// What a step of the chase camera reads of the player's car.
struct ChaseCar {
    int32_t x, y, z;
    int32_t heading; // binary angle
    int32_t vx, vy;  // world velocity per step
    int32_t sectionHint;
};

// The smoothing factor in percent for a speed.
int32_t camChaseFactor(int32_t speed);

void camCycleView(int32_t carHeading);
int32_t camViewMode();
bool camChaseActive();
void camChaseResetView(); // back to the cockpit
// One world step of the chase pose.
void camUpdateChase(const ChaseCar& car);
// The pose half a step on: after a view change the current pose less half
// the velocity, otherwise the midpoint of the previous and current poses.
void camChaseInterpolateFrom(int32_t vx, int32_t vy);
void camChaseKeepPrevious();
void camChaseKeepCurrent();
// The drawing side's copy: the pose (updated only while a chase view is on),
// the view angle and the mode.
void camChasePublishPose();
const ChasePose& camChaseDrawn();
int32_t camChaseDrawnMode();
const ChasePose& camChaseCurrent();
const ChasePose& camChaseInterpolated();

// The race's views: the player's car from the physics, the chase pose into
// the frame.
class ChaseCameras : public RaceCameras {
public:
    int32_t currentView() override;
    void camCycleView() override;
    void camChaseTick() override;
    void camChaseInterpolate() override;
    void camChaseSavePrev() override;
    void camChaseSaveCurrent() override;
    void camResetTv() override;
    int32_t camChasePublish(ViewState& frame) override;
};
