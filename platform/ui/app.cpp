// Application object and message loop; see app.h.
#include "platform/ui/app.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>

namespace {

TApplication* current = nullptr;

// The idle wake-up: an event posted to it keeps the loop from blocking while
// the idle action asks for more work.
class IdleWakeEvent : public QEvent {
public:
    IdleWakeEvent() : QEvent(QEvent::User) {}
};

} // namespace

class IdleWaker : public QObject {
public:
    bool event(QEvent* e) override { return e->type() == QEvent::User || QObject::event(e); }
};

QApplication& uiQtApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    static int argc = 1;
    static char name[] = "torva";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

bool uiProcessOneEvent() {
    uiQtApp();
    return QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents);
}

TApplication::TApplication(const QString& name) : name_(name) {
    uiQtApp();
    current = this;
    waker_ = new IdleWaker;
    QObject::connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, waker_,
                     [this] { OnAboutToBlock(); });
}

TApplication::~TApplication() {
    delete waker_;
    if (current == this) current = nullptr;
}

TApplication* TApplication::Current() { return current; }

bool TApplication::CanClose() { return !main_ || main_->CanClose(); }

bool TApplication::IdleAction(long idleCount) { return main_ && main_->IdleAction(idleCount); }

void TApplication::OnAboutToBlock() {
    if (!running_) return;
    if (IdleAction(idleCount_++)) {
        QCoreApplication::postEvent(waker_, new IdleWakeEvent);
    } else {
        idleCount_ = 0;
    }
}

int TApplication::Run() {
    exitCode_ = 0;
    idleCount_ = 0;
    quitRequested_ = false;
    InitMainWindow();
    if (main_) main_->Create();
    running_ = true;
    QEventLoop loop;
    quit_ = [&loop] { loop.quit(); };
    // A quit asked for during start-up ends the loop at once.
    if (!quitRequested_) loop.exec();
    quit_ = nullptr;
    running_ = false;
    return exitCode_;
}

void TApplication::Quit(int exitCode) {
    exitCode_ = exitCode;
    quitRequested_ = true;
    if (quit_) quit_();
}

void TApplication::CloseMainWindow() {
    if (!CanClose()) return;
    if (main_) main_->Destroy();
    Quit(0);
}
