// The end-of-race scenes drawn from the generated data as the game draws
// them: the background, the player's car from the scene's camera, the sprite
// and the lettering in the car's paint, presented on the headless screen.
#include "presentation/endscene.h"

#include "graphics/present.h"
#include "platform/display/screen.h"
#include "presentation/carset.h"
#include "presentation/raceview.h"
#include "sim/physics.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/mkdata_testing.h"
#include "tools/raceview/paint_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class EndScenes : public GeneratedHome {
  protected:
    void SetUp() override {
        GeneratedHome::SetUp();
        if (HasFatalFailure()) return;
        displaySetScreen(nullptr);
        displayDesktop() = {640, 480};
        std::string error;
        ASSERT_TRUE(raceviewLoad("LAKEVIEW", 2, &error)) << error;
        ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    }
    void TearDown() override {
        raceviewCloseDisplay();
        raceviewUnload();
        gfxResetPresent();
        displayDesktop() = DesktopInfo{};
        GeneratedHome::TearDown();
    }
    static int count(const ScreenPicture& p, int first, int n) {
        int c = 0;
        for (uint8_t v : p.pixels) c += v >= first && v < first + n;
        return c;
    }
    static ScreenPicture shown(const EndSceneStep& step, const EndSceneCar& car) {
        EXPECT_TRUE(endSceneDraw(step, car, true, 0));
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture();
    }
};

// Every scene of every kind shows its background with the car over it; the
// lettering of victory lane and the champion takes the car's paint, and no
// pixel keeps the lettering's own colours. A car may be painted in those
// colours too (its smaller levels hold the nearest colours of 25-175): the
// car's own texels in 30-38 take its paint first, so any left would be the
// lettering's.
TEST_F(EndScenes, TheCarStandsInEverySceneAndTheLetteringTakesItsPaint) {
    const EndSceneCar car{1, 0, 0}; // a team's car (item 0 is the bare pace car)
    const int32_t paint = carSetPaintColour(1);
    ASSERT_GE(paint, 0);
    for (uint8_t& texel : raceviewTestPaint(1).pixels)
        if (texel >= 30 && texel < 39) texel = uint8_t(paint);
    for (int32_t kind = 0; kind < 4; ++kind)
        for (const EndSceneStep& step : endSceneSteps(kind)) {
            SCOPED_TRACE(std::to_string(kind) + " scene " + std::to_string(step.scene));
            const ScreenPicture p = shown(step, car);
            ASSERT_EQ(p.width, 640);
            EXPECT_GT(count(p, ART_CAR, 16) + count(p, ART_CAR_MORE, 24), 2000) << "the car";
            EXPECT_EQ(count(p, 30, 9), 0) << "the lettering's own colours";
            if (step.scene == kSceneVictoryLane || step.scene == kSceneChampion) {
                EXPECT_GT(count(p, paint, 1), 2000) << "lettering in the car's paint";
            }
        }
}

// A damaged car is drawn through its damaged body: the picture differs.
TEST_F(EndScenes, ADamagedCarShowsItsDamage) {
    const EndSceneStep finish{kSceneFinishLine, 5000, false};
    const ScreenPicture intact = shown(finish, {1, 0, 0});
    const ScreenPicture damaged = shown(finish, {1, 0x0000FFFFu, 0});
    EXPECT_NE(intact.pixels, damaged.pixels);
    const ScreenPicture disabled = shown(finish, {1, kDamageDisabled, 0});
    EXPECT_EQ(intact.pixels, disabled.pixels) << "the disabled flag alone is no damage";
}

} // namespace
