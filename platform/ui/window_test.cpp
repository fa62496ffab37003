// Windows: command routing and the no-handler rule, timers, idle processing
// and the message loop.
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/win/process.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ui;

namespace {

constexpr MenuItemTemplate kFile[] = {{"&New", 24331}, {nullptr, 0}, {"E&xit", CM_EXIT}};
constexpr MenuItemTemplate kRace[] = {{"&Go!", 110}, {"&Garage", 111}};
constexpr MenuItemTemplate kBar[] = {{"&File", 0, kFile}, {"&Race", 0, kRace}};
constexpr MenuTemplate kMenu{100, kBar};

class Frame : public TWindow {
  public:
    Frame() : TWindow(nullptr, "Frame") { resize(320, 200); }
    void EvTimer(int id) override { timerIds.push_back(id); }
    bool IdleAction(long count) override {
        idleCounts.push_back(count);
        if (onIdle) onIdle(count);
        return count < 2; // three idle calls in a row, then wait for events
    }
    std::vector<int> timerIds;
    std::vector<long> idleCounts;
    std::function<void(long)> onIdle;
};

bool itemEnabled(const TWindow& w, int id) {
    QAction* a = w.GetMenu()->FindItem(id);
    return a && a->isEnabled();
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { uiQtApp(); }
};

} // namespace

TEST_F(WindowTest, MenuItem_WithoutHandlerIsDisabledUntilOneIsBound) {
    TApplication app("test");
    Frame frame;
    frame.AssignMenu(new TMenu(kMenu));
    frame.Create();
    EXPECT_FALSE(itemEnabled(frame, 110));

    int runs = 0;
    frame.Bind(110, [&] { ++runs; });
    EXPECT_TRUE(itemEnabled(frame, 110));
    frame.GetMenu()->FindItem(110)->trigger();
    EXPECT_EQ(runs, 1);

    // The disabling idiom: the item takes an id nobody handles, then its own back.
    frame.GetMenu()->ChangeItemId(110, 24341);
    EXPECT_FALSE(itemEnabled(frame, 24341));
    frame.GetMenu()->ChangeItemId(24341, 110);
    EXPECT_TRUE(itemEnabled(frame, 110));

    frame.Unbind(110);
    EXPECT_FALSE(itemEnabled(frame, 110));
}

TEST_F(WindowTest, MenuItem_HandlerAnywhereOnTheChainCountsAndEnablersDecide) {
    TApplication app("test");
    Frame frame;
    frame.AssignMenu(new TMenu(kMenu));
    frame.Create();
    // The application's table ends the chain.
    app.Commands().Bind(24331, [] {});
    EXPECT_TRUE(itemEnabled(frame, 24331));
    // An enabler may still disable a handled command, and check it.
    frame.Bind(111, [] {});
    bool allow = false;
    frame.BindEnabler(111, [&](TCommandEnabler& ce) {
        ce.Enable(allow);
        ce.SetCheck(true);
    });
    EXPECT_FALSE(itemEnabled(frame, 111));
    EXPECT_TRUE(frame.GetMenu()->FindItem(111)->isChecked());
    allow = true;
    frame.UpdateCommandUI();
    EXPECT_TRUE(itemEnabled(frame, 111));
    app.Commands().Unbind(24331);
}

TEST_F(WindowTest, PushButton_FollowsItsHandlerAndItsClickRoutesToTheParent) {
    TApplication app("test");
    Frame frame;
    auto* go = new TButton(&frame, 10, "Go", 10, 10, 80, 30);
    // Placed in client coordinates, it stays there when a menu bar arrives.
    frame.AssignMenu(new TMenu(kMenu));
    EXPECT_EQ(go->pos(), QPoint(10, 10 + frame.GetMenu()->Height()));
    EXPECT_EQ(frame.GetClientRect().height(), frame.height() - frame.GetMenu()->Height());
    frame.Create();
    EXPECT_FALSE(go->isEnabled());
    int clicks = 0;
    frame.Bind(10, [&] { ++clicks; });
    EXPECT_TRUE(go->isEnabled());
    QTest::mouseClick(go->PushButton(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // Disabled by the program, it stays disabled whatever the handlers say.
    go->EnableWindow(false);
    frame.UpdateCommandUI();
    EXPECT_FALSE(go->isEnabled());
}

TEST_F(WindowTest, PushButton_TheNearestHandlerDecidesNotAnEnablerOfTheSameIdAbove) {
    TApplication app("test");
    Frame frame;
    frame.Create();
    // The frame's command 114 is disabled by its enabler ...
    frame.Bind(114, [] {});
    frame.BindEnabler(114, [](TCommandEnabler& ce) { ce.Enable(false); });
    // ... and a child window with a button of the same id handles it itself.
    TWindow child(&frame, "child");
    auto* save = new TButton(&child, 114, "Save", 10, 10, 80, 30);
    int saves = 0;
    child.Bind(114, [&] { ++saves; });
    child.Create();
    child.UpdateCommandUI();
    EXPECT_TRUE(save->isEnabled());
    QTest::mouseClick(save->PushButton(), Qt::LeftButton);
    EXPECT_EQ(saves, 1);
    // Without its own handler the button follows the frame's enabler.
    child.Unbind(114);
    child.UpdateCommandUI();
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(WindowTest, Timer_ReachesItsWindowsHandlerWithItsIdUntilKilled) {
    TApplication app("test");
    Frame frame;
    frame.Create();
    ASSERT_TRUE(frame.SetTimer(108, 5));
    QElapsedTimer clock;
    clock.start();
    while (frame.timerIds.size() < 2 && clock.elapsed() < 5000) QTest::qWait(5);
    ASSERT_GE(frame.timerIds.size(), 2u);
    EXPECT_EQ(frame.timerIds[0], 108);
    frame.KillTimer(108);
    const size_t seen = frame.timerIds.size();
    // A slower timer started after the kill: by its first tick the killed
    // one would have ticked again, so every tick from here on is the new one's.
    ASSERT_TRUE(frame.SetTimer(109, 40));
    clock.restart();
    while (frame.timerIds.size() == seen && clock.elapsed() < 5000) QTest::qWait(5);
    frame.KillTimer(109);
    ASSERT_GT(frame.timerIds.size(), seen);
    for (size_t i = seen; i < frame.timerIds.size(); ++i) EXPECT_EQ(frame.timerIds[i], 109) << i;
}

TEST_F(WindowTest, IdleAction_RunsWhenTheQueueIsEmptyAndCountsUpWhileAskedFor) {
    class App : public TApplication {
      public:
        App() : TApplication("test") {}
        void InitMainWindow() override { SetMainWindow(&frame); }
        Frame frame;
    } app;
    bool commandFirst = false;
    int commands = 0;
    app.frame.Bind(500, [&] { ++commands; });
    app.frame.onIdle = [&](long count) {
        if (count == 0) commandFirst = commands == 1;
        if (count == 2) app.Quit(7);
    };
    app.frame.PostCommand(500); // pending before the loop starts
    EXPECT_EQ(app.Run(), 7);
    EXPECT_TRUE(commandFirst);
    EXPECT_EQ(app.frame.idleCounts.front(), 0);
}

TEST_F(WindowTest, QuitMessage_EndsTheLoopWithItsCodeWhenPostedBeforeOrDuringIt) {
    // Before: a start-up step inside the application's constructor gave up.
    // During: a handler posted it while the loop ran.
    for (bool beforeRun : {true, false}) {
        SCOPED_TRACE(beforeRun);
        class App : public TApplication {
          public:
            explicit App(bool early) : TApplication("test") {
                if (early) winPostQuitMessage(3);
            }
            void InitMainWindow() override { SetMainWindow(&frame); }
            Frame frame;
        } app(beforeRun);
        int code = 3;
        app.frame.Bind(500, [&code] { winPostQuitMessage(code); });
        // A loop that missed its quit ends the test instead of hanging it.
        QTimer::singleShot(5000, &app.frame, [&app] { app.Quit(-1); });
        if (!beforeRun) app.frame.PostCommand(500);
        EXPECT_EQ(app.Run(), 3);
        // The request was for that run only: the next one runs until its own.
        app.frame.Destroy();
        code = 5;
        app.frame.PostCommand(500);
        EXPECT_EQ(app.Run(), 5);
    }
    winResetProcess();
}

TEST_F(WindowTest, ProcessOneEvent_HandlesWhatIsPendingWithoutWaiting) {
    TApplication app("test");
    Frame frame;
    int commands = 0;
    frame.Bind(500, [&] { ++commands; });
    frame.PostCommand(500);
    while (uiProcessOneEvent()) {
    }
    EXPECT_EQ(commands, 1);
    // Nothing pending: it returns at once.
    EXPECT_FALSE(uiProcessOneEvent());
}

TEST_F(WindowTest, Close_RefusedByCanCloseKeepsTheMainWindowAndTheLoop) {
    class Main : public TWindow {
      public:
        bool CanClose() override { return ++asked > 1; }
        int asked = 0;
    };
    class App : public TApplication {
      public:
        App() : TApplication("test") {}
        void InitMainWindow() override { SetMainWindow(&main); }
        Main main;
    } app;
    app.Commands().Bind(CM_EXIT, [&] { app.CloseMainWindow(); });
    QTimer::singleShot(0, [&] {
        app.main.close(); // refused
        EXPECT_TRUE(app.main.IsCreated());
        app.main.SendCommand(CM_EXIT);
    });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.main.asked, 2);
    EXPECT_FALSE(app.main.IsCreated());
}

TEST_F(WindowTest, Accelerator_KeysBecomeCommandsBeforeTheFocusedControlSeesThem) {
    TApplication app("test");
    static constexpr Accelerator keys[] = {{'Z', ACC_CTRL, 24321}, {VK_DELETE, 0, 24325}};
    static constexpr AcceleratorTable table{9100, keys};
    Frame frame;
    auto* edit = new TEdit(&frame, 5, "ab", 10, 10, 100, 20);
    frame.AssignAccelerators(table);
    frame.Create();
    int undos = 0;
    frame.Bind(24321, [&] { ++undos; });
    QTest::keyClick(edit->Inner(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos, 1);
    // Delete is in the table but nobody answers it: the key still does nothing.
    QTest::keyClick(edit->Inner(), Qt::Key_Home);
    QTest::keyClick(edit->Inner(), Qt::Key_Delete);
    EXPECT_EQ(edit->GetText(), "ab");
    // Keys outside the table reach the control.
    QTest::keyClick(edit->Inner(), Qt::Key_X);
    EXPECT_EQ(edit->GetText(), "xab");

    // A dialog's keys stay out of its owner's table.
    static constexpr DialogItem items[] = {{7, kClassEdit, "", WS_VISIBLE, 4, 4, 60, 12}};
    static constexpr DialogTemplate tmpl{1, "Dialog", WS_VISIBLE, 0, 0, 80, 30, items};
    TDialog dlg(&frame, tmpl);
    dlg.Create();
    QTest::keyClick(qobject_cast<TEdit*>(dlg.ChildWithId(7))->Inner(), Qt::Key_Z,
                    Qt::ControlModifier);
    EXPECT_EQ(undos, 1);
    dlg.Destroy();
}

// The columns of a list with tab stops start at the stops, whatever the
// width of the text before the tab.
TEST_F(WindowTest, ListBox_TabsMoveTheTextToTheStops) {
    Frame frame;
    auto* list = new TListBox(&frame, 5);
    frame.resize(300, 100);
    list->setGeometry(0, 0, 300, 100);
    list->SetTabStops({150});
    list->AddString(QStringLiteral("i\tX"));
    list->AddString(QStringLiteral("WWWWWW\tX"));
    frame.show();
    const QImage picture = list->grab().toImage();
    // The first dark pixel at or after x 100 in each row's band.
    const auto firstInk = [&](int top, int bottom) {
        for (int x = 100; x < picture.width() - 20; ++x)
            for (int y = top; y < bottom; ++y)
                if (qGray(picture.pixel(x, y)) < 100) return x;
        return -1;
    };
    const int row = list->Inner()->fontMetrics().height();
    const int first = firstInk(2, 2 + row), second = firstInk(2 + row, 2 + 2 * row);
    EXPECT_GE(first, 150);
    EXPECT_LE(first, 160);
    EXPECT_EQ(first, second);
}
