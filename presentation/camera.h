// CAMERA - the camera through which the replay and the garage view look at a
// car: television cameras beside the track chosen by the cut lists, cameras
// on the car, chase and sky cameras, and a flight between viewpoints round a
// car standing at the origin (see camera.cpp).
#pragma once

#include "presentation/camfiles.h"
#include "support/fxmath.h"

#include <cstdint>

enum CameraMode : int32_t {
    kCamTv1 = 0,
    kCamTv2 = 1,
    kCamRearWing = 2,
    kCamFrontWing = 3,
    kCamInCar = 4,
    kCamRoof = 5,
    kCamRightSide = 6,
    kCamLeftSide = 7,
    kCamChase = 8,
    kCamRearChase = 9,
    kCamSky = 10,
    kCamBlimp = 11,
    kCamFlight = 12,
    kCamNearestTrack = 13, // the television camera standing nearest the car
    kCamNearestFixed = 14, // the fixed view nearest ahead of the car
    kCamModeCount = 15,
};

// Kind of the current camera: none chosen yet, on the car or a fixed view,
// or standing apart and aiming at the target.
enum CameraKind : int32_t { kCamKindNone = 0, kCamKindFixed = 1, kCamKindAiming = 2 };

struct CameraPose {
    int32_t x, y, z;
    int32_t heading, pitch, bank; // binary angles
    int32_t zoom;
};

// The watched car's track position.
struct CameraTarget {
    int32_t distance, lateral, yaw, height;
};

constexpr int32_t kCamCarViewpoints = 20;
constexpr int32_t kCamDefaultZoom = 0x20000000;

// True when the span [start, end] holds the distance; a span whose start is
// beyond its end runs across the start line. Both ends count.
bool camSpanContains(int32_t start, int32_t end, int32_t distance);
// The first cut of the list, in file order, whose span holds the distance
// and whose camera index names an entry of its list; -1 when none does.
int32_t camChooseCut(const std::vector<CameraCut>& list, const TrackCameraSet& cameras,
                     int32_t distance);
// The zoom width of a television camera for the distance: from the start
// width to the middle one and on to the end one (a zero span counts as 1).
int32_t camZoomWidth(const TrackCamera& camera, int32_t distance);

void camSetTarget(int32_t distance, int32_t lateral, int32_t yaw, int32_t height);
CameraTarget camGetTarget();
// Mode and cut list; the next update chooses its camera anew.
void camSelect(int32_t mode, int32_t list);
void camSetMode(int32_t mode);
void camReset();
// Chooses the camera of the current mode anew.
void camCut();
// Places the camera for the current mode (cuts first when one is pending).
void camUpdate();

const CameraPose& camPose();
BinaryAngle camZoom(); // the view angle
int32_t camKind();
bool camCutPending();
void camSetCutPending(bool pending);
int32_t camListCount();
bool camOnCar(int32_t mode);
// Where a camera mounted on the car's body (modes 2-7) sits in the car's
// own frame; false for the other modes.
bool camOnCarOffset(int32_t mode, int32_t* x, int32_t* y, int32_t* z);
// While held the blimp stays where it is (the replay's pause, rewind, fast
// forward and its newest frame); it drifts after the target otherwise.
void camSetBlimpHold(bool held);

// The garage view's viewpoints: placed at once, asked after, flown to in 40
// updates.
void camSetCarViewpoint(int32_t n);
bool camIsCarViewpoint(int32_t n);
void camMoveToCarViewpoint(int32_t n);
void camResetZoom();
