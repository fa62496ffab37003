/*
 * Checks the main window's layout arithmetic, the loading and undoing of its graphics environment,
 * the choice of screen layout, and the bitmap button's mouse handling and drawing. The layout
 * tests pass plain numbers to free functions, while the environment tests drive a real Environment
 * against fake steps that write down their calls. The button tests share a fixture that puts one
 * button on a parent window and counts the commands reaching it. The message box log, dialog base
 * units and system palette outlive a single test, so the tests that depend on them set or reset
 * them first.
 */
#include "shell/mainwin.h"

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/palette.h"
#include "platform/win/msgbox.h"
#include "platform/win/strings.h"
#include "resources/bitmaps.h"
#include "resources/strings.h"
#include "shell/app.h"
#include "shell/bmbutton.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The offset is half of what the client lacks, rounded down, and 0 when the picture fits. For 459
// against 480 that is 21 / 2 = 10, so rows 10 to 468 are drawn and 11 are lost below.
TEST(MainWindow, PictureOffsetCentresATallPictureAndKeepsAShortOne) {
    const struct {
        int32_t client, picture, offset, drawn;
    } cases[] = {
        {480, 480, 0, 480}, {500, 480, 0, 480}, {460, 480, 10, 460},
        {459, 480, 10, 459}, // odd difference: the rest is cut at the bottom
        {0, 480, 240, 0},
    };
    for (const auto& c : cases) {
        const PictureOffset at = GetPictureOffset(c.client, c.picture);
        EXPECT_EQ(at.offset, c.offset) << c.client;
        EXPECT_EQ(at.drawHeight, c.drawn) << c.client;
    }
}

TEST(MainWindow, TrackInfoCellsFollowThePaneAndTheLineHeight) {
    // 461 x 60 with 16-pixel lines: gap (60 - 48) / 3 = 4, rows at 2, 22, 42.
    const auto cells = LayoutTrackInfo(461, 60, 16);
    // Cells 2 and 4 share the left half of the middle row: 4 starts at 115, inside 2, so a long
    // text in cell 2 would run into it.
    const TrackInfoLine want[7] = {
        {0, 2, 227, 18, false},  {233, 2, 457, 18, true},  {0, 22, 227, 38, false},
        {233, 22, 457, 38, true}, {115, 22, 227, 38, false}, {0, 42, 227, 58, false},
        {233, 42, 457, 58, true},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(cells[i].left, want[i].left) << i;
        EXPECT_EQ(cells[i].top, want[i].top) << i;
        EXPECT_EQ(cells[i].right, want[i].right) << i;
        EXPECT_EQ(cells[i].bottom, want[i].bottom) << i;
        EXPECT_EQ(cells[i].alignRight, want[i].alignRight) << i;
    }
    // A gap below 1 counts as none: rows touch, starting at the top.
    for (const int32_t h : {50, 48, 20}) {
        // For 50 the gap is (50 - 48) / 3 = 0 and for 20 it would be negative. Both give rows at
        // 0, 16 and 32, even though a pane of 20 cannot hold them.
        const auto tight = LayoutTrackInfo(100, h, 16);
        EXPECT_EQ(tight[0].top, 0) << h;
        EXPECT_EQ(tight[2].top, 16) << h;
        EXPECT_EQ(tight[5].top, 32) << h;
    }
    EXPECT_EQ(LayoutTrackInfo(100, 57, 16)[5].top, 1 + 2 * (16 + 3)); // gap 3, first row at 1
    EXPECT_EQ(LayoutTrackInfo(100, 57, 16)[0].top, 1);
}

// Records the steps and fails the one named.
class FakeSteps : public EnvironmentSteps {
  public:
    int failAt = 0; // 1..5, 0 for none
    std::vector<std::string> log;
    // Logs the name before deciding the result, so a failed step still appears in the log. Undo
    // calls are logged with a leading minus and cannot fail.
    bool step(int n, const char* name) {
        log.push_back(name);
        return n != failAt;
    }
    bool initDisplay(int32_t) override { return step(1, "display"); }
    void shutdownDisplay() override { log.push_back("-display"); }
    bool openSceneBuffers() override { return step(2, "scene"); }
    void closeSceneBuffers() override { log.push_back("-scene"); }
    bool loadBackgroundRoll() override { return step(3, "bg"); }
    void freeBackgroundRoll() override { log.push_back("-bg"); }
    bool loadFonts() override { return step(4, "fonts"); }
    void freeFonts() override { log.push_back("-fonts"); }
    bool loadStamps() override { return step(5, "stamps"); }
    void freeStamps() override { log.push_back("-stamps"); }
};

// The failing step is not undone itself; those before it are, in reverse order. With failAt 3 the
// log ends in "-scene", "-display" and has no "-bg".
TEST(MainWindow, LoadEnvironmentShowsTheStepsBoxAndUndoesTheStepsBeforeIt) {
    const struct {
        int failAt;
        int box;
        std::vector<std::string> log;
    } cases[] = {
        {1, idsVideoFailed, {"display"}},
        {2, idsSubwindowFailed, {"display", "scene", "-display"}},
        {3, idsBackgroundRollFailed, {"display", "scene", "bg", "-scene", "-display"}},
        {4, idsFontFailed, {"display", "scene", "bg", "fonts", "-bg", "-scene", "-display"}},
        {5, idsStampsFailed,
         {"display", "scene", "bg", "fonts", "stamps", "-fonts", "-bg", "-scene", "-display"}},
    };
    winRegisterStringTable(resStringLookup);
    for (const auto& c : cases) {
        // The log is emptied for each case because exactly one box per failed load is expected
        // below.
        winResetMessageBoxes();
        FakeSteps steps;
        steps.failAt = c.failAt;
        Environment env(steps);
        EXPECT_EQ(env.LoadEnvironment(257), 0) << c.failAt;
        EXPECT_EQ(steps.log, c.log) << c.failAt;
        ASSERT_EQ(winMessageBoxLog().size(), 1u) << c.failAt;
        EXPECT_EQ(winMessageBoxLog()[0].text, resStringLookup(c.box));
        // The flags of steps that had succeeded must be cleared too, or a later free would undo
        // them a second time.
        EXPECT_FALSE(env.environmentLoaded || env.displayReady || env.sceneBuffersOpen ||
                     env.backgroundLoaded || env.fontsLoaded || env.stampsLoaded);
    }
}

TEST(MainWindow, LoadEnvironmentAgainFreesWhatWasLoadedFirst) {
    winResetMessageBoxes();
    FakeSteps steps;
    Environment env(steps);
    ASSERT_EQ(env.LoadEnvironment(257), 1);
    EXPECT_TRUE(env.environmentLoaded && env.fontsLoaded && env.stampsLoaded);
    // Drops the first load's entries, so the log compared below holds the second call alone: five
    // frees in reverse order, then five loads.
    steps.log.clear();
    ASSERT_EQ(env.LoadEnvironment(257), 1);
    EXPECT_EQ(steps.log, (std::vector<std::string>{"-stamps", "-fonts", "-bg", "-scene", "-display",
                                                   "display", "scene", "bg", "fonts", "stamps"}));
    EXPECT_TRUE(winMessageBoxLog().empty());
    env.FreeEnvironment();
    EXPECT_FALSE(env.environmentLoaded || env.displayReady);
}

// Both dimensions must match 8 x 16 to get 999: {8, 15} has the right width and still gives 666,
// and so does the larger {10, 20}.
TEST(MainWindow, DialogBaseUnitsChooseTheScreenLayout) {
    uiQtApp();
    const struct {
        QSize units;
        int layout;
    } cases[] = {{{8, 16}, 999}, {{6, 13}, 666}, {{8, 15}, 666}, {{10, 20}, 666}};
    for (const auto& c : cases) {
        // Must come before InitMainWindow, since the layout is checked right after that call.
        uiSetDialogBaseUnits(c.units);
        FakeSteps steps;
        torvaApp app(steps);
        app.InitMainWindow();
        EXPECT_EQ(app.ScreenLayout(), c.layout) << c.units.width() << "x" << c.units.height();
        ASSERT_NE(app.MainWindow(), nullptr);
        EXPECT_EQ(app.MainWindow()->size(), QSize(kMainWidth, kMainHeight));
    }
    // Puts 8 x 16 back so that later tests in the same process do not inherit the last case's 10 x
    // 20.
    uiSetDialogBaseUnits({8, 16});
}

class ButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        uiQtApp();
        parent = std::make_unique<TWindow>(nullptr, "parent");
        parent->resize(300, 200);
        button = new BMButton(parent.get(), 10, "Go Race!", 10, 10, 107, 69, false);
        // The order is up, pressed, disabled, which ShownPicture reports as 0, 1 and 2; an id of 0
        // means there is no such picture.
        button->SetupBitmaps(250, 251, 252);
        parent->Bind(10, [this] { ++commands; });
        parent->Create();
    }
    // Runs the pending events, so that a command sent through the queue is counted before a test
    // reads the counter.
    void Settle() { QCoreApplication::processEvents(); }
    std::unique_ptr<TWindow> parent;
    BMButton* button = nullptr;
    int commands = 0;
};

TEST_F(ButtonTest, ReleaseOverTheButtonSendsItsCommand) {
    button->EvLButtonDown({}, {5, 5});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(button->ShownPicture(), 1);
    button->EvLButtonUp({}, {5, 5});
    Settle();
    EXPECT_EQ(commands, 1);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(button->ShownPicture(), 0);
}

TEST_F(ButtonTest, LeavingWhilePressedCancelsThePressEvenWhenComingBack) {
    for (const bool comeBack : {false, true}) {
        button->EvLButtonDown({}, {5, 5});
        // Points are relative to the button, which is 107 wide, so x = 200 lies outside it and (5,
        // 5) inside.
        button->EvMouseMove({}, {200, 5});
        EXPECT_FALSE(button->IsPressed());
        if (comeBack) button->EvMouseMove({}, {5, 5});
        EXPECT_FALSE(button->IsPressed());
        button->EvLButtonUp({}, comeBack ? QPoint(5, 5) : QPoint(200, 5));
        Settle();
        // The counter is not reset between the passes, so 0 here covers both ways of releasing.
        EXPECT_EQ(commands, 0) << comeBack;
    }
}

TEST_F(ButtonTest, ADisabledButtonShowsItsDisabledPictureAndFallsBackWithoutOne) {
    button->EnableWindow(false);
    EXPECT_EQ(button->ShownPicture(), 2);
    button->SetupBitmaps(250, 0, 0);
    EXPECT_EQ(button->ShownPicture(), 0);
    button->EnableWindow(true);
    button->EvLButtonDown({}, {5, 5});
    EXPECT_EQ(button->ShownPicture(), 0); // no pressed picture: the up one
    button->EvLButtonUp({}, {5, 5});
}

// The disabled picture's steel is grey in its own colour table: drawn with
// the up picture's palette it would come out in the nearest steel blue.
TEST_F(ButtonTest, EachPictureIsDrawnInItsOwnColours) {
    for (const int state : {0, 1, 2}) {
        // State 2 needs the button disabled and state 1 needs it enabled and held down; state 0 is
        // the button at rest.
        button->EnableWindow(state != 2);
        if (state == 1) button->EvLButtonDown({}, {5, 5});
        const ResBitmap* b = resBitmap(250 + state);
        ASSERT_NE(b, nullptr);
        const QImage shot = button->grab().toImage();
        int wrong = 0;
        // Each pixel is an index into the bitmap's own colour table, with rows stored from the top
        // without padding. The mask drops the alpha byte that the grabbed image carries and the
        // table's colours lack.
        for (int y = 0; y < b->height; ++y)
            for (int x = 0; x < b->width; ++x)
                if ((shot.pixel(x, y) & 0xFFFFFFu) !=
                    b->colours[b->pixels[size_t(y * b->width + x)]])
                    ++wrong;
        EXPECT_EQ(wrong, 0) << "picture " << state;
        // Released outside the button, so the press ends without a command before the next state
        // disables it.
        if (state == 1) button->EvLButtonUp({}, {200, 5});
    }
    button->EnableWindow(true);
}

// Another window realising a palette of its own takes the free system
// entries, the button's among them: the button draws its picture again in
// the nearest colours there are, not in the other palette's.
TEST_F(ButtonTest, APaletteRealisedElsewhereLeavesThePictureInItsNearestColours) {
    sysPalReset();
    for (const int state : {0, 2}) {
        button->EnableWindow(state == 0);
        (void)button->grab(); // shown, its palette realised
        std::vector<PaletteEntry> greys;
        for (int i = 0; i < 200; ++i) {
            // Spreads 200 greys from 0 to 255: i = 100 gives 25500 / 199 = 128. The step is above
            // 1, so no two are equal, and PC_NOCOLLAPSE asks for an entry of its own for each
            // instead of a match with an existing colour.
            const auto v = static_cast<uint8_t>(i * 255 / 199);
            greys.push_back({v, v, v, PC_NOCOLLAPSE});
        }
        TWindow other(nullptr, "other");
        TPalette foreground(greys);
        foreground.Realize(&other);
        const ResBitmap* b = resBitmap(250 + state);
        // This second grab has to follow Realize, as it shows what the button draws once the greys
        // have taken their entries.
        const QImage shot = button->grab().toImage();
        int far = 0;
        for (int y = 0; y < b->height; ++y)
            for (int x = 0; x < b->width; ++x) {
                const QRgb want = b->colours[b->pixels[size_t(y * b->width + x)]], got = shot.pixel(x, y);
                // The distance is the largest difference in a single channel, not a sum: channels
                // off by 10, 40 and 20 give 40, which still passes the limit of 48.
                const int d = std::max({std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                                        std::abs(qBlue(want) - qBlue(got))});
                far += d > 48;
            }
        EXPECT_EQ(far, 0) << "picture " << state;
        // Gives up the greys before the next pass grabs the button for the other picture.
        foreground.Unrealize();
    }
    button->EnableWindow(true);
    sysPalReset();
}

} // namespace
