/*
 * Plays samples through the DirectSound back end into an audio capture and compares the exact
 * bytes that come out. The fixture installs the capture, opens the back end and undoes both after
 * the test. A test starts samples, moves the device on with audioCapturePump, calls dsndService by
 * hand where refills or releases are due, and reads the result back through captured(). One pumped
 * frame is two bytes, since the output is 8-bit stereo and the samples are mono.
 */
#include "input_sound/snddsound.h"

#include "platform/audio/output.h"
#include "platform/audio/wavfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(DirectSoundCurve, VolumeAndPanComeFromTheAttenuationTable) {
    // A level reads entry 127 - level: 96 gives entry 31, the 178 that stands out from its
    // neighbours, and 63 gives entry 64, which is 500.
    const struct {
        int32_t level, volume;
    } volumes[] = {{127, 0},    {126, -5},    {96, -178}, {63, -500},
                   {0, -10000}, {-3, -10000}, {300, 0}};
    for (const auto& v : volumes) EXPECT_EQ(dsndVolume(v.level), v.volume) << v.level;

    const struct {
        int32_t pan, value;
    } pans[] = {
        {0x8000, 0},      {0x8100, 5},      {0x7F00, -5}, {0xFFFF, 10000},
        {0x0100, -10000}, {0, -10000}, // one step past the table's end on the left: its last entry
        {-7, -10000},     {0x12345, 10000},
    };
    for (const auto& p : pans) EXPECT_EQ(dsndPan(p.pan), p.value) << p.pan;
}

class DsndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config_.wavPath = ::testing::TempDir() +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        // The capture is in place before the device opens and is removed only after dsndReset. A
        // failed ASSERT here skips the test body, but TearDown still runs.
        audioSetCapture(&config_);
        ASSERT_EQ(dsndOpen(), 0);
    }
    void TearDown() override {
        dsndReset();
        audioSetCapture(nullptr);
    }
    Bytes captured() {
        // The device is closed before its file is read, so dsndStartSample returns 0 after this
        // call.
        dsndClose();
        WavData wav;
        EXPECT_TRUE(wavReadFile(config_.wavPath, &wav, nullptr));
        return wav.samples;
    }
    static SoundSample sample(const Bytes& data, int32_t flags = SAMPLE_VOLUME,
                              int32_t volume = 0x7FFF) {
        // Only the pointer is kept, so the Bytes must live until dsndStartSample has copied them.
        // The default volume 0x7FFF is level 127 after the shift by 8, which attenuates by 0 and
        // leaves the bytes unchanged.
        SoundSample s;
        s.data = data.data();
        s.length = static_cast<uint32_t>(data.size());
        s.flags = flags;
        s.volume = volume;
        return s;
    }
    AudioCaptureConfig config_;
};

TEST_F(DsndTest, FifteenChannelsThenNoneAndFinishedOnesAreReused) {
    const Bytes data{130, 130};
    const SoundSample s = sample(data);
    EXPECT_EQ(dsndFreeCount(), 15);
    for (int32_t h = 1; h <= 15; ++h) EXPECT_EQ(dsndStartSample(s), h);
    EXPECT_EQ(dsndStartSample(s), 0);
    EXPECT_EQ(dsndFreeCount(), 0);
    EXPECT_EQ(dsndSampleDone(3), 0);
    audioCapturePump(2); // every sample plays to its end
    EXPECT_EQ(dsndSampleDone(3), 1);
    EXPECT_EQ(dsndStartSample(s), 1); // finished buffers are released and reused
    // The start above released channel 1 alone, as its search ends at the first usable channel.
    // Channels 2..15 still hold finished buffers, which count as taken until the service frees
    // them.
    ASSERT_EQ(dsndService(), 0);      // releases the other finished ones
    EXPECT_EQ(dsndFreeCount(), 14);
}

TEST_F(DsndTest, BadHandlesAreRefused) {
    for (int32_t h : {0, -1, 16, 5}) {
        EXPECT_EQ(dsndStopSample(h), 5) << h;
        EXPECT_EQ(dsndSetVolume(h, 0), 5) << h;
        EXPECT_EQ(dsndSetPan(h, 0), 5) << h;
        EXPECT_EQ(dsndSetFrequency(h, 11025), 5) << h;
        EXPECT_EQ(dsndSampleDone(h), 1) << h;
        EXPECT_EQ(dsndContinueStream(h, nullptr, 0), 2) << h;
    }
    const Bytes empty;
    EXPECT_EQ(dsndStartSample(sample(empty)), 0);
}

TEST_F(DsndTest, LoopPlaysUntilStoppedAtItsFrequency) {
    const Bytes data{140, 150, 160};
    const SoundSample once = sample(data, SAMPLE_VOLUME | SAMPLE_LOOP); // no loop count: plays once
    ASSERT_EQ(dsndStartSample(once), 1);
    audioCapturePump(3);
    EXPECT_EQ(dsndSampleDone(1), 1);
    SoundSample loop = once;
    loop.loopCount = -1;
    const int32_t l = dsndStartSample(loop);
    audioCapturePump(3);
    ASSERT_EQ(dsndSetFrequency(l, 22050), 0); // double speed: every second byte
    // At two bytes per frame the cursor visits offsets 0, 2, 4 and 6, which wrap in the 3-byte
    // loop to 0, 2, 1 and 0: 140, 160, 150, 140.
    audioCapturePump(4);
    EXPECT_EQ(dsndSampleDone(l), 0);
    ASSERT_EQ(dsndStopSample(l), 0);
    audioCapturePump(1);
    EXPECT_EQ(captured(), (Bytes{140, 140, 150, 150, 160, 160,           // once
                                 140, 140, 150, 150, 160, 160,           // loop
                                 140, 140, 160, 160, 150, 150, 140, 140, // faster
                                 128, 128}));
}

int gAsked = 0;
const Bytes kChunk2(1024, 150);

void feed(int32_t, int32_t, int32_t sample) {
    // Only the first request is answered, so the stream then runs dry. The counter is shared by
    // the streaming tests, which set it to 0 before they start.
    if (gAsked++ == 0) {
        EXPECT_EQ(dsndContinueStream(sample, kChunk2.data(), 1024), 0);
    }
}

TEST_F(DsndTest, StreamAsksForTheNextChunkAndStopsWhenItRunsDry) {
    gAsked = 0;
    const Bytes chunk1(1024, 140);
    SoundSample s = sample(chunk1);
    s.callback = feed;
    const int32_t h = dsndStartSample(s);
    ASSERT_EQ(h, 1);
    dsndService(); // asks for the second chunk at once
    EXPECT_EQ(gAsked, 1);
    audioCapturePump(1024);
    // Play has reached the end offset 1024, so the queue drops from 2 to 1 and the end offset
    // wraps to 0, which the next call reads as 2048.
    dsndService();
    audioCapturePump(1024);
    dsndService(); // back at the first chunk with nothing new: stops
    EXPECT_EQ(dsndSampleDone(h), 1);
    audioCapturePump(1);
    Bytes expected(4098, 128);  // both chunks in stereo, then silence
    std::fill_n(expected.begin(), 2048, 140);
    std::fill_n(expected.begin() + 2048, 2048, 150);
    EXPECT_EQ(captured(), expected);
}

const Bytes kShortLast(100, 150);

void feedShort(int32_t, int32_t, int32_t sample) {
    if (gAsked++ == 0) {
        EXPECT_EQ(dsndContinueStream(sample, kShortLast.data(), 100), 0);
    }
}

TEST_F(DsndTest, AStreamEndingOnAShortChunkPlaysAllOfItsDataThenStops) {
    gAsked = 0;
    const Bytes chunk1(1024, 140);
    SoundSample s = sample(chunk1);
    s.callback = feedShort;
    const int32_t h = dsndStartSample(s);
    dsndService(); // the short chunk goes in behind the first
    audioCapturePump(1024);
    dsndService(); // the short chunk plays now
    audioCapturePump(50);
    dsndService();
    EXPECT_EQ(dsndSampleDone(h), 0) << "half of the short chunk's data is still to come";
    audioCapturePump(50);
    // The fill offset stands at 1024 + 100 = 1124. At 1074 the stream went on; at 1124 the last
    // queued chunk is used up and the channel stops.
    dsndService();
    EXPECT_EQ(dsndSampleDone(h), 1) << "stopped at the end of its data, not of the padding";
    audioCapturePump(1);
    Bytes expected(2048 + 200 + 2, 128);
    std::fill_n(expected.begin(), 2048, 140);
    std::fill_n(expected.begin() + 2048, 200, 150);
    EXPECT_EQ(captured(), expected);
}

TEST_F(DsndTest, ShortChunksArePaddedWithTheirLastByte) {
    const Bytes chunk1(4, 128), part{200, 210};
    SoundSample s = sample(chunk1);
    // A callback, even one that does nothing, makes this a streaming sample, without which
    // dsndContinueStream would return 2.
    s.callback = [](int32_t, int32_t, int32_t) {};
    const int32_t h = dsndStartSample(s);
    ASSERT_EQ(dsndContinueStream(h, part.data(), 2), 0);
    audioCapturePump(8);
    const Bytes wav = captured();
    ASSERT_EQ(wav.size(), 16u);
    EXPECT_EQ(Bytes(wav.begin() + 8, wav.end()), (Bytes{200, 200, 210, 210, 210, 210, 210, 210}));
}

TEST_F(DsndTest, CapsReportTheOutputFormat) {
    SoundCaps caps;
    ASSERT_EQ(dsndGetCaps(&caps), 0);
    EXPECT_EQ(caps.bits, 8);
    EXPECT_EQ(caps.stereo, 1);
    dsndClose();
    EXPECT_EQ(dsndGetCaps(&caps), 1);
}

} // namespace
