#include "presentation/replayplay.h"

#include <gtest/gtest.h>

#include "presentation/camera.h"
#include "presentation/replay_testing.h"
#include "sim/racelink_testing.h"
#include "sim/raceservices.h"
#include "sim/trackfixture_testing.h"
#include "support/err.h"

namespace {

using replaytest::car;
using replaytest::kApart;
using replaytest::kStep;

ReplayCarPose pose(int32_t slot, int32_t distance, int32_t lateral = 0, uint32_t heading = 0) {
    const ReplayCarEntry e = car(slot, distance, lateral, heading);
    return replayDecodeCar(e.data());
}

// The keys held for the play steps.
class HeldKeys : public RaceKeys {
public:
    int32_t held = 0;
    bool keyHeld(int32_t scan) override { return scan == held; }
};

class ReplayPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        errClear();
        trackInstallGeometry(fixture::oval());
        RaceServices s = raceServices();
        s.keys = &keys;
        raceSetServices(s);
        replayPlaybackReset();
        camSelect(kCamChase, 0);
    }
    void TearDown() override {
        raceResetServices();
        replayFreeBuffer();
        replayPlaybackReset();
        trackFreeGeometry();
        errClear();
    }
    HeldKeys keys;
};

TEST_F(ReplayPlayback, HalfFrameBlendsTheTwoFrames) {
    constexpr int32_t lap = fixture::kLap;
    const struct {
        const char* name;
        ReplayCarPose before, after;
        int32_t distance, lateral;
        uint32_t heading;
    } cases[] = {
        {"straight on", pose(1, 102400), pose(1, 122880), 112640, 0, 0},
        {"across the lap's end", pose(1, lap - 10296), pose(1, 30720), (30720 - 10296) / 2, 0, 0},
        {"heading across +-180 degrees", pose(1, 5120, 0, 0x7F000000u), pose(1, 5120, 0, 0x81000000u), 5120, 0,
         0x80000000u},
        {"heading across 0", pose(1, 5120, 0, 0xFF000000u), pose(1, 5120, 0, 0x01000000u), 5120, 0, 0},
        {"lateral mean", pose(1, 5120, 256 * 10), pose(1, 5120, -256 * 3), 5120, 256 * 10 + (-256 * 13) / 2, 0},
    };
    for (const auto& c : cases) {
        ReplayRenderFrame prev, next, half;
        prev.cars = {c.before};
        next.cars = {c.after};
        next.flagBits = 4;
        replayBlendHalfFrame(prev, next, false, false, &half);
        ASSERT_EQ(half.cars.size(), 1u) << c.name;
        EXPECT_EQ(half.cars[0].distance, c.distance) << c.name;
        EXPECT_EQ(half.cars[0].lateral, c.lateral) << c.name;
        EXPECT_EQ(half.cars[0].heading, c.heading) << c.name;
        EXPECT_EQ(half.flagBits, 4) << c.name;
    }
}

// A car new in this frame is shown where it is in single play and left out
// on a joiner; a cut shows the new frame as it is; particles go back half
// their step and no sound is played twice.
TEST_F(ReplayPlayback, HalfFrameOfNewCarsCutsAndParticles) {
    ReplayRenderFrame prev, next, half;
    prev.cars = {pose(2, 51200), pose(1, 40960)};
    next.cars = {pose(1, 43008), pose(3, 30720), pose(2, 53248)}; // car 1 passed car 2; car 3 is new
    next.particles = {{3, 1, 100000, 2560, 0, 0, 0, 0, 4, -2}};
    next.sounds = {replaySoundEntry(1, 0, 0, 50)};

    replayBlendHalfFrame(prev, next, false, false, &half);
    ASSERT_EQ(half.cars.size(), 3u);
    EXPECT_EQ(half.cars[0].distance, 41984); // found by search
    EXPECT_EQ(half.cars[1].distance, 30720); // new: as it is
    EXPECT_EQ(half.cars[2].distance, 52224);
    ASSERT_EQ(half.particles.size(), 1u);
    EXPECT_EQ(half.particles[0].distance, 100000 - 4 * 1024);
    EXPECT_EQ(half.particles[0].lateral, 2560 + 2 * 1024);
    EXPECT_TRUE(half.sounds.empty());

    replayBlendHalfFrame(prev, next, false, true, &half);
    ASSERT_EQ(half.cars.size(), 2u);
    EXPECT_EQ(half.cars[1].slot, 2);

    replayBlendHalfFrame(prev, next, true, false, &half);
    ASSERT_EQ(half.cars.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(half.cars[k].distance, next.cars[k].distance);
    EXPECT_EQ(half.particles[0].distance, 100000);
    EXPECT_TRUE(half.sounds.empty());
}

// Each state from the middle of ten frames, with no key held and with the
// key that keeps it going: the frame reached and the state after the step.
TEST_F(ReplayPlayback, PlayStepsByState) {
    replaytest::makeRing(100000, 2);
    replaytest::recordRun(10, 2);
    const struct {
        int32_t state, key;
        int32_t frame, after;
    } cases[] = {
        {kReplayToStart, 0, 0, kReplayPause},
        {kReplayRewind, 0, 4, kReplayPause},
        {kReplayRewind, kReplayRewindKey, 4, kReplayRewind},
        {kReplayPlay, 0, 6, kReplayPlay},
        {kReplayPause, 0, 5, kReplayPause},
        {kReplayPause, kReplayForwardKey, 5, kReplayPause}, // the cursor stood still
        {kReplayFastForward, 0, 6, kReplayPause},
        {kReplayFastForward, kReplayForwardKey, 6, kReplayFastForward},
        {kReplayToEnd, 0, 9, kReplayPlay},
    };
    for (const auto& c : cases) {
        replaySeek(5);
        replaySetPlayState(c.state);
        keys.held = c.key;
        replayPlayStep();
        EXPECT_EQ(replayFrameNumber(), c.frame) << "state " << c.state << " key " << c.key;
        EXPECT_EQ(replayPlayState(), c.after) << "state " << c.state << " key " << c.key;
    }
    // Playing on at the newest frame leaves the cursor there, paused.
    replaySeek(9);
    replayPlay();
    replayPlayStep();
    EXPECT_EQ(replayFrameNumber(), 9);
    EXPECT_EQ(replayPlayState(), kReplayPause);
    // Rewinding at the oldest frame, the same.
    replaySeek(0);
    replaySetPlayState(kReplayRewind);
    keys.held = kReplayRewindKey;
    replayPlayStep();
    EXPECT_EQ(replayFrameNumber(), 0);
    EXPECT_EQ(replayPlayState(), kReplayPause);
}

TEST_F(ReplayPlayback, ResetPlaybackStartsBeforeTheNewestOrAtTheOldest) {
    replaytest::makeRing(100000, 2);
    replaytest::recordRun(400, 2);
    replayResetPlayback(300);
    EXPECT_EQ(replayFrameNumber(), 99);
    EXPECT_EQ(replayPlayState(), kReplayPlay);
    replayResetPlayback(-1);
    EXPECT_EQ(replayFrameNumber(), 0);
    EXPECT_EQ(replayPlayState(), kReplayPlay);
    replayResetPlayback(0);
    EXPECT_EQ(replayFrameNumber(), 399);
    EXPECT_EQ(replayPlayState(), kReplayToEnd);
}

// Two ticks a frame; at the newest frame 150 ticks of pause, then (with
// auto-restart in single play) the oldest frame again.
TEST_F(ReplayPlayback, TickRestartsAtTheOldestAfter150TicksAtTheEnd) {
    replaytest::makeRing(100000, 2);
    replaytest::recordRun(20, 2);
    for (const bool autoRestart : {true, false}) {
        replayResetPlayback(3);
        ReplayUpdater u;
        u.autoRestart = autoRestart;
        int ticks = 0;
        while (!replayAtNewest() && ticks < 100) {
            replayTick(u);
            ++ticks;
        }
        EXPECT_EQ(ticks, 5) << autoRestart; // the newest frame comes on a half tick
        for (int k = 0; k < kReplayEndPauseTicks; ++k) {
            EXPECT_EQ(replayFrameNumber(), 19) << autoRestart << " tick " << k;
            replayTick(u);
        }
        EXPECT_EQ(replayFrameNumber(), autoRestart ? 0 : 19) << autoRestart;
    }
    RecordingLink link(NetRole::Host);
    replayResetPlayback(1);
    ReplayUpdater u;
    u.autoRestart = true;
    for (int k = 0; k < 400; ++k) replayTick(u);
    EXPECT_EQ(replayFrameNumber(), 19);
    EXPECT_EQ(u.endPause, 0);
}

// The half frame is built on even ticks and the recorded frame on odd ones;
// the camera follows the car and falls back to the car before it.
TEST_F(ReplayPlayback, TicksShowHalfThenFullFramesOfTheFollowedCar) {
    replaytest::makeRing(100000, 3);
    replaytest::recordRun(4, 2);
    replaytest::Frame gone; // car 2 leaves: car 1, then padding
    gone.cars = {car(1, 20480)};
    gone.record();
    replaySetFollowedCar(2);
    replayResetPlayback(-1);
    ReplayUpdater u;
    replayTick(u); // frame 1, half way from frame 0
    replayPublishFrame();
    EXPECT_EQ(replayPublishedState().frameNumber, 1);
    ASSERT_EQ(replayPublishedFrame().cars.size(), 3u);
    EXPECT_EQ(replayPublishedFrame().cars[1].distance, kApart + kStep / 2);
    EXPECT_EQ(camGetTarget().distance, kApart + kStep / 2);
    replayTick(u);
    replayPublishFrame();
    EXPECT_EQ(replayPublishedFrame().cars[1].distance, kApart + kStep);
    EXPECT_EQ(replayPublishedState().targetDistance, kApart + kStep);
    for (int k = 0; k < 6; ++k) replayTick(u);
    EXPECT_EQ(replayFrameNumber(), 4);
    EXPECT_EQ(replayFollowedCar(), 1);
    replayBuildFullFrame();
    EXPECT_EQ(camGetTarget().distance, 20480);
    // A frame of padding alone keeps the target where it was.
    replaytest::Frame empty;
    empty.record();
    ReplayUpdater again;
    replayTick(again);
    replayTick(again);
    EXPECT_EQ(replayFrameNumber(), 5);
    EXPECT_EQ(camGetTarget().distance, 20480);
}

// While playing the wheels turn by the car's speed along its heading; the
// spin wraps as an unsigned angle.
TEST_F(ReplayPlayback, WheelsTurnWithTheCarsSpeed) {
    replaytest::makeRing(100000, 2);
    replaytest::recordRun(3, 2);
    replayResetPlayback(-1);
    ReplayUpdater u;
    replayTick(u);
    EXPECT_EQ(replayWheelSpeed(1), static_cast<int32_t>(int64_t{kStep} * 15019 / 117333));
    EXPECT_EQ(replayWheelAngle(1), 0u - static_cast<uint32_t>(replayWheelSpeed(1)) * 854550u);
    EXPECT_EQ(replayWheelSpeed(39), 0);
}

// What playback asks of the sound service.
class HeardSounds : public ReplaySound {
  public:
    struct Engines {
        int32_t shownFirst, otherFirst; // the first car's distance in each frame
        bool otherBefore, playing;
        int32_t followed;
    };
    std::vector<Engines> engines;
    std::vector<int32_t> crashes; // the distance of each crash heard
    void sndReplayCarEngines(const ReplayRenderFrame& shown, const ReplayRenderFrame& other, bool otherBefore,
                             const ReplayEar& ear) override {
        engines.push_back({shown.cars[0].distance, other.cars[0].distance, otherBefore, ear.playing, ear.followedCar});
    }
    void sndReplayEffectEntry(const ReplaySoundEntry& entry, const ReplayEar&) override {
        crashes.push_back((entry[1] | entry[2] << 8 | entry[3] << 16) << 8);
    }
};

// Each frame stepped to is heard with its neighbour (the frame after the
// oldest one, before any other); its crashes only while playing, once per
// recorded frame although it shows on two ticks.
TEST_F(ReplayPlayback, FramesAreHeardThroughTheSoundService) {
    HeardSounds heard;
    replaySetSound(&heard);
    replaytest::makeRing(100000, 2);
    replaytest::recordRun(6, 2); // frames 1, 3 and 5 log one crash each
    replayResetPlayback(-1);
    replayPause();
    ReplayUpdater u;
    replayTick(u); // paused at the oldest frame: its neighbour is the one after
    ASSERT_EQ(heard.engines.size(), 1u);
    EXPECT_EQ(heard.engines[0].shownFirst, 0);
    EXPECT_EQ(heard.engines[0].otherFirst, kStep);
    EXPECT_FALSE(heard.engines[0].otherBefore);
    EXPECT_FALSE(heard.engines[0].playing);
    EXPECT_TRUE(heard.crashes.empty());
    replayTick(u);
    replayPlay();
    for (int k = 0; k < 8; ++k) replayTick(u);
    ASSERT_EQ(heard.engines.size(), 5u);
    EXPECT_EQ(heard.engines[4].shownFirst, 4 * kStep);
    EXPECT_EQ(heard.engines[4].otherFirst, 3 * kStep);
    EXPECT_TRUE(heard.engines[4].otherBefore);
    EXPECT_TRUE(heard.engines[4].playing);
    EXPECT_EQ(heard.engines[4].followed, replayFollowedCar());
    EXPECT_EQ(heard.crashes, (std::vector<int32_t>{1000 & ~0xFF, 3000 & ~0xFF}));
    // Paused on a frame with a crash: not heard.
    replayPause();
    replaySeek(5);
    replayTick(u);
    replayTick(u);
    EXPECT_EQ(heard.crashes.size(), 2u);
    replaySetSound(nullptr);
}

// The blimp drifts after a far car only while the replay plays on: rewind,
// pause, fast forward and the newest frame hold it.
TEST_F(ReplayPlayback, TheBlimpDriftsOnlyWhilePlaying) {
    replaytest::makeRing(100000, 2);
    for (int32_t f = 0; f < 20; ++f) {
        replaytest::Frame frame;
        frame.cars = {car(1, 400000 + f * kStep, 2500000), car(2, 0)};
        frame.record();
    }
    const struct {
        int32_t state;
        int32_t at; // the frame stepped from
        bool drifts;
    } cases[] = {
        {kReplayPlay, 5, true},
        {kReplayPause, 5, false},
        {kReplayRewind, 5, false},
        {kReplayFastForward, 5, false},
        {kReplayPlay, 19, false}, // at the newest frame
    };
    for (const auto& c : cases) {
        camReset();
        camSelect(kCamBlimp, 0);
        replaySetCameraId(kCamBlimp);
        replaySetFollowedCar(1);
        replaySeek(c.at);
        keys.held = kReplayForwardKey; // rewind and fast forward go on
        replaySetPlayState(c.state);
        replayStep();
        const int32_t y = camPose().y;
        replaySetPlayState(c.state);
        replayStep();
        EXPECT_EQ(camPose().y != y, c.drifts) << c.state << " at " << c.at;
    }
    keys.held = 0;
    camSetBlimpHold(false);
    camReset();
}

}  // namespace
