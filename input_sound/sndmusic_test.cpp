// The music stream on the capture device: the buffers fed, played and
// continued in turn, the last short one, a rewind, and the stream stopped.
#include "input_sound/sndmusic.h"

#include "input_sound/sndcall.h"
#include "platform/audio/output.h"
#include "platform/audio/wavfile.h"
#include "support/hometree_testing.h"
#include "support/lib.h"
#include "support/fgmem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class MusicStream : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        memReset();
        ASSERT_EQ(libInit(), 0);
        sosReset();
        config_.wavPath = ::testing::TempDir() +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        audioSetCapture(&config_);
    }
    void TearDown() override {
        musicClose();
        sosReset();
        audioSetCapture(nullptr);
        HomeTree::TearDown();
    }
    void open(SoundBackEnd mode) {
        sndSetBackEnd(mode);
        ASSERT_EQ(sosInitDriver(&driver_, &handle_), 0);
        ASSERT_TRUE(musicOpen(handle_, 0x3FFF)); // unit gain on the mixer
    }
    // The game's tick: the back end served, then a feeding step, then some
    // of the output played. The number of ticks until the music stops.
    int playOut() {
        int ticks = 0;
        while (musicPlaying() && ticks < 1000) {
            driver_.service();
            musicFeed();
            audioCapturePump(512);
            ++ticks;
        }
        for (int i = 0; i < 20; ++i) { // the rest of what was queued
            driver_.service();
            audioCapturePump(512);
        }
        return ticks;
    }
    // The left channel of what was heard, in runs of equal bytes, silence left out.
    std::vector<std::pair<uint8_t, size_t>> heardRuns() {
        sosUninitDriver(handle_, 0, 0);
        WavData wav;
        EXPECT_TRUE(wavReadFile(config_.wavPath, &wav, nullptr));
        std::vector<std::pair<uint8_t, size_t>> runs;
        for (size_t i = 0; i < wav.samples.size(); i += 2) {
            const uint8_t v = wav.samples[i];
            if (v == 128) continue;
            if (!runs.empty() && runs.back().first == v) {
                ++runs.back().second;
            } else {
                runs.push_back({v, 1});
            }
        }
        return runs;
    }
    AudioCaptureConfig config_;
    SoundDriver driver_;
    int32_t handle_ = 0;
};

// Three buffers' worth, each its own level: 4096, 4096 and a last 100.
std::string music() { return std::string(4096, '\x40') + std::string(4096, '\xC0') + std::string(100, '\x60'); }

TEST_F(MusicStream, EveryBufferPlaysOnceInTurnOnBothBackEnds) {
    put("c/SOUND/intro.raw", music());
    const std::vector<std::pair<uint8_t, size_t>> whole = {{0x40, 4096}, {0xC0, 4096}, {0x60, 100}};
    for (SoundBackEnd mode : {1, 0}) {
        open(mode);
        musicFeed();
        musicFeed(); // both buffers full, as the credits prepare them
        EXPECT_FALSE(musicPlaying()) << "nothing plays before the start";
        musicStart();
        EXPECT_TRUE(musicPlaying());
        EXPECT_GT(playOut(), 3);
        EXPECT_FALSE(musicPlaying());
        const auto runs = heardRuns();
        if (mode == 1) {
            EXPECT_EQ(runs, whole) << "the mixer plays each buffer's bytes, the short one to its end";
        } else {
            // DirectSound attenuates (-5 dB) and plays whole chunks of the
            // first buffer's size: each level once, in order, below and
            // above the middle as written.
            ASSERT_EQ(runs.size(), 3u);
            EXPECT_EQ(runs[0].second, 4096u);
            EXPECT_LT(runs[0].first, 128);
            EXPECT_GT(runs[1].first, 128);
            EXPECT_LT(runs[2].first, 128);
            EXPECT_GT(runs[2].first, runs[0].first);
        }
        musicClose();
        sosReset();
    }
}

TEST_F(MusicStream, AStartBeforeAnyBufferIsFullWaitsForTheFeedAndARewindPlaysItAllAgain) {
    put("c/SOUND/intro.raw", music());
    open(1);
    musicStart();
    EXPECT_TRUE(musicStarted());
    EXPECT_FALSE(musicPlaying());
    playOut(); // not playing yet: nothing happens
    musicFeed();
    EXPECT_TRUE(musicPlaying()) << "the first full buffer starts at the feed";
    playOut();
    musicRewind();
    EXPECT_FALSE(musicStarted());
    EXPECT_FALSE(musicPlaying());
    musicFeed();
    musicStart();
    playOut();
    const std::vector<std::pair<uint8_t, size_t>> twice = {{0x40, 4096}, {0xC0, 4096}, {0x60, 100},
                                                           {0x40, 4096}, {0xC0, 4096}, {0x60, 100}};
    EXPECT_EQ(heardRuns(), twice);
}

TEST_F(MusicStream, ARewindOrACloseStopsTheBufferPlaying) {
    put("c/SOUND/intro.raw", music());
    for (bool close : {false, true}) {
        open(1);
        musicFeed();
        musicStart();
        EXPECT_EQ(sosChannelCount(handle_), 1);
        if (close) {
            musicClose();
            EXPECT_FALSE(musicIsOpen());
        } else {
            musicRewind();
            EXPECT_TRUE(musicIsOpen());
        }
        EXPECT_EQ(sosChannelCount(handle_), 0) << close;
        EXPECT_FALSE(musicPlaying());
        musicClose();
        sosReset();
    }
}

TEST_F(MusicStream, AMissingOrEmptyFileOpensNoMusic) {
    sndSetBackEnd(1);
    ASSERT_EQ(sosInitDriver(&driver_, &handle_), 0);
    EXPECT_FALSE(musicOpen(handle_, 0x3FFF));
    put("c/SOUND/intro.raw", "");
    EXPECT_FALSE(musicOpen(handle_, 0x3FFF));
    EXPECT_FALSE(musicIsOpen());
    musicFeed();
    musicStart();
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(sosChannelCount(handle_), 0);
}

} // namespace
