/*
 * Drives the mixer end to end through capture mode, where nothing plays in the background and
 * audioCapturePump renders on the test's own thread, so every output byte is predictable. The
 * fixture opens the object, sets a stereo primary buffer and starts it; tests then fill secondary
 * buffers through Lock and Unlock, play them and pump a few frames. Reading the result closes the
 * device first, because the WAV header gets its sizes only then. The gain curve is checked
 * separately, without a device.
 */
#include "platform/audio/dsound.h"
#include "platform/audio/output.h"
#include "platform/audio/wavfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The expected gain is 256 * 10^(h/2000), rounded to nearest: -500 gives 143.96, so 144, and -2000
// gives 25.6, so 26. Values above 0 stay at full gain, and -10000 and below come out as 0.
TEST(DirectSoundGain, FollowsTheDecibelCurve) {
    const struct {
        int32_t hundredthsDb, gain;
    } cases[] = {{0, 256},    {-600, 128}, {-500, 144}, {-2000, 26},
                 {-10000, 0}, {100, 256},  {-20000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(dsGainFromAttenuation(c.hundredthsDb), c.gain) << c.hundredthsDb;
}

class DirectSoundTest : public ::testing::Test {
  protected:
    // Capture must be on before DirectSoundCreate, since an output picks file or sound card when
    // it opens. Naming the file after the test keeps tests from overwriting each other's output.
    void SetUp() override {
        config_.wavPath = ::testing::TempDir() +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        audioSetCapture(&config_);
        ASSERT_EQ(DirectSoundCreate(&ds_), DS_OK);
        DsBufferDesc primary;
        primary.flags = DSBCAPS_PRIMARYBUFFER;
        ASSERT_EQ(ds_->CreateSoundBuffer(primary, &primary_), DS_OK);
        WaveFormat f;
        f.channels = 2;
        f.samplesPerSec = 11025;
        f.avgBytesPerSec = 22050;
        f.blockAlign = 2;
        f.bitsPerSample = 8;
        ASSERT_EQ(primary_->SetFormat(f), DS_OK);
        ASSERT_EQ(primary_->Play(DSBPLAY_LOOPING), DS_OK);
    }
    void TearDown() override {
        // Null once captured() has released the object, so it is not released twice.
        if (ds_) ds_->Release();
        audioSetCapture(nullptr);
    }
    DirectSoundBuffer* buffer(const std::vector<uint8_t>& data) {
        mono_.channels = 1;
        mono_.samplesPerSec = 11025;
        mono_.avgBytesPerSec = 11025;
        mono_.blockAlign = 1;
        mono_.bitsPerSample = 8;
        DsBufferDesc desc;
        desc.flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
        desc.bufferBytes = static_cast<uint32_t>(data.size());
        desc.format = &mono_;
        DirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds_->CreateSoundBuffer(desc, &b), DS_OK);
        uint8_t *p1, *p2;
        uint32_t n1, n2;
        // A lock of the whole buffer from offset 0 cannot wrap, so the first part holds all the
        // data and only it is filled.
        EXPECT_EQ(b->Lock(0, desc.bufferBytes, &p1, &n1, &p2, &n2), DS_OK);
        std::memcpy(p1, data.data(), n1);
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
        return b;
    }
    // Ends the test's use of the device: the release also frees every buffer, so positions and
    // status must be read before this call.
    std::vector<uint8_t> captured() {
        ds_->Release();
        ds_ = nullptr;
        WavData wav;
        EXPECT_TRUE(wavReadFile(config_.wavPath, &wav, nullptr));
        return wav.samples;
    }
    AudioCaptureConfig config_;
    WaveFormat mono_;
    DirectSound* ds_ = nullptr;
    DirectSoundBuffer* primary_ = nullptr;
};

// The second frame mirrors the first: left is -64*128 - 10*256 = -10752, or -42, giving 86; right
// is -9472, or -37, giving 91. The third frame lies past both buffers' ends and is silence, 128.
TEST_F(DirectSoundTest, PlayingBuffersAreMixedWithTheirVolumeAndPan) {
    DirectSoundBuffer* a = buffer({192, 64});  // +64, -64
    DirectSoundBuffer* b = buffer({138, 118}); // +10, -10
    a->SetVolume(-600);                        // gain 128 on both sides
    b->SetPan(-600);                           // right side at gain 128
    a->Play(0);
    b->Play(0);
    audioCapturePump(3);
    uint32_t status = 1;
    a->GetStatus(&status);
    EXPECT_EQ(status, 0u); // a one-shot buffer stops at its end
    // left: 64*128 + 10*256 = 10752 -> 42; right: 64*128 + 10*128 = 9472 -> 37
    EXPECT_EQ(captured(), (std::vector<uint8_t>{170, 165, 86, 91, 128, 128}));
}

// 22050 over the 11025 output rate is a step of 2 bytes, so four frames read indices 0, 2, 4 mod 3
// = 1 and 6 mod 3 = 0. Each mono sample appears twice, once per channel.
TEST_F(DirectSoundTest, FrequencyStepsThroughTheBufferAndLoopingWraps) {
    DirectSoundBuffer* a = buffer({130, 140, 150});
    a->SetFrequency(22050); // every second byte
    a->Play(DSBPLAY_LOOPING);
    audioCapturePump(4);
    uint32_t play = 0, write = 0;
    ASSERT_EQ(a->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 2u); // 8 bytes on from 0, wrapping at 3
    EXPECT_EQ(write, (play + 2) % 3);
    EXPECT_EQ(captured(), (std::vector<uint8_t>{130, 130, 150, 150, 140, 140, 130, 130}));
}

TEST_F(DirectSoundTest, LockAcrossTheEndWrapsToTheStart) {
    DirectSoundBuffer* a = buffer({1, 2, 3, 4});
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    // Three bytes from offset 3 of a 4-byte buffer split into index 3, then indices 0 and 1. Index
    // 2 is outside the lock and must still play as 3 afterwards.
    ASSERT_EQ(a->Lock(3, 3, &p1, &n1, &p2, &n2), DS_OK);
    ASSERT_EQ(n1, 1u);
    ASSERT_EQ(n2, 2u);
    EXPECT_EQ(p1[0], 4);
    EXPECT_EQ(p2[0], 1);
    p1[0] = 9;
    p2[0] = 7;
    p2[1] = 8;
    ASSERT_EQ(a->Unlock(p1, n1, p2, n2), DS_OK);
    a->Play(0);
    audioCapturePump(4);
    EXPECT_EQ(captured(), (std::vector<uint8_t>{7, 7, 8, 8, 3, 3, 9, 9}));
    EXPECT_EQ(DirectSoundCreate(nullptr), DSERR_INVALIDPARAM);
}

// Each value lies one step outside its range, and the lock asks for 2 bytes of a 1-byte buffer.
TEST_F(DirectSoundTest, OutOfRangeControlsAreRefused) {
    DirectSoundBuffer* a = buffer({128});
    EXPECT_EQ(a->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(a->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(a->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(a->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(a->SetFrequency(100001), DSERR_INVALIDPARAM);
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(a->Lock(0, 2, &p1, &n1, &p2, &n2), DSERR_INVALIDPARAM);
}

} // namespace
