/*
 * Checks the mixer by comparing exact output bytes, along two paths. Some tests start samples and
 * call mixRender directly, which mixes the channels without touching the buffer ring. Others let
 * mixService queue buffers, advance playback by a number of frames with audioCapturePump, and
 * compare the WAV file that results. The fixture opens a fresh device for each test, and because
 * the mixer's state is global, a test that needs a clean start midway resets it again. The stream
 * test also records callback events in file-level variables, which it must clear first.
 */
#include "input_sound/sndmixer.h"

#include "platform/audio/output.h"
#include "platform/audio/waveout.h"
#include "platform/audio/wavfile.h"
#include "support/fxmath.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Holds the one open device and its capture settings. A started sample keeps pointing into the
// caller's vector, so that vector has to outlive the rendering.
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override { open(true); }
    // The device is closed before the capture settings are withdrawn, since they live in this
    // fixture. Clearing the fault keeps it from reaching the next test.
    void TearDown() override {
        mixReset();
        waveOutInjectFault(WaveOutFault::None);
        audioSetCapture(nullptr);
    }
    // The reset comes first because mixOpen refuses a second device; it also restarts sample
    // handles at 1. The capture settings must be in place before mixOpen, which picks stereo or
    // mono while opening. A second call within one test reuses the same WAV path.
    void open(bool stereo) {
        mixReset();
        config_.wavPath = ::testing::TempDir() +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        config_.stereo = stereo;
        audioSetCapture(&config_);
        ASSERT_EQ(mixOpen(&device_), MIX_OK);
    }
    int32_t start(const Bytes& data, int32_t volume = 0x3FFF, int32_t pan = 0x8000,
                  int32_t rate = 0x10000, int32_t flags = MIXCH_IN_USE,
                  SoundCallback callback = nullptr) {
        MixChannel v;
        v.flags = flags;
        v.data = data.data();
        v.length = static_cast<uint32_t>(data.size());
        v.volume = volume;
        v.pan = pan;
        v.rate = rate;
        v.callback = callback;
        return mixStartSample(device_, v);
    }
    // Sizes above 2048 are cut by mixRender to its accumulator, and the bytes beyond would stay 0
    // rather than the silent 128.
    static Bytes render(uint32_t size) {
        Bytes out(size);
        mixRender(out.data(), size);
        return out;
    }
    // Closes the device before reading the file, so this belongs after the last service and pump
    // of a test; device_ is stale afterwards.
    Bytes captured() {
        mixReset();
        WavData wav;
        EXPECT_TRUE(wavReadFile(config_.wavPath, &wav, nullptr));
        return wav.samples;
    }
    AudioCaptureConfig config_;
    int32_t device_ = 0;
};

// Gains are truncated to whole numbers: volume 0x1FFF gives 127, so a swing of 64 becomes (64 *
// 127 + 128) >> 8 = 32 and the byte 160. At rate 0x8000 the step is 128, so the second frame lies
// halfway between 100 and 200, at 150.
TEST_F(MixerTest, RenderFollowsRateVolumeAndPan) {
    const struct {
        const char* why;
        Bytes data;
        int32_t volume, pan, rate, flags;
        Bytes expected; // stereo frames, then silence
    } cases[] = {
        {"rate 1 copies the samples",
         {100, 150, 200},
         0x3FFF,
         0x8000,
         0x10000,
         MIXCH_IN_USE,
         {100, 100, 150, 150, 200, 200, 128, 128}},
        {"rate 1/2 plays each sample twice with interpolated middles",
         {100, 200},
         0x3FFF,
         0x8000,
         0x8000,
         MIXCH_IN_USE,
         {100, 100, 150, 150, 200, 200, 200, 200, 128, 128}},
        {"a one-byte sample interpolates with itself",
         {60},
         0x3FFF,
         0x8000,
         0x8000,
         MIXCH_IN_USE,
         {60, 60, 60, 60, 128, 128}},
        {"pan 0 is full left", {192}, 0x3FFF, 0, 0x10000, MIXCH_IN_USE, {192, 128}},
        {"pan 0xFFFF is full right", {192}, 0x3FFF, 0xFFFF, 0x10000, MIXCH_IN_USE, {128, 192}},
        {"half volume halves the swing", {192}, 0x1FFF, 0x8000, 0x10000, MIXCH_IN_USE, {160, 160}},
        {"double volume clips at both ends",
         {255, 0},
         0x7FFF,
         0x8000,
         0x10000,
         MIXCH_IN_USE,
         {255, 255, 0, 0}},
        {"a loop restarts at its beginning",
         {10, 20},
         0x3FFF,
         0x8000,
         0x10000,
         MIXCH_IN_USE | MIXCH_LOOP,
         {10, 10, 20, 20, 10, 10, 20, 20, 10, 10}},
    };
    for (const auto& c : cases) {
        // Without a reset the looping samples of one case would go on sounding in the next.
        mixReset();
        ASSERT_EQ(mixOpen(&device_), MIX_OK);
        ASSERT_GT(start(c.data, c.volume, c.pan, c.rate, c.flags), 0) << c.why;
        EXPECT_EQ(render(static_cast<uint32_t>(c.expected.size())), c.expected) << c.why;
    }
}

TEST_F(MixerTest, ChannelsAddUpAndClip) {
    const Bytes a{192, 64}, b{192, 64}, c{255, 255};
    start(a);
    start(b);
    EXPECT_EQ(render(4), (Bytes{255, 255, 0, 0})); // 64 + 64 is past the top
    // Both earlier samples ended exactly with the last render, which already freed their channels,
    // so only the two new ones are heard. Panned fully apart, they do not add up.
    start(a, 0x3FFF, 0);
    start(c, 0x3FFF, 0xFFFF);
    EXPECT_EQ(render(4), (Bytes{192, 255, 64, 255}));
}

TEST_F(MixerTest, MonoDeviceRendersOneWordPerFrame) {
    // Replaces the stereo device that SetUp opened.
    open(false);
    SoundCaps caps;
    ASSERT_EQ(mixGetCaps(device_, &caps), MIX_OK);
    EXPECT_EQ(caps.stereo, 0);
    EXPECT_EQ(caps.bits, 8);
    const Bytes data{192, 64};
    start(data, 0x3FFF, 0); // pan has no effect in mono
    EXPECT_EQ(render(3), (Bytes{192, 64, 128}));
}

TEST_F(MixerTest, HandlesAreSequenceNumbersAndTheSixteenthSampleFindsNoChannel) {
    const Bytes data{128};
    for (int32_t i = 1; i <= kMixChannels; ++i) EXPECT_EQ(start(data), i);
    EXPECT_EQ(start(data), MIX_NO_CHANNEL);
    EXPECT_EQ(mixActiveCount(device_), 15);
    EXPECT_EQ(mixSampleDone(device_, 4), 0);
    EXPECT_EQ(mixStopSample(device_, 4), MIX_OK);
    EXPECT_EQ(mixSampleDone(device_, 4), 1);
    // The refused start used up no number, so the next handle is 16, in the channel that sample 4
    // left.
    EXPECT_EQ(start(data), 16);
    EXPECT_EQ(mixStopSample(device_, 99), MIX_OK); // unknown handles are ignored
}

TEST_F(MixerTest, ControlsClampAndCheckTheirHandles) {
    const Bytes data{192};
    const int32_t s = start(data);
    EXPECT_EQ(mixSetVolume(device_, s, 0x9000), MIX_OK); // clamped to 0x7FFF
    EXPECT_EQ(mixSetPan(device_, s, -5), MIX_OK);        // clamped to 0: full left
    EXPECT_EQ(render(2), (Bytes{255, 128}));
    const int32_t t = start(data);
    // A step of 0 never reaches the end of the data, so this sample has to be stopped by hand
    // below. Sample s already ended in the render above, and stopping it again does nothing.
    EXPECT_EQ(mixSetRate(device_, t, -1), MIX_OK); // stands still on its first sample
    EXPECT_EQ(render(4), (Bytes{192, 192, 192, 192}));
    mixStopSample(device_, s);
    mixStopSample(device_, t);
    start(data, 0x12345678, 0x12345678); // as the setters would clamp them: 0x7FFF, full right
    EXPECT_EQ(render(2), (Bytes{128, 255}));
    EXPECT_EQ(mixSetVolume(device_, 99, 0), MIX_BAD_HANDLE);
    // The device handle is checked before the sample, so the answer is MIX_NOT_OPEN although s is
    // gone too.
    EXPECT_EQ(mixSetPan(device_ + 1, s, 0), MIX_NOT_OPEN);
    EXPECT_EQ(mixOpen(&device_), MIX_NOT_OPEN); // already open
}

std::vector<int32_t> gEvents;
int32_t gDevice = 0;
const Bytes kSecondChunk{120, 130};

// Event 0 asks for more data and is answered only the first time, judged by the length of gEvents.
// The second request goes unanswered, so the mixer frees the channel and then reports event 2.
void streamCallback(int32_t device, int32_t event, int32_t sample) {
    gEvents.push_back(event);
    if (event == 0 && gEvents.size() == 1) {
        EXPECT_EQ(mixContinueStream(device, sample, kSecondChunk.data(), 2), MIX_OK);
    }
    gDevice = device;
}

TEST_F(MixerTest, StreamContinuesFromTheCallbackThenFinishes) {
    gEvents.clear();
    const Bytes first{100, 110};
    const int32_t s = start(first, 0x3FFF, 0x8000, 0x10000, MIXCH_IN_USE, streamCallback);
    EXPECT_EQ(mixContinueStream(device_, s, first.data(), 2),
              MIX_CANNOT_QUEUE); // first still pending
    // The second chunk follows within the same buffer with no gap: two frames of each chunk, then
    // two of silence.
    EXPECT_EQ(render(12), (Bytes{100, 100, 110, 110, 120, 120, 130, 130, 128, 128, 128, 128}));
    EXPECT_EQ(gEvents, (std::vector<int32_t>{0, 0, 2}));
    EXPECT_EQ(gDevice, device_);
    EXPECT_EQ(mixSampleDone(device_, s), 1);
    EXPECT_EQ(mixContinueStream(device_, s, first.data(), 2), MIX_NO_CHANNEL);
}

// Frame k of a looping {50, 60, 70} at unit gain, in stereo.
Bytes loopFrames(uint32_t from, uint32_t count) {
    Bytes out;
    for (uint32_t k = from; k < from + count; ++k)
        out.insert(out.end(), 2, static_cast<uint8_t>(50 + 10 * (k % 3)));
    return out;
}

// Frames in a full ring: 9216 bytes at two bytes per stereo frame, so 4608.
constexpr uint32_t kRingFrames = (2048 + 7 * 1024) / 2;

TEST_F(MixerTest, ServiceKeepsEightBuffersOutstandingTheFirstOneLong) {
    const Bytes loop{50, 60, 70};
    start(loop, 0x3FFF, 0x8000, 0x10000, MIXCH_IN_USE | MIXCH_LOOP);
    ASSERT_EQ(mixService(), MIX_OK);
    ASSERT_EQ(mixService(), MIX_OK); // nothing played yet: nothing more to queue
    // Ten frames more than were queued, which come out as 20 bytes of 128. The loop still holds
    // its channel, so the counters run on and the refill is eight short buffers, 4096 frames.
    audioCapturePump(kRingFrames + 10);
    ASSERT_EQ(mixService(), MIX_OK); // eight short buffers follow
    audioCapturePump(4096);
    const Bytes wav = captured();
    Bytes expected = loopFrames(0, kRingFrames);
    expected.insert(expected.end(), 20, 128); // the ring ran dry between two services
    const Bytes more = loopFrames(kRingFrames, 4096);
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(wav, expected);
}

TEST_F(MixerTest, DrainedIdleDeviceStartsAgainWithALongBuffer) {
    const Bytes click{200}, loop{50, 60, 70};
    // One sample is enough to fill the whole ring: the service renders all eight buffers once it
    // has begun, even though the click ends in the first.
    start(click);
    ASSERT_EQ(mixService(), MIX_OK);
    audioCapturePump(kRingFrames);
    ASSERT_EQ(mixService(), MIX_OK); // all played, nothing in use: counters restart
    start(loop, 0x3FFF, 0x8000, 0x10000, MIXCH_IN_USE | MIXCH_LOOP);
    ASSERT_EQ(mixService(), MIX_OK);
    // With the long buffer first, 4608 frames sound and one is silent. Had the counters not
    // restarted, eight short buffers would run dry after 4096.
    audioCapturePump(kRingFrames + 1);
    const Bytes wav = captured();
    ASSERT_EQ(wav.size(), 4u * kRingFrames + 2);
    const Bytes second(wav.begin() + 2 * kRingFrames, wav.end());
    Bytes expected = loopFrames(0, kRingFrames);
    expected.insert(expected.end(), {128, 128});
    EXPECT_EQ(second, expected);
}

TEST_F(MixerTest, DeviceFailuresGiveTheirCodes) {
    const Bytes loop{50};
    start(loop, 0x3FFF, 0x8000, 0x10000, MIXCH_IN_USE | MIXCH_LOOP);
    waveOutInjectFault(WaveOutFault::Prepare);
    EXPECT_EQ(mixService(), MIX_PREPARE_ERROR);
    waveOutInjectFault(WaveOutFault::Write);
    EXPECT_EQ(mixService(), MIX_WRITE_ERROR);
    // A failed write leaves buffers prepared but unwritten, so the last case starts from a new
    // device.
    mixReset();
    ASSERT_EQ(mixOpen(&device_), MIX_OK);
    start(loop, 0x3FFF, 0x8000, 0x10000, MIXCH_IN_USE | MIXCH_LOOP);
    ASSERT_EQ(mixService(), MIX_OK);
    // 1024 frames are exactly the long first buffer. One header is then done, and the service has
    // something to unprepare.
    audioCapturePump(1024);
    waveOutInjectFault(WaveOutFault::Unprepare);
    EXPECT_EQ(mixService(), MIX_UNPREPARE_ERROR);
}

TEST_F(MixerTest, ErrorTextsByCode) {
    EXPECT_STREQ(mixErrorText(-1), "No sound channel available");
    EXPECT_STREQ(mixErrorText(3), "Sound system initialization error");
    EXPECT_STREQ(mixErrorText(8), "Error closing sound data");
    EXPECT_STREQ(mixErrorText(9), "Unknown error in sound system");
}

TEST_F(MixerTest, ClosedDeviceAnswersNotOpen) {
    // device_ keeps its old number, yet no call accepts it any more. The answer differs by
    // function: stopping reports a bad handle, and the count is simply 0.
    mixClose(device_);
    const Bytes data{128};
    EXPECT_EQ(start(data), MIX_NOT_OPEN);
    EXPECT_EQ(mixStopSample(device_, 1), MIX_BAD_HANDLE);
    EXPECT_EQ(mixService(), MIX_NOT_OPEN);
    EXPECT_EQ(mixActiveCount(device_), 0);
    SoundCaps caps;
    EXPECT_EQ(mixGetCaps(device_, &caps), MIX_CAPS_ERROR) << "no device to ask";
}

TEST_F(MixerTest, DeviceHandlesComeFromTheRandomNumbers) {
    // (seed x 1664525 x 32767 mod 2^32) mod 255 + 1
    const struct {
        uint32_t seed;
        int32_t handle;
    } cases[] = {{1, 174}, {0x12345679, 123}, {0xFFFFFFFF, 84}};
    for (const auto& c : cases) {
        mixReset();
        // Seeded right before opening, because mixOpen draws its handle from the next random
        // number. For seed 1 the wrapped product is 3001883123, which leaves 173 modulo 255, so
        // the handle is 174.
        fxRandomSeed(c.seed);
        ASSERT_EQ(mixOpen(&device_), MIX_OK);
        EXPECT_EQ(device_, c.handle) << c.seed;
    }
}

} // namespace
