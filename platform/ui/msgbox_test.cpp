// Message boxes in both forms and the debug console window.
#include "platform/ui/app.h"
#include "platform/ui/console.h"
#include "platform/ui/grab.h"
#include "platform/ui/msgbox.h"
#include "platform/win/console.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Checks winMessageBox and winConsoleWrite in the headless form and with the Qt windows that
// uiInstallWindowBackEnds plugs in. Every test starts from a reset message box log and console,
// and the headless forms are put back after it, so a test that installs nothing runs headless.
// Tests of the Qt boxes queue an Answerer's click before opening the box, because the modal call
// returns only once a button has closed it. The console test compares grabbed pixels to see a
// message move up.
class MessageBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        uiQtApp();
        winResetMessageBoxes();
        winResetConsole();
    }
    void TearDown() override { uiRemoveWindowBackEnds(); }
};

// Answers the next Qt box by clicking its button with that text, and keeps
// what the box looked like.
struct Answerer {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool onTop = false;
    void Click(QMessageBox::StandardButton which) {
        // A zero timer fires only when an event loop runs, here the box's own modal loop, so the
        // box is already open. The lambda keeps this, so the Answerer has to outlive the call that
        // shows the box.
        QTimer::singleShot(0, [this, which] {
            auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(mb, nullptr);
            // The looks are copied before the click, since the click ends the modal call and the
            // box need not exist after it.
            title = mb->windowTitle();
            text = mb->text();
            icon = mb->icon();
            onTop = mb->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            QTest::mouseClick(mb->button(which), Qt::LeftButton);
        });
    }
};

} // namespace

TEST_F(MessageBoxTest, Headless_ScriptedAnswerIsReturnedAndTheBoxRecorded) {
    winScriptMessageBoxAnswer(winIdNo);
    WinMessageBox box{false,
                      false,
                      "Do you wish to save your current game?",
                      "Save Game",
                      WinButtons::yesNoCancel,
                      WinIcon::warning};
    EXPECT_EQ(winMessageBox(box), winIdNo);
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].caption, "Save Game");
}

TEST_F(MessageBoxTest, QtBox_ReturnsTheClickedButtonsIdWithItsCaptionAndIcon) {
    uiInstallWindowBackEnds();
    struct Case {
        WinButtons buttons;
        WinIcon icon;
        QMessageBox::StandardButton click;
        int id;
        QMessageBox::Icon qtIcon;
    } cases[] = {
        {WinButtons::yesNoCancel, WinIcon::warning, QMessageBox::No, winIdNo, QMessageBox::Warning},
        {WinButtons::retryCancel, WinIcon::information, QMessageBox::Retry, winIdRetry,
         QMessageBox::Information},
        {WinButtons::okCancel, WinIcon::none, QMessageBox::Cancel, winIdCancel,
         QMessageBox::NoIcon},
        {WinButtons::ok, WinIcon::error, QMessageBox::Ok, winIdOk, QMessageBox::Critical},
    };
    for (const Case& c : cases) {
        Answerer a;
        a.Click(c.click);
        WinMessageBox box{false, false, "text", "Caption", c.buttons, c.icon};
        // The queued click runs inside this call, so the fields of a are filled in by the time the
        // next lines read them.
        EXPECT_EQ(winMessageBox(box), c.id);
        EXPECT_EQ(a.title, "Caption");
        EXPECT_EQ(a.icon, c.qtIcon);
    }
    // The Qt form is not the headless one: nothing was recorded.
    EXPECT_TRUE(winMessageBoxLog().empty());
}

TEST_F(MessageBoxTest, QtBox_SystemModalStaysAboveEveryWindow) {
    uiInstallWindowBackEnds();
    // The false round shows that the flag follows the box and is not simply set on each one.
    for (bool systemModal : {true, false}) {
        Answerer a;
        a.Click(QMessageBox::Ok);
        winMessageBox({false, systemModal, "text", "Error", WinButtons::ok, WinIcon::error});
        EXPECT_EQ(a.onTop, systemModal);
    }
}

TEST_F(MessageBoxTest, Console_FirstMessageMakesTheWindowAndEachScrollsUpTwoLines) {
    uiInstallWindowBackEnds();
    EXPECT_EQ(uiConsoleWindow(), nullptr);
    winConsoleWrite("first message");
    TWindow* w = uiConsoleWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "KestErrors");
    EXPECT_EQ(w->windowTitle(), "Kestcar Errors");
    EXPECT_EQ(w->geometry(), QRect(200, 200, 400, 200));
    EXPECT_TRUE(w->isVisible());
    // Nothing goes to the headless ring while the window takes the messages.
    EXPECT_TRUE(winConsoleRecent().empty());

    QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The height in pixels of one message, taken as two lines of the fixed font.
    int two = 2 * (fm.height() + fm.leading());
    QImage before = uiGrab(w);
    QImage bottom = before.copy(0, before.height() - two, before.width(), two);
    // A blank strip would match any other blank strip, so the scroll check below means something
    // only if the first message left ink here.
    bool inked = false;
    for (int y = 0; y < bottom.height() && !inked; ++y) {
        for (int x = 0; x < bottom.width() && !inked; ++x)
            inked = bottom.pixel(x, y) != qRgb(255, 255, 255);
    }
    EXPECT_TRUE(inked);

    winConsoleWrite("second");
    QImage after = uiGrab(w);
    // The first message should now sit one message higher. If the grab is 200 pixels high and two
    // is 30, its strip has moved from y 170 to y 140.
    EXPECT_EQ(after.copy(0, after.height() - 2 * two, after.width(), two), bottom);

    // Closed by the user, it comes back with the next message.
    w->close();
    EXPECT_FALSE(w->isVisible());
    winConsoleWrite("third");
    EXPECT_TRUE(uiConsoleWindow()->isVisible());
}
