// Application object and message loop; see app.h.
#include "platform/ui/app.h"

#include "platform/win/process.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>

#include <cstdlib>

namespace {

TApplication* current = nullptr;

const QEvent::Type kIdleEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

// Idle processing. Before the loop waits it posts an idle event at low
// priority, so the event arrives only after everything already pending; the
// idle action runs when it arrives. Any other event since the last idle step
// (seen through an application-wide filter) makes idle work wanted again and
// starts the count afresh; an idle action that asks for no more leaves the
// loop waiting until the next event.
class IdleWaker : public QObject {
  public:
    explicit IdleWaker(TApplication& app) : app_(app) {}
    bool event(QEvent* e) override {
        if (e->type() != kIdleEvent) return QObject::event(e);
        posted = false;
        wanted = app_.IdleAction(count++);
        return true;
    }
    bool eventFilter(QObject* target, QEvent*) override {
        if (target != this) {
            wanted = true;
            count = 0;
        }
        return false;
    }
    void AboutToBlock() {
        if (wanted && !posted) {
            posted = true;
            QCoreApplication::postEvent(this, new QEvent(kIdleEvent), Qt::LowEventPriority);
        }
    }

    bool wanted = true;
    bool posted = false;
    long count = 0;

  private:
    TApplication& app_;
};

// Fontconfig, under Qt's font database, keeps a cache it never frees, and
// D-Bus (Qt's accessibility and theme links on a real X display) the buffers
// of its connection; leak checking in sanitizer builds would fail every
// program with a window.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

QApplication& uiQtApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    static int argc = 1;
    static char name[] = "torva";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

bool uiSetScale(int factor) {
    if (factor != 1 && factor != 2) return false;
    if (factor == 2 && qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
    return true;
}

bool uiHasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool uiProcessOneEvent() {
    uiQtApp();
    return QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents);
}

TApplication::TApplication(const QString& name) : name_(name) {
    uiQtApp();
    current = this;
    waker_ = new IdleWaker(*this);
    QObject::connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock,
                     waker_, [this] {
                         if (running_) waker_->AboutToBlock();
                     });
    QCoreApplication::instance()->installEventFilter(waker_);
    // A posted quit message (a fatal error box, say) ends this loop.
    winSetQuitHandler([this](int code) { Quit(code); });
}

TApplication::~TApplication() {
    delete waker_;
    if (current == this) {
        current = nullptr;
        winSetQuitHandler({});
    }
}

TApplication* TApplication::Current() {
    return current;
}

bool TApplication::CanClose() {
    return !main_ || main_->CanClose();
}

bool TApplication::IdleAction(long idleCount) {
    return main_ && main_->IdleAction(idleCount);
}

int TApplication::Run() {
    InitMainWindow();
    if (main_) main_->Create();
    running_ = true;
    QEventLoop loop;
    quit_ = [&loop] { loop.quit(); };
    // A quit asked for before the loop (in the constructor or during
    // start-up) ends it at once.
    if (!quitRequested_) loop.exec();
    quit_ = nullptr;
    running_ = false;
    int code = exitCode_;
    exitCode_ = 0;
    quitRequested_ = false;
    return code;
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
