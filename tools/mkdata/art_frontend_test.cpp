// The front end's pictures read back through the controls' own loader.
#include "frontend/art.h"
#include "platform/ui/app.h"
#include "platform/ui/palette.h"
#include "support/hometree_testing.h"
#include "tools/mkdata/mkdata.h"

#include <gtest/gtest.h>

// Writes the four front-end pictures below the fixture's home folder, then loads them by name, so
// encoder, file names, palettes and loaders are checked together. The art must be written before
// the first load.
class FrontendArt : public HomeTree {};

TEST_F(FrontendArt, EveryPictureReadsBackWithItsColours) {
    uiQtApp();
    // The writes are chained with &&, so the first failure skips the later pictures and returns 1.
    ASSERT_EQ(mkdataFrontendArt({host("c").string(), ""}, stderr), 0);
    ASSERT_EQ(libInit(), 0);
    for (const char* name : {kKnobPicture, kReplayThumbPicture}) {
        const QImage p = frontendControlPicture(name);
        ASSERT_FALSE(p.isNull()) << name;
        EXPECT_EQ(qAlpha(p.color(0)), 0) << name << ": colour 0 is the transparent key";
        // controlPalette stores 192 as 192 >> 2 = 48; widened, that is 48 * 4 + 48 / 16 = 195, not
        // 192.
        EXPECT_EQ(p.color(3), qRgb(195, 195, 195)) << name << ": the face grey, 6-bit widened";
    }
    EXPECT_EQ(frontendControlPicture(kKnobPicture).size(), QSize(84, 84));
    EXPECT_EQ(frontendControlPicture(kReplayThumbPicture).size(), QSize(22, 11));
    for (const char* name : {kResultBackdropPicture, kStandingsBackdropPicture}) {
        const auto flag = frontendLoadDib(name);
        ASSERT_TRUE(flag) << name;
        EXPECT_EQ(flag->Width(), 480);
        EXPECT_EQ(flag->Height(), 300);
    }
    // Black text reads on the results' flag, white on the standings'.
    EXPECT_GT(qGray(frontendLoadDib(kResultBackdropPicture)->GetColor(16)), 150);
    // Entry 47 is the lightest of shades 16-47, so the bound covers them all: 96 >> 2 = 24, about
    // 97 once widened.
    EXPECT_LT(qGray(frontendLoadDib(kStandingsBackdropPicture)->GetColor(47)), 110);
    // A name the generator never writes must give a null result from both loaders.
    EXPECT_TRUE(frontendControlPicture("UI\\NONE.PCX").isNull());
    EXPECT_EQ(frontendLoadDib("UI\\NONE.PCX"), nullptr);
}
