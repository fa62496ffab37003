/*
 * Checks the preview against a small home tree written afresh for each test. The fixture encodes a
 * base picture and two sprites into OBJS/, the control loads them at set-up, and Compose gives an
 * indexed image. The tests flatten that image with pixels and compare it with the model picture
 * that expected builds. Two tests drive the control directly, with and without its base picture;
 * the last drives it through the Graphics dialog, where repeated ShowChoices calls decide what is
 * shown.
 */
#include "frontend/gropts.h"

#include "frontend/frontend_testing.h"
#include "frontend/graphicsdlg.h"
#include "graphics/pcx.h"
#include "platform/ui/controls.h"
#include "sim/options.h"
#include "support/hometree_testing.h"
#include "support/lib.h"

#include <string>
#include <vector>

namespace {

// The width is a multiple of 4, so a DIB row has no padding here: (12 + 3) & ~3 is 12 again.
constexpr int kW = 12, kH = 8;

// A home tree whose OBJS/ holds a 12 x 8 base picture of colour 1 and, for
// grass (row 0) and skids (row 9), a 2 x 2 sprite of colour 10 + row placed
// by its hot spot at (row % 10, 5).
class Preview : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        uiQtApp();
        optReset();
        std::vector<uint8_t> palette(768, 0);
        // Only red is set, to i / 4, which stays within 0 to 63. Entry 40 holds 10 and is read
        // back as 40 at the end of the first test.
        for (int i = 0; i < 256; ++i) palette[size_t(3 * i)] = uint8_t(i / 4);
        const std::vector<uint8_t> base(kW * kH, 1);
        const std::vector<uint8_t> pcx = pcxEncode(base.data(), kW, kH, kW, palette.data());
        put("c/OBJS/gdalloff.pcx", std::string(pcx.begin(), pcx.end()));
        for (const auto& [file, row] : {std::pair{"gdgrass.stp", 0}, std::pair{"gdskids.stp", 9}}) {
            PackedSprite s;
            s.width = s.height = 2;
            // The hot spot is subtracted from the drawing position, so a sprite drawn at (0, 0)
            // with offsets (-9, -5) has its corner at (9, 5).
            s.xOffset = int16_t(-row);
            s.yOffset = -5;
            s.runs = {0x44, uint8_t(10 + row)};
            const std::vector<uint8_t> bytes = stpEncode(s);
            put(std::string("c/OBJS/") + file, std::string(bytes.begin(), bytes.end()));
        }
        // A fatal failure in SetUp keeps the test body from running on a home tree that did not
        // start.
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        optReset();
        HomeTree::TearDown();
    }
    // The colour index of each pixel of a composed picture.
    static std::vector<int> pixels(const QImage& image) {
        std::vector<int> out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) out.push_back(image.pixelIndex(x, y));
        return out;
    }
    static std::vector<int> expected(std::initializer_list<int> rows) {
        std::vector<int> out(kW * kH, 1);
        for (int row : rows)
            for (int y = 5; y < 7; ++y)
                for (int x = row; x < row + 2; ++x) out[size_t(y * kW + x)] = 10 + row;
        return out;
    }
};

TEST_F(Preview, TheShownOverlaysLieOverTheBasePictureAndMissingOnesAreLeftOut) {
    TWindow host(nullptr, "host");
    // The control's 60 x 40 differs from the picture's 12 x 8, so the size check below shows that
    // Compose does not scale.
    auto* preview = new torvaGrOptsBMWindow(&host, 103, 0, 0, 60, 40);
    host.Create();
    ASSERT_TRUE(preview->HasPicture());
    const struct {
        std::array<bool, kPreviewDetails> shown;
        std::vector<int> picture;
    } cases[] = {
        {{}, expected({})},
        {{true}, expected({0})},
        {{false, false, false, false, false, false, false, false, false, true}, expected({9})},
        {{true, true, true, true, true, true, true, true, true, true}, expected({0, 9})}, // eight sprites missing
    };
    // One control serves every case. The grass pixels must be back to colour 1 in the skids case,
    // which holds because Compose draws into a copy of the base bits.
    for (const auto& c : cases) {
        preview->SetShown(c.shown);
        const QImage picture = preview->Compose();
        ASSERT_EQ(picture.size(), QSize(kW, kH));
        EXPECT_EQ(pixels(picture), c.picture) << c.shown[0] << c.shown[9];
    }
    EXPECT_EQ(QColor(preview->Compose().color(40)).red(), 40) << "the picture's own colours";
}

TEST_F(Preview, WithoutItsPictureThePreviewShowsNothing) {
    // This has to come before the window is declared, since the local name host then hides the
    // fixture's path function, and before Create, which loads the picture.
    std::filesystem::remove(host("c/OBJS/gdalloff.pcx"));
    TWindow host(nullptr, "host");
    auto* preview = new torvaGrOptsBMWindow(&host, 103, 0, 0, 60, 40);
    host.Create();
    EXPECT_FALSE(preview->HasPicture());
    EXPECT_TRUE(preview->Compose().isNull());
}

// The dialog's preview follows the rows: Off hidden, On shown, Auto shown
// every other time.
TEST_F(Preview, TheGraphicsDialogsPreviewFollowsTheRowsAndAutoBlinks) {
    setOption(0, OPT_GRASS_TEXTURE, 1);
    setOption(0, OPT_SKIDS_PAINT, 2);
    torvaGraphicsDlg dlg(nullptr, 22006, false, false, {});
    dlg.Create();
    ASSERT_NE(dlg.Preview(), nullptr);
    std::vector<std::vector<int>> seen;
    // The option set to 2 alternates with each call, starting with shown, while the one set to 1
    // stays on.
    for (int k = 0; k < 4; ++k) {
        dlg.ShowChoices();
        seen.push_back(pixels(dlg.Preview()->Compose()));
    }
    EXPECT_EQ(seen[0], expected({0, 9}));
    EXPECT_EQ(seen[1], expected({0}));
    EXPECT_EQ(seen[2], seen[0]);
    EXPECT_EQ(seen[3], seen[1]);
    // Grass Texture Off (its Off button): gone from the preview.
    static_cast<TCheckBox*>(dlg.ChildWithId(403))->SetCheck(false);
    static_cast<TCheckBox*>(dlg.ChildWithId(402))->SetCheck(true);
    dlg.ShowChoices(); // the fifth: Auto shown, as in the first
    EXPECT_EQ(pixels(dlg.Preview()->Compose()), expected({9}));
    dlg.SendCommand(IDCANCEL);
}

} // namespace
