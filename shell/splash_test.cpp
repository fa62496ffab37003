// The splash window: where it sits, what it shows with and without the
// title picture, and that the main window's set-up closes it.
#include "shell/splash.h"

#include "platform/ui/grab.h"
#include "shell/mainwin_testing.h"

#include <gtest/gtest.h>

namespace {

TEST(Splash, CentredOnTheScreenRoundingTowardZero) {
    const struct {
        int w, h, x, y;
    } cases[] = {
        {1024, 768, 192, 144},
        {641, 481, 0, 0},   // half a pixel is dropped
        {639, 479, 0, 0},   // -1 / 2 rounds toward zero, not down
        {600, 400, -20, -40}, // a small screen: the window hangs over both edges
    };
    for (const auto& c : cases) EXPECT_EQ(splashPosition(c.w, c.h), QPoint(c.x, c.y)) << c.w << "x" << c.h;
}

// How many of the picture's pixels are not black.
int litPixels(const QImage& image) {
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

using SplashTree = MainWindowTree;

TEST_F(SplashTree, WithoutTheTitlePictureTheSplashIsBlackAndTheStartGoesOn) {
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    torvaShowSplash();
    ASSERT_NE(torvaSplash(), nullptr);
    EXPECT_FALSE(torvaSplash()->HasPicture());
    EXPECT_EQ(uiGrab(torvaSplash()).size(), QSize(kSplashWidth, kSplashHeight));
    EXPECT_EQ(litPixels(uiGrab(torvaSplash())), 0);

    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    EXPECT_TRUE(window.TracksFound());
    EXPECT_EQ(torvaSplash(), nullptr); // the set-up closed it
}

TEST_F(SplashTree, TheTitlePictureIsShownAndTheBlackFlushHidesIt) {
    ASSERT_NO_FATAL_FAILURE(copySampleData());
    ASSERT_EQ(libInit(), 0);
    torvaShowSplash();
    torvaSplashScreen* splash = torvaSplash();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->HasPicture());
    EXPECT_GT(litPixels(uiGrab(splash)), kSplashWidth * kSplashHeight / 2);
    splash->PaintWithBlackPalette(true);
    EXPECT_EQ(litPixels(uiGrab(splash)), 0);
    splash->PaintWithBlackPalette(false);
    torvaCloseSplash();
    EXPECT_EQ(torvaSplash(), nullptr);
    torvaCloseSplash(); // a second close is nothing
}

} // namespace
