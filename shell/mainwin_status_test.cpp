// The main window's connection status box: a text asked for on another
// thread opens the box with it, a newer text replaces it, a close closes it,
// and Cancel raises the link-cancel flag and closes the box. While a
// connection is being made nothing starts a session.
#include "shell/mainwin.h"

#include "frontend/statusbox.h"
#include "multiplayer/modem.h"
#include "multiplayer/serial.h"
#include "multiplayer/session.h"
#include "multiplayer/status.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/wire/wire.h"
#include "shell/bmbutton.h"
#include "shell/mainwin_testing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST_F(MainWindowTree, TheConnectionStatusBoxShowsWhatTheConnectionAsks) {
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    StatusChange stale;
    mpStatusTake(stale);
    linkSetCancel(false);
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    // The box shown now (the main window takes the request on its timer).
    const auto box = [&window] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        wErrmsg* shown = nullptr;
        for (wErrmsg* b : window.findChildren<wErrmsg*>())
            if (b->isVisible()) shown = b;
        return shown;
    };
    const auto waitFor = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        // A bound for slow builds, not a measure: it ends once the box is so.
        while (!done() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    const auto showing = [&](const std::string& text) {
        return waitFor([&] { return box() && box()->Text().toStdString() == text; });
    };

    std::thread([] { mpStatusShow("Waiting for remote"); }).join();
    ASSERT_TRUE(showing("Waiting for remote"));
    EXPECT_EQ(box()->windowTitle().toStdString(), "ZOLT Zaruzu Multiplayer");
    const std::string longText(100, 'w');
    std::thread([&longText] { mpStatusShow(longText.c_str()); }).join();
    ASSERT_TRUE(showing(std::string(kStatusTextMax, 'w'))) << "the new text replaces the old, cut to 79";
    EXPECT_EQ(window.findChildren<wErrmsg*>().size(), 1u);
    std::thread([] { mpStatusHide(); }).join();
    EXPECT_TRUE(waitFor([&] { return box() == nullptr; }));

    std::thread([] { mpStatusShow("Choosing Tracks"); }).join();
    ASSERT_TRUE(showing("Choosing Tracks"));
    box()->CmCancel();
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(linkAbortRequested(), 1) << "Cancel ends the connection's wait";
    linkSetCancel(false);
    window.Destroy();
}

// From the Multiplayer Race dialog's OK until the connection ends, Go and
// Next Session (buttons and Race menu items) stay off; an attempt given up
// (Cancel to the login's wait on a cable with no peer) gives them back.
TEST_F(MainWindowTree, GoAndNextSessionStayOffWhileTheConnectionIsMade) {
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    WireMemoryLine line;
    wireReset();
    serialReset();
    wireAttachMemoryLine(0, &line);
    linkSetCancel(false);
    // No connection file for the dialog to load: these settings hold.
    connectionSettings().kind = kLinkDirect;
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    const auto live = [&window] {
        window.UpdateCommandUI();
        TMenu* menu = window.GetMenu();
        return std::vector<bool>{window.Button(0)->isEnabled(), window.Button(2)->isEnabled(),
                                 menu->FindItem(110)->isEnabled(), menu->FindItem(112)->isEnabled()};
    };
    const std::vector<bool> allOn(4, true), allOff(4, false);
    ASSERT_EQ(live(), allOn) << "Go, Next Session and their items before";
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget())) dialog->EndDialog(IDOK);
    });
    window.SendCommand(155);
    ASSERT_TRUE(mpSessionThreadExists());
    EXPECT_EQ(live(), allOff) << "while connecting";
    window.SendCommand(110);
    window.SendCommand(112);
    EXPECT_EQ(window.Flow().GetPhase(), 0) << "Next Session did nothing meanwhile";
    QCoreApplication::processEvents();
    EXPECT_EQ(live(), allOff) << "still connecting";
    linkSetCancel(true);
    QElapsedTimer clock;
    clock.start();
    // A bound for slow builds, not a measure: the failed attempt's end comes queued.
    while ((mpSessionThreadExists() || live() != allOn) && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(mpSessionThreadExists());
    EXPECT_EQ(live(), allOn) << "after the attempt was given up";
    CloseConnection();
    linkSetCancel(false);
    serialReset();
    wireReset();
    connectionSettings() = ConnectionSettings{};
    window.Destroy();
}

} // namespace
