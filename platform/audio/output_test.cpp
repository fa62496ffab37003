/*
 * Checks the output layer on both of its paths. The AudioOutput tests leave capture mode off and
 * open an SDL device, whose own thread pulls samples while the test thread calls the wave and
 * DirectSound functions. The CaptureTest cases switch to a WAV file, pump frames by hand and
 * compare exact bytes. Those bytes may be read only after the output is destroyed, which is when
 * the header gets its final sizes.
 */
#include "platform/audio/dsound.h"
#include "platform/audio/output.h"
#include "platform/audio/waveout.h"
#include "platform/audio/wavfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

WaveFormat pcm(uint16_t channels) { return wavePcm8(11025, channels); }

TEST(AudioOutput, WithoutADeviceEveryOpenFailsCleanly) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the string getenv returned; afterwards the old pointer
    // serves only as a was-it-set flag.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(AudioOutput::open(2, [](uint8_t*, uint32_t) {}), nullptr);
    WaveOut wave = nullptr;
    // The handle stays null because waveOutOpen stores it only after the output has opened.
    EXPECT_EQ(waveOutOpen(&wave, WAVE_MAPPER, pcm(2), 0), MMSYSERR_NODRIVER);
    EXPECT_EQ(wave, nullptr);
    DirectSound* ds = nullptr;
    EXPECT_EQ(DirectSoundCreate(&ds), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    // The variable is read again at each open, so later tests in this process need the earlier
    // setting back, including its absence.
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

// The device thread mixes while this thread drives the buffers: run under
// ThreadSanitizer this shows the two share nothing unguarded.
TEST(AudioOutput, DirectSoundBuffersAreDrivenWhileTheDeviceThreadMixes) {
    DirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(&ds), DS_OK);
    DsBufferDesc primaryDesc;
    primaryDesc.flags = DSBCAPS_PRIMARYBUFFER;
    DirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(primaryDesc, &primary), DS_OK);
    ASSERT_EQ(primary->Play(DSBPLAY_LOOPING), DS_OK);
    const WaveFormat mono = pcm(1);
    DsBufferDesc desc;
    desc.bufferBytes = 512;
    desc.format = &mono;
    // All settings stay in range to the last pass, i = 199: volume -199, pan 199, frequency 11025
    // + 50*199 = 20975.
    for (int i = 0; i < 200; ++i) {
        DirectSoundBuffer* b = nullptr;
        ASSERT_EQ(ds->CreateSoundBuffer(desc, &b), DS_OK);
        uint8_t *p1, *p2;
        uint32_t n1, n2, play, write, status;
        // Starting at 100, 512 bytes run past the end of the 512-byte buffer, so both parts are
        // used: 412 bytes, then 100.
        ASSERT_EQ(b->Lock(100, 512, &p1, &n1, &p2, &n2), DS_OK);
        std::fill_n(p1, n1, static_cast<uint8_t>(i));
        std::fill_n(p2, n2, static_cast<uint8_t>(i));
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
        b->Play(DSBPLAY_LOOPING);
        b->SetVolume(-i);
        b->SetPan(i);
        b->SetFrequency(11025 + 50 * static_cast<uint32_t>(i));
        b->GetCurrentPosition(&play, &write);
        b->GetStatus(&status);
        // Odd passes free a looping buffer while the device may be mixing it; the even ones are
        // left playing for ds->Release to free.
        if (i % 2) b->Release();
    }
    ds->Release();
}

TEST(AudioOutput, WaveBuffersAreQueuedWhileTheDeviceThreadPlays) {
    WaveOut wave = nullptr;
    ASSERT_EQ(waveOutOpen(&wave, WAVE_MAPPER, pcm(2), 0), MMSYSERR_NOERROR);
    std::vector<uint8_t> data(256, 140);
    WaveHeader headers[8];
    for (int round = 0; round < 20; ++round) {
        for (WaveHeader& h : headers) {
            // The device thread clears this flag when it has used up the header; until then the
            // header must not be altered. In the first round no header is queued, so all eight get
            // written at least once.
            if (h.flags & WHDR_INQUEUE) continue;
            waveOutUnprepareHeader(wave, &h);
            h.data = data.data();
            h.length = static_cast<uint32_t>(data.size());
            ASSERT_EQ(waveOutPrepareHeader(wave, &h), MMSYSERR_NOERROR);
            ASSERT_EQ(waveOutWrite(wave, &h), MMSYSERR_NOERROR);
        }
    }
    // Close refuses while headers are queued, so the reset comes first. It also makes the DONE
    // check below independent of how much was actually played.
    ASSERT_EQ(waveOutReset(wave), MMSYSERR_NOERROR);
    for (WaveHeader& h : headers) EXPECT_TRUE(h.flags & WHDR_DONE);
    EXPECT_EQ(waveOutClose(wave), MMSYSERR_NOERROR);
}

class CaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config_.wavPath = ::testing::TempDir() +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        audioSetCapture(&config_);
    }
    void TearDown() override { audioSetCapture(nullptr); }
    // Does not close anything itself: the caller must have destroyed the output before, or the
    // header still says zero data bytes.
    WavData captured() {
        WavData wav;
        std::string error;
        EXPECT_TRUE(wavReadFile(config_.wavPath, &wav, &error)) << error;
        return wav;
    }
    AudioCaptureConfig config_;
};

// The inner block destroys the output before the file is read. Two paused frames give four bytes
// of 128 without calling the render function, so its counter still starts at 0 for the three
// frames after start.
TEST_F(CaptureTest, PumpedFramesLandInTheWavFileAndPausedOutputIsSilent) {
    {
        uint8_t next = 0;
        auto out = AudioOutput::open(2, [&](uint8_t* o, uint32_t n) {
            for (uint32_t i = 0; i < n; ++i) o[i] = next++;
        });
        ASSERT_NE(out, nullptr);
        audioCapturePump(2); // not started yet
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
    // Set again because audioSetCapture keeps its own copy; changing config_ alone has no effect.
    audioSetCapture(&config_);
    EXPECT_EQ(AudioOutput::open(2, [](uint8_t*, uint32_t) {}), nullptr);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, pcm(2), WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, pcm(1), WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
}

} // namespace
