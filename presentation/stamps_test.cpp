/*
 * Writes small rolls into a scratch home tree, loads them through the stamp module and checks what
 * is kept, which error box appears and which pixels the replay's flags touch. Entry k of a test
 * roll is one dot of colour k, so a pixel's value names the stamp drawn there. The rolls, the
 * display, the error flag and the message box log outlive a single case, so each is reset between
 * cases. The display mode must be set before the rolls are loaded, because the loader picks the
 * race roll's file name by it.
 */
#include "presentation/stamps.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/display.h"
#include "graphics/testing_frame.h"
#include "platform/win/msgbox.h"
#include "presentation/replay_testing.h"
#include "presentation/replayplay.h"
#include "presentation/replayscene.h"
#include "sim/trackfixture_testing.h"
#include "support/hometree_testing.h"

namespace {

// A 1 x 1 sprite of one colour, placed at its offset point.
PackedSprite dot(uint8_t colour) {
    PackedSprite s;
    s.width = 1;
    s.height = 1;
    s.runs = {uint8_t(0x40 | 1), colour};
    return s;
}

// A roll of n dots, entry k in colour k.
SpriteRoll dots(int32_t n) {
    SpriteRoll roll;
    // The cast keeps colours distinct up to 256 entries; the race roll has 107 + 5 * 16 = 187.
    for (int32_t k = 0; k < n; ++k) roll.sprites.push_back(dot(uint8_t(k)));
    return roll;
}

class Stamps : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libReadConfig(), 0);
        winResetMessageBoxes();
    }
    // Frees again what the tests free themselves: a failed ASSERT leaves the test body early and
    // would otherwise hand its rolls and display to the next test. Freeing rolls that are already
    // gone does nothing.
    void TearDown() override {
        stampFreeRolls();
        gfxShutdownDisplay();
        HomeTree::TearDown();
    }
    void putRoll(const std::string& name, int32_t n) const {
        const std::vector<uint8_t> bytes = rolEncode(dots(n));
        put("c/ROL/" + name, std::string(bytes.begin(), bytes.end()));
    }
};

// The race stamps of the screen mode and the garage stamps, or the text of
// the roll that failed with nothing kept.
TEST_F(Stamps, LoadTheRollsOfTheScreenModeOrSayWhichFailed) {
    // The third case has the low mode's roll on disk while the high mode is set, so it shows that
    // one mode does not fall back on the other's file. The last loads the race roll first and must
    // still end with neither.
    const struct {
        int32_t mode;
        const char* race; // the race roll written (null: none)
        bool garage;
        const char* box;  // the error text (null: loaded)
    } cases[] = {
        {RACE_MODE_HIGH, "hstamps.rol", true, nullptr},
        {RACE_MODE_LOW, "stamps.rol", true, nullptr},
        {RACE_MODE_HIGH, "stamps.rol", true, "Can't load stamps roll."},
        {RACE_MODE_LOW, nullptr, true, "Can't load stamps roll."},
        {RACE_MODE_LOW, "stamps.rol", false, "Can't load garage stamps roll."},
    };
    for (const auto& c : cases) {
        // A roll left from the case before could make a load succeed that has to fail.
        std::filesystem::remove_all(host("c/ROL"));
        if (c.race) putRoll(c.race, kRaceStampCount);
        if (c.garage) putRoll("wgstamps.rol", 61);
        errClear();
        winResetMessageBoxes();
        ASSERT_EQ(gfxInitDisplay(c.mode), 0);
        const int32_t failed = stampLoadRolls();
        const std::string at = std::string(c.race ? c.race : "-") + (c.garage ? " +garage" : "");
        if (!c.box) {
            EXPECT_EQ(failed, 0) << at;
            ASSERT_TRUE(stampRaceRoll() && stampGarageRoll()) << at;
            EXPECT_EQ(stampRaceRoll()->sprites.size(), size_t(kRaceStampCount)) << at;
            EXPECT_TRUE(winMessageBoxLog().empty()) << at;
        } else {
            EXPECT_NE(failed, 0) << at;
            EXPECT_NE(errFlag, 0) << at;
            EXPECT_FALSE(stampRaceRoll() || stampGarageRoll()) << at;
            // One box even when the race roll fails, since the garage roll is then not tried.
            ASSERT_EQ(winMessageBoxLog().size(), 1u) << at;
            EXPECT_EQ(winMessageBoxLog()[0].text, c.box) << at;
        }
        stampFreeRolls();
        gfxShutdownDisplay();
    }
}

TEST(ReplayFlagStamps, BitsInDrawingOrder) {
    const struct {
        uint8_t bits;
        std::vector<int32_t> stamps;
    } cases[] = {
        {0, {}},
        {1, {kStampYellowFlag}},
        {2, {kStampGreenFlag}},
        {3, {kStampGreenFlag, kStampYellowFlag}}, // green, then yellow over it
        {4, {kStampWhiteFlag}},
        {8, {kStampChequeredFlag}},
        {15, {kStampGreenFlag, kStampYellowFlag, kStampWhiteFlag, kStampChequeredFlag}},
        {0xF0, {}},
    };
    // The cast makes a failure print the bits as a number; a uint8_t would be streamed as a
    // character.
    for (const auto& c : cases) EXPECT_EQ(replayFlagStamps(c.bits), c.stamps) << int(c.bits);
}

// The published frame's flags are stamped at the left edge, 5 rows down in
// the 640x480 mode and 2 in the other; yellow lands over green.
TEST_F(Stamps, ReplayFlagLightStampsThePublishedFlags) {
    trackInstallGeometry(fixture::oval());
    for (const int32_t mode : {RACE_MODE_HIGH, RACE_MODE_LOW}) {
        const bool high = mode == RACE_MODE_HIGH;
        putRoll(high ? "hstamps.rol" : "stamps.rol", kRaceStampCount);
        putRoll("wgstamps.rol", 61);
        ASSERT_EQ(gfxInitDisplay(mode), 0);
        ASSERT_EQ(stampLoadRolls(), 0);
        replaytest::makeRing(20000, 2);
        replaytest::Frame frame;
        frame.cars = {replaytest::car(1, 0), replaytest::car(2, 5000)};
        // Bits 0 and 1 together: green (108) is stamped first and yellow (124) over it at the same
        // point, so 124 is the colour that remains.
        frame.flags = 3;
        frame.record();
        replayPlaybackReset();
        replayResetPlayback(-1);
        replayBuildFullFrame();
        // The flag light reads the published frame, so recording alone would not reach the
        // picture.
        replayPublishFrame();
        GuardedFrame picture(16, 12, 100);
        const ImageBuffer target{16, 12, picture.stride, 0, picture.pixels()};
        replayDrawFlagLight(target);
        const int32_t y = high ? 5 : 2;
        EXPECT_EQ(picture.at(0, y), kStampYellowFlag) << mode;
        EXPECT_EQ(picture.writtenOutside(0, y, 0, y), 0) << mode;
        replayFreeBuffer();
        replayPlaybackReset();
        stampFreeRolls();
        gfxShutdownDisplay();
    }
    trackFreeGeometry();
}

}  // namespace
