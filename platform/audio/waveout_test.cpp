/*
 * Tests the header queue against a mono capture output, where audioCapturePump stands in for the
 * device thread and one frame is one byte. Headers are prepared and written, frames are pumped,
 * and done flags are checked between pumps. The file is compared last, after closing the device.
 */
#include "platform/audio/output.h"
#include "platform/audio/waveout.h"
#include "platform/audio/wavfile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class WaveOutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config_.wavPath = ::testing::TempDir() +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        audioSetCapture(&config_);
        WaveFormat f;
        f.channels = 1;
        f.samplesPerSec = 11025;
        f.avgBytesPerSec = 11025;
        f.blockAlign = 1;
        f.bitsPerSample = 8;
        ASSERT_EQ(waveOutOpen(&wave_, WAVE_MAPPER, f, 0), MMSYSERR_NOERROR);
    }
    // The reset empties the queue, without which the close would be refused. wave_ is null if
    // captured() already closed it.
    void TearDown() override {
        if (wave_) {
            waveOutReset(wave_);
            waveOutClose(wave_);
        }
        audioSetCapture(nullptr);
    }
    // The close works only with an empty queue, so pump or reset until every header is done before
    // calling this.
    std::vector<uint8_t> captured() {
        waveOutClose(wave_);
        wave_ = nullptr;
        WavData wav;
        EXPECT_TRUE(wavReadFile(config_.wavPath, &wav, nullptr));
        return wav.samples;
    }
    // The header points into the vector's storage, so the vector must outlive playback and not be
    // resized meanwhile.
    void prepare(WaveHeader& h, std::vector<uint8_t>& data) {
        h.data = data.data();
        h.length = static_cast<uint32_t>(data.size());
        ASSERT_EQ(waveOutPrepareHeader(wave_, &h), MMSYSERR_NOERROR);
    }
    AudioCaptureConfig config_;
    WaveOut wave_ = nullptr;
};

TEST_F(WaveOutTest, BuffersPlayInOrderAndAreMarkedDoneWhenUsedUp) {
    std::vector<uint8_t> a{1, 2, 3}, b{4, 5};
    WaveHeader ha, hb;
    prepare(ha, a);
    prepare(hb, b);
    ASSERT_EQ(waveOutWrite(wave_, &ha), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(wave_, &hb), MMSYSERR_NOERROR);
    EXPECT_FALSE(ha.flags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(wave_, &ha), WAVERR_STILLPLAYING);

    // Two of the first buffer's three bytes. The next pump takes its last byte plus one of the
    // second, which finishes only the first header.
    audioCapturePump(2);
    EXPECT_FALSE(ha.flags & WHDR_DONE);
    audioCapturePump(2);
    EXPECT_TRUE(ha.flags & WHDR_DONE);
    EXPECT_FALSE(hb.flags & WHDR_DONE);
    audioCapturePump(3); // runs dry: silence after the last buffer
    EXPECT_TRUE(hb.flags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(wave_, &ha), MMSYSERR_NOERROR);
    EXPECT_FALSE(ha.flags & WHDR_PREPARED);
    EXPECT_EQ(captured(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 128, 128}));
}

TEST_F(WaveOutTest, ResetMarksQueuedBuffersDoneWithoutPlayingThem) {
    std::vector<uint8_t> a{1, 2, 3};
    WaveHeader h;
    prepare(h, a);
    waveOutWrite(wave_, &h);
    // A refused close leaves the device open and the handle valid, so the reset and the pump below
    // still work.
    EXPECT_EQ(waveOutClose(wave_), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutReset(wave_), MMSYSERR_NOERROR);
    EXPECT_TRUE(h.flags & WHDR_DONE);
    audioCapturePump(2);
    EXPECT_EQ(captured(), (std::vector<uint8_t>{128, 128}));
}

TEST_F(WaveOutTest, UnpreparedBuffersAndOtherFormatsAreRefused) {
    std::vector<uint8_t> a{1};
    WaveHeader h;
    h.data = a.data();
    h.length = 1;
    EXPECT_EQ(waveOutWrite(wave_, &h), WAVERR_UNPREPARED);
    // Consistent in itself, 2 bytes * 11025 = 22050, so it is refused for being 16-bit and not for
    // mismatched fields.
    WaveFormat f16;
    f16.channels = 1;
    f16.samplesPerSec = 11025;
    f16.avgBytesPerSec = 22050;
    f16.blockAlign = 2;
    f16.bitsPerSample = 16;
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, f16, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
}

} // namespace
