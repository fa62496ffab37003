// REPLAYPLAY - replay playback: a play cursor walked through the replay
// ring under a play state, each recorded frame shown twice (halfway from the
// frame before it, then itself), the replay camera run on the followed car,
// and the render frame published for the replay scene (see replayplay.cpp).
#pragma once

#include "presentation/replay.h"

#include <cstdint>
#include <vector>

enum ReplayPlayState : int32_t {
    kReplayToStart = 0,
    kReplayRewind = 1,
    kReplayPlay = 2,
    kReplayPause = 3,
    kReplayFastForward = 4,
    kReplayToEnd = 5,
};

// Scan codes of the keys that keep rewind (',') and fast forward ('.')
// going while held.
inline constexpr int32_t kReplayRewindKey = 51;
inline constexpr int32_t kReplayForwardKey = 52;
// Ticks the replay stays at its newest frame before it starts again.
inline constexpr int32_t kReplayEndPauseTicks = 150;
// The mark of an empty car entry's lateral offset.
inline constexpr int16_t kReplayEmptyLateral = -11719;

// The camera and the frame of a view, 20 i32 in this order.
struct ReplayViewState {
    int32_t cameraId, cameraKind;
    int32_t x, y, z, heading, pitch, bank, viewAngle;
    int32_t targetDistance, targetLateral, targetYaw, targetHeight;
    int32_t followedCar, carsPerFrame, frameNumber, reserved1, hasFrames, reserved2, playState;
};
static_assert(sizeof(ReplayViewState) == 80);

// A car entry decoded: full track units and binary angles.
struct ReplayCarPose {
    int32_t slot;
    bool out; // by accident
    bool empty; // a padding entry
    int32_t distance, lateral;
    uint32_t heading, steering;
    uint32_t damage;
};

// A particle entry decoded; the changes are the stored bytes (>> 11).
struct ReplayParticle {
    uint8_t kind, frame;
    int32_t distance, lateral, height;
    uint8_t heading, pitch, roll;
    int8_t distanceChange, lateralChange;
};

// A frame decoded out of the ring: what the half frames blend and the scene
// draws.
struct ReplayRenderFrame {
    std::vector<ReplayCarPose> cars;
    std::vector<ReplayParticle> particles;
    std::vector<ReplaySoundEntry> sounds;
    uint8_t flagBits = 0;
};

ReplayCarPose replayDecodeCar(const uint8_t* entry);
// The frame at `frame` (as laid out in the ring) into `out`, reusing its room.
void replayDecodeInto(const uint8_t* frame, ReplayRenderFrame* out);

// The half frame between two frames: cars blended with the same car of the
// previous frame (the same position first, else a search; a car missing
// there is taken as it is new, or left out on a two-player joiner),
// particles moved back by half their last step, no sounds, the new flag
// byte. After a camera change (`cut`) the new frame unchanged.
void replayBlendHalfFrame(const ReplayRenderFrame& prev, const ReplayRenderFrame& next, bool cut,
                          bool joiner, ReplayRenderFrame* out);

// Where the replay's sounds are heard from: the camera's track position and
// heading, the followed car and whether the camera rides on it.
struct ReplayEar {
    int32_t cameraDistance, cameraLateral, cameraHeading;
    int32_t followedCar;
    bool onCar;
    bool playing;
};

// The sounds of playback, heard through the sound manager. The defaults are
// silent; the game's start-up installs the manager's.
class ReplaySound {
  public:
    virtual ~ReplaySound() = default;
    // Each decoded frame: the other cars' engines from the frame on show and
    // its neighbour (the frame before it, else the one after it).
    virtual void sndReplayCarEngines(const ReplayRenderFrame& shown, const ReplayRenderFrame& other,
                                     bool otherBefore, const ReplayEar& ear) {
        (void)shown, (void)other, (void)otherBefore, (void)ear;
    }
    // While playing, each crash a frame logged.
    virtual void sndReplayEffectEntry(const ReplaySoundEntry& entry, const ReplayEar& ear) {
        (void)entry, (void)ear;
    }
};
// nullptr: silent again.
void replaySetSound(ReplaySound* sound);

// Restarts playback n frames before the newest (-1: at the oldest); plays
// unless n is 0, which goes to the end.
void replayResetPlayback(int32_t n);
void replayStepBack();
void replayStepForward();
bool replayAtNewest();
// One step of the play state; back to pause unless playing or ',' or '.' is
// held, and whenever the cursor did not move.
void replayPlayStep();
int32_t replayPlayState();
void replaySetPlayState(int32_t state);
void replayPause();
void replayPlay();
void replaySetCameraId(int32_t id);
void replaySetFollowedCar(int32_t slot);
int32_t replayFollowedCar();
// Every camera change raises the cut counter: no half frame blends across it.
void replayCameraChanged();

void replaySavePrevFrame();
// Play step, then the frame at the cursor decoded and the camera run on it.
void replayStep();
void replayBuildHalfFrame();
void replayBuildFullFrame();
// The render frame and state to the copies the scene draws.
void replayPublishFrame();
const ReplayRenderFrame& replayPublishedFrame();
const ReplayViewState& replayPublishedState();
// The wheels of the car in a slot as the decoding turned them while playing.
int32_t replayWheelSpeed(int32_t slot);
uint32_t replayWheelAngle(int32_t slot);

// What the replay clock keeps between ticks.
struct ReplayUpdater {
    bool autoRestart = false;
    int32_t phase = 0;
    int32_t endPause = 0;
};
// One tick of the replay clock: a half frame on even ticks, the full frame
// on odd ones; at the newest frame a pause of 150 ticks, then (with
// auto-restart, in single play) playback starts again at the oldest.
void replayTick(ReplayUpdater& updater);

// Playback back to its start-up state (tests).
void replayPlaybackReset();
