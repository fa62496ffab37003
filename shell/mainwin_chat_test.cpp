// The main window's Window > Show/Hide Chat Window: the item is live, names
// what it will do, opens the chat window with the transcript gathered while
// none was open, hands it the lines logged on other threads, and closes it
// with the transcript kept.
#include "shell/mainwin.h"

#include "frontend/chatdlg.h"
#include "multiplayer/chat.h"
#include "platform/ui/menu.h"
#include "shell/mainwin_testing.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <thread>

namespace {

constexpr int cmToggleChat = 1101;

TEST_F(MainWindowTree, TheWindowMenuShowsAndHidesTheChatWindow) {
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    chatConnectionStart(false);
    chatPendingKeep("");
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    TMenu* menu = window.GetMenu();
    ASSERT_NE(menu, nullptr);
    QAction* item = menu->FindItem(cmToggleChat);
    ASSERT_NE(item, nullptr);
    const auto itemText = [&] {
        menu->UpdateState(window);
        return item->text().toStdString();
    };
    const auto waitFor = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        // A bound for slow builds, not a measure: it ends once the line is in.
        while (!done() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    EXPECT_EQ(itemText(), "Show Chat Window");
    EXPECT_TRUE(item->isEnabled());

    // A line logged while no window is open waits in the pending buffer.
    std::thread([] { chatLogLine("Howdy to Bob Sample"); }).join();
    ASSERT_TRUE(waitFor([] { return chatPendingText() == "Howdy to Bob Sample\r\n"; }));

    ASSERT_TRUE(window.SendCommand(cmToggleChat));
    auto* chat = window.findChild<torvaChatDlg*>();
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->isVisible());
    EXPECT_EQ(itemText(), "Hide Chat Window");
    EXPECT_EQ(chat->Transcript().toStdString(), "Howdy to Bob Sample\n");
    std::thread([] { chatLogLine("#11, see you at the line"); }).join();
    ASSERT_TRUE(waitFor([&] { return chat->Transcript().endsWith("#11, see you at the line\n"); }));

    ASSERT_TRUE(window.SendCommand(cmToggleChat));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<torvaChatDlg*>(), nullptr);
    EXPECT_EQ(itemText(), "Show Chat Window");
    EXPECT_EQ(chatPendingText(), "Howdy to Bob Sample\r\n#11, see you at the line\r\n");
    window.Destroy();
    chatPendingKeep("");
}

} // namespace
