// The race view of a generated circuit: the generator's output loaded as the
// game loads it and drawn through the draw list, the renderer and the
// presenter on the headless screen.
#include "tools/raceview/raceview.h"

#include "graphics/present.h"
#include "platform/display/screen.h"
#include "sim/track.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/mkdata_testing.h"

#include <gtest/gtest.h>

namespace {

class RaceView : public GeneratedHome {
  protected:
    void SetUp() override {
        GeneratedHome::SetUp();
        if (HasFatalFailure()) return;
        displaySetScreen(nullptr);
        displayDesktop() = {640, 480};
    }
    void TearDown() override {
        raceviewUnload();
        gfxResetPresent();
        displayDesktop() = DesktopInfo{};
        GeneratedHome::TearDown();
    }

    // How many pixels of the rectangle have a colour in [first, first + count).
    static int countIn(const ScreenPicture& p, int x0, int y0, int x1, int y1, int first,
                       int count) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += p.at(x, y) >= first && p.at(x, y) < first + count;
        return n;
    }
};

TEST_F(RaceView, StartLineShowsSkyHorizonRoadAndTheCarsAhead) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    raceviewDrawFrame(0, 0, 0);
    ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    const ScreenPicture& p = displayHeadlessScreen().lastPicture();
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 480);
    EXPECT_EQ(countIn(p, 0, 0, 640, 120, ART_SKY, 16), 640 * 120) << "sky across the top";
    EXPECT_GT(countIn(p, 0, 180, 640, 260, ART_HILLS, 8), 1000) << "hills on the horizon";
    EXPECT_GT(countIn(p, 200, 400, 440, 480, ART_ASPHALT, 16), 240 * 80 * 9 / 10)
        << "road under the eye";
    EXPECT_GT(countIn(p, 0, 200, 640, 300, ART_CAR, 16), 100) << "cars ahead";
    EXPECT_EQ(countIn(p, 0, 0, 640, 480, 0, 1), 0) << "nothing left undrawn";
    raceviewCloseDisplay();
}

TEST_F(RaceView, EveryPositionOfTheLapDrawsWithoutError) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("OVAL", 4, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_FULL_SCREEN, &error)) << error;
    ASSERT_EQ(gfxPresentFrame(), PRESENT_LOCKED);
    const int32_t lap = raceviewLapLength();
    errClear();
    for (int i = 0; i < 16; ++i) {
        for (int32_t heading : {0, 0x40000000, int32_t(0x80000000u)}) {
            raceviewDrawFrame(int32_t(int64_t(lap) * i / 16), 0, heading);
            EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        }
    }
    EXPECT_EQ(errFlag, 0);
    raceviewCloseDisplay();
}

TEST_F(RaceView, MissingCircuitIsNamed) {
    std::string error;
    EXPECT_FALSE(raceviewLoad("NOSUCH", 4, &error));
    EXPECT_NE(error.find("TRACKS\\NOSUCH"), std::string::npos) << error;
}

} // namespace
