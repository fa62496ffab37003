/*
 * Opens the help window through helpOpen and works it as a user would, by links and buttons, then
 * checks its page, text and title. The fixture writes a small help file before each test, and
 * afterwards shuts the help engine down and deletes the file, so no window carries over. Errors
 * are checked through the message box log, which is emptied before each test.
 */
#include "platform/help/help.h"
#include "platform/help/viewer.h"
#include "platform/win/msgbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// QApplication keeps references to argc and argv, so they have to live as long as it does; as
// statics declared before it, they do. The first call creates the application and later calls
// return the same one.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "platform_help_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Topic 5 is linked but absent, for the missing-topic page. The index lists "starting" before
// "Contents", so the alphabetical order shown has to come from the window.
const char kFile[] =
    "HELPFILE 1\n"
    "title Pintora\n"
    "topic 1 Contents\n"
    "para See {2004|Getting started} and {5|a lost topic}.\n"
    "topic 2004 Getting started\n"
    "para Open a car, then paint. {1|Contents}\n"
    "index 2004 starting\n"
    "index 1 Contents\n";

class HelpViewer : public ::testing::Test {
  protected:
    void SetUp() override {
        // A QApplication must exist before any widget is made.
        qtApp();
        winResetMessageBoxes();
        path_ = ::testing::TempDir() + "viewer_test_" + std::to_string(::getpid()) + ".hlp";
        std::ofstream(path_) << kFile;
    }
    void TearDown() override {
        helpQuit();
        std::remove(path_.c_str());
    }
    // Clicks the link of the shown page whose text is text, as the view does.
    static void clickLink(HelpWindow& w, const QString& text) {
        // Finds the address in the page's HTML by the link's text, which is escaped so that its
        // characters match literally.
        const QRegularExpression a("<a href=\"([^\"]+)\">" + QRegularExpression::escape(text) + "</a>");
        const QRegularExpressionMatch m = a.match(w.html());
        ASSERT_TRUE(m.hasMatch()) << text.toStdString() << " in " << w.html().toStdString();
        // Emitting the browser's signal runs the window's handler before the call returns, so the
        // page can be checked straight away.
        emit w.findChild<QTextBrowser*>()->anchorClicked(QUrl(m.captured(1)));
    }
    // Looks the button up by the object name the window gave it. click() does nothing on a
    // disabled button.
    static void press(HelpWindow& w, const char* button) { w.findChild<QPushButton*>(button)->click(); }

    std::string path_;
};

using Page = HelpWindow::Page;

TEST_F(HelpViewer, EachCommandOpensTheWindowAtItsPage) {
    const struct {
        HelpCommand command;
        int32_t context;
        Page page;
        const char* shows;
    } cases[] = {
        {HelpCommand::contents, 0, {Page::topic, 1, 0}, "See Getting started"},
        {HelpCommand::context, 2004, {Page::topic, 2004, 0}, "Open a car, then paint."},
        {HelpCommand::context, 777, {Page::topic, 1, 777}, "Help topic 777 is not in this help file."},
        {HelpCommand::index, 0, {Page::index, 0, 0}, "Index\nContents\nstarting"},
        {HelpCommand::helpOnHelp, 0, {Page::usingHelp, 0, 0}, "Using help"},
    };
    // The cases share one window, so each command must also work with another page already open.
    for (const auto& c : cases) {
        ASSERT_TRUE(helpOpen(path_, c.command, c.context));
        HelpWindow* w = helpWindow();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), "Pintora Help");
        EXPECT_EQ(w->page(), c.page) << c.shows;
        EXPECT_TRUE(w->text().contains(c.shows)) << w->text().toStdString();
    }
    EXPECT_TRUE(winMessageBoxLog().empty());
}

// One window, showing the file as it is at each call.
TEST_F(HelpViewer, OneWindowIsReused) {
    ASSERT_TRUE(helpOpen(path_, HelpCommand::contents));
    HelpWindow* first = helpWindow();
    // Replaces the file while the window is open; the new title below shows that the second
    // helpOpen read it again.
    std::ofstream(path_, std::ios::trunc) << "HELPFILE 1\ntitle Tessel32\ntopic 1 Support\n";
    ASSERT_TRUE(helpOpen(path_, HelpCommand::index));
    EXPECT_EQ(helpWindow(), first);
    EXPECT_EQ(first->windowTitle(), "Tessel32 Help");
    // Still exactly once among the live top-level widgets, so the pointer is not that of a deleted
    // window.
    EXPECT_EQ(qtApp().topLevelWidgets().count(first), 1);
    helpQuit();
    // TearDown calls helpQuit again after this, so it must bear being called with no window.
    EXPECT_EQ(helpWindow(), nullptr);
}

TEST_F(HelpViewer, LinksButtonsAndBackWalkThePages) {
    ASSERT_TRUE(helpOpen(path_, HelpCommand::contents));
    HelpWindow& w = *helpWindow();
    EXPECT_FALSE(w.findChild<QPushButton*>("back")->isEnabled());
    clickLink(w, "Getting started");
    EXPECT_EQ(w.page(), (Page{Page::topic, 2004, 0}));
    press(w, "index");
    EXPECT_EQ(w.page(), (Page{Page::index, 0, 0}));
    clickLink(w, "Contents");
    EXPECT_EQ(w.page(), (Page{Page::topic, 1, 0}));
    clickLink(w, "a lost topic");
    EXPECT_EQ(w.page(), (Page{Page::topic, 1, 5}));
    press(w, "contents");
    EXPECT_EQ(w.page(), (Page{Page::topic, 1, 0}));
    // Five moves were made, so five presses undo them, newest first, ending at the page the window
    // opened on.
    const Page back[] = {{Page::topic, 1, 5}, {Page::topic, 1, 0}, {Page::index, 0, 0}, {Page::topic, 2004, 0},
                         {Page::topic, 1, 0}};
    for (const Page& p : back) {
        press(w, "back");
        EXPECT_EQ(w.page(), p);
    }
    EXPECT_FALSE(w.back());
    EXPECT_FALSE(w.findChild<QPushButton*>("back")->isEnabled());
}

TEST_F(HelpViewer, AFileThatCannotBeUsedGetsTheEnginesBoxAndNoWindow) {
    const std::string bad = path_ + ".bad";
    std::ofstream(bad) << "HELPFILE 1\ntitle T\ntopic 1 C\npara {1|x\n";
    const struct {
        std::string file;
        std::string box;
    } cases[] = {
        {path_ + ".none", "Cannot find the help file " + path_ + ".none."},
        {bad, "The help file " + bad + " cannot be used: line 4: a paragraph is text with links as "
              "{<context>|<text>}."},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the count of one below covers this call alone.
        winResetMessageBoxes();
        EXPECT_FALSE(helpOpen(c.file, HelpCommand::context, 1));
        EXPECT_EQ(helpWindow(), nullptr);
        ASSERT_EQ(winMessageBoxLog().size(), 1u);
        EXPECT_EQ(winMessageBoxLog()[0].text, c.box);
        EXPECT_EQ(winMessageBoxLog()[0].caption, "Help");
        EXPECT_EQ(winMessageBoxLog()[0].icon, WinIcon::error);
    }
    // TearDown removes just path_, so the second file is deleted here.
    std::remove(bad.c_str());
}

} // namespace
