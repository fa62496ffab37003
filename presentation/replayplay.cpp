// REPLAYPLAY - replay playback.
//
// State: the play state and followed car (in the current view state), four
// view states (current, previous frame, render, published), four decoded
// frames (current, previous, render, published; their vectors keep their
// room, so no frame allocates once the largest frame held has been seen;
// a fifth is the neighbour the engine sounds compare with the current one),
// the camera-cut counter with the value the last half frame saw and the
// wheels of each car slot, and the sound service the frames are heard
// through (silent unless installed). Main thread only: the walks of the ring
// hold back physics steps (replaySeek, replayFrameAt).
//
// The replay clock is the game's tick: every recorded frame is shown on two
// ticks, first halfway between the frame before it and itself, then itself.
// Rewinding, fast forward, jumps and camera changes count as cuts, so that
// no half frame blends across them.
#include "presentation/replayplay.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "graphics/detail.h"
#include "presentation/camera.h"
#include "sim/car.h"
#include "sim/racelink.h"
#include "sim/raceservices.h"
#include "sim/track.h"
#include "support/fxmath.h"
#include "support/packing.h"

namespace {

// The wheel speed of a car moving one track unit per frame, as 15019/117333,
// and the spin of a wheel per frame and unit of wheel speed.
constexpr int64_t kWheelSpeedNum = 15019;
constexpr int64_t kWheelSpeedDen = 117333;
constexpr int32_t kWheelBlurSpeed = 2514;
constexpr uint32_t kWheelSpinStep = 854550;
constexpr uint32_t kWheelBlurStep = 0x60000000u;

struct Playback {
    ReplayViewState current{}, previous{}, render{}, published{};
    ReplayRenderFrame frame, prevFrame, renderFrame, publishedFrame;
    ReplayRenderFrame neighbour; // the engine sounds' second frame
    int32_t cuts = 0, cutsSeen = 0;
    std::array<int32_t, kCarSlots> wheelSpeed{};
    std::array<uint32_t, kCarSlots> wheelAngle{};
};
Playback pb;
ReplaySound silence;
ReplaySound* sound = &silence;

uint32_t get32(const uint8_t* p) { return static_cast<uint32_t>(packGetI32(p)); }
int16_t get16s(const uint8_t* p) { return static_cast<int16_t>(packGetU16(p)); }

bool joiner() { return raceLink().netRole() == NetRole::Joiner; }

// The followed car's entry, or the first real one before it (wrapping from
// the first entry to the last); null when the frame holds none.
const ReplayCarPose* followedEntry(const std::vector<ReplayCarPose>& cars, int32_t slot) {
    const size_t n = cars.size();
    size_t at = 0;
    for (size_t k = 0; k < n; ++k) {
        if (cars[k].slot != slot) continue;
        if (!cars[k].empty) return &cars[k];
        at = k;
    }
    // At most one round of the entries: a frame of padding alone has none.
    for (size_t k = 1; k <= n; ++k) {
        const ReplayCarPose& c = cars[(at + n - k) % n];
        if (!c.empty) return &c;
    }
    return nullptr;
}

// The camera's target on the followed car of these entries.
void replayTarget(const std::vector<ReplayCarPose>& cars) {
    const ReplayCarPose* car = followedEntry(cars, pb.current.followedCar);
    if (!car) return; // only padding: the target stays
    if (car->slot != pb.current.followedCar) {
        pb.current.followedCar = car->slot;
        camSetCutPending(true);
    }
    camSetTarget(car->distance, car->lateral, static_cast<int32_t>(car->heading),
                 car->slot == kPaceCarSlot ? kPaceCarBodyHeight : kCarBodyHeight);
}

void runCamera(const std::vector<ReplayCarPose>& cars) {
    replayTarget(cars);
    if (camCutPending()) camCut();
    camUpdate();
}

void takeCamera(ReplayViewState& s) {
    const CameraPose& p = camPose();
    s.x = p.x;
    s.y = p.y;
    s.z = p.z;
    s.heading = p.heading;
    s.pitch = p.pitch;
    s.bank = p.bank;
    s.viewAngle = static_cast<int32_t>(camZoom());
    const CameraTarget t = camGetTarget();
    s.targetDistance = t.distance;
    s.targetLateral = t.lateral;
    s.targetYaw = t.yaw;
    s.targetHeight = t.height;
    s.cameraKind = camKind();
}

const ReplayCarPose* sameCar(const std::vector<ReplayCarPose>& cars, size_t position, int32_t slot) {
    if (position < cars.size() && cars[position].slot == slot) return &cars[position];
    for (const ReplayCarPose& c : cars)
        if (c.slot == slot) return &c;
    return nullptr;
}

// The wheels turn by the speed of each car between the previous frame and
// this one, resolved along its heading.
void turnWheels() {
    for (size_t k = 0; k < pb.frame.cars.size(); ++k) {
        const ReplayCarPose& c = pb.frame.cars[k];
        if (c.empty || c.slot < 0 || c.slot >= kCarSlots) continue;
        const ReplayCarPose* before = sameCar(pb.prevFrame.cars, k, c.slot);
        if (!before) continue;
        const int32_t speed = trackDistDiff(before->distance, c.distance);
        const int32_t sideways = static_cast<int32_t>(static_cast<uint32_t>(c.lateral) - static_cast<uint32_t>(before->lateral));
        const BinaryAngle motion = fxAtan2(speed, sideways);
        const int32_t along = fxMul30(fxHypot(speed, sideways), fxCos(motion - c.heading));
        const int32_t wheel = static_cast<int32_t>(int64_t{along} * kWheelSpeedNum / kWheelSpeedDen);
        const size_t s = static_cast<size_t>(c.slot);
        pb.wheelSpeed[s] = wheel;
        // Unsigned: the spin of a fast wheel passes the int32 range.
        pb.wheelAngle[s] += std::abs(wheel) < kWheelBlurSpeed ? 0u - static_cast<uint32_t>(wheel) * kWheelSpinStep
                                                               : kWheelBlurStep;
    }
}

// The sounds are heard from the camera of a view state.
ReplayEar earOf(const ReplayViewState& s) {
    TrackPosition at{};
    trackFromWorld(&at, s.x, s.y, s.z);
    return {at.distance, at.lateral, s.heading, s.followedCar, camOnCar(s.cameraId), s.playState == kReplayPlay};
}

// The other cars' engines from the frame at the cursor and its neighbour.
void hearEngines(const uint8_t* at) {
    const uint8_t* before = replayPrevFrame(at);
    const uint8_t* other = before ? before : replayNextFrame(at);
    if (other) replayDecodeInto(other, &pb.neighbour);
    sound->sndReplayCarEngines(pb.frame, other ? pb.neighbour : pb.frame, before != nullptr, earOf(pb.current));
}

// The frame at the play cursor decoded, the camera run on it (steps 1-3),
// then, while playing, the wheels turned; the engine sounds follow it.
void decodeAtCursor(bool turn) {
    const uint8_t* at = replayPlayCursor();
    if (!at) return;
    replayDecodeInto(at, &pb.frame);
    runCamera(pb.frame.cars);
    takeCamera(pb.current);
    if (turn) hearEngines(at);
    pb.current.frameNumber = replayFrameNumber();
    pb.current.carsPerFrame = replayCarsPerFrame();
    pb.current.hasFrames = 1;
    if (turn && pb.current.playState == kReplayPlay) turnWheels();
}

void cut() { replayCameraChanged(); }

}  // namespace

ReplayCarPose replayDecodeCar(const uint8_t* e) {
    ReplayCarPose c{};
    c.slot = e[0] >> 1;
    c.out = (e[0] & 1) != 0;
    c.distance = static_cast<int32_t>(get32(e) & 0xFFFFFF00u);
    const int16_t lateral = get16s(e + 4);
    c.empty = lateral == kReplayEmptyLateral;
    c.lateral = lateral * 256;
    c.heading = static_cast<uint32_t>(static_cast<uint16_t>(get16s(e + 6))) << 16;
    c.steering = uint32_t{e[8]} << 24;
    c.damage = get32(e + 9);
    return c;
}

void replayDecodeInto(const uint8_t* frame, ReplayRenderFrame* out) {
    const ReplayFrameView v = replayDecode(frame);
    out->cars.resize(static_cast<size_t>(v.cars));
    for (size_t k = 0; k < out->cars.size(); ++k) out->cars[k] = replayDecodeCar(v.carEntries() + k * kReplayCarBytes);
    out->particles.resize(static_cast<size_t>(v.effects));
    for (size_t k = 0; k < out->particles.size(); ++k) {
        const uint8_t* e = v.effectEntries() + k * kReplayEffectBytes;
        ReplayParticle& p = out->particles[k];
        p.kind = e[0];
        p.frame = e[1];
        p.distance = static_cast<int32_t>(get32(e + 1) & 0xFFFFFF00u);
        p.lateral = get16s(e + 5) * 256;
        p.height = get16s(e + 7) * 256;
        p.heading = e[9];
        p.pitch = e[10];
        p.roll = e[11];
        p.distanceChange = static_cast<int8_t>(e[12]);
        p.lateralChange = static_cast<int8_t>(e[13]);
    }
    out->sounds.resize(static_cast<size_t>(v.sounds));
    for (size_t k = 0; k < out->sounds.size(); ++k)
        std::copy_n(v.soundEntries() + k * kReplaySoundBytes, kReplaySoundBytes, out->sounds[k].begin());
    out->flagBits = v.flagBits();
}

void replayBlendHalfFrame(const ReplayRenderFrame& prev, const ReplayRenderFrame& next, bool cutBetween,
                          bool onJoiner, ReplayRenderFrame* out) {
    out->flagBits = next.flagBits;
    out->sounds.clear();
    if (cutBetween) {
        out->cars = next.cars;
        out->particles = next.particles;
        return;
    }
    out->cars.clear();
    for (size_t k = 0; k < next.cars.size(); ++k) {
        const ReplayCarPose& c = next.cars[k];
        const ReplayCarPose* before = sameCar(prev.cars, k, c.slot);
        if (!before) {
            if (!onJoiner) out->cars.push_back(c);
            continue;
        }
        ReplayCarPose half = c;
        half.distance = trackWrap(before->distance + trackDistDiff(before->distance, c.distance) / 2);
        half.lateral = before->lateral + (c.lateral - before->lateral) / 2;
        half.heading = before->heading + static_cast<uint32_t>(static_cast<int32_t>(c.heading - before->heading) / 2);
        out->cars.push_back(half);
    }
    out->particles = next.particles;
    for (ReplayParticle& p : out->particles) {
        p.distance -= p.distanceChange * 1024;
        p.lateral -= p.lateralChange * 1024;
    }
}

void replayResetPlayback(int32_t n) {
    if (replayHasFrames()) {
        camSetCutPending(true);
        pb.current.cameraId = 0;
        replaySeek(replayOldestFrameNumber());
        if (n != -1) {
            replaySeek(replayNewestFrameNumber());
            for (int32_t k = 0; k < n; ++k) replayStepBack();
        }
        decodeAtCursor(false);
    } else {
        pb.current.frameNumber = 0;
    }
    pb.current.playState = n != 0 ? kReplayPlay : kReplayToEnd;
}

void replayStepBack() {
    const uint8_t* before = replayPrevFrame(replayPlayCursor());
    if (before) replaySetPlayCursor(before, replayFrameNumber() - 1);
}

void replayStepForward() {
    const uint8_t* after = replayNextFrame(replayPlayCursor());
    if (after)
        replaySetPlayCursor(after, replayFrameNumber() + 1);
    else
        camSetBlimpHold(true); // at the newest frame
}

bool replayAtNewest() { return replayHasFrames() && replayPlayCursor() == replayNewestFrame(); }

void replayPlayStep() {
    if (!replayHasFrames()) return;
    const uint8_t* before = replayPlayCursor();
    int32_t& state = pb.current.playState;
    switch (state) {
        case kReplayToStart:
            cut();
            replaySeek(replayOldestFrameNumber());
            state = kReplayPause;
            break;
        case kReplayRewind:
            cut();
            replayStepBack();
            camSetBlimpHold(true);
            break;
        case kReplayPlay:
            camSetBlimpHold(false);
            replayStepForward();
            break;
        case kReplayPause:
            cut();
            camSetBlimpHold(true);
            break;
        case kReplayFastForward:
            cut();
            replayStepForward();
            camSetBlimpHold(true);
            break;
        case kReplayToEnd:
            replaySeek(replayNewestFrameNumber());
            replayStepBack();
            state = kReplayPlay;
            replayStepForward();
            break;
        default: state = kReplayPause; break;
    }
    RaceKeys& keys = *raceServices().keys;
    if (state != kReplayPlay && !keys.keyHeld(kReplayRewindKey) && !keys.keyHeld(kReplayForwardKey))
        state = kReplayPause;
    if (replayPlayCursor() == before) state = kReplayPause;
}

int32_t replayPlayState() { return pb.current.playState; }
void replaySetPlayState(int32_t state) { pb.current.playState = state; }
void replayPause() { pb.current.playState = kReplayPause; }
void replayPlay() { pb.current.playState = kReplayPlay; }
void replaySetCameraId(int32_t id) { pb.current.cameraId = id; }
void replaySetFollowedCar(int32_t slot) { pb.current.followedCar = slot; }
int32_t replayFollowedCar() { return pb.current.followedCar; }
void replayCameraChanged() { ++pb.cuts; }

void replaySavePrevFrame() {
    const uint8_t* at = replayPlayCursor();
    if (!at) return;
    replayDecodeInto(at, &pb.prevFrame);
    pb.previous = pb.current;
}

void replayStep() {
    if (!replayHasFrames()) return;
    replayPlayStep();
    decodeAtCursor(true);
}

void replayBuildHalfFrame() {
    const bool changed = pb.cuts != pb.cutsSeen;
    replayBlendHalfFrame(pb.prevFrame, pb.frame, changed, joiner(), &pb.renderFrame);
    ReplayViewState& r = pb.render;
    const ReplayViewState& keep = changed ? pb.previous : pb.current;
    r = pb.current;
    if (!changed) {
        runCamera(pb.renderFrame.cars);
        takeCamera(r);
    } else {
        r.x = keep.x, r.y = keep.y, r.z = keep.z;
        r.heading = keep.heading, r.pitch = keep.pitch, r.bank = keep.bank;
        r.viewAngle = keep.viewAngle;
        r.targetDistance = keep.targetDistance, r.targetLateral = keep.targetLateral;
        r.targetYaw = keep.targetYaw, r.targetHeight = keep.targetHeight;
    }
    r.cameraId = pb.current.cameraId;
    r.cameraKind = pb.current.cameraKind;
    r.followedCar = pb.current.followedCar;
    r.carsPerFrame = pb.current.carsPerFrame;
    pb.cutsSeen = pb.cuts;
    // The new frame's crashes, heard from the camera.
    if (pb.current.playState == kReplayPlay) {
        const ReplayEar ear = earOf(r);
        for (const ReplaySoundEntry& e : pb.frame.sounds) sound->sndReplayEffectEntry(e, ear);
    }
}

void replayBuildFullFrame() {
    if (!replayHasFrames()) return;
    decodeAtCursor(false);
    pb.renderFrame = pb.frame;
    pb.render = pb.current;
}

void replayPublishFrame() {
    pb.publishedFrame = pb.renderFrame;
    pb.published = pb.render;
}
const ReplayRenderFrame& replayPublishedFrame() { return pb.publishedFrame; }
const ReplayViewState& replayPublishedState() { return pb.published; }

int32_t replayWheelSpeed(int32_t slot) {
    return slot >= 0 && slot < kCarSlots ? pb.wheelSpeed[static_cast<size_t>(slot)] : 0;
}
uint32_t replayWheelAngle(int32_t slot) {
    return slot >= 0 && slot < kCarSlots ? pb.wheelAngle[static_cast<size_t>(slot)] : 0;
}

void replayTick(ReplayUpdater& u) {
    const bool single = !raceTwoPlayer();
    if (u.endPause > 0 && single) {
        if (u.autoRestart && --u.endPause == 0) {
            camReset();
            replayResetPlayback(-1);
            u.phase = 0;
        }
        detailAutoAdjust();
        u.phase ^= 1;
        return;
    }
    if (u.phase) {
        replayBuildFullFrame();
    } else {
        replaySavePrevFrame();
        replayStep();
        replayBuildHalfFrame();
    }
    if (replayAtNewest() && single) u.endPause = kReplayEndPauseTicks;
    detailAutoAdjust();
    u.phase ^= 1;
}

void replaySetSound(ReplaySound* s) { sound = s ? s : &silence; }

void replayPlaybackReset() {
    pb = Playback{};
    pb.current.followedCar = carSessionSetup().playerSlot;
}
