// The paint program's preview car as mkdata writes it: drawn by the
// preview's own viewer, it stands on the wheels the game fits to a standing
// car, at all four corners, and on maker 1's for a car of that tyre maker.
#include "graphics/assetfile.h"
#include "paint/carviewer.h"
#include "platform/ui/app.h"
#include "support/hometree_testing.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/art2d.h"
#include "tools/mkdata/circuits_testing.h"
#include "tools/mkdata/pintora.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class PreviewCar : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        uiQtApp(); // the crew pictures' numbers are drawn in a font
        ASSERT_EQ(mkdataPaintData(mkdataSamplePaths(host("c").string()), stderr), 0);
        ASSERT_EQ(libInit(), 0);
    }
};

// The pixels of one colour in each half of a 320 x 200 picture.
struct Halves {
    int left = 0, right = 0;
};

Halves colourIn(const OffscreenFrame& frame, uint8_t colour) {
    Halves h;
    const std::vector<uint8_t>& pixels = frame.Pixels();
    for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] == colour)
            ++(int(i % CarViewer::kFrameWidth) < CarViewer::kFrameWidth / 2 ? h.left : h.right);
    return h;
}

// The walls of the fitted wheels and of the body's own wheels in the
// preview's pictures of the car from either side (the rotate slider at 25
// and 75): each side's front and rear wheel, one in each half.
struct Walls {
    Halves fitted, own;
};

std::vector<Walls> sideViews() {
    CarViewer viewer("pintorad");
    EXPECT_TRUE(viewer.HasCar()) << viewer.Problem();
    viewer.SetTilt(15, 100);
    viewer.SetZoom(20, 200);
    std::vector<Walls> walls;
    for (int side : {25, 75}) {
        viewer.SetRotation(side, 100);
        viewer.Draw();
        walls.push_back(
            {colourIn(viewer.Frame(), ART_ASPHALT + 1), colourIn(viewer.Frame(), ART_TYRE)});
    }
    return walls;
}

// All four wheel nodes hold the fitted wheels and no wall of the body's own
// shows; the race's body alone, drawn the same way, shows its own wheels
// there and none of the fitted ones.
TEST_F(PreviewCar, StandsOnTheGamesWheelsAtAllFourCorners) {
    for (const Walls& w : sideViews()) {
        EXPECT_GT(w.fitted.left, 100);
        EXPECT_GT(w.fitted.right, 100);
        EXPECT_EQ(w.own.left + w.own.right, 0);
    }
    ASSERT_TRUE(artWriteFile(host("c/pintorad/ROADCAR.3DO"), objEncodeFile(artCarBody()), stderr));
    for (const Walls& w : sideViews()) {
        EXPECT_EQ(w.fitted.left + w.fitted.right, 0);
        EXPECT_GT(w.own.left, 100);
        EXPECT_GT(w.own.right, 100);
    }
}

// The car of another tyre maker stands on that maker's wheels (their hubs
// yellow) at all four corners, and maker 0's car on its own again; any
// maker above 1 fits maker 1's as the game does. A folder without maker 1's
// wheels keeps the car on those it stands on.
TEST_F(PreviewCar, StandsOnTheWheelsOfItsTyreMaker) {
    auto yellow = [](CarViewer& viewer) {
        viewer.Draw();
        return colourIn(viewer.Frame(), ART_YELLOW);
    };
    {
        CarViewer viewer("pintorad");
        ASSERT_TRUE(viewer.HasCar()) << viewer.Problem();
        viewer.SetTilt(15, 100);
        viewer.SetZoom(20, 200);
        viewer.SetRotation(25, 100);
        const Halves own = yellow(viewer);
        const std::vector<uint8_t> ownFrame = viewer.Frame().Pixels();
        EXPECT_FALSE(viewer.SetTyreMaker(0));
        ASSERT_TRUE(viewer.SetTyreMaker(3));
        EXPECT_EQ(viewer.TyreMaker(), 1);
        const Halves fitted = yellow(viewer);
        EXPECT_GT(fitted.left, own.left + 20) << "the front wheel";
        EXPECT_GT(fitted.right, own.right + 20) << "the rear wheel";
        EXPECT_FALSE(viewer.SetTyreMaker(1));
        EXPECT_TRUE(viewer.SetTyreMaker(0));
        viewer.Draw();
        EXPECT_EQ(viewer.Frame().Pixels(), ownFrame);
    }
    std::filesystem::remove(host("c/pintorad/SREARF.3DO"));
    CarViewer viewer("pintorad");
    ASSERT_TRUE(viewer.HasCar()) << viewer.Problem();
    EXPECT_FALSE(viewer.SetTyreMaker(1));
    EXPECT_EQ(viewer.TyreMaker(), 0);
}

} // namespace
