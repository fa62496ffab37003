#include "presentation/endscene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/assetfile.h"
#include "graphics/pcx.h"
#include "graphics/testing_frame.h"
#include "support/hometree_testing.h"

namespace {

std::string text(const char* s) { return s ? s : "-"; }

// Each scene's files by layout and track type: the "hi" names in 640x480,
// the "r" forms of the sprite and lettering off track type 3, the accent
// lettering and the backgrounds the same on every circuit.
TEST(EndScene, FileNamesByResolutionAndTrackType) {
    const struct {
        int32_t scene;
        bool high;
        int32_t trackType;
        const char *background, *sprite, *lettering, *accent;
    } cases[] = {
        {0, true, 3, "towhi.pcx", "tow5hi.stp", nullptr, nullptr},
        {0, false, 3, "towlo.pcx", "tow5lo.stp", nullptr, nullptr},
        {0, true, 0, "towhi.pcx", "tow5hir.stp", nullptr, nullptr},
        {0, false, 5, "towlo.pcx", "tow5lor.stp", nullptr, nullptr},
        {1, true, 3, "reg3.pcx", "reg2.stp", "reg1.str", "reg1a.str"},
        {1, false, 3, "reg3lo.pcx", "reg2lo.stp", "reg1lo.str", "reg1alo.str"},
        {1, true, 4, "reg3.pcx", "reg2r.stp", "reg1r.str", "reg1a.str"},
        {1, false, 1, "reg3lo.pcx", "reg2lor.stp", "reg1lor.str", "reg1alo.str"},
        {2, true, 3, "champ3.pcx", "champ5.stp", "champ4.str", "champ4a.str"},
        {2, false, 3, "chmp3lo.pcx", "chmp5lo.stp", "chmp4lo.str", "chmp4alo.str"},
        {2, true, 2, "champ3.pcx", "champ5.stp", "champ4r.str", "champ4a.str"},
        {2, false, 0, "chmp3lo.pcx", "chmp5lo.stp", "chmp4lor.str", "chmp4alo.str"},
        {3, true, 3, "finline.pcx", nullptr, nullptr, nullptr},
        {3, false, 0, "finlinlo.pcx", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const EndSceneFiles f = endSceneFiles(c.scene, c.high, c.trackType);
        const std::string at = std::to_string(c.scene) + (c.high ? " hi " : " lo ") + std::to_string(c.trackType);
        EXPECT_EQ(text(f.background), text(c.background)) << at;
        EXPECT_EQ(text(f.sprite), text(c.sprite)) << at;
        EXPECT_EQ(text(f.lettering), text(c.lettering)) << at;
        EXPECT_EQ(text(f.letteringAccent), text(c.accent)) << at;
    }
}

// The finish line blurs the wheels; victory lane and the champion follow it
// with the figure hidden and slow wheels, each with its sound.
TEST(EndScene, StepsAndSoundOfEachKind) {
    auto seq = [](int32_t kind) {
        std::string s;
        for (const EndSceneStep& st : endSceneSteps(kind))
            s += std::to_string(st.scene) + "@" + std::to_string(st.wheelSpeed) + (st.figureHidden ? "h " : " ");
        return s;
    };
    EXPECT_EQ(seq(0), "0@1 ");
    EXPECT_EQ(seq(1), "3@5000 ");
    EXPECT_EQ(seq(2), "3@5000 1@1h ");
    EXPECT_EQ(seq(3), "3@5000 2@1h ");
    EXPECT_EQ(seq(-1), "");
    EXPECT_EQ(seq(4), "");
    EXPECT_EQ(text(endSceneSound(0)), "-");
    EXPECT_EQ(text(endSceneSound(1)), "-");
    EXPECT_EQ(text(endSceneSound(2)), "win.raw");
    EXPECT_EQ(text(endSceneSound(3)), "champ.raw");
}

class EndSceneDrawing : public HomeTree {
  protected:
    static constexpr int32_t kW = 32, kH = 20;

    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libReadConfig(), 0);
        viewInitViewports();
    }

    // A picture filled with colour, and a 2 x 2 sprite of colour at (x, y).
    void putPicture(const std::string& name, uint8_t colour) const {
        const std::vector<uint8_t> px(size_t(kW) * kH, colour);
        const std::vector<uint8_t> palette(768, 0);
        const std::vector<uint8_t> bytes = pcxEncode(px.data(), kW, kH, kW, palette.data());
        put("c/OBJS/" + name, std::string(bytes.begin(), bytes.end()));
    }
    void putSprite(const std::string& name, int16_t x, int16_t y, uint8_t colour) const {
        PackedSprite s;
        s.width = 2;
        s.height = 2;
        s.xOffset = int16_t(-x);
        s.yOffset = int16_t(-y);
        s.runs = {uint8_t(0x40 | 4), colour};
        const std::vector<uint8_t> bytes = stpEncode(s);
        put("c/OBJS/" + name, std::string(bytes.begin(), bytes.end()));
    }
};

// Victory lane: the background, then the sprite and both letterings over it
// (no car set: the car is left out, the lettering keeps its colours).
// Without one of its files the scene is not drawn and the flag is raised.
TEST_F(EndSceneDrawing, BackgroundSpriteAndLetteringOrAFailure) {
    GuardedFrame frame(kW, kH, 100);
    viewInitViewports();
    putPicture("reg3lo.pcx", 7);
    putSprite("reg2lo.stp", 2, 2, 9);
    putSprite("reg1lo.str", 10, 4, 33);
    putSprite("reg1alo.str", 20, 6, 31);
    const EndSceneStep step{kSceneVictoryLane, 1, true};
    ASSERT_TRUE(endSceneDraw(step, {0, 0, 0}, false, 3));
    EXPECT_EQ(errFlag, 0);
    EXPECT_EQ(frame.at(0, 0), 7);
    EXPECT_EQ(frame.at(kW - 1, kH - 1), 7);
    EXPECT_EQ(frame.at(3, 3), 9);
    EXPECT_EQ(frame.at(10, 4), 33);
    EXPECT_EQ(frame.at(21, 7), 31);
    EXPECT_EQ(frame.writtenOutside(0, 0, kW - 1, kH - 1), 0);

    // The track-type "r" sprite is missing.
    EXPECT_FALSE(endSceneDraw(step, {0, 0, 0}, false, 1));
    EXPECT_NE(errFlag, 0);
    errClear();
    // No OBJS folder at all.
    std::filesystem::remove_all(host("c/OBJS"));
    EXPECT_FALSE(endSceneDraw({kSceneFinishLine, 5000, false}, {0, 0, 0}, false, 3));
    EXPECT_NE(errFlag, 0);
}

} // namespace
