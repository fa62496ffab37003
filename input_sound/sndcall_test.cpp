/*
 * Tests the sound call layer on both back ends by comparing the actual output bytes with
 * worked-out values. The fixture points audio at a capture WAV file, and init picks a back end and
 * opens the driver on it. Samples then start through the handle, and their sound comes out either
 * through the service routine, a capture pump and the file, or straight from mixRender. Output is
 * 8-bit stereo, left byte first, with 128 as silence.
 */
#include "input_sound/sndcall.h"

#include "input_sound/snddsound.h"
#include "input_sound/sndmixer.h"
#include "platform/audio/output.h"
#include "platform/audio/wavfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Last mode handed to the store; -1 is no real mode, so it means the store was not called.
SoundBackEnd gStored = -1;
void storeBackEnd(SoundBackEnd mode) {
    gStored = mode;
}

class SoundCallTest : public ::testing::Test {
  protected:
    // The reset has to come first because it also drops the store. The test's name in the path
    // gives each test its own file.
    void SetUp() override {
        sosReset();
        gStored = -1;
        sosSetBackEndStore(storeBackEnd);
        config_.wavPath = ::testing::TempDir() +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        audioSetCapture(&config_);
    }
    // Closes the back end while the capture is still set, then withdraws the capture before
    // config_ dies with the fixture.
    void TearDown() override {
        sosReset();
        audioSetCapture(nullptr);
    }
    int32_t init(SoundBackEnd mode) {
        sndSetBackEnd(mode);
        return sosInitDriver(&driver_, &handle_);
    }
    // Shuts the driver before reading the file, so another init is needed before any further
    // sample.
    Bytes captured() {
        sosUninitDriver(handle_, 0, 0);
        WavData wav;
        EXPECT_TRUE(wavReadFile(config_.wavPath, &wav, nullptr));
        return wav.samples;
    }
    // The sample only points into data, so the caller's vector must outlive its playing.
    static SoundSample sample(const Bytes& data, int32_t volume, int32_t pan) {
        SoundSample s;
        s.data = data.data();
        s.length = static_cast<uint32_t>(data.size());
        s.flags = SAMPLE_VOLUME | SAMPLE_PAN;
        s.volume = volume;
        s.pan = pan;
        return s;
    }
    AudioCaptureConfig config_;
    SoundDriver driver_;
    int32_t handle_ = 0;
};

// Three one-shot samples: centre at the default volume, full left, and full
// right at full volume. Each back end mixes them by its own curve: the mixer
// linearly (0x3FFF is unit gain, 0x7FFF double), DirectSound through the
// attenuation table (0x3FFF is -5 dB, gain 144/256; 0x7FFF is 0 dB).
TEST_F(SoundCallTest, FixedSamplesPlayToTheExpectedBytesOnBothBackEnds) {
    const Bytes centre{192, 64, 160, 128}, left{144, 112, 128, 255}, right{130, 126, 128, 128};
    const struct {
        SoundBackEnd mode;
        Bytes expected; // left, right per frame
    } cases[] = {
        {1, {208, 196, 48, 60, 160, 160, 255, 128}},
        {0, {173, 166, 83, 90, 146, 146, 199, 128}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(init(c.mode), 0);
        ASSERT_EQ(sndGetBackEnd(), c.mode);
        for (const SoundSample& s : {sample(centre, 0x3FFF, 0x8000), sample(left, 0x3FFF, 0),
                                     sample(right, 0x7FFF, 0xFFFF)})
            ASSERT_GT(sosStartSample(handle_, s), 0);
        ASSERT_EQ(driver_.service(), 0);
        audioCapturePump(1024);
        // In the mixer's first frame, centre adds 64 to both sides, left adds 16 and right adds 2
        // doubled: 128+64+16 = 208 and 128+64+4 = 196. DirectSound scales by 144/256 instead:
        // 128+36+9 = 173 and 128+36+2 = 166. The rest of the 1024 frames is silence.
        Bytes expected = c.expected;
        expected.resize(2048, 128);
        EXPECT_EQ(captured(), expected) << "back end " << c.mode;
    }
}

TEST_F(SoundCallTest, WithoutDirectSoundTheMixerTakesOverForTheRun) {
    config_.directSound = false;
    audioSetCapture(&config_);
    ASSERT_EQ(init(0), 0);
    EXPECT_EQ(sndGetBackEnd(), 2);
    EXPECT_EQ(gStored, 2);
    EXPECT_EQ(driver_.service, &mixService);
    EXPECT_EQ(driver_.reserved[0], 0);
    EXPECT_EQ(sosChannelCount(handle_), 0);
    EXPECT_STREQ(sosErrorText(3), "Sound system initialization error");
}

TEST_F(SoundCallTest, DirectSoundModeCountsFreeChannelsAndHasNoTexts) {
    ASSERT_EQ(init(0), 0);
    EXPECT_EQ(driver_.service, &dsndService);
    EXPECT_EQ(gStored, -1);
    EXPECT_EQ(sosChannelCount(handle_), 15);
    EXPECT_EQ(sosErrorText(3), nullptr);
    SoundCaps caps;
    EXPECT_EQ(sosGetCaps(handle_, &caps), 0);
    EXPECT_EQ(caps.stereo, 1);
}

TEST_F(SoundCallTest, WithoutAnyAudioDeviceTheDriverFailsCleanly) {
    audioSetCapture(nullptr);
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards old only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    for (SoundBackEnd mode : {0, 1}) {
        // Mode 0 falls back to the mixer, which fails as well, so both modes end in the mixer's
        // error.
        EXPECT_EQ(init(mode), MIX_INIT_ERROR) << mode;
        EXPECT_NE(sndGetBackEnd(), 0);
        EXPECT_EQ(sosStartSample(handle_, SoundSample{}), MIX_NOT_OPEN);
        EXPECT_EQ(sosUninitDriver(handle_, 0, 0), 0);
    }
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SoundCallTest, SampleFieldsWithoutTheirFlagsTakeTheDefaults) {
    ASSERT_EQ(init(1), 0);
    const Bytes data{100, 200};
    SoundSample s;
    s.data = data.data();
    s.length = 2;
    s.volume = 0;     // ignored: 0x3FFF
    s.pan = 0;        // ignored: centre
    s.rate = 0x8000;  // ignored: 0x10000
    s.loopCount = -1; // no loop flag: plays once
    ASSERT_GT(sosStartSample(handle_, s), 0);
    // Six bytes are three stereo frames, one more than the sample has, so the last shows silence
    // after its end. Had the volume of 0 counted, every byte would be 128.
    Bytes out(6);
    mixRender(out.data(), 6);
    EXPECT_EQ(out, (Bytes{100, 100, 200, 200, 128, 128}));
}

// Looping needs both the flag and a nonzero count; either alone plays the two bytes once.
TEST_F(SoundCallTest, AMixerSampleLoopsWithTheLoopFlagAndALoopCount) {
    ASSERT_EQ(init(1), 0);
    const Bytes data{100, 200};
    const struct {
        int32_t flags, loopCount;
        Bytes expected;
    } cases[] = {
        {SAMPLE_LOOP, -1, {100, 100, 200, 200, 100, 100}},
        {SAMPLE_LOOP, 0, {100, 100, 200, 200, 128, 128}},
        {0, -1, {100, 100, 200, 200, 128, 128}},
    };
    for (const auto& c : cases) {
        SoundSample s;
        s.data = data.data();
        s.length = 2;
        s.flags = c.flags;
        s.loopCount = c.loopCount;
        const int32_t h = sosStartSample(handle_, s);
        ASSERT_GT(h, 0);
        Bytes out(6);
        mixRender(out.data(), 6);
        EXPECT_EQ(out, c.expected) << c.flags << " " << c.loopCount;
        // The endless case would otherwise sound on into the next case's mix.
        sosStopSample(handle_, h);
    }
}

TEST_F(SoundCallTest, ControlsReachTheMixer) {
    ASSERT_EQ(init(1), 0);
    const Bytes data{192, 192};
    const int32_t h = sosStartSample(handle_, sample(data, 0x3FFF, 0x8000));
    sosSetVolume(handle_, h, 0x1FFF);
    sosSetPan(handle_, h, 0xFFFF);
    sosSetRate(handle_, h, 0x20000);
    Bytes out(4);
    mixRender(out.data(), 4);
    // 192 is 64 above silence; half gain leaves 32, all on the right, giving 128 and 160. Double
    // rate steps over the second byte, so the sample is over after one frame.
    EXPECT_EQ(out, (Bytes{128, 160, 128, 128}));
    EXPECT_EQ(sosSampleDone(handle_, h), 1);
    EXPECT_EQ(sosStopSample(handle_, h), 0);
}

TEST_F(SoundCallTest, EmptyEntriesAcceptAnyArguments) {
    sosNullStub();
    sosNullStub(1, "text", 2);
    EXPECT_EQ(sosNullStubZero("", 0), 0);
}

} // namespace
