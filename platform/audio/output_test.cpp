#include "platform/audio/dsound.h"
#include "platform/audio/output.h"
#include "platform/audio/waveout.h"
#include "platform/audio/wavfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

WaveFormat pcm(uint16_t channels) {
    WaveFormat f;
    f.channels = channels;
    f.samplesPerSec = 11025;
    f.avgBytesPerSec = 11025u * channels;
    f.blockAlign = channels;
    f.bitsPerSample = 8;
    return f;
}

TEST(AudioOutput, WithoutADeviceEveryOpenFailsCleanly) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(AudioOutput::open(2, [](uint8_t*, uint32_t) {}), nullptr);
    WaveOut wave = nullptr;
    EXPECT_EQ(waveOutOpen(&wave, WAVE_MAPPER, pcm(2), 0), MMSYSERR_NODRIVER);
    EXPECT_EQ(wave, nullptr);
    DirectSound* ds = nullptr;
    EXPECT_EQ(DirectSoundCreate(&ds), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// The tests run with SDL's dummy driver: a real device that plays nowhere.
TEST(AudioOutput, OpensAndRunsOnTheDummyDriver) {
    auto out = AudioOutput::open(2, [](uint8_t* o, uint32_t n) { std::fill_n(o, n, 128); });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->channels(), 2);
    out->start();
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_.wavPath = ::testing::TempDir() +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        audioSetCapture(&config_);
    }
    void TearDown() override { audioSetCapture(nullptr); }
    WavData captured() {
        WavData wav;
        std::string error;
        EXPECT_TRUE(wavReadFile(config_.wavPath, &wav, &error)) << error;
        return wav;
    }
    AudioCaptureConfig config_;
};

TEST_F(CaptureTest, PumpedFramesLandInTheWavFileAndPausedOutputIsSilent) {
    {
        uint8_t next = 0;
        auto out = AudioOutput::open(2, [&](uint8_t* o, uint32_t n) {
            for (uint32_t i = 0; i < n; ++i) o[i] = next++;
        });
        ASSERT_NE(out, nullptr);
        audioCapturePump(2);  // not started yet
        out->start();
        audioCapturePump(3);
    }
    const WavData wav = captured();
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 11025u);
    EXPECT_EQ(wav.samples, (std::vector<uint8_t>{128, 128, 128, 128, 0, 1, 2, 3, 4, 5}));
}

TEST_F(CaptureTest, MonoOnlyDeviceRefusesStereo) {
    config_.stereo = false;
    audioSetCapture(&config_);
    EXPECT_EQ(AudioOutput::open(2, [](uint8_t*, uint32_t) {}), nullptr);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, pcm(2), WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, pcm(1), WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
}

}  // namespace
