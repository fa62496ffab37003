#include "shell/app.h"

#include "platform/ui/dialog.h"
#include "platform/ui/grab.h"
#include "resources/strings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

torvaApp::torvaApp(EnvironmentSteps& steps)
    : TApplication(QString::fromLatin1(resStringLookup(idsGameTitle))), steps_(steps) {}

torvaApp::~torvaApp() { delete window_; }

void torvaApp::InitMainWindow() {
    window_ = new torvaWindow(GetName(), steps_);
    screenLayout_ = uiScreenLayout();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window_->move((area.width() - kMainWidth) / 2, (area.height() - kMainHeight) / 2);
    }
    SetMainWindow(window_);
    if (!screenshot_.empty()) {
        QTimer::singleShot(0, [this] {
            if (!window_->TracksFound()) return; // the fatal box has ended the run
            const bool ok = uiGrabToPng(window_, QString::fromStdString(screenshot_));
            if (!ok) std::fprintf(stderr, "torva: %s: cannot write the picture\n", screenshot_.c_str());
            Quit(ok ? 0 : 1);
        });
    }
}
