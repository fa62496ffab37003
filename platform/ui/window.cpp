// Window base: command tables, routing, lifecycle and the Qt event mapping.
// See window.h for the model.
#include "platform/ui/window.h"

#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/ui/qtkeys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

// Every live window, for refreshing command state after a table changes.
std::vector<TWindow*>& liveWindows() {
    // Built on first use, so it exists however early a window or command table needs it. The
    // constructor and destructor of TWindow keep it up to date; the list owns nothing.
    static std::vector<TWindow*> windows;
    return windows;
}

// Accelerator keys: seen application-wide before the focused widget gets
// them, and looked up in the tables of the TWindows from that widget up to
// its top-level window (a modal dialog's keys never reach its owner's table).
class AcceleratorFilter : public QObject {
  public:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !target->isWidgetType()) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        int vk = vkFromQtKey(key->key(), false);
        if (vk == 0) return false;
        for (auto* widget = static_cast<QWidget*>(target); widget;
             widget = widget->parentWidget()) {
            auto* w = qobject_cast<TWindow*>(widget);
            if (int id = w ? w->AcceleratorCommand(vk, key->modifiers()) : 0) {
                // The command starts at the window whose table has the key, not at the focused
                // widget. The key is swallowed even if no handler takes the command.
                w->SendCommand(id);
                return true;
            }
            if (widget->isWindow()) break;
        }
        return false;
    }
};

} // namespace

// ---- CommandTable ----------------------------------------------------------

void CommandTable::BindNotify(int id, int code, Handler h) {
    // A second binding for the same id and code replaces the first. Command state is refreshed
    // because having a handler is what enables a command.
    handlers_[{id, code}] = std::move(h);
    TWindow::UpdateAllCommandUI();
}

void CommandTable::BindRange(int first, int last, std::function<void(int)> h) {
    // Ranges are searched in the order they were bound, so where two overlap the earlier one wins.
    ranges_.push_back({first, last, std::move(h)});
    TWindow::UpdateAllCommandUI();
}

void CommandTable::BindEnabler(int id, Enabler e) {
    enablers_[id] = std::move(e);
    TWindow::UpdateAllCommandUI();
}

// Removes the id's handlers for all codes and its enabler. A range goes as a whole if it contains
// the id: after BindRange(100, 109), Unbind(105) drops all ten.
void CommandTable::Unbind(int id) {
    std::erase_if(handlers_, [id](const auto& kv) { return kv.first.first == id; });
    std::erase_if(ranges_, [id](const Range& r) { return r.first <= id && id <= r.last; });
    enablers_.erase(id);
    TWindow::UpdateAllCommandUI();
}

// An exact binding beats a range, and ranges answer only code 0. The handler is returned as a
// copy, so it can rebind or unbind its own id while it runs.
CommandTable::Handler CommandTable::Find(int id, int code) const {
    if (auto it = handlers_.find({id, code}); it != handlers_.end()) return it->second;
    if (code == 0) {
        for (const Range& r : ranges_) {
            if (r.first <= id && id <= r.last) return [h = r.handler, id] { h(id); };
        }
    }
    return {};
}

// The pointer leads into the table and holds only until that enabler is removed, so use it at
// once.
const CommandTable::Enabler* CommandTable::FindEnabler(int id) const {
    auto it = enablers_.find(id);
    return it == enablers_.end() ? nullptr : &it->second;
}

// ---- TWindow ---------------------------------------------------------------

TWindow::TWindow(TWindow* parent, const QString& title, int id)
    : QWidget(parent), parent_(parent), id_(id) {
    setWindowTitle(title);
    setMouseTracking(true);
    // An explicitly hidden child is not shown along with its parent, so a window stays out of
    // sight until Create shows it.
    hide();
    liveWindows().push_back(this);
}

TWindow::~TWindow() {
    // Leaves the list first, so that a command refresh or palette broadcast during teardown cannot
    // reach a half-destroyed window.
    std::erase(liveWindows(), this);
    // Child windows go first, while this window's tables still exist for
    // anything they route on their way out.
    qDeleteAll(findChildren<TWindow*>(Qt::FindDirectChildrenOnly));
    for (const auto& [ours, qt] : timers_) killTimer(qt);
    delete menu_;
}

TWindow* TWindow::ChildWithId(int id) const {
    for (QObject* o : children()) {
        if (auto* w = qobject_cast<TWindow*>(o); w && w->id_ == id) return w;
    }
    return nullptr;
}

// Children are created before SetupWindow, which can therefore use them, and the window is shown
// last, with its command state already set. A second call does nothing until Destroy has run.
void TWindow::Create() {
    if (created_) return;
    CreateChildren();
    for (QObject* o : children()) {
        // Dialogs and other top-level children are created by their own code.
        if (auto* w = qobject_cast<TWindow*>(o); w && !w->created_ && !w->isWindow()) w->Create();
    }
    created_ = true;
    SetupWindow();
    UpdateCommandUI();
    if (visibleOnCreate_) show();
}

void TWindow::CreateChildren() {}

// Takes the window out of use without deleting it, so Create can bring it back. Children go first,
// and CleanupWindow runs while this window's timers still exist.
void TWindow::Destroy() {
    if (!created_) return;
    for (QObject* o : children()) {
        if (auto* w = qobject_cast<TWindow*>(o)) w->Destroy();
    }
    CleanupWindow();
    for (const auto& [ours, qt] : timers_) killTimer(qt);
    timers_.clear();
    if (capture_) ReleaseCapture();
    created_ = false;
    hide();
}

// The first child to refuse ends the search. Children that are not created have no say.
bool TWindow::CanClose() {
    for (QObject* o : children()) {
        if (auto* w = qobject_cast<TWindow*>(o); w && w->created_ && !w->CanClose()) return false;
    }
    return true;
}

bool TWindow::CloseWindow(int) {
    if (!CanClose()) return false;
    Destroy();
    return true;
}

void TWindow::Paint(QPainter&, bool, const QRect&) {}

QRect TWindow::GetClientRect() const {
    int top = menu_ ? menu_->Height() : 0;
    return QRect(0, 0, width(), std::max(0, height() - top));
}

void TWindow::MoveWindow(int x, int y, int w, int h) {
    int top = parent_ && parent_->menu_ ? parent_->menu_->Height() : 0;
    // Positions count from the parent's client area, while Qt counts from its top edge. Under a
    // menu 20 pixels high, y 10 becomes 30.
    setGeometry(x, y + top, w, h);
}

void TWindow::Invalidate(bool erase) {
    // Qt may merge several requests into one paint, so a single request to erase has to survive
    // later ones without it.
    pendingErase_ = pendingErase_ || erase;
    update();
}

void TWindow::InvalidateRect(const QRect& rect, bool erase) {
    pendingErase_ = pendingErase_ || erase;
    update(rect.translated(0, menu_ ? menu_->Height() : 0));
}

bool TWindow::SetTimer(int id, int milliseconds) {
    // The old timer of this id goes first, so an id never has two. If starting the new one fails,
    // the id is left without a timer.
    KillTimer(id);
    int qt = startTimer(std::max(0, milliseconds), Qt::PreciseTimer);
    if (qt == 0) return false;
    timers_[id] = qt;
    return true;
}

void TWindow::KillTimer(int id) {
    if (auto it = timers_.find(id); it != timers_.end()) {
        killTimer(it->second);
        timers_.erase(it);
    }
}

void TWindow::Bind(int id, CommandTable::Handler h) {
    commands_.Bind(id, std::move(h));
}
void TWindow::BindNotify(int id, int code, CommandTable::Handler h) {
    commands_.BindNotify(id, code, std::move(h));
}
void TWindow::BindRange(int first, int last, std::function<void(int)> h) {
    commands_.BindRange(first, last, std::move(h));
}
void TWindow::BindEnabler(int id, CommandTable::Enabler e) {
    commands_.BindEnabler(id, std::move(e));
}
void TWindow::Unbind(int id) {
    commands_.Unbind(id);
}

// Order matters: the application's own processing comes first, then the tables from w up through
// its parents, then the application's table. Notifications, with a code other than 0, see only the
// windows. After h() nothing touches w again, since the handler may have destroyed it.
bool TWindow::RouteFrom(const TWindow* w, int id, int code) const {
    if (TApplication* app = TApplication::Current(); app && code == 0 && app->ProcessAppCommand(id)) return true;
    for (; w; w = w->parent_) {
        if (auto h = w->commands_.Find(id, code)) {
            h();
            return true;
        }
    }
    if (TApplication* app = TApplication::Current(); app && code == 0) {
        if (auto h = app->Commands().Find(id, 0)) {
            h();
            return true;
        }
    }
    return false;
}

bool TWindow::SendCommand(int id, int code) {
    return RouteFrom(this, id, code);
}

// Passing this as the context makes Qt drop the queued call if the window is deleted before it
// runs.
void TWindow::PostCommand(int id, int code) {
    // A posted event, not a zero timer: idle processing waits for it.
    QMetaObject::invokeMethod(
        this, [this, id, code] { SendCommand(id, code); }, Qt::QueuedConnection);
}

bool TWindow::HasHandler(int id) const {
    for (const TWindow* w = this; w; w = w->parent_) {
        if (w->commands_.Find(id, 0)) return true;
    }
    TApplication* app = TApplication::Current();
    return app && app->Commands().Find(id, 0);
}

// A command without a handler is disabled and its enablers are not asked.
TCommandEnabler TWindow::QueryCommand(int id) const {
    TCommandEnabler ce;
    ce.id = id;
    ce.enabled = HasHandler(id);
    if (!ce.enabled) return ce;
    // The window nearest this one that handles the command decides: its
    // enabler, or enabled when it has none. An enabler further up belongs
    // to another window's command of the same id (a dialog's button 114
    // is not the main window's Standings).
    for (const TWindow* w = this; w; w = w->parent_) {
        if (const auto* e = w->commands_.FindEnabler(id)) {
            (*e)(ce);
            break;
        }
        if (w->commands_.Find(id, 0)) break;
    }
    return ce;
}

void TWindow::AssignMenu(TMenu* menu) {
    // Read before the old menu is deleted. Going from no menu to one 20 pixels high gives a delta
    // of 20, and removing it again gives -20.
    int oldTop = menu_ ? menu_->Height() : 0;
    delete menu_;
    menu_ = menu;
    if (menu_) menu_->AttachTo(this);
    // Children are placed in client coordinates: keep them where they were
    // in the client area, which now starts at another height.
    int delta = (menu_ ? menu_->Height() : 0) - oldTop;
    for (QObject* o : children()) {
        auto* w = qobject_cast<TWindow*>(o);
        if (w && !w->isWindow()) w->move(w->pos() + QPoint(0, delta));
    }
    UpdateCommandUI();
}

void TWindow::AssignAccelerators(const ui::AcceleratorTable& table) {
    // One filter serves the whole application and is installed with the first table assigned, so
    // the Qt application must exist by then.
    static AcceleratorFilter* filter = [] {
        auto* f = new AcceleratorFilter;
        QCoreApplication::instance()->installEventFilter(f);
        return f;
    }();
    (void)filter;
    // Only the address is kept, so the table must outlive its use by this window.
    accelerators_ = &table;
}

int TWindow::AcceleratorCommand(int virtualKey, Qt::KeyboardModifiers modifiers) const {
    if (!accelerators_) return 0;
    uint8_t mods = (modifiers & Qt::ShiftModifier ? ui::ACC_SHIFT : 0) |
                   (modifiers & Qt::ControlModifier ? ui::ACC_CTRL : 0) |
                   (modifiers & Qt::AltModifier ? ui::ACC_ALT : 0);
    for (const ui::Accelerator& a : accelerators_->keys) {
        // Shift, Ctrl and Alt must match exactly: Ctrl+Shift+S does not trigger an entry for
        // Ctrl+S. Other modifiers, such as the keypad's, are left out of the comparison.
        if (a.key == virtualKey && a.modifiers == mods) return a.id;
    }
    return 0;
}

void TWindow::UpdateCommandUI() {
    if (menu_) menu_->UpdateState(*this);
    ApplyEnabled();
}

void TWindow::UpdateAllCommandUI() {
    // The list is walked in place, so enablers must not create or delete windows.
    for (TWindow* w : liveWindows()) w->UpdateCommandUI();
}

void TWindow::BroadcastPaletteChanged(TWindow* cause) {
    // Handlers may realise palettes and so create or delete windows: walk a copy.
    std::vector<QPointer<TWindow>> windows(liveWindows().begin(), liveWindows().end());
    for (const auto& w : windows) {
        // A QPointer turns null when its window is deleted, which skips windows that an earlier
        // handler removed.
        if (w && w->created_) w->EvPaletteChanged(cause);
    }
}

void TWindow::EnableWindow(bool on) {
    userEnabled_ = on;
    ApplyEnabled();
}

void TWindow::ApplyEnabled() {
    bool on = userEnabled_;
    // A window that follows command state asks its parent about its own id. EnableWindow(false)
    // overrides an enabled command, but EnableWindow(true) cannot override a disabled one.
    if (on && FollowsCommandState() && parent_) on = parent_->QueryCommand(id_).enabled;
    if (isEnabled() != on) {
        setEnabled(on);
        update();
    }
}

QPoint TWindow::ToClient(QPoint p) const {
    return p - QPoint(0, menu_ ? menu_->Height() : 0);
}

void TWindow::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    int top = menu_ ? menu_->Height() : 0;
    painter.translate(0, top);
    QRect rect = e->rect().translated(0, -top);
    bool erase = pendingErase_ || rect.contains(GetClientRect());
    // Cleared before Paint, so that an erase requested while painting is kept for the next paint.
    pendingErase_ = false;
    Paint(painter, erase, rect);
}

void TWindow::resizeEvent(QResizeEvent*) {
    if (menu_) menu_->Resize(width());
    EvSize(GetClientRect().size());
}

void TWindow::closeEvent(QCloseEvent* e) {
    // Qt would otherwise close the window by itself. Ignoring the event leaves the decision to
    // CanClose, and Destroy does the hiding.
    e->ignore();
    TApplication* app = TApplication::Current();
    if (app && app->GetMainWindow() == this) {
        app->CloseMainWindow();
    } else {
        CloseWindow();
    }
}

void TWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) EvActivate(isActiveWindow());
    QWidget::changeEvent(e);
}

void TWindow::focusInEvent(QFocusEvent*) {
    EvSetFocus();
}
void TWindow::focusOutEvent(QFocusEvent*) {
    EvKillFocus();
}

void TWindow::timerEvent(QTimerEvent* e) {
    for (const auto& [ours, qt] : timers_) {
        if (qt == e->timerId()) {
            EvTimer(ours);
            // Stops at once, because the handler may have set or killed timers and so changed the
            // map being walked.
            return;
        }
    }
    QWidget::timerEvent(e);
}

void TWindow::mousePressEvent(QMouseEvent* e) {
    QPoint p = ToClient(e->position().toPoint());
    if (e->button() == Qt::LeftButton)
        EvLButtonDown(e->modifiers(), p);
    else if (e->button() == Qt::RightButton)
        EvRButtonDown(e->modifiers(), p);
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so it does
// not arrive as another EvLButtonDown.
void TWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        EvLButtonDblClk(e->modifiers(), ToClient(e->position().toPoint()));
}

void TWindow::mouseReleaseEvent(QMouseEvent* e) {
    QPoint p = ToClient(e->position().toPoint());
    if (e->button() == Qt::LeftButton)
        EvLButtonUp(e->modifiers(), p);
    else if (e->button() == Qt::RightButton)
        EvRButtonUp(e->modifiers(), p);
}

void TWindow::mouseMoveEvent(QMouseEvent* e) {
    EvMouseMove(e->modifiers(), ToClient(e->position().toPoint()));
}

void TWindow::keyPressEvent(QKeyEvent* e) {
    // A key that the window does not take goes to QWidget, which ignores it and so lets it travel
    // on to the parent widget.
    if (!EvKeyDown(e->key(), e->isAutoRepeat())) QWidget::keyPressEvent(e);
}

void TWindow::keyReleaseEvent(QKeyEvent* e) {
    if (!EvKeyUp(e->key())) QWidget::keyReleaseEvent(e);
}
