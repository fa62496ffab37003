// The main window's connection status box: a text asked for on another
// thread opens the box with it, a newer text replaces it, a close closes it,
// and Cancel raises the link-cancel flag and closes the box.
#include "shell/mainwin.h"

#include "frontend/statusbox.h"
#include "multiplayer/modem.h"
#include "multiplayer/status.h"
#include "platform/ui/controls.h"
#include "shell/mainwin_testing.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <string>
#include <thread>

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

} // namespace
