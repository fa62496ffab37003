// The game's start-up wiring, seen from the modules it connects.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/detail.h"
#include "graphics/display.h"
#include "graphics/present.h"
#include "input_sound/input.h"
#include "input_sound/sndcall.h"
#include "platform/display/ddraw.h"
#include "platform/display/dib.h"
#include "platform/display/screen.h"
#include "platform/input/input_fake.h"
#include "presentation/replay.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/raceloop.h"
#include "sim/raceservices.h"
#include "sim/racetick.h"
#include "sim/session.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/bgmem.h"
#include "support/hometree_testing.h"
#include "support/tickhooks.h"

namespace {

class StartUp : public HomeTree {
protected:
    void SetUp() override {
        HomeTree::SetUp();
        resetAll();
        ASSERT_EQ(libInit(), 0);
        gameStartUp();
    }
    void TearDown() override {
        resetAll();
        HomeTree::TearDown();
    }
    static void resetAll() {
        optReset();
        detailReset();
        sosReset();
        gfxSetStaticArtLost(nullptr);
        gfxResetPresent();
        gfxResetDisplay();
        ddReset();
        dibReset();
        displaySetScreen(nullptr);
        raceTickReset();
        raceResetServices();
        raceLoopReset();
        carResetModule();
        worldReset();
        worldStepReset();
        tickResetHooks();
    }
};

TEST_F(StartUp, TheTickDispatchPollsTheInput) {
    EXPECT_EQ(tickHooks().keyScan, &keyScan);
    EXPECT_NE(tickHooks().joyRead, nullptr);
    EXPECT_NE(tickHooks().joyButtonEdges, nullptr);
}

// A key pressed on the keyboard reaches the race keys: the tick dispatch's
// poll sees it, the race tick's keys act on it.
TEST_F(StartUp, TheRaceKeysReadTheKeyboard) {
    FakeInputDevices devices;
    inputSetDevices(&devices);
    auto scanWith = [&](uint8_t vk) {
        devices.keys.fill(0);
        if (vk) devices.press(vk);
        tickHooks().keyScan();
    };
    scanWith('P');
    handleRaceKeys(0, 1);
    EXPECT_EQ(racePaused(), 1);
    handleRaceKeys(0, 1);
    EXPECT_EQ(racePaused(), 1) << "one press, one toggle";
    scanWith(0);
    scanWith(VK_ESCAPE);
    handleRaceKeys(0, 1);
    EXPECT_EQ(raceLoopEndRequested(), 1);
    inputSetDevices(nullptr);
    inputResetState();
}

// The replay's frame of a world step carries the flag shown to the player.
TEST_F(StartUp, TheReplayRecordsTheFlagShown) {
    ASSERT_EQ(replayCreateBuffer(0), 0);
    replayReset(1);
    for (const auto& [flag, bits] :
         {std::pair{kFlagWhite, 4}, std::pair{kFlagYellowSteady, 1}, std::pair{kFlagNone, 0}}) {
        session().shownFlag = flag;
        raceServices().cameras->replayRecord();
        EXPECT_EQ(replayDecode(replayFrameAt(replayNewestFrameNumber())).flagBits(), bits) << flag;
    }
    session().shownFlag = kFlagNone;
    replayFreeBuffer();
}

TEST_F(StartUp, OptionsFortyEightAndFortyNineSwitchTheBackEnds) {
    struct Row {
        int32_t sound, display;
    };
    for (Row row : {Row{1, DISPLAY_FULL_SCREEN}, Row{2, DISPLAY_WINDOW}, Row{0, DISPLAY_SCENE_WINDOW}}) {
        EXPECT_EQ(setOption(0, OPT_SOUND_BACK_END, row.sound), row.sound);
        EXPECT_EQ(sndGetBackEnd(), row.sound);
        EXPECT_EQ(setOption(0, OPT_DISPLAY_BACK_END, row.display), row.display);
        EXPECT_EQ(gfxGetDisplayMode(), row.display);
    }
}

TEST_F(StartUp, DetailRanksOfTheOptionFileReachTheDetailControl) {
    // Smoke and dirt first, the asphalt texture second: saved, then loaded
    // into a fresh store and a fresh detail control.
    detailSetPriority(DETAIL_SMOKE_DIRT, 0);
    detailSetPriority(DETAIL_ASPHALT_TEXTURE, 1);
    ASSERT_EQ(optSaveFile(), 0);
    std::vector<int32_t> ranks(kDetailItemCount);
    detailGetPriorities(ranks.data());
    optReset();
    detailReset();
    gameStartUp();
    ASSERT_NE(detailFeatureAtRank(0), DETAIL_SMOKE_DIRT);
    ASSERT_EQ(optLoadFile(), 0);
    EXPECT_EQ(detailFeatureAtRank(0), DETAIL_SMOKE_DIRT);
    EXPECT_EQ(detailFeatureAtRank(1), DETAIL_ASPHALT_TEXTURE);
    std::vector<int32_t> loaded(kDetailItemCount);
    detailGetPriorities(loaded.data());
    EXPECT_EQ(loaded, ranks);
}

// The race frame on the game's display, full screen: the cockpit art goes
// into both display buffers, and again into both after the surfaces were lost.
TEST_F(StartUp, LostSurfacesAreRestoredAndTheOverlaysRedrawn) {
    struct Cockpit : RaceInstruments {
        int bitmaps = 0;
        void cockpitDrawBitmap() override { ++bitmaps; }
    } cockpit;
    RaceServices services = raceServices();
    services.instruments = &cockpit;
    raceSetServices(services);
    std::vector<uint8_t> appBuffer(640 * 480, 0);
    gfxSetFramePixels(appBuffer.data(), 640);
    ASSERT_EQ(gfxInitDisplay(RACE_MODE_HIGH), 0);
    gfxSetDisplayMode(DISPLAY_FULL_SCREEN);
    ASSERT_EQ(gfxOpenRaceDisplay(), 1);
    ASSERT_EQ(gfxFullScreenActive(), 1);

    auto bitmaps = [&](int frames) {
        cockpit.bitmaps = 0;
        for (int i = 0; i < frames; ++i) drawRaceFrame(0);
        return cockpit.bitmaps;
    };
    // The first frame's present only takes the lock: the art of that frame
    // went to no buffer, so two more frames carry it.
    EXPECT_EQ(bitmaps(1), 1);
    EXPECT_EQ(bitmaps(4), 2);
    EXPECT_EQ(bitmaps(2), 0);
    ddLoseSurfaces();
    EXPECT_EQ(bitmaps(1), 0) << "the frame that finds the loss drew before it";
    EXPECT_EQ(bitmaps(3), 2) << "the next two frames";
    gfxCloseRaceDisplay();
}

}  // namespace
