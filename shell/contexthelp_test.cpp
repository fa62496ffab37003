// The game's help on a small home tree: the Help menu, F1 and Shift+F1 open
// TORVA.HLP in the help window.
#include "shell/contexthelp.h"

#include "platform/help/help.h"
#include "platform/help/viewer.h"
#include "shell/app.h"
#include "shell/mainwin_testing.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Topic 112 bears the number of the Next Session command, which is how help mode finds it from the
// command's id.
constexpr char kHelp[] =
    "HELPFILE 1\n"
    "title Torva\n"
    "topic 1 Contents\n"
    "para {112|Next Session}\n"
    "topic 112 Next Session\n"
    "para Moves the weekend on.\n";

// Closes the help window after each test, before the base class's own tear-down, so that the next
// test starts with none open.
class GameHelp : public MainWindowTree {
  protected:
    void TearDown() override {
        helpQuit();
        MainWindowTree::TearDown();
    }
    // Goes through sendEvent so that the application's event filters see the key first; calling
    // the widget's own handler would pass them by.
    static void key(QWidget* to, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(to, &press);
    }
    // Without a help window this gives a default Page, so a check fails instead of following a
    // null pointer.
    static HelpWindow::Page shown() { return helpWindow() ? helpWindow()->page() : HelpWindow::Page{}; }
};

using Page = HelpWindow::Page;

TEST_F(GameHelp, TheHelpMenuF1AndShiftF1OpenTheHelpFile) {
    put("c/TORVA.HLP", kHelp);
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    torvaApp app(steps);
    app.InitMainWindow();
    torvaWindow& window = *app.MainWindow();
    window.Create();
    ASSERT_TRUE(window.TracksFound());

    EXPECT_TRUE(window.SendCommand(kCmHelpContents));
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_EQ(helpWindow()->windowTitle(), "Torva Help");
    // The second number is the topic shown; the third is a command that had no topic, or 0, as the
    // 199 further down shows.
    EXPECT_EQ(shown(), (Page{Page::topic, 1, 0}));
    EXPECT_TRUE(window.SendCommand(kCmHelpUsing));
    EXPECT_EQ(shown(), (Page{Page::usingHelp, 0, 0}));
    // With the window closed, F1 has to open it anew for the next check to pass.
    helpQuit();
    key(&window, Qt::Key_F1);
    EXPECT_EQ(shown(), (Page{Page::topic, 1, 0}));

    // Shift+F1: the next command opens its topic and is not carried out.
    key(&window, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(app.Help().helpMode());
    EXPECT_TRUE(window.SendCommand(112));
    // The same command takes the phase to 2 when it is carried out, as at the end of this test, so
    // 0 shows that it was held back.
    EXPECT_EQ(window.GetPhase(), 0);
    EXPECT_EQ(shown(), (Page{Page::topic, 112, 0}));
    EXPECT_FALSE(app.Help().helpMode());
    // A command the file has no topic for: the contents, saying so.
    key(&window, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(window.SendCommand(199));
    EXPECT_EQ(shown(), (Page{Page::topic, 1, 199}));
    // Esc leaves the mode; commands run again.
    key(&window, Qt::Key_F1, Qt::ShiftModifier);
    key(&window, Qt::Key_Escape);
    EXPECT_FALSE(app.Help().helpMode());
    // Closed before the command is sent, so that finding no window afterwards proves the command
    // opened no topic.
    helpQuit();
    EXPECT_TRUE(window.SendCommand(112));
    EXPECT_EQ(window.GetPhase(), 2);
    EXPECT_EQ(helpWindow(), nullptr);
    // This covers the missing topic 199 too, which is reported on the contents page and not in a
    // box.
    for (const WinMessageBox& box : winMessageBoxLog()) EXPECT_NE(box.caption, "Help") << box.text;
    window.Destroy();
}

TEST_F(GameHelp, WithoutAHelpFileTheEnginesBoxSaysSo) {
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    torvaApp app(steps);
    app.InitMainWindow();
    torvaWindow& window = *app.MainWindow();
    window.Create();
    EXPECT_TRUE(window.SendCommand(kCmHelpContents));
    EXPECT_EQ(helpWindow(), nullptr);
    // Stops the test when no box was logged, since back() must not be called on an empty log.
    ASSERT_FALSE(winMessageBoxLog().empty());
    EXPECT_EQ(winMessageBoxLog().back().text, "Cannot find the help file C:\\TORVA.HLP.");
    window.Destroy();
}

} // namespace
