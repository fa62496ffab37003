/*
 * Drives the sound manager against a recorder put in place of the real call layer, so each test
 * checks which starts, stops, volumes, pans and rates the manager asks for, and in what units. The
 * fixture writes small sample files into a temporary home tree, sets the volume options to 100 and
 * picks the mixer back end; tests then open the driver, load the effects, start the race sounds
 * and set the listener, in that order. The recorder's state lives in file-level variables that the
 * setup resets, so every test counts handles from 1. Expected levels are worked out with the same
 * fixed-point helpers, not written as plain numbers throughout.
 */
#include "input_sound/sndmgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_sound/snddsound.h"
#include "platform/win/msgbox.h"
#include "sim/options.h"
#include "sim/trackfixture_testing.h"
#include "support/fgmem.h"
#include "support/fxmath.h"
#include "support/hometree_testing.h"

namespace {

// What the manager asked of the call layer.
struct Call {
    // Names the kind of call, such as "start" or "rate"; a kind that takes fewer values leaves the
    // remaining fields at 0.
    std::string what;
    int32_t sample = 0; // the handle, or the started sample's id
    int32_t value = 0;  // volume, pan or rate; the start's volume
    int32_t pan = 0;
};
std::vector<Call> calls;
// Handles are handed out in start order, so from a count of 1 the race loops get 1 for the engine,
// 2 for the skid and 3 upwards for the other cars. Clearing the calls does not rewind this.
int32_t nextHandle = 1;
// The driver's answer to an open: 0 succeeds, and a test sets another value to make the open fail.
int32_t initResult = 0;

// The entries are matched to the members of SoundCallLayer by position, and volume, pan and rate
// share one signature, so swapping those would still compile. The lambdas capture nothing because
// the layer holds plain function pointers, which is why they record into file-level variables.
const SoundCallLayer kRecorder = {
    [](SoundDriver*, int32_t* handle) { *handle = 77; return initResult; },
    [](int32_t, int32_t, int32_t) { calls.push_back({"uninit"}); return 0; },
    [](int32_t, SoundCaps*) { return 0; },
    [](int32_t, const SoundSample& s) {
        // A start is recorded under the sample's id, while later calls carry the handle returned
        // below. Searching the starts by handle would therefore find nothing.
        calls.push_back({"start", s.id, s.volume, s.pan});
        return nextHandle++;
    },
    [](int32_t, int32_t h) { calls.push_back({"stop", h}); return 0; },
    [](int32_t, int32_t h, int32_t v) { calls.push_back({"volume", h, v}); },
    [](int32_t, int32_t h, int32_t v) { calls.push_back({"pan", h, v}); },
    [](int32_t, int32_t h, int32_t v) { calls.push_back({"rate", h, v}); },
    [](int32_t) -> const char* { return "no device"; },
};

// Returns copies in call order, so a result taken before the calls are cleared stays usable
// afterwards.
std::vector<Call> named(const std::string& what) {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.what == what) out.push_back(c);
    return out;
}

class SoundManager : public HomeTree {
protected:
    void SetUp() override {
        HomeTree::SetUp();
        memReset();
        optReset();
        winResetMessageBoxes();
        calls.clear();
        nextHandle = 1;
        initResult = 0;
        // The reset restores the real call layer, so the recorder has to be installed after it.
        // Tests that reset halfway through repeat the same order.
        sndReset();
        sndSetCallLayer(&kRecorder);
        sndSetBackEnd(1);
        trackInstallGeometry(fixture::oval());
        put("c/SOUND/fullloop.raw", std::string(200, '\x90'));
        put("c/SOUND/skidloop.raw", std::string(100, '\x70'));
        for (const char* name : kSndEffectFiles) put(std::string("c/SOUND/") + name, std::string(50, '\xA0'));
        put("c/SOUND/greeting.raw", std::string(80, '\x60'));
        ASSERT_EQ(libInit(), 0);
        // With a group at 100 under a full master, most race sounds come out at level x 100 / 400,
        // so 127 gives 31.
        for (int id = OPT_VOLUME_FIRST; id <= OPT_VOLUME_LAST; ++id) setOption(0, id, 100);
        setOption(0, OPT_MASTER_VOLUME, 100);
        setOption(0, OPT_ENGINES_HEARD, 7);
    }
    void TearDown() override {
        // Puts the real call layer back, so the recorder does not stay installed for tests that
        // run later in the same program.
        sndReset();
        sndSetBackEnd(0);
        trackFreeGeometry();
        optReset();
        HomeTree::TearDown();
    }
    // A failed assertion in here returns from this helper only; the calling test carries on with
    // its next line.
    static void ready() {
        sndInit();
        ASSERT_TRUE(sndIsReady());
        ASSERT_EQ(sndLoadEffects(), 0);
    }
    // Race sounds on, the listener at distance 0 on the centre line.
    static void racing() {
        ready();
        sndStartRaceSounds();
        sndSetListener(0, 0, 0);
        // Drops the loop starts, so tests see only what follows. The handles already given out
        // stay valid.
        calls.clear();
    }
    // The values of the last working tick for one handle.
    static int32_t last(const std::string& what, int32_t handle) {
        // The latest matching call wins, and -1 means there was none. It suits calls recorded by
        // handle, not starts.
        int32_t v = -1;
        for (const Call& c : calls)
            if (c.what == what && c.sample == handle) v = c.value;
        return v;
    }
};

TEST_F(SoundManager, LoopConversions) {
    struct Case {
        SoundBackEnd mode;
        int32_t enginePitch, engineVolume, skidPitch, skidVolume, group;
        int32_t engineRate, engineLevel, skidRate, skidLevel;
    } cases[] = {
        // Mixer: 16.16 rate against 5357 (5800 for the skid), volume x 256.
        {1, 1000, 127, 5800, 100, 100, fxMulDiv(0x10000, 2000, 5357), fxMulDiv(127, 100, 400) * 256, 0x10000,
         25 * 256},
        {1, 25000, 40, 1000, 127, 50, fxMulDiv(0x10000, 20000, 5357), fxMulDiv(40, 50, 400) * 256,
         fxMulDiv(0x10000, 1000, 5800), fxMulDiv(127, 50, 400) * 256},
        {1, 5357, 127, 11600, 0, 100, 0x10000, 31 * 256, 0x20000, 0},
        // DirectSound: Hz and the attenuation curve; the skid pitch clamped.
        {0, 5357, 127, 1000, 127, 100, 11025, dsndVolume(31), fxMulDiv(2000, 11025, 5800), dsndVolume(31)},
        {0, 25000, 0, 30000, 127, 100, fxMulDiv(20000, 11025, 5357), -10000, fxMulDiv(20000, 11025, 5800),
         dsndVolume(31)},
    };
    // Each case starts from a fresh manager and handle count, since the loops must again be
    // handles 1 and 2. The engine pitch is held to 2000-20000 in both modes, so 1000 is expected
    // as 2000 and 25000 as 20000. The skid pitch is held so only for DirectSound; the mixer takes
    // 1000 as it is, and 11600 gives 0x20000, twice the recorded rate.
    for (const Case& c : cases) {
        sndReset();
        sndSetCallLayer(&kRecorder);
        sndSetBackEnd(c.mode);
        setOption(0, int32_t{OPT_VOLUME_FIRST} + kGroupEngine, c.group);
        setOption(0, int32_t{OPT_VOLUME_FIRST} + kGroupSkid, c.group);
        nextHandle = 1;
        racing();
        sndSetEngine(c.enginePitch, 0, c.engineVolume);
        sndSetSkid(c.skidPitch, c.skidVolume, 0);
        // The first tick after a start does the work, and the one after it must make no calls at
        // all.
        sndTick();
        const int32_t engine = 1, skid = 2;
        EXPECT_EQ(last("rate", engine), c.engineRate) << c.mode << " " << c.enginePitch;
        EXPECT_EQ(last("volume", engine), c.engineLevel) << c.mode << " " << c.enginePitch;
        EXPECT_EQ(last("rate", skid), c.skidRate) << c.mode << " " << c.skidPitch;
        EXPECT_EQ(last("volume", skid), c.skidLevel) << c.mode << " " << c.skidPitch;
        calls.clear();
        sndTick();
        EXPECT_TRUE(calls.empty()) << "every second tick works";
    }
}

TEST_F(SoundManager, OtherCarLoopsFollowOption32AndPanThroughTheBackEnd) {
    setOption(0, OPT_ENGINES_HEARD, 3);
    ready();
    sndStartRaceSounds();
    const auto starts = named("start");
    // Engine, skid and the three other cars that the option allows.
    ASSERT_EQ(starts.size(), 5u);
    EXPECT_EQ(starts[2].sample, kSndCarFirstId);
    EXPECT_EQ(starts[4].sample, kSndCarFirstId + 2);
    calls.clear();
    // All seven voices are written, though only three have loops, so the count below shows that
    // the others are skipped.
    for (int k = 0; k < kSndCarSlots; ++k) {
        sndCarVoice(k).pitch = 5357;
        sndCarVoice(k).volume = 100;
        sndCarVoice(k).pan = 0;
    }
    sndTick();
    EXPECT_EQ(named("pan").size(), 3u) << "only the loops heard are updated";
    EXPECT_EQ(last("pan", 3), 0) << "the mixer takes the pan as it is";
    // Other cars are divided by 500 where the player's loops use 400: 100 x 100 / 500 is 20, then
    // x 256.
    EXPECT_EQ(last("volume", 3), fxMulDiv(100, 100, 500) * 256);
    EXPECT_EQ(last("rate", 5), 0x10000);

    sndStopRaceSounds();
    EXPECT_EQ(named("stop").size(), 5u);

    // DirectSound: a pan of 0 is full left at the curve's end, not past it.
    sndReset();
    sndSetCallLayer(&kRecorder);
    sndSetBackEnd(0);
    // The options outlive the manager's reset, so three other cars are still heard and their
    // handles are again 3 to 5.
    nextHandle = 1;
    racing();
    for (int k = 0; k < 3; ++k) sndCarVoice(k).pan = k == 0 ? 0 : (k == 1 ? 0xFFFF : 0x8000);
    sndTick();
    EXPECT_EQ(last("pan", 3), -10000);
    EXPECT_EQ(last("pan", 4), dsndPan(0xFFFF));
    EXPECT_EQ(last("pan", 5), 0);
}

TEST_F(SoundManager, MasterVolumeZeroPlaysNothing) {
    setOption(0, OPT_MASTER_VOLUME, 0);
    ready();
    sndStartRaceSounds();
    sndSetListener(0, 0, 0);
    sndSetEngine(5000, 0, 127);
    sndTick();
    EXPECT_EQ(sndPlayEffect(kSndWrenchOnId, 127), -1);
    EXPECT_EQ(sndPlayEffect(kSndGreetingId, 100), -1);
    sndPlayCrash(127, 0, 0);
    // The calls were never cleared here, so this also covers the engine, skid and other-car loops:
    // none was started.
    EXPECT_TRUE(named("start").empty());
    EXPECT_TRUE(named("rate").empty());
    EXPECT_EQ(sndEffectLog().size(), 1u) << "the crash is still logged for the replay";
}

TEST_F(SoundManager, CrashesAreLoggedNineATickAndHeldByLoudness) {
    racing();
    // The distances run from 0 to 9000. The log holds nine, so the crash at 9000 is dropped and
    // entry 8 is the one at 8000, whose distance byte is 8000 >> 8, or 31.
    for (int k = 0; k < 10; ++k) sndPlayCrash(100, 1000 * k, 0);
    ASSERT_EQ(sndEffectLog().size(), 9u);
    EXPECT_EQ(sndEffectLog()[8][1], (8000 >> 8) & 0xFF);
    EXPECT_EQ(sndEffectLog()[0][6], 100);
    EXPECT_EQ(named("start").size(), 1u) << "later crashes no more than 16 louder play nothing";
    EXPECT_EQ(named("start")[0].value, fxMulDiv(100, 100, 400) * 256);

    sndSetListener(0, 0, 0);
    EXPECT_TRUE(sndEffectLog().empty()) << "a new step starts a new log";
    // The hold still stands at 100 from the first crash, and a new step does not lift it. A crash
    // must beat it by more than 16; 127 does, and then becomes the new hold, which the next equal
    // crash fails to beat.
    sndPlayCrash(127, 0, 0);
    EXPECT_EQ(named("start").size(), 2u) << "27 louder than the hold plays";
    sndPlayCrash(127, 0, 0);
    EXPECT_EQ(named("start").size(), 2u);
    // Each listener update counts as one step of the hold, so twelve of them let even a crash of
    // 20 through.
    for (int k = 0; k < 12; ++k) sndSetListener(0, 0, 0);
    sndPlayCrash(20, 0, 0);
    EXPECT_EQ(named("start").size(), 3u) << "the hold ends after 12 steps";
}

TEST_F(SoundManager, CrashLoudnessAndPan) {
    sndSetListener(0, 0, 0);
    EXPECT_EQ(sndCrashPlacement(127, 0, 0).loudness, 127);
    EXPECT_EQ(sndCrashPlacement(90, 0, 0).loudness, 90);
    EXPECT_EQ(sndCrashPlacement(127, 0, 31680000).loudness, 0);
    EXPECT_LT(sndCrashPlacement(127, 500000, 0).loudness, 127);
    EXPECT_EQ(sndReplayLoudness(127, 0, 0, 0, 0), 127);
    EXPECT_EQ(sndReplayLoudness(127, 0, 31680000, 0, 0), 0);
    // The replay fade is intensity x 3000000 / (scaled square of the distance + 3000000), so no
    // distance leaves the intensity whole.
    EXPECT_EQ(sndReplayLoudness(100, 0, 1732051, 0, 0), fxMulDiv(100, 3000000, fxMulShift(1732051, 1732051, 20) + 3000000));

    const int32_t heading = static_cast<int32_t>(fxAtan2(1000, 0));
    EXPECT_EQ(sndBearingPan(1000, 0, 0, 0, heading), 0x8000) << "ahead";
    // Behind is centred just like ahead, since the pan carries only left and right.
    EXPECT_EQ(sndBearingPan(-1000, 0, 0, 0, heading), 0x8000) << "behind";
    const int32_t a = sndBearingPan(0, 1000, 0, 0, heading), b = sndBearingPan(0, -1000, 0, 0, heading);
    // Checks that the two sides reach opposite ends of the range, without fixing which side is
    // which.
    EXPECT_EQ(std::min(a, b), 0);
    EXPECT_EQ(std::max(a, b), 0xFFFF);
}

// A logged crash played back: heard where it was logged, faded far away,
// and never logged again.
TEST_F(SoundManager, ReplayedCrashesPlayWithoutLogging) {
    racing();
    const ReplaySoundEntry near = replaySoundEntry(2, 256000, 0, 127);
    sndReplayEffectEntry(near, 256000, 0, 0);
    ASSERT_EQ(named("start").size(), 1u);
    EXPECT_EQ(named("start")[0].sample, kSndCrashFirstId + 2);
    EXPECT_EQ(named("start")[0].value, fxMulDiv(sndCrashPlacement(127, 256000, 0).loudness, 100, 400) * 256);
    EXPECT_TRUE(sndEffectLog().empty());

    // Lets the hold from the first crash run out, so that the silence below can come only from the
    // distance.
    for (int k = 0; k < 12; ++k) sndSetListener(0, 0, 0);
    calls.clear();
    const int32_t halfLap = fixture::kLap / 2;
    EXPECT_EQ(sndReplayLoudness(127, halfLap, 0, 0, 0), fxMulDiv(127, 3000000, fxMulShift(halfLap, halfLap, 20) + 3000000));
    sndReplayEffectEntry(replaySoundEntry(1, halfLap, 0, 127), 0, 0, 0);
    EXPECT_TRUE(named("start").empty()) << "half a lap away a crash fades below hearing";
}

TEST_F(SoundManager, TheGreetingPlaysWithoutARaceAndACrashDoesNot) {
    ready();
    ASSERT_EQ(sndLoadGreeting(), 0);
    // No race sounds have been started yet, so the group volumes are applied by hand.
    sndApplyVolumes();
    sndSetListener(0, 0, 0);
    EXPECT_GT(sndPlayEffect(kSndGreetingId, 100), 0);
    EXPECT_EQ(sndPlayEffect(kSndWrenchOnId, 127), -1);
    sndPlayCrash(127, 0, 0);
    const auto starts = named("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].sample, kSndGreetingId);
    // The greeting's level runs 0-100 and is not divided by 400, so 100 goes out as 100 x 256.
    EXPECT_EQ(starts[0].value, 100 * 256);
    EXPECT_EQ(starts[0].pan, 0x7FFF);

    sndStartRaceSounds();
    calls.clear();
    EXPECT_GT(sndPlayEffect(kSndWhatId, 120), 0);
    EXPECT_EQ(named("start")[0].value, fxMulDiv(120, 100, 400) * 256);
}

// The scene's sound plays once at the effects volume, race or not, and is
// stopped and freed; a missing file or no device plays nothing and leaves
// no error behind.
TEST_F(SoundManager, TheScenesSoundPlaysAtTheEffectsVolumeUntilStopped) {
    put("c/SOUND/win.raw", std::string(90, '\x50'));
    sndPlaySceneSound("win.raw");
    EXPECT_TRUE(calls.empty()) << "no device yet";
    EXPECT_EQ(errFlag, 0);
    ready();
    // Set after the manager is open and without applying the volumes again, so the scene sound
    // must read the option when it starts. 50 x 127 / 100 is 63, then x 256.
    setOption(0, OPT_VOLUME_FIRST + int(kGroupSounds), 50);
    calls.clear();
    sndPlaySceneSound("win.raw");
    auto starts = named("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].sample, kSndSceneId);
    EXPECT_EQ(starts[0].value, fxMulDiv(50, 127, 100) * 256);
    sndStopSceneSound();
    // The second stop finds nothing playing and must not reach the call layer.
    sndStopSceneSound();
    EXPECT_EQ(named("stop").size(), 1u);

    calls.clear();
    sndPlaySceneSound("champ.raw");
    EXPECT_TRUE(named("start").empty());
    EXPECT_EQ(errFlag, 0);
    sndStopSceneSound();
    EXPECT_TRUE(named("stop").empty());
}

TEST_F(SoundManager, MissingFilesLeaveTheManagerNotReady) {
    std::filesystem::remove(host("c/SOUND/skidloop.raw"));
    sndInit();
    EXPECT_FALSE(sndIsReady());
    EXPECT_EQ(errFlag, 0);
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].text, "Couldn't read skid sound.  Incomplete installation?\n");
    // The driver opens before the loops are read, so a missing loop has to close it again.
    EXPECT_EQ(named("uninit").size(), 1u);

    initResult = 3;
    sndInit();
    EXPECT_FALSE(sndIsReady());
    EXPECT_EQ(winMessageBoxLog().back().text, "Unable to init SOS SFX System.  Verify sound card settings in setup.exe.\n");

    initResult = 0;
    // A single byte is enough for a loop to load. The manager can be opened again after a failure
    // without a reset.
    put("c/SOUND/skidloop.raw", "x");
    std::filesystem::remove(host("c/SOUND/airhiss.raw"));
    sndInit();
    ASSERT_TRUE(sndIsReady());
    EXPECT_NE(sndLoadEffects(), 0);
    // Unlike sndInit, loading the effects leaves the error flag set for its caller to clear.
    errClear();
    sndStartRaceSounds();
    EXPECT_EQ(sndPlayEffect(kSndWrenchOnId, 127), -1) << "no effect plays from a partial set";
}

// The quiet open fails the same ways with no box; it opens as sndInit does.
TEST_F(SoundManager, TheQuietOpenShowsNoBox) {
    std::filesystem::remove(host("c/SOUND/skidloop.raw"));
    sndInitQuietly();
    EXPECT_FALSE(sndIsReady());
    // This failure comes from the driver itself, the one above from a missing loop; both must stay
    // silent.
    initResult = 3;
    sndInitQuietly();
    EXPECT_FALSE(sndIsReady());
    EXPECT_EQ(errFlag, 0);
    EXPECT_TRUE(winMessageBoxLog().empty());
    initResult = 0;
    put("c/SOUND/skidloop.raw", "x");
    sndInitQuietly();
    EXPECT_TRUE(sndIsReady());
    // The recorder's handle comes back unchanged, so outside callers reach the same open driver.
    EXPECT_EQ(sndDriverHandle(), 77);
}

}  // namespace
