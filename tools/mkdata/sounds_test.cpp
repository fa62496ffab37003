/*
 * Runs mkdataSounds into a fresh temporary folder for each test and checks the files both as raw
 * bytes and through the game's own sound code. The byte tests read the files straight from SOUND
 * and look at loop seams, pitch, loudness and centring. The other tests first call playHere, which
 * makes the generated tree the current drive and sends the mixer's output to a capture file. The
 * music test then pumps that mixer by hand and compares the captured file with the bytes that went
 * in.
 */
#include "tools/mkdata/mkdata.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "input_sound/sndcall.h"
#include "input_sound/sndmgr.h"
#include "input_sound/sndmusic.h"
#include "platform/audio/output.h"
#include "platform/audio/wavfile.h"
#include "platform/fs/dosfs.h"
#include "sim/options.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class MkdataSounds : public testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/mkdata-sounds-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        top = tmpl;
        MkdataPaths paths{top.string(), ""};
        ASSERT_EQ(mkdataSounds(paths, stderr), 0);
    }
    void TearDown() override {
        sndReset();
        sosReset();
        // The audio side was given the address of the fixture's own capture member, so it has to
        // let go before the fixture is destroyed.
        audioSetCapture(nullptr);
        fileReset();
        libReset();
        osReset();
        fsReset();
        optReset();
        errClear();
        fs::remove_all(top);
    }
    // The generated tree as the home, and the mixer on the capture device.
    void playHere() {
        // The assertions here return only from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test itself.
        fsMapDrive(2, top.string());
        ASSERT_TRUE(fsSetCurrentDrive(2));
        ASSERT_EQ(libInit(), 0);
        capture.wavPath = (top / "capture.wav").string();
        audioSetCapture(&capture);
        sndSetBackEnd(1);
    }
    // A missing file reads as an empty vector, which is why the tests check the size before using
    // the bytes.
    Bytes sound(const std::string& name) const {
        std::ifstream in(top / "SOUND" / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path top;
    AudioCaptureConfig capture;
};

// The lag (in lo..hi) where the signal best matches itself.
int strongestPeriod(const Bytes& s, int lo, int hi) {
    int best = lo;
    double bestScore = -1e300;
    for (int lag = lo; lag <= hi; ++lag) {
        double score = 0;
        for (size_t i = 0; i + static_cast<size_t>(lag) < s.size(); ++i)
            score += (s[i] - 128.0) * (s[i + static_cast<size_t>(lag)] - 128.0);
        // Longer lags have fewer pairs to add up, so the sum is averaged to make lags comparable.
        score /= static_cast<double>(s.size() - static_cast<size_t>(lag));
        // Strictly greater, so the shortest lag wins a tie.
        if (score > bestScore) {
            bestScore = score, best = lag;
        }
    }
    return best;
}

TEST_F(MkdataSounds, LoopsAreSeamlessAndTheEngineSoundsAtItsPitch) {
    for (const char* loop : {kSndEngineFile, kSndSkidFile}) {
        const Bytes s = sound(loop);
        ASSERT_GT(s.size(), 1000u) << loop;
        // The step across the seam is no bigger than the steps inside.
        int biggest = 0;
        for (size_t i = 1; i < s.size(); ++i) biggest = std::max(biggest, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), biggest) << loop;
    }
    // The firing tone: 63 samples (175 Hz) at the recorded rate, with the
    // half-order rumble twice as long, both whole periods of the loop.
    const Bytes engine = sound(kSndEngineFile);
    // 126 is two firing periods of 63 and one rumble period, so a multiple of it ends both on a
    // whole cycle.
    EXPECT_EQ(engine.size() % 126, 0u);
    // The search stops at 100 to keep out 126, where the signal would match itself as well.
    EXPECT_EQ(strongestPeriod(engine, 40, 100), 63);
}

TEST_F(MkdataSounds, EverySoundIsUnsigned8BitAndAudible) {
    std::vector<std::string> names = {kSndEngineFile, kSndSkidFile, kSndGreetingFile, kSndMusicFile};
    for (const char* name : kSndEffectFiles) names.push_back(name);
    for (const std::string& name : names) {
        const Bytes s = sound(name);
        ASSERT_FALSE(s.empty()) << name;
        // The bounds start crossed, so the first byte sets both.
        int lo = 255, hi = 0;
        double mean = 0;
        for (uint8_t b : s) {
            lo = std::min<int>(lo, b), hi = std::max<int>(hi, b);
            mean += b;
        }
        mean /= static_cast<double>(s.size());
        EXPECT_GT(hi - lo, 60) << name << " is not silent";
        EXPECT_NEAR(mean, 128, 12) << name << " is centred on 128";
    }
}

// What mkdata writes, the sound manager loads.
TEST_F(MkdataSounds, TheManagerLoadsThem) {
    ASSERT_NO_FATAL_FAILURE(playHere());
    sndInit();
    ASSERT_TRUE(sndIsReady());
    EXPECT_EQ(sndLoadEffects(), 0);
    EXPECT_EQ(sndLoadGreeting(), 0);
}

// The music lasts its minute and plays through its two buffers on the
// mixer: every byte heard once, in order.
TEST_F(MkdataSounds, TheMusicPlaysToItsEndThroughTheStream) {
    const Bytes music = sound(kSndMusicFile);
    EXPECT_EQ(music.size(), 60u * 11025u);
    ASSERT_NO_FATAL_FAILURE(playHere());
    SoundDriver driver;
    int32_t handle = 0;
    ASSERT_EQ(sosInitDriver(&driver, &handle), 0);
    ASSERT_TRUE(musicOpen(handle, 0x3FFF)); // unit gain
    musicFeed();
    musicStart();
    int ticks = 0;
    // The tick limit ends the loop even if the music never reports its end.
    while (musicPlaying() && ticks < 10000) {
        driver.service();
        musicFeed();
        // 11025 / 30 is 367.5, rounded up to 368. The 661500 samples then take about 1798 pumps,
        // inside the 1770 to 1830 accepted below.
        audioCapturePump(368); // a 30th of a second
        ++ticks;
    }
    EXPECT_NEAR(ticks, 60 * 30, 30) << "it plays for a minute";
    // Twenty more ticks, 7360 samples, let what is still buffered reach the capture.
    for (int i = 0; i < 20; ++i) {
        driver.service();
        audioCapturePump(368);
    }
    musicClose();
    sosUninitDriver(handle, 0, 0);
    WavData wav;
    ASSERT_TRUE(wavReadFile(capture.wavPath, &wav, nullptr));
    Bytes heard, written;
    // Takes one channel of the interleaved pair. Samples at 128 are dropped here and from the
    // source alike, so silence before or after the music does not upset the comparison.
    for (size_t i = 0; i < wav.samples.size(); i += 2)
        if (wav.samples[i] != 128) heard.push_back(wav.samples[i]);
    for (uint8_t b : music)
        if (b != 128) written.push_back(b);
    EXPECT_TRUE(heard == written) << heard.size() << " bytes heard of " << written.size();
}

}  // namespace
