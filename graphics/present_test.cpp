/*
 * Runs the race display against a headless screen, through both back ends, and compares the
 * pictures, counters and log text it leaves behind. A typical test sets a race mode and the
 * back-end word, opens the display, draws into the frame pixels handed out last, presents, and
 * looks at what arrived. Failures are injected as a queue of results for one operation, so a test
 * that aims at a later call depends on how many calls the set-up makes before it. Time stands
 * still unless a test moves it. Display state is global, so the fixture resets it around a test,
 * and tables of cases reset it again between rows.
 */
#include "graphics/present.h"

#include "graphics/detail.h"
#include "graphics/display.h"
#include "graphics/viewport.h"
#include "platform/display/ddraw.h"
#include "platform/display/dib.h"
#include "platform/win/clock.h"
#include "platform/win/console.h"
#include "sim/options.h"
#include "support/hometree_testing.h"
#include "support/shellsvc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

uint32_t manualTime = 0;
// Global because the handler is a plain function pointer and its lambda can capture nothing. The
// fixture does not zero it, so tests set it to 0 before they count.
int artLost = 0;
uint32_t manualClock() {
    return manualTime;
}

// A race display on the headless screen, with "my.log" in a temporary home
// tree and the application's own 640x480 buffer as the frame outside races.
class PresentTest : public HomeTree {
  protected:
    // The home tree comes first because gfxInitDisplay creates the log in it.
    void SetUp() override {
        HomeTree::SetUp();
        resetDisplay();
        optReset();
        detailReset();
        manualTime = 1000;
        winSetClock(manualClock);
        // 0xAB marks the application's picture: a test that still finds it after drawing knows
        // that no race frame was written here.
        appBuffer.assign(640 * 480, 0xAB);
        gfxSetFramePixels(appBuffer.data(), 640);
        gfxSetStaticArtLost([] { ++artLost; });
    }
    void TearDown() override {
        // The handler is kept outside the state that gfxResetPresent clears, so it has to be taken
        // away explicitly.
        gfxSetStaticArtLost(nullptr);
        // Closes the log while the home tree still exists.
        resetDisplay();
        winSetClock(nullptr);
        HomeTree::TearDown();
    }
    static void resetDisplay() {
        // Goes first: it closes an open display, which still needs the geometry, the device or
        // window and the screen that the following calls reset.
        gfxResetPresent();
        gfxResetDisplay();
        ddReset();
        dibReset();
        displaySetScreen(nullptr);
        displayDesktop() = DesktopInfo{};
    }

    // Full screen in the given mode; the first present takes the lock.
    void openFullScreen(int32_t mode) {
        // An ASSERT that fails here leaves this helper but not the calling test, which runs on
        // after the recorded failure.
        ASSERT_EQ(gfxInitDisplay(mode), 0);
        gfxSetDisplayMode(DISPLAY_FULL_SCREEN);
        ASSERT_EQ(gfxOpenRaceDisplay(), 1);
        ASSERT_EQ(gfxFullScreenActive(), 1);
        ASSERT_EQ(gfxPresentFrame(), PRESENT_LOCKED);
    }

    // Fills the frame through its stride, as the renderer does.
    static void fillFrame(uint8_t value) {
        // The geometry is read afresh on each call, since a present can hand out another address
        // and stride. Bytes between width and stride stay untouched.
        const DisplayGeometry& g = gfxDisplay();
        for (int32_t y = 0; y < g.height; ++y)
            std::fill_n(g.framePixels + y * g.stride, g.width, value);
    }

    bool frameIsAppBuffer() const { return gfxDisplay().framePixels == appBuffer.data(); }
    const HeadlessScreen& screen() const { return displayHeadlessScreen(); }

    std::vector<uint8_t> appBuffer;
};

TEST_F(PresentTest, Geometry_FollowsTheModeAndUnknownModesKeepIt) {
    struct Case {
        int32_t mode, width, height, aspect, scale;
    };
    // The order matters: mode 7 has no geometry of its own and is expected to show that of the
    // high mode in the row before it, while the mode number itself is still stored.
    const Case cases[] = {
        {RACE_MODE_LOW, 320, 200, 120, 1},
        {RACE_MODE_DOUBLED, 320, 200, 120, 2},
        {RACE_MODE_HIGH, 640, 480, 100, 1},
        {7, 640, 480, 100, 1}, // keeps the previous geometry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        gfxInitDisplay(c.mode);
        const DisplayGeometry& g = gfxDisplay();
        EXPECT_EQ(gfxRaceScreenMode(), c.mode);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_EQ(g.stride, c.width);
        EXPECT_EQ(g.aspectPercent, c.aspect);
        EXPECT_EQ(g.pixelScale, c.scale);
        EXPECT_EQ(spanTableRows(), c.height);
        EXPECT_EQ(g.pixelCount, c.width * c.height);
        gfxShutdownDisplay();
        EXPECT_EQ(gfxRaceScreenMode(), c.mode);
    }
}

TEST_F(PresentTest, RenderSize_IsOneLevelAndPopRestoresTheCounts) {
    gfxInitDisplay(RACE_MODE_HIGH);
    // Rows come before columns: 100 x 160 gives 16000 pixels, or 4000 groups of four.
    ASSERT_EQ(gfxPushRenderSize(100, 160), 0);
    EXPECT_EQ(spanTableRows(), 100);
    EXPECT_EQ(gfxDisplay().pixelCount, 16000);
    EXPECT_EQ(gfxDisplay().dwordCount, 4000);
    // A second push is refused with 1 and leaves the 100 rows of the first in force.
    EXPECT_EQ(gfxPushRenderSize(50, 50), 1);
    EXPECT_EQ(spanTableRows(), 100);
    gfxPopRenderSize();
    EXPECT_EQ(spanTableRows(), 480);
    EXPECT_EQ(gfxDisplay().pixelCount, 640 * 480);
    // Tried after the pop, so the refusal is due to the zero rows and not to a size still pushed.
    EXPECT_EQ(gfxPushRenderSize(0, 10), 1);
}

TEST_F(PresentTest, BackEndWord_KeepsOnlyKnownValues) {
    EXPECT_EQ(gfxSetDisplayMode(1), 1);
    EXPECT_EQ(gfxSetDisplayMode(0), 0);
    // Values outside 0 to 2, on either side, become 2.
    EXPECT_EQ(gfxSetDisplayMode(5), DISPLAY_WINDOW);
    EXPECT_EQ(gfxSetDisplayMode(-1), DISPLAY_WINDOW);
    ddSetAvailable(false);
    EXPECT_EQ(gfxProbeDirectDraw(), 1);
    ddSetAvailable(true);
    EXPECT_EQ(gfxProbeDirectDraw(), 0);
    // The probe creates a device to get its answer and must release it again.
    EXPECT_EQ(ddLiveDevices(), 0);
}

TEST_F(PresentTest, OpenFallsBackToTheWindowAtEverySetUpStep) {
    struct Case {
        const char* step;
        DdOp op;
        int failAt; // calls of op that succeed first
    };
    // The plain primary is the first surface created and the flipping one the second, so that step
    // needs one DD_OK queued ahead of the error. The other operations fail at their first call.
    const Case cases[] = {
        {"cooperative level", DdOp::CooperativeLevel, 0},
        {"display mode", DdOp::DisplayMode, 0},
        {"flipping surface", DdOp::CreateSurface, 1}, // after the plain primary
        {"back buffer", DdOp::GetBackBuffer, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        resetDisplay();
        gfxSetFramePixels(appBuffer.data(), 640);
        gfxInitDisplay(RACE_MODE_HIGH);
        gfxSetDisplayMode(DISPLAY_FULL_SCREEN);
        if (c.failAt == 1)
            ddInjectFaults(c.op, {DD_OK, DDERR_GENERIC});
        else
            ddInjectFaults(c.op, {DDERR_GENERIC});
        ASSERT_EQ(gfxOpenRaceDisplay(), 1);
        EXPECT_EQ(gfxFullScreenActive(), 0);
        EXPECT_EQ(ddLiveDevices(), 0);
        // A failed set-up step leaves the word at 0, so a later open tries full screen again.
        EXPECT_EQ(gfxGetDisplayMode(), DISPLAY_FULL_SCREEN);
        EXPECT_FALSE(screen().isFullScreen());
        // The word still says full screen here; the present goes to the window because the device
        // is gone.
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN); // through the window
        gfxCloseRaceDisplay();
        // Opening the window saved the frame pointer that was set before it, and closing puts it
        // back. That is why the buffer is set again after resetDisplay.
        EXPECT_TRUE(frameIsAppBuffer());
    }
    resetDisplay();
    gfxInitDisplay(RACE_MODE_HIGH);
    gfxSetDisplayMode(DISPLAY_FULL_SCREEN);
    ddSetAvailable(false);
    ASSERT_EQ(gfxOpenRaceDisplay(), 1);
    // Unlike a failed step, a missing library changes the word itself to 2.
    EXPECT_EQ(gfxGetDisplayMode(), DISPLAY_WINDOW);
}

TEST_F(PresentTest, FullScreen_FirstPresentOnlyLocksThenFramesAreShownThroughThePitch) {
    // Makes a row 680 bytes apart from the next while 640 are visible, so code that steps by the
    // width would show a skewed picture.
    ddSetPitchExtra(40);
    ASSERT_EQ(gfxInitDisplay(RACE_MODE_HIGH), 0);
    gfxSetDisplayMode(DISPLAY_FULL_SCREEN);
    ASSERT_EQ(gfxOpenRaceDisplay(), 1);
    const int32_t shownBefore = screen().shownCount();
    artLost = 0;
    ASSERT_EQ(gfxPresentFrame(), PRESENT_LOCKED);
    EXPECT_EQ(screen().shownCount(), shownBefore);
    EXPECT_EQ(artLost, 1) << "the first lock has no static art yet";
    EXPECT_EQ(gfxDisplay().stride, 640 + 40);
    EXPECT_EQ(gfxDisplay().savedPixels, appBuffer.data());
    EXPECT_EQ(viewDrawTarget().stride, 640 + 40);

    fillFrame(9);
    // The last visible pixel, at 479 * 680 + 639. It lands at (639, 479) only if drawing and
    // showing agree on the pitch.
    gfxDisplay().framePixels[479 * gfxDisplay().stride + 639] = 200;
    ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    const ScreenPicture& shown = screen().lastPicture();
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    EXPECT_EQ(shown.at(0, 0), 9);
    EXPECT_EQ(shown.at(639, 479), 200);
    EXPECT_EQ(shown.at(638, 479), 9);
    EXPECT_TRUE(screen().isFullScreen());

    gfxCloseRaceDisplay();
    EXPECT_TRUE(frameIsAppBuffer());
    EXPECT_EQ(gfxDisplay().stride, 640);
    EXPECT_EQ(ddLiveDevices(), 0);
    EXPECT_FALSE(screen().isOpen());
    EXPECT_EQ(appBuffer[0], 0xAB); // the application's picture was never drawn over
}

// (The race frame's redraw after a loss is tested through the start-up.)
TEST_F(PresentTest, FullScreen_LostSurfacesAreRestoredAndTheStaticArtReportedLost) {
    openFullScreen(RACE_MODE_HIGH);
    artLost = 0;
    fillFrame(3);
    EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    EXPECT_EQ(artLost, 0) << "nothing lost";
    ddLoseSurfaces();
    fillFrame(3);
    EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    // One report per present, however many surfaces had to be restored, because the losses are
    // gathered in a single flag.
    EXPECT_EQ(artLost, 1);
    EXPECT_EQ(screen().lastPicture().at(10, 10), 3);
    // Lost again while relocking: restored within the same present.
    ddInjectFaults(DdOp::Lock, {DDERR_SURFACELOST});
    // The first lock reports the loss, the surfaces are restored and the second attempt succeeds,
    // so the caller sees an ordinary shown frame.
    EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    EXPECT_EQ(artLost, 2);
}

TEST_F(PresentTest, FullScreen_FailedLockIsLoggedAndNeverDrawnThrough) {
    openFullScreen(RACE_MODE_HIGH);
    fillFrame(5);
    // The first result is retried, the second is not and ends the loop.
    ddInjectFaults(DdOp::Lock, {DDERR_WASSTILLDRAWING, DDERR_GENERIC});
    EXPECT_EQ(gfxPresentFrame(), PRESENT_FAILED);
    // The flip comes before the new lock, so PRESENT_FAILED here concerns the next frame's surface
    // and not this picture.
    EXPECT_EQ(screen().lastPicture().at(0, 0), 5); // the finished frame was still shown
    const uint8_t* scratch = gfxDisplay().framePixels;
    EXPECT_FALSE(frameIsAppBuffer());
    fillFrame(77); // goes to the scratch frame
    EXPECT_EQ(scratch[0], 77);
    EXPECT_EQ(appBuffer[0], 0xAB);

    // The next present locks again and shows nothing of the dropped frame.
    const int32_t shown = screen().shownCount();
    // With no lock held, the present takes the branch of the first one: it locks and returns
    // without a flip. The saved application pointer is already set and is not replaced by the
    // scratch frame.
    EXPECT_EQ(gfxPresentFrame(), PRESENT_LOCKED);
    EXPECT_EQ(screen().shownCount(), shown);
    EXPECT_NE(gfxDisplay().framePixels, scratch);
    fillFrame(6);
    EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    EXPECT_EQ(screen().lastPicture().at(0, 0), 6);

    gfxResetPresent(); // closes the log
    // One line although two attempts failed: the retry loop hands back its last result and only
    // that is logged.
    EXPECT_EQ(get("c/my.log"), "Second lock error = 1\n");
}

TEST_F(PresentTest, FullScreen_UnlockStillDrawingIsRetriedInBothWaysOfPresenting) {
    struct Case {
        const char* way;
        int32_t mode;
        int32_t blitMode;
    };
    const Case cases[] = {
        {"page flipping", RACE_MODE_HIGH, 0},
        {"off-screen surface and blit", RACE_MODE_DOUBLED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        resetDisplay();
        gfxSetFramePixels(appBuffer.data(), 640);
        openFullScreen(c.mode);
        ASSERT_EQ(gfxBlitMode(), c.blitMode);
        // Two frames in a row also show that the surface could be locked again after the delayed
        // unlock.
        for (uint8_t value : {7, 8}) {
            ddInjectFaults(DdOp::Unlock, {DDERR_WASSTILLDRAWING});
            fillFrame(value);
            EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
            EXPECT_EQ(screen().lastPicture().at(0, 0), value);
        }
    }
}

TEST_F(PresentTest, FullScreen_RetriesAreBounded) {
    openFullScreen(RACE_MODE_HIGH);
    // A surface that stays busy: the present gives up instead of spinning.
    for (int i = 0; i < 200; ++i) ddInjectFaults(DdOp::Flip, {DDERR_SURFACEBUSY});
    // Both queues are longer than the 64 attempts of a retry loop. The flip uses 64 results and
    // gives up, then the lock does the same, so the log gets one line for each with the last
    // error.
    for (int i = 0; i < 200; ++i) ddInjectFaults(DdOp::Lock, {DDERR_WASSTILLDRAWING});
    EXPECT_EQ(gfxPresentFrame(), PRESENT_FAILED);
    EXPECT_LT(ddCallCount(DdOp::Flip), 200);
    EXPECT_LT(ddCallCount(DdOp::Lock), 200);
    gfxResetPresent();
    EXPECT_EQ(get("c/my.log"), "Flip error = 4\nSecond lock error = 2\n");
}

TEST_F(PresentTest, FullScreen_FirstLockErrorIsLogged) {
    ASSERT_EQ(gfxInitDisplay(RACE_MODE_HIGH), 0);
    gfxSetDisplayMode(DISPLAY_FULL_SCREEN);
    ASSERT_EQ(gfxOpenRaceDisplay(), 1);
    // Not a retryable result, so the first attempt decides.
    ddInjectFaults(DdOp::Lock, {DDERR_INVALIDPARAMS});
    EXPECT_EQ(gfxPresentFrame(), PRESENT_FAILED);
    EXPECT_FALSE(frameIsAppBuffer());
    gfxResetPresent();
    // The first lock's message is written without a line end, unlike the later ones.
    EXPECT_EQ(get("c/my.log"), "First lock error = 8");
}

TEST_F(PresentTest, FullScreen_DoubledModeStretchesThroughTheOffscreenSurface) {
    openFullScreen(RACE_MODE_DOUBLED);
    EXPECT_EQ(gfxBlitMode(), 1);
    fillFrame(1);
    gfxDisplay().framePixels[0] = 2;
    ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    const ScreenPicture& shown = screen().lastPicture();
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 400);
    // Source pixel (0, 0) covers the 2 x 2 block up to (1, 1); column 2 already belongs to the
    // next source pixel.
    EXPECT_EQ(shown.at(0, 0), 2);
    EXPECT_EQ(shown.at(1, 1), 2);
    EXPECT_EQ(shown.at(2, 0), 1);
    EXPECT_EQ(shown.at(639, 399), 1);
}

TEST_F(PresentTest, FullScreen_WithoutOffscreenSurfaceFlipsPagesOrFailsWhenItMustStretch) {
    // With a hardware blitter blit mode starts switched on, so the 0 expected below shows that
    // losing the off-screen surface switched it off.
    ddSetHardwareBlit(true);
    gfxInitDisplay(RACE_MODE_HIGH);
    gfxSetDisplayMode(DISPLAY_FULL_SCREEN);
    // The third surface created is the off-screen one, after the plain and the flipping primary.
    ddInjectFaults(DdOp::CreateSurface, {DD_OK, DD_OK, DDERR_GENERIC});
    ASSERT_EQ(gfxOpenRaceDisplay(), 1);
    EXPECT_EQ(gfxFullScreenActive(), 1);
    EXPECT_EQ(gfxBlitMode(), 0);
    gfxCloseRaceDisplay();

    gfxInitDisplay(RACE_MODE_DOUBLED);
    // The same failure ends in the window here, because page flipping cannot stretch 320 x 200 to
    // twice its size.
    ddInjectFaults(DdOp::CreateSurface, {DD_OK, DD_OK, DDERR_GENERIC});
    ASSERT_EQ(gfxOpenRaceDisplay(), 1);
    EXPECT_EQ(gfxFullScreenActive(), 0);
    EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
}

TEST_F(PresentTest, FrameRate_IsFramesPerWholeSecondsOfTheWindow) {
    struct Case {
        int32_t backEnd;
        uint32_t windowMs;
        int frames;
        const char* text;
        int32_t rate;
    };
    // The elapsed time is cut to whole seconds before dividing: 2500 ms count as 2, and 60 / 2
    // gives 30. The window pads the text to two digits, full screen does not.
    const Case cases[] = {
        {DISPLAY_FULL_SCREEN, 1999, 5, "5", 5}, // 1999 ms count as one second
        {DISPLAY_WINDOW, 1999, 5, "05", 5},
        {DISPLAY_WINDOW, 2500, 60, "30", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        resetDisplay();
        gfxSetFramePixels(appBuffer.data(), 640);
        gfxInitDisplay(RACE_MODE_HIGH);
        gfxSetDisplayMode(c.backEnd);
        ASSERT_EQ(gfxOpenRaceDisplay(), 1);
        if (c.backEnd == DISPLAY_FULL_SCREEN) {
            // This present returns before the frame is counted, so it does not add to the rate.
            ASSERT_EQ(gfxPresentFrame(), PRESENT_LOCKED);
        }
        // All but the last frame within the first second, the last one closes the window.
        for (int i = 0; i < c.frames; ++i) {
            // Five frames fall at 5000, 5001, 5002, 5003 and 6999. The window starts at the first
            // one and closes once more than 1000 ms have passed.
            manualTime = 5000 + (i + 1 < c.frames ? static_cast<uint32_t>(i) : c.windowMs);
            gfxPresentFrame();
        }
        EXPECT_STREQ(gfxFrameRateText(), c.text);
        EXPECT_EQ(detailFrameRate(), c.rate);
    }
}

TEST_F(PresentTest, Window_CentresTheFrameAtItsScale) {
    displayDesktop() = {800, 600};
    struct Case {
        int32_t mode;
        int32_t left, top, shownWidth, shownHeight;
    };
    // Half the client size less half the scaled frame: the doubled mode gives 400 - 320 = 80 and
    // 300 - 200 = 100.
    const Case cases[] = {
        {RACE_MODE_HIGH, 80, 60, 640, 480},
        {RACE_MODE_LOW, 240, 200, 320, 200},
        {RACE_MODE_DOUBLED, 80, 100, 640, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Not resetDisplay, which would also put the desktop size back to its default.
        gfxResetPresent();
        gfxSetFramePixels(appBuffer.data(), 640);
        gfxInitDisplay(c.mode);
        gfxSetDisplayMode(DISPLAY_WINDOW);
        ASSERT_EQ(gfxOpenRaceDisplay(), 1);
        EXPECT_FALSE(frameIsAppBuffer());
        fillFrame(4);
        ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        const ScreenPicture& shown = screen().lastPicture();
        ASSERT_EQ(shown.width, 800);
        ASSERT_EQ(shown.height, 600);
        EXPECT_EQ(shown.at(c.left, c.top), 4);
        EXPECT_EQ(shown.at(c.left + c.shownWidth - 1, c.top + c.shownHeight - 1), 4);
        EXPECT_EQ(shown.at(c.left - 1, c.top), 0);
        EXPECT_EQ(shown.at(c.left + c.shownWidth, c.top + c.shownHeight - 1), 0);
        gfxCloseRaceDisplay();
        EXPECT_TRUE(frameIsAppBuffer());
    }
}

TEST_F(PresentTest, RateTextIsShownWhileTheOptionIsOnAndNoScenePlays) {
    struct Case {
        int32_t backEnd;
        const char* text;
    };
    for (const Case& c : {Case{DISPLAY_WINDOW, "03"}, Case{DISPLAY_FULL_SCREEN, "3"}}) {
        SCOPED_TRACE(c.text);
        resetDisplay();
        optReset();
        gfxSetFramePixels(appBuffer.data(), 640);
        gfxInitDisplay(RACE_MODE_HIGH);
        gfxSetDisplayMode(c.backEnd);
        ASSERT_EQ(gfxOpenRaceDisplay(), 1);
        if (c.backEnd == DISPLAY_FULL_SCREEN) {
            ASSERT_EQ(gfxPresentFrame(), PRESENT_LOCKED);
        }
        // Presents at 0, 600 and 1200 ms: the third closes the window with 3 frames over one whole
        // second. The text is measured even while the option hides it.
        for (int i = 0; i < 3; ++i, manualTime += 600) gfxPresentFrame();
        EXPECT_EQ(screen().lastText(), ""); // option 43 is off by default
        setOption(0, OPT_SHOW_FRAME_RATE, 1);
        gfxPresentFrame();
        EXPECT_EQ(screen().lastText(), c.text);
        shellSetScenePlaying(1);
        gfxPresentFrame();
        EXPECT_EQ(screen().lastText(), "");
        // Cleared for the next case, whose rate text would otherwise stay hidden.
        shellSetScenePlaying(0);
    }
}

TEST_F(PresentTest, Window_RateAreaIsErasedEveryFrameOnATallDesktopWhileNoRateIsShown) {
    struct Case {
        const char* what;
        DesktopInfo desktop;
        int32_t showRate;
        uint8_t rateArea; // what is left at the rate text's place
        const char* text; // the text there after the second frame
    };
    // At 640 x 500 the frame covers rows 10 to 489, so the rate area from row 452 lies inside it
    // and erasing shows as 0 instead of 4. A height of 480 does not count as tall, and nothing is
    // erased.
    const Case cases[] = {
        {"tall desktop, rate off", {640, 500}, 0, 0, ""},
        {"tall desktop, rate on", {640, 500}, 1, 4, "02"},
        {"desktop of the frame's height", {640, 480}, 0, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDisplay();
        gfxSetFramePixels(appBuffer.data(), 640);
        displayDesktop() = c.desktop;
        setOption(0, OPT_SHOW_FRAME_RATE, c.showRate);
        gfxInitDisplay(RACE_MODE_HIGH);
        gfxSetDisplayMode(DISPLAY_WINDOW);
        ASSERT_EQ(gfxOpenRaceDisplay(), 1);
        const int32_t rateTop = c.desktop.height - 48;
        // Frames 1.1 s apart: the second one's rate is 2 a second.
        for (int frame = 0; frame < 2; ++frame, manualTime += 1100) {
            fillFrame(4);
            ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
            if (frame == 1) {
                EXPECT_EQ(screen().lastText(), c.text);
                if (*c.text) {
                    EXPECT_EQ(screen().lastTextX(), 0);
                    EXPECT_EQ(screen().lastTextY(), rateTop);
                }
            }
            const ScreenPicture& shown = screen().lastPicture();
            EXPECT_EQ(shown.at(0, rateTop), c.rateArea);
            EXPECT_EQ(shown.at(15, rateTop + 15), c.rateArea);
            // The first column and, below, the first row past the 16 x 16 area must still hold the
            // frame.
            EXPECT_EQ(shown.at(16, rateTop), 4);     // two characters wide
            EXPECT_EQ(shown.at(0, rateTop + 16), 4); // one line high
        }
    }
}

TEST_F(PresentTest, Window_FailuresAreReportedNotShown) {
    gfxInitDisplay(RACE_MODE_HIGH);
    gfxSetDisplayMode(DISPLAY_WINDOW);
    dibFailNextWindows(1);
    EXPECT_EQ(gfxOpenRaceDisplay(), 0);
    winResetConsole();
    // The window is created this time and discarded again when the section fails.
    dibFailNextSections(1);
    EXPECT_EQ(gfxOpenRaceDisplay(), 0);
    const auto lines = winConsoleRecent();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Error, CreateDIBSection Failed!"), std::string::npos);
    // The frame pointer is changed only after both window and section exist, so a failed open
    // leaves the application's buffer in place.
    EXPECT_TRUE(frameIsAppBuffer());
    EXPECT_EQ(gfxPresentFrame(), PRESENT_FAILED);
}

} // namespace
