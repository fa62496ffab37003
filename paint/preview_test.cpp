// The 3D preview over the generated sample data: the car loads from
// pintorad/, the sliders set the camera as the table has it, auto rotation
// steps and stops, a painted nose changes the picture where the nose is and
// nowhere else, and without the folder every operation does nothing.
#include "paint/bodybars.h"
#include "paint/canvas.h"
#include "paint/carmodel.h"
#include "paint/colorbutton.h"
#include "paint/frame.h"
#include "paint/paint_testing.h"
#include "paint/preview.h"
#include "paint/view.h"
#include "paint/sheet.h"
#include "paint/template.h"
#include "platform/fs/dosfs.h"
#include "shell/carpaint.h"
#include "support/lib.h"

#include <QAction>
#include <QCheckBox>
#include <QMouseEvent>
#include <QSlider>

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

namespace {

constexpr int kDrive = 2;
constexpr int kNoseColour = 160;

// Gives each test the application, the sample data as the current drive and an initialised
// library. Drive and library are process-wide state, so TearDown resets both, the library before
// the file system it was started on.
class PreviewOnData : public ::testing::Test {
  protected:
    // The data's own palette: the new car's texture in pintorad/ is built in it.
    std::array<uint32_t, 256> palette{};
    void SetUp() override {
        paintTestApp();
        std::vector<uint8_t> pixels;
        std::string why;
        // The template is loaded for its palette; the pixels are dropped. A failed ASSERT in SetUp
        // makes the framework skip the test's body.
        ASSERT_TRUE(paintLoadTemplate(std::string(TORVA_DATA_DIR) + "/pintorad/CARSHEET.BMP", pixels, palette, &why))
            << why;
        fsMapDrive(kDrive, TORVA_DATA_DIR);
        ASSERT_TRUE(fsSetCurrentDrive(kDrive));
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        libReset();
        fsReset();
    }
};

// Counts what differs from the clear colour, so 0 means a blank picture.
int64_t carPixels(const CarViewer& viewer) {
    int64_t n = 0;
    for (uint8_t v : viewer.Frame().Pixels()) n += v != CarViewer::kClearColour;
    return n;
}

// The points where two pictures differ.
std::vector<QPoint> differing(const QImage& a, const QImage& b) {
    // Walks the first picture's size; both must be equally large.
    std::vector<QPoint> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) out.push_back({x, y});
    return out;
}

// The nose's panels: buttons 9113-9115.
std::vector<int> nosePanels() {
    // Returns positions in panelTable, not button numbers: ColourPanel, panelColour and the panel
    // bar take these positions.
    std::vector<int> panels;
    for (size_t i = 0; i < panelTable().size(); ++i)
        if (panelTable()[i].command >= 9113 && panelTable()[i].command <= 9115) panels.push_back(int(i));
    return panels;
}

TEST_F(PreviewOnData, TheCarLoadsAndShowsAndTheFolderIsKept) {
    CarViewer viewer("pintorad");
    ASSERT_TRUE(viewer.HasCar()) << viewer.Problem();
    viewer.SetZoom(20, 200);
    viewer.SetTilt(15, 100);
    viewer.SetRotation(50, 100);
    viewer.Draw();
    // The bounds are 3200 and 32000 pixels: enough for a car to be seen, and too few for one so
    // near that it fills the picture.
    EXPECT_GT(carPixels(viewer), 320 * 200 / 20) << "the car shows";
    EXPECT_LT(carPixels(viewer), 320 * 200 / 2) << "and the whole car";
    std::string here;
    ASSERT_TRUE(fsGetCurrentDir(here));
    // Loading from pintorad must leave the current folder at the drive's root.
    EXPECT_EQ(here, "C:\\");
}

TEST_F(PreviewOnData, TheSlidersTurnTheCamera) {
    PreviewFrame window("pintorad", &palette, QSize(640, 480), nullptr);
    const CarViewer& viewer = window.preview().viewer();
    ASSERT_TRUE(viewer.HasCar()) << viewer.Problem();
    // The first view: rotate 50, tilt 15, zoom 20.
    EXPECT_EQ(viewer.Rotation(), uint32_t(-48));
    // A quarter turn, 2^30, in 100 steps is 10737418 a step; 15 steps downward give this value.
    EXPECT_EQ(viewer.Tilt(), -161061270);
    EXPECT_EQ(viewer.Distance(), 80600);
    enum Slider { rotate, tilt, zoom };
    // The drags build on one another: each row lists the full state after its move, including what
    // the other two sliders still hold. The camera pair follows from distance and tilt: at tilt
    // 50, an eighth of a turn, 401000 x 0.7071 gives 283550 on both axes.
    struct Drag {
        Slider slider;
        int pos;
        uint32_t rotation;
        int32_t tilt, distance;
        TurntableCamera camera;
    } drags[] = {
        {rotate, 0, 0x80000000u, -161061270, 80600, {78372, 18817}},
        {rotate, 25, 3221225448u, -161061270, 80600, {78372, 18817}},
        {tilt, 0, 3221225448u, 0, 80600, {80600, 0}},
        {tilt, 100, 3221225448u, -1073741800, 80600, {0, 80600}},
        {zoom, 0, 3221225448u, -1073741800, 41000, {0, 41000}},
        {zoom, 200, 3221225448u, -1073741800, 401000, {0, 401000}},
        {tilt, 50, 3221225448u, -536870900, 401000, {283550, 283550}},
        {rotate, 50, uint32_t(-48), -536870900, 401000, {283550, 283550}},
    };
    // In the order of the Slider enum, which indexes this array.
    QSlider* sliders[] = {&window.rotateSlider(), &window.tiltSlider(), &window.zoomSlider()};
    QImage before = window.preview().picture();
    for (const Drag& d : drags) {
        sliders[d.slider]->setValue(d.pos);
        EXPECT_EQ(viewer.Rotation(), d.rotation) << d.slider << " at " << d.pos;
        EXPECT_EQ(viewer.Tilt(), d.tilt) << d.slider << " at " << d.pos;
        EXPECT_EQ(viewer.Distance(), d.distance) << d.slider << " at " << d.pos;
        const TurntableCamera at = turntableCamera(viewer.Distance(), viewer.Tilt());
        // Allows 2 units for rounding.
        EXPECT_NEAR(at.x, d.camera.x, 2) << d.slider << " at " << d.pos;
        EXPECT_NEAR(at.z, d.camera.z, 2) << d.slider << " at " << d.pos;
        // Every move draws the car again, shown or not.
        const QImage after = window.preview().picture();
        // Each drag moves its slider away from where it stood, so an unchanged picture means the
        // move was not drawn.
        EXPECT_FALSE(differing(before, after).empty()) << d.slider << " at " << d.pos;
        before = after;
    }
}

TEST_F(PreviewOnData, AutoRotationStepsWhileShownAndTheRotateSliderStopsIt) {
    PreviewFrame window("pintorad", &palette, QSize(640, 480), nullptr);
    // Set before the box is checked; afterwards the same move would count as the user's and
    // uncheck it.
    window.rotateSlider().setValue(99);
    window.autoRotateBox().setChecked(true);
    EXPECT_FALSE(window.autoRotating()) << "hidden: no timer";
    window.show();
    EXPECT_TRUE(window.autoRotating());
    // Called directly, so the test does not wait for the timer or need an event loop.
    window.autoRotateTick();
    EXPECT_EQ(window.rotateSlider().value(), 0) << "99 wraps to 0";
    EXPECT_EQ(window.preview().viewer().Rotation(), 0x80000000u);
    // The tick moved the slider too, yet the box has to stay checked.
    EXPECT_TRUE(window.autoRotateBox().isChecked());
    window.hide();
    EXPECT_FALSE(window.autoRotating());
    // Hiding stopped the timer but kept the box, so showing the window again resumes the rotation.
    window.show();
    EXPECT_TRUE(window.autoRotating());
    window.rotateSlider().setValue(10);
    EXPECT_FALSE(window.autoRotating());
    EXPECT_FALSE(window.autoRotateBox().isChecked());
    window.close();
    EXPECT_FALSE(window.isVisible()) << "closing hides it";
}

TEST_F(PreviewOnData, ShowControlsCutsOffTheSliders) {
    PreviewFrame window("pintorad", &palette, QSize(640, 480), nullptr);
    EXPECT_TRUE(window.showControlsBox().isChecked());
    // A 640 x 480 screen makes the picture 320 x 240; the rest is the margins and controls.
    EXPECT_EQ(window.size(), QSize(320 + 125, 240 + 109));
    window.showControlsBox().setChecked(false);
    EXPECT_EQ(window.size(), QSize(320 + 20, 240 + 32));
    window.showControlsBox().setChecked(true);
    EXPECT_EQ(window.size(), QSize(320 + 125, 240 + 109));
    struct Screen {
        int32_t w, h, picture;
    } screens[] = {{640, 480, 240}, {1024, 768, 240}, {1280, 1024, 256}, {800, 600, 240}, {0, 0, 240}};
    for (const Screen& s : screens) EXPECT_EQ(previewPictureHeight(s.w, s.h), s.picture) << s.w << " x " << s.h;
}

TEST_F(PreviewOnData, ViewDecalsTurnsTheRenderersDetailOffWhileTheCarIsDrawn) {
    PreviewFrame window("pintorad", &palette, QSize(640, 480), nullptr);
    EXPECT_TRUE(window.viewDecalsBox().isChecked());
    window.viewDecalsBox().setChecked(false);
    // Judged by the viewer's own setting, which the check box switches; the pictures are not
    // compared.
    EXPECT_FALSE(window.preview().viewer().DecalsShown());
    window.viewDecalsBox().setChecked(true);
    EXPECT_TRUE(window.preview().viewer().DecalsShown());
}

TEST_F(PreviewOnData, APaintedNoseChangesThePreviewWhereTheNoseIs) {
    // The nose's place in the picture: where a nose of one colour and a nose
    // of another differ, the car's model painted directly.
    std::vector<QPoint> nose;
    {
        // A bare Preview is enough to find the nose. Its camera is set to the window's start
        // values (50, 15 and 20), because the two pictures are later compared point by point.
        Preview preview("pintorad", &palette, nullptr);
        ASSERT_TRUE(preview.viewer().HasCar()) << preview.viewer().Problem();
        CarViewer& viewer = preview.viewer();
        viewer.SetRotation(50, 100);
        viewer.SetTilt(15, 100);
        viewer.SetZoom(20, 200);
        QImage pictures[2];
        for (int i = 0; i < 2; ++i) {
            // A new canvas each round, so the two textures differ in the nose panels alone.
            // Colours 30 and 170 are both different from kNoseColour.
            PaintCanvas canvas(sheetTemplate(), palette);
            canvas.SetColor(i == 0 ? 30 : 170);
            for (int panel : nosePanels()) canvas.ColourPanel(panel, 0);
            ASSERT_TRUE(viewer.SetPaintTexture(canvas.model().texture));
            viewer.Draw();
            pictures[i] = preview.picture();
        }
        nose = differing(pictures[0], pictures[1]);
        ASSERT_GT(nose.size(), 100u) << "the nose shows";
    }
    PintoraFrame frame(sheetTemplate(), palette);
    PreviewFrame& window = frame.previewWindow();
    ASSERT_TRUE(window.preview().viewer().HasCar());
    // The action toggles the window: this shows it, and the same action hides it at the end. It
    // has to be visible before the clicks, since a hidden window does not redraw for a new
    // texture.
    frame.action(9145)->trigger();
    ASSERT_TRUE(window.isVisible());
    const QImage before = window.preview().picture();
    frame.canvas().SetColor(kNoseColour);
    for (int panel : nosePanels()) {
        // Here the paint goes the whole way: mouse events on the panel's button, the canvas, then
        // the preview.
        QWidget* button = frame.panelBar().button(panel);
        const QPointF p(button->width() / 2, button->height() / 2);
        QMouseEvent down(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent up(QEvent::MouseButtonRelease, p, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &down);
        QApplication::sendEvent(button, &up);
    }
    ASSERT_EQ(frame.canvas().panelColour(nosePanels()[0]), kNoseColour);
    const std::vector<QPoint> changed = differing(before, window.preview().picture());
    std::set<std::pair<int, int>> area;
    for (const QPoint& p : nose) area.insert({p.x(), p.y()});
    size_t outside = 0;
    // Counts changed points that the first part did not find to be nose; a single one fails the
    // test.
    for (const QPoint& p : changed) outside += area.count({p.x(), p.y()}) == 0;
    EXPECT_EQ(outside, 0u) << "the preview changed away from the nose";
    // A fifth is left for nose points that look the same before and after.
    EXPECT_GT(changed.size(), nose.size() * 8 / 10) << "the nose did not change colour";
    frame.action(9145)->trigger();
    EXPECT_FALSE(window.isVisible());
}

// Uses no fixture: with the file system reset and no drive mapped, the folder cannot be found.
TEST(PreviewWithoutCar, EveryCarOperationDoesNothing) {
    paintTestApp();
    fsReset();
    CarViewer viewer("pintorad");
    EXPECT_FALSE(viewer.HasCar());
    EXPECT_FALSE(viewer.Problem().empty());
    viewer.SetRotation(10, 100);
    viewer.SetTilt(10, 100);
    viewer.SetZoom(10, 200);
    // The setters leave the start state alone: rotation 0, tilt 0 and the base distance.
    EXPECT_EQ(viewer.Rotation(), 0u);
    EXPECT_EQ(viewer.Tilt(), 0);
    EXPECT_EQ(viewer.Distance(), CarViewer::kBaseDistance);
    // No template was loaded here, so the canvas gets the made-up palette.
    PaintCanvas canvas(sheetTemplate(), paintTestPalette());
    EXPECT_FALSE(viewer.SetPaintTexture(canvas.model().texture));
    viewer.Draw();
    EXPECT_EQ(carPixels(viewer), 0) << "the picture stays blank";
}

TEST_F(PreviewOnData, ATextureOfAnotherSizeIsNotTaken) {
    CarViewer viewer("pintorad");
    ASSERT_TRUE(viewer.HasCar());
    PaintCanvas canvas(sheetTemplate(), palette);
    MipTexture other = canvas.model().texture;
    // False also means that nothing changed, which is what spares the window a redraw.
    EXPECT_FALSE(viewer.SetPaintTexture(other)) << "the car already wears the new car's texture";
    // One flipped bit is enough to count as another texture.
    other.pixels[0] ^= 1;
    EXPECT_TRUE(viewer.SetPaintTexture(other));
    other.height /= 2;
    EXPECT_FALSE(viewer.SetPaintTexture(other));
    // The viewer now wears the altered texture, so the original would count as a change; the
    // missing level is the one reason left to refuse it.
    other = canvas.model().texture;
    other.levels.pop_back();
    EXPECT_FALSE(viewer.SetPaintTexture(other));
}

} // namespace

namespace {

// An opened car's texture has the file's level layout, not the new car's.
TEST_F(PreviewOnData, AFillOfTheNoseOnAnOpenedCarShowsInThePreview) {
    PintoraFrame frame(sheetTemplate(), palette);
    // Opened before the window is shown, so the picture taken below already has the opened car on
    // it.
    ASSERT_TRUE(frame.OpenCar(std::string(TORVA_DATA_DIR) + "/pintorad/SAMPLE.CAR"));
    PreviewFrame& window = frame.previewWindow();
    frame.action(9145)->trigger();
    const QImage before = window.preview().picture();
    frame.canvas().SetColor(130);
    ASSERT_TRUE(frame.canvas().SelectTool(1902));
    // A point on the sheet, not in the window: the canvas is driven directly, without mouse
    // events.
    frame.canvas().MouseDown({120, 200}); // inside the nose's panel 9114
    frame.canvas().MouseUp(true);
    // No event passed through the view, so it is told of the change by hand.
    frame.view().canvasChanged();
    EXPECT_GT(differing(before, window.preview().picture()).size(), 20u);
}

// The preview stands the car on its tyre maker's wheels: an opened car of
// maker 1 on maker 1's, File New's car on maker 0's again.
TEST_F(PreviewOnData, TheOpenedCarStandsOnItsTyreMakersWheels) {
    const PaintCanvas canvas(sheetTemplate(), palette);
    // The file is a new car in everything but the maker, so a change of wheels can come from that
    // field alone.
    DriverEntry driver = paintNewDriver();
    driver.tyreMaker = 1;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(carPaintFileWrite(driver, canvas.model().colours, canvas.model().texture, bytes));
    const std::filesystem::path car = std::filesystem::path(::testing::TempDir()) / "preview-maker1.car";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // OpenCar reads it.
    std::ofstream(car, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PintoraFrame frame(sheetTemplate(), palette);
    // The window is not shown in this test: the maker has to reach the viewer while hidden as
    // well.
    const CarViewer& viewer = frame.previewWindow().preview().viewer();
    EXPECT_EQ(viewer.TyreMaker(), 0);
    ASSERT_TRUE(frame.OpenCar(car.string()));
    EXPECT_EQ(viewer.TyreMaker(), 1);
    frame.action(24331)->trigger(); // File New
    // Back from 1 to 0, so File New has to set the maker and not just keep the last one.
    EXPECT_EQ(viewer.TyreMaker(), 0);
    std::filesystem::remove(car);
}

} // namespace
