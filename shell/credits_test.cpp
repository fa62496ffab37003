// The credits screen: the lines' geometry, the scrolling, the end counter,
// the one-screen guard and the about box that leads to it.
#include "shell/credits.h"

#include "input_sound/sndcall.h"
#include "input_sound/sndmgr.h"
#include "input_sound/sndmusic.h"
#include "platform/audio/output.h"
#include "platform/ui/app.h"
#include "platform/ui/grab.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "resources/version.h"
#include "shell/about.h"
#include "sim/options.h"
#include "support/fgmem.h"
#include "support/hometree_testing.h"
#include "support/lib.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Of the five entries one text is empty and one is null. Neither takes up any height, so the three
// lines left stand at y 0, 18 and 36.
TEST(Credits, LinesSkipEmptyTextsAndShareOneRightEdge) {
    const CreditEntry entries[] = {{1, 1, "first"}, {0, 0, ""}, {2, 2, nullptr}, {2, 2, "second"}, {0, 7, "third"}};
    const auto lines = creditsFillLines(entries, 487, 18);
    ASSERT_EQ(lines.size(), 3u);
    // ((487 - 7) x 94 + 50) / 100 + 6 = 451 + 6
    for (const CreditLine& l : lines) EXPECT_EQ(l.right, 457);
    // In whole numbers 8792 / 100 is 87, and 6 more make 93; the 50 rounds to the nearest pixel.
    EXPECT_EQ(creditsFillLines(entries, 100, 18)[0].right, (93 * 94 + 50) / 100 + 6);
    EXPECT_EQ(lines[0].top, 0);
    EXPECT_EQ(lines[1].top, 18);
    EXPECT_EQ(lines[2].top, 36);
    EXPECT_EQ(lines[2].bottom, 54);
    EXPECT_STREQ(lines[1].text, "second");
    EXPECT_EQ(lines[1].alignment, 2);
    EXPECT_EQ(lines[0].colour, qRgb(0, 0, 160)); // kind 1 blue
    EXPECT_EQ(lines[1].colour, qRgb(176, 0, 0)); // kind 2 red
    EXPECT_EQ(lines[2].colour, qRgb(0, 0, 0));   // anything else black
    EXPECT_EQ(lines[0].kind, 4);
    EXPECT_EQ(creditsTable().size(), size_t(kCreditEntries));
}

TEST(Credits, TextThatFitsIsCentredAndFinishedTextThatDoesNotStopsOnItsLastPage) {
    // A page holds 100 / 18 = 5 whole lines, so three lines fit. They take 54 pixels and half of
    // the other 46 goes above them, which makes startY 23. The first and last top lines are the
    // same here, so the first call of creditsScroll would mark this text finished.
    const CreditScroll fits = creditsScrollGeometry(3, 100, 18);
    EXPECT_EQ(fits.linesPerPage, 5);
    EXPECT_EQ(fits.lastTopLine, fits.firstLine);
    EXPECT_EQ(fits.startY, (100 - 54) / 2);

    // Twenty lines less the five of a page leave 15 as the last top line.
    CreditScroll s = creditsScrollGeometry(20, 100, 18);
    EXPECT_EQ(s.linesPerPage, 5);
    EXPECT_EQ(s.lastTopLine, 15);
    EXPECT_EQ(s.startY, 0);
    // Nine 2-pixel steps make one 18-pixel line.
    for (int i = 0; i < 8; ++i) creditsScroll(s, kCreditsDown, 0, 18);
    EXPECT_EQ(s.topLine, 0);
    EXPECT_EQ(s.offset, 16);
    creditsScroll(s, kCreditsDown, 0, 18);
    EXPECT_EQ(s.topLine, 1);
    EXPECT_EQ(s.offset, 0);
    // This line's top is 18. With one line scrolled out and offset 0 it is drawn at 0 + 18 - (1 x
    // 18 + 0) = 0, the upper edge of the window.
    const CreditLine second{4, 18, 0, 36, "x", 0, 0};
    EXPECT_EQ(creditsLineY(second, s, 18), 0);
    // Going up from offset 0 borrows a line: -2 becomes 16 and the top line falls from 1 to 0.
    // Arriving at the first line keeps those 16 pixels; only a move above it clears them.
    creditsScroll(s, kCreditsUp, 0, 18);
    EXPECT_EQ(s.topLine, 0);
    EXPECT_EQ(s.offset, 16);
    EXPECT_FALSE(s.finished);
    // It never goes above the first line, nor past the last top line.
    creditsScroll(s, kCreditsFirst, 0, 18);
    creditsScroll(s, kCreditsUp, 0, 18);
    EXPECT_EQ(s.topLine, 0);
    EXPECT_EQ(s.offset, 0);
    // A page step moves the top line by linesPerPage and leaves the offset alone.
    creditsScroll(s, kCreditsPageDown, 0, 18);
    EXPECT_EQ(s.topLine, 5);
    creditsScroll(s, 8, 12, 18); // any other operation: to the line given
    EXPECT_EQ(s.topLine, 12);
    EXPECT_FALSE(s.finished);
    for (int i = 0; i < 9 * 3; ++i) creditsScroll(s, kCreditsDown, 0, 18);
    EXPECT_EQ(s.topLine, 15);
    EXPECT_TRUE(s.finished);
    // The step makes the offset 2, but the stop at the last top line sets it back to 0, so the
    // last page stands still.
    creditsScroll(s, kCreditsDown, 0, 18);
    EXPECT_EQ(s.topLine, 15);
    EXPECT_EQ(s.offset, 0);
}

class CreditsScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        uiQtApp();
        winRegisterStringTable(resStringLookup);
        // The running flag is shared by the whole process. A screen left over from an earlier test
        // would make the next one end in its set-up, so the test stops here instead.
        ASSERT_FALSE(creditsRunning());
    }
};

TEST_F(CreditsScreen, TheTextScrollsAndTheScreenClosesItself256TicksAfterTheLastPage) {
    // Created without Execute, the dialog has no modal loop, and the test makes the ticks itself
    // by calling creditsTick.
    torvaFCreditDlg dialog(nullptr, 22056);
    dialog.Create();
    ASSERT_TRUE(creditsRunning());
    bitmapCreditTextWindow* text = dialog.TextWindow();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->geometry(), dialog.ChildWithId(idCreditsFrame)->geometry());
    const QImage before = uiGrab(text);
    for (int i = 0; i < 10; ++i) dialog.creditsTick();
    EXPECT_NE(uiGrab(text), before); // the lines moved up 20 pixels

    // Jumping to the last page sets finished at once, so every tick from here on goes to the end
    // counter and none to the scrolling.
    text->Scroll(kCreditsLast, 0);
    ASSERT_TRUE(text->Finished());
    // The end counter is one byte that starts at 0. These ticks bring it to 255 with the screen
    // still up; the next wraps it to 0, which closes the screen with IDOK.
    for (int i = 0; i < 255; ++i) dialog.creditsTick();
    EXPECT_TRUE(dialog.IsCreated());
    dialog.creditsTick();
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_EQ(dialog.Result(), IDOK);
    EXPECT_FALSE(creditsRunning());
}

TEST_F(CreditsScreen, ASecondScreenIsRefusedWhileOneRuns) {
    torvaFCreditDlg first(nullptr, 22055);
    first.Create();
    ASSERT_TRUE(creditsRunning());
    EXPECT_FALSE(torvaRunCredits(nullptr, 999));
    // This screen never becomes the owner of the running flag, so neither its end nor its
    // destructor clears the flag or stops the first screen's music.
    torvaFCreditDlg second(nullptr, 22056);
    second.Create();
    EXPECT_FALSE(second.IsCreated()); // ended itself in its set-up
    EXPECT_TRUE(creditsRunning());    // the first still holds the screen
    first.SendCommand(IDCANCEL);      // Cancel ends at once
    EXPECT_FALSE(first.IsCreated());
    EXPECT_FALSE(creditsRunning());
}

TEST_F(CreditsScreen, AModalRunEndsWithEscapeAndClearsTheGuard) {
    // Execute does not return until the dialog ends, so the Cancel is set up beforehand and fires
    // inside the modal loop. The dialog is a local of torvaRunCredits, so it is looked up among
    // the top-level widgets.
    QTimer::singleShot(100, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<torvaFCreditDlg*>(w); d && d->IsCreated()) d->SendCommand(IDCANCEL);
    });
    EXPECT_TRUE(torvaRunCredits(nullptr, 999));
    EXPECT_FALSE(creditsRunning());
}

// The credits with a sound device (the capture device) and a home tree.
class CreditsMusic : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        uiQtApp();
        winRegisterStringTable(resStringLookup);
        memReset();
        optReset();
        sndReset();
        sosReset();
        sndSetBackEnd(1);
        put("c/SOUND/fullloop.raw", std::string(200, '\x90'));
        put("c/SOUND/skidloop.raw", std::string(100, '\x70'));
        ASSERT_EQ(libInit(), 0);
        for (int id = OPT_VOLUME_FIRST; id <= OPT_VOLUME_LAST; ++id) setOption(0, id, 100);
        setOption(0, OPT_MASTER_VOLUME, 100);
        capture_.wavPath = (top / "capture.wav").string();
        audioSetCapture(&capture_);
    }
    void TearDown() override {
        sndReset();
        sosReset();
        sndSetBackEnd(0);
        // The capture was given as a pointer to a member of this fixture, so it is withdrawn
        // before the fixture is destroyed.
        audioSetCapture(nullptr);
        optReset();
        HomeTree::TearDown();
    }
    AudioCaptureConfig capture_;
};

TEST_F(CreditsMusic, TheMusicPlaysWhileTheTextScrollsAndStopsWhenTheScreenCloses) {
    put("c/SOUND/intro.raw", std::string(20 * 4096, '\xA0'));
    // One pass for each way of closing. The second also shows that the first left the running flag
    // clear and the sound ready to be opened again.
    for (int command : {IDOK, IDCANCEL}) {
        torvaFCreditDlg dialog(nullptr, 22056);
        dialog.Create();
        ASSERT_TRUE(creditsRunning());
        EXPECT_TRUE(sndIsReady()) << "the screen opened the sound";
        EXPECT_TRUE(musicPlaying());
        for (int i = 0; i < 30; ++i) {
            // The tick refills a buffer that playing has freed, then the pump makes the capture
            // device play on.
            dialog.creditsTick();
            audioCapturePump(368);
        }
        EXPECT_TRUE(musicPlaying()) << "fed on each tick";
        dialog.SendCommand(command);
        EXPECT_FALSE(dialog.IsCreated());
        // Music and driver are checked apart because stopMusic closes the music in any case, but
        // the driver only when this screen opened it.
        EXPECT_FALSE(musicIsOpen()) << command;
        EXPECT_FALSE(sndIsReady()) << "what the screen opened it closes";
    }
}

TEST_F(CreditsMusic, ASoundOpenBeforeStaysOpenAndWithoutTheFileTheTextScrollsSilently) {
    // Opened before the dialog, so SetupWindow finds the sound ready and soundOpened_ stays false;
    // closing the screen then leaves the driver alone.
    sndInit();
    ASSERT_TRUE(sndIsReady());
    torvaFCreditDlg dialog(nullptr, 22056);
    dialog.Create();
    // This test puts no intro.raw in the tree, so musicOpen fails, yet the timer is set and the
    // ticks scroll as usual.
    EXPECT_FALSE(musicIsOpen());
    EXPECT_FALSE(musicPlaying());
    const QImage before = uiGrab(dialog.TextWindow());
    for (int i = 0; i < 10; ++i) dialog.creditsTick();
    EXPECT_NE(uiGrab(dialog.TextWindow()), before);
    dialog.SendCommand(IDCANCEL);
    EXPECT_TRUE(sndIsReady()) << "the main window's sound is left open";
}

// The about box's statics from a version block.
QString staticText(TDialog& dialog, int id) {
    // A missing control gives "(none)", so it cannot pass for a control whose text is empty.
    auto* c = qobject_cast<TControl*>(dialog.ChildWithId(id));
    return c ? c->GetText() : QString("(none)");
}

TEST_F(CreditsScreen, TheAboutBoxShowsTheVersionResource) {
    {
        torvaAboutDlg about(nullptr, idAboutDialog, &resVersionInfo());
        about.Create();
        EXPECT_EQ(about.windowTitle(), "About ZOLT Zaruzu");
        EXPECT_EQ(staticText(about, idAboutVersion), "Version 1.0.1");
        EXPECT_EQ(staticText(about, idAboutCopyright).toStdString(), resVersionString(resVersionInfo(), "LegalCopyright"));
        EXPECT_EQ(staticText(about, idAboutSpecialBuild), ""); // the game has no special build
    }
    // Without a product name the version stays unsaid.
    static constexpr ui::VersionString kNoName[] = {{"ProductVersion", "9.9"}, {"SpecialBuild", "private"}};
    static constexpr ui::VersionInfo kBlock{{9, 9, 0, 0}, {9, 9, 0, 0}, 0x0409, 0x04E4, kNoName};
    torvaAboutDlg about(nullptr, idAboutDialog, &kBlock);
    about.Create();
    EXPECT_EQ(staticText(about, idAboutVersion), "Version");
    EXPECT_EQ(staticText(about, idAboutSpecialBuild), "private");
    EXPECT_EQ(staticText(about, idAboutCopyright), "");
}

} // namespace
