/*
 * Checks the picture choice as a plain table, then a whole launcher window by grabbing it and
 * reading pixels. Every picture is a single colour, so one pixel tells which file was drawn.
 */
#include "launcher/bitmapbutton.h"

#include "launcher/actions.h"
#include "launcher/launcherdlg.h"
#include "updater/updater_testing.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(BitmapButton, ThePictureForEachState) {
    const struct {
        bool pressed, enabled, hasUp, hasDown, hasDisabled;
        ButtonPicture picture;
    } cases[] = {
        {true, true, true, true, true, ButtonPicture::down},
        {true, false, true, true, true, ButtonPicture::down},
        {true, true, true, false, true, ButtonPicture::up},
        {false, false, true, true, true, ButtonPicture::disabled},
        {false, false, true, true, false, ButtonPicture::up},
        {false, true, true, true, true, ButtonPicture::up},
        {false, true, false, true, true, ButtonPicture::none},
        {true, true, false, false, false, ButtonPicture::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseButtonPicture(c.pressed, c.enabled, c.hasUp, c.hasDown, c.hasDisabled), c.picture)
            << c.pressed << c.enabled << c.hasUp << c.hasDown << c.hasDisabled;
}

// QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// globals rather than locals of the test.
int argc = 1;
char arg0[] = "launcher_tests";
char* argv[] = {arg0, nullptr};

// A picture of one colour, 8-bit with its own colour table, as NAME.BMP on C:\ART.
void writePicture(const UpdaterDrive& drive, const std::string& name, QRgb colour, QSize size = {150, 40}) {
    // One palette entry and every pixel at index 0 make an 8-bit picture of a single colour.
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable({colour});
    image.fill(0);
    std::filesystem::create_directories(drive.top / "ART");
    ASSERT_TRUE(image.save(QString::fromStdString((drive.top / "ART" / (name + ".BMP")).string()), "BMP"));
}

TEST(BitmapButton, TheWindowDrawsItsBackgroundAndEachButtonsPictures) {
    // Widgets need an application object first; static keeps it alive past the end of the test.
    static QApplication app(argc, argv);
    UpdaterDrive drive;
    writePicture(drive, "133", qRgb(0, 200, 0), {240, 160}); // stretched to the window
    // Deliberately not 150 by 40, so the size check shows that the button took its up picture's
    // size.
    writePicture(drive, "QUITU", qRgb(200, 0, 0), {100, 30});
    writePicture(drive, "QUITD", qRgb(0, 0, 200));
    CLauncherDlg window({"C:\\ART", {"https://a.example/", "C:\\ART\\T.HLP", {}}});
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(480, 320));
    // This point lies outside the 240 by 160 source picture, so green here means that the
    // background was stretched to 480 by 320.
    EXPECT_EQ(shot.pixel(470, 310), qRgb(0, 200, 0));

    DBitmapButton* quit = window.button(kButtonQuit);
    EXPECT_EQ(quit->size(), QSize(100, 30)); // sized to its up picture
    EXPECT_EQ(quit->picture(), ButtonPicture::up);
    EXPECT_EQ(shot.pixel(quit->geometry().center()), qRgb(200, 0, 0));
    quit->setDown(true);
    EXPECT_EQ(quit->picture(), ButtonPicture::down);
    // The button alone is grabbed; blue shows that the down picture was painted, not just chosen.
    EXPECT_EQ(quit->grab().toImage().pixel(5, 5), qRgb(0, 0, 200));

    // Without pictures a button keeps its place and shows the background.
    DBitmapButton* web = window.button(kButtonWeb);
    EXPECT_EQ(web->picture(), ButtonPicture::none);
    EXPECT_EQ(web->size(), QSize(150, 40));
    EXPECT_EQ(window.grab().toImage().pixel(web->geometry().center()), qRgb(0, 200, 0));
}

} // namespace
