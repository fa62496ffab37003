// The picture pane's fades on a manual clock (each FadeStep is one tick of
// the owner's timer) and the fading palette under them.
#include "shell/picturepane.h"

#include "platform/ui/grab.h"
#include "shell/mainwin_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// Runs one channel from 255 down to 8 in six advances. The loop checks the first five and the last
// must land within 1 of the target, which leaves room for rounding.
TEST(FadingPalette, SteppersMoveFastFirstThenGentlyAndStayWhenThereIsNoWay) {
    FadeStepper s = fadeStepperStart(255, 8, 6);
    int last = 255, lastDrop = 1 << 30;
    for (int i = 0; i < 5; ++i) {
        const int v = fadeStepperAdvance(s);
        EXPECT_LT(v, last) << i;
        // In arcsine space the drops grow toward the dark end.
        EXPECT_GE(last - v, i == 0 ? 0 : lastDrop / 2) << i;
        // Each drop is the floor for the next, which must be at least half as big. The first pass
        // compares with 0, so the huge starting value of lastDrop is never used.
        lastDrop = last - v;
        last = v;
    }
    EXPECT_NEAR(fadeStepperAdvance(s), 8, 1);
    // With start and target equal the stepper must hold a step of 0, so a channel already at its
    // target does not move.
    EXPECT_EQ(fadeStepperStart(77, 77, 6).step, 0);
}

TEST(FadingPalette, AFadeOfARangeLandsOnItsTargetsAndLeavesTheRestAlone) {
    std::vector<PaletteEntry> entries(20);
    // Red stays within 0-190 and green within 105-200, so nothing wraps in a byte, and
    // neighbouring entries differ, so a write to the wrong entry shows up.
    for (int i = 0; i < 20; ++i) entries[i] = {uint8_t(i * 10), uint8_t(200 - i * 5), 40, PC_RESERVED};
    PFadingPalette palette(entries);
    const std::vector<PaletteEntry> targets(5, PaletteEntry{250, 0, 128, 0});
    // Five targets from entry 10 cover entries 10-14. Entry 12, for one, goes from (120, 140, 40)
    // to (250, 0, 128) in four steps.
    palette.StartFade(10, targets, 4);
    EXPECT_TRUE(palette.IsAnimating());
    for (int step = 0; step < 4; ++step) {
        palette.Step();
        palette.Animate(nullptr);
        for (int i = 0; i < 20; ++i) {
            // The entries outside the range are checked after each step, not just at the end, so a
            // passing disturbance is caught too.
            if (i >= 10 && i < 15) continue;
            EXPECT_EQ(palette.Current()[i].red, entries[i].red) << i;
            EXPECT_EQ(palette.Current()[i].green, entries[i].green) << i;
        }
    }
    for (int i = 10; i < 15; ++i) {
        EXPECT_EQ(palette.Current()[i].red, 250) << i;
        EXPECT_EQ(palette.Current()[i].green, 0) << i;
        EXPECT_EQ(palette.Current()[i].blue, 128) << i;
        EXPECT_EQ(palette.GetEntry(i).red, 250) << i; // animated into the palette itself
        // The targets carry flags 0, yet the entry must keep PC_RESERVED: a fade changes colours,
        // not flags.
        EXPECT_EQ(palette.GetEntry(i).flags, PC_RESERVED) << i;
    }
    EXPECT_FALSE(palette.IsAnimating());
    palette.Step(); // nothing left
    EXPECT_EQ(palette.Current()[12].red, 250);
    palette.Unrealize();
}

class PicturePane : public MainWindowTree {
  protected:
    void SetUp() override {
        MainWindowTree::SetUp();
        sysPalReset();
        frame = std::make_unique<TWindow>();
        paneWindow = new BitmapWindow(frame.get(), 100);
    }
    // The frame goes first because it takes the pane with it, and the pane's destructor may still
    // unrealize its palette.
    void TearDown() override {
        frame.reset();
        MainWindowTree::TearDown();
    }
    // Every pixel of the pane as the screen shows it.
    std::set<QRgb> shownColours() {
        const QImage image = uiGrab(paneWindow);
        std::set<QRgb> colours;
        // Samples each third pixel both ways and masks off the alpha byte, so expected colours
        // need the same mask: qRgb(8, 8, 8) becomes 0x080808.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y) & 0xFFFFFF);
        return colours;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) pane().FadeStep();
    }
    std::unique_ptr<TWindow> frame;
    BitmapWindow* paneWindow = nullptr; // owned by the frame
    BitmapWindow& pane() { return *paneWindow; }
};

TEST_F(PicturePane, FadesOutToDarkGreyInSixStepsAndUpToTheNewPictureInSix) {
    ASSERT_NO_FATAL_FAILURE(copySampleData());
    ASSERT_EQ(libInit(), 0);
    ASSERT_EQ(trackScanDirs(), 0);
    pane().MoveWindow(0, 0, 120, 90);
    pane().LoadTrackPicture(0);
    ASSERT_TRUE(pane().HasPicture());
    EXPECT_EQ(pane().TrackIndex(), 0);
    EXPECT_EQ(pane().FadeState(), kFadeIdle);
    const std::set<QRgb> picture = shownColours();
    EXPECT_GT(picture.size(), 4u);

    ASSERT_TRUE(pane().StartFadeOut(6));
    EXPECT_EQ(pane().FadeState(), kFadingOut);
    steps(5);
    EXPECT_EQ(pane().FadeState(), kFadingOut);
    int stillLit = 0;
    // Dark grey sums to 24, so an entry counts as lit above 30, a margin of 6 for rounding.
    for (const PaletteEntry& e : pane().RangeColours()) stillLit += e.red + e.green + e.blue > 3 * 8 + 6;
    EXPECT_GT(stillLit, 0); // one step to go
    steps(1);
    EXPECT_EQ(pane().FadeState(), kFadedOut);
    // Dark grey, not black, over the whole range; the screen shows it.
    for (const PaletteEntry& e : pane().RangeColours()) {
        EXPECT_EQ(e.red, 8);
        EXPECT_EQ(e.green, 8);
        EXPECT_EQ(e.blue, 8);
    }
    EXPECT_EQ(shownColours(), std::set<QRgb>{qRgb(8, 8, 8) & 0xFFFFFF});

    // In the faded-out state a load swaps the picture and its target colours but leaves the
    // palette dark; StartFadeIn then aims at those colours.
    pane().LoadTrackPicture(0);
    EXPECT_EQ(shownColours(), std::set<QRgb>{qRgb(8, 8, 8) & 0xFFFFFF}); // loaded into the dark
    pane().StartFadeIn(6);
    EXPECT_EQ(pane().FadeState(), kFadingIn);
    steps(1);
    const std::set<QRgb> between = shownColours();
    EXPECT_NE(between, picture);
    steps(5);
    EXPECT_EQ(pane().FadeState(), kFadedIn);
    EXPECT_EQ(shownColours(), picture);
    // A step with no fade left is what turns kFadedIn into kFadeIdle.
    steps(1);
    EXPECT_EQ(pane().FadeState(), kFadeIdle); // no fade running
}

TEST_F(PicturePane, ATrackWithoutAPictureStaysBlackAndStillFades) {
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    ASSERT_EQ(trackScanDirs(), 0);
    pane().MoveWindow(0, 0, 40, 30);
    pane().LoadTrackPicture(1);
    EXPECT_FALSE(pane().HasPicture());
    EXPECT_EQ(pane().TrackIndex(), 1);
    // Pure black, not the grey of 8: without a picture Paint fills the pane and does not use the
    // palette.
    EXPECT_EQ(shownColours(), std::set<QRgb>{0});
    ASSERT_TRUE(pane().StartFadeOut(6));
    steps(6);
    EXPECT_EQ(pane().FadeState(), kFadedOut);
    // The target colours are the dark grey here, so this fade runs from grey to grey and must
    // still take its six steps to reach kFadedIn.
    pane().StartFadeIn(6);
    steps(6);
    EXPECT_EQ(pane().FadeState(), kFadedIn);
    pane().LoadTrackPicture(7); // beyond the list
    EXPECT_EQ(pane().TrackIndex(), -1);
    EXPECT_FALSE(pane().HasPicture());
}

} // namespace
