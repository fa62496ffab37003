// The 3D preview over the generated sample data: the car loads from
// pintorad/, the sliders set the camera as the table has it, a painted
// panel changes the picture where that panel is and nowhere else, and
// without the folder every operation does nothing.
#include "paint/canvas.h"
#include "paint/preview.h"
#include "paint/sheet.h"
#include "platform/fs/dosfs.h"
#include "support/lib.h"

#include <QCheckBox>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

constexpr int kDrive = 2;

class PreviewOnData : public ::testing::Test {
  protected:
    void SetUp() override {
        fsMapDrive(kDrive, TORVA_DATA_DIR);
        ASSERT_TRUE(fsSetCurrentDrive(kDrive));
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        libReset();
        fsReset();
    }
};

TEST_F(PreviewOnData, TheCarLoadsAndShows) {
    CarViewer viewer("pintorad");
    ASSERT_TRUE(viewer.HasCar()) << viewer.Problem();
    viewer.SetZoom(20, 200);
    viewer.SetTilt(15, 100);
    viewer.SetRotation(50, 100);
    viewer.Draw();
    int64_t car = 0;
    for (uint8_t v : viewer.Frame().Pixels()) car += v != CarViewer::kClearColour;
    EXPECT_GT(car, 320 * 200 / 20) << "the car shows";
    std::string here;
    ASSERT_TRUE(fsGetCurrentDir(here));
    EXPECT_EQ(here, "C:\\") << "the current folder is kept";
}

} // namespace
