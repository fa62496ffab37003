// Window base of the class-library stand-in over Qt Widgets.
//
// A TWindow is a QWidget with the shape the game's windows are written in:
// set-up and clean-up hooks, Paint, size, close (which may be refused),
// activation, focus, timers by id, palette change and mouse and key handlers
// as overridable members, and a command table binding command ids (menus,
// accelerators, buttons) and control notifications to handlers.
//
// Lifecycle: construct (children may be constructed with it as parent), then
// Create() makes the children, runs SetupWindow and shows the window; Destroy()
// runs CleanupWindow on the children and then the window and hides it.
// Deleting a window that was never destroyed skips CleanupWindow.
//
// Commands route from the window that receives them through its parents to
// the application's table. A menu item or push button whose command id has no
// handler anywhere on that chain is shown disabled; binding a handler enables
// it again. Every table change refreshes the menus and buttons of all windows.
//
// Everything here runs on the Qt main thread.
#pragma once

#include "platform/win/restypes.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class TMenu;

// State a command enabler may set for one command's menu item or button.
struct TCommandEnabler {
    int id = 0;
    bool enabled = true;
    int check = -1; // -1 leaves the check mark as it is, else 0 or 1
    QString text;   // empty leaves the text as it is
    void Enable(bool on) { enabled = on; }
    void SetCheck(bool on) { check = on ? 1 : 0; }
    void SetText(const QString& t) { text = t; }
};

// Command ids and notification handlers of one window or of the application.
// Code 0 is a command (menu, accelerator, button click); other codes are
// control notifications (kNotify*).
class CommandTable {
  public:
    using Handler = std::function<void()>;
    using Enabler = std::function<void(TCommandEnabler&)>;

    void Bind(int id, Handler h) { BindNotify(id, 0, std::move(h)); }
    void BindNotify(int id, int code, Handler h);
    void BindRange(int first, int last, std::function<void(int)> h);
    void BindEnabler(int id, Enabler e);
    void Unbind(int id);

    // The handler for (id, code), or an empty function.
    Handler Find(int id, int code) const;
    const Enabler* FindEnabler(int id) const;

  private:
    struct Range {
        int first, last;
        std::function<void(int)> handler;
    };
    std::map<std::pair<int, int>, Handler> handlers_;
    std::vector<Range> ranges_;
    std::map<int, Enabler> enablers_;
};

// Notification codes controls send to their parent.
enum : int {
    kNotifyClicked = 0,     // a button click is its command
    kNotifySelChange = 1,   // list or combo box selection changed
    kNotifyDblClk = 2,      // list box double click
    kNotifyChange = 0x300,  // edit text or custom control value changed
    kNotifyScroll = 0x0F00, // scroll bar or slider position changed
};

class TWindow : public QWidget {
    Q_OBJECT
  public:
    explicit TWindow(TWindow* parent = nullptr, const QString& title = {}, int id = 0);
    ~TWindow() override;

    int GetId() const { return id_; }
    TWindow* Parent() const { return parent_; }
    TWindow* ChildWithId(int id) const;

    void Create();
    virtual void Destroy();
    bool IsCreated() const { return created_; }
    // Whether Create shows the window (default yes).
    void SetVisibleOnCreate(bool on) { visibleOnCreate_ = on; }
    // Asks CanClose; when it agrees, destroys the window. Returns whether it
    // closed. Dialogs end with retVal.
    virtual bool CloseWindow(int retVal = 0);

    virtual bool CanClose();
    virtual void SetupWindow() {}
    virtual void CleanupWindow() {}
    virtual void Paint(QPainter& painter, bool erase, const QRect& rect);
    virtual void EvSize(const QSize&) {}
    virtual void EvActivate(bool) {}
    virtual void EvSetFocus() {}
    virtual void EvKillFocus() {}
    virtual void EvTimer(int) {}
    // The emulated system palette changed; cause is the window that realised
    // the palette that changed it, or null.
    virtual void EvPaletteChanged(TWindow*) {}
    // Idle processing: return true while more idle work is wanted.
    virtual bool IdleAction(long) { return false; }
    virtual void EvLButtonDown(Qt::KeyboardModifiers, QPoint) {}
    virtual void EvLButtonDblClk(Qt::KeyboardModifiers, QPoint) {}
    virtual void EvLButtonUp(Qt::KeyboardModifiers, QPoint) {}
    virtual void EvRButtonDown(Qt::KeyboardModifiers, QPoint) {}
    virtual void EvRButtonUp(Qt::KeyboardModifiers, QPoint) {}
    virtual void EvMouseMove(Qt::KeyboardModifiers, QPoint) {}
    // Key handlers return true when they used the key.
    virtual bool EvKeyDown(int, bool) { return false; }
    virtual bool EvKeyUp(int) { return false; }

    // Client area: below the menu bar when the window has one.
    QRect GetClientRect() const;
    void MoveWindow(int x, int y, int w, int h);
    void Invalidate(bool erase = true);
    void InvalidateRect(const QRect& rect, bool erase = true);

    // Timers by the window's own ids; a second SetTimer with the same id
    // restarts it with the new period.
    bool SetTimer(int id, int milliseconds);
    void KillTimer(int id);

    void SetCapture() {
        grabMouse();
        capture_ = true;
    }
    void ReleaseCapture() {
        releaseMouse();
        capture_ = false;
    }
    bool HasCapture() const { return capture_; }

    // The command table, and routing through the chain.
    CommandTable& Commands() { return commands_; }
    void Bind(int id, CommandTable::Handler h);
    void BindNotify(int id, int code, CommandTable::Handler h);
    void BindRange(int first, int last, std::function<void(int)> h);
    void BindEnabler(int id, CommandTable::Enabler e);
    void Unbind(int id);
    // Routes a command or notification now; false when nothing handled it.
    bool SendCommand(int id, int code = 0);
    // Routes it once the current event has been handled.
    void PostCommand(int id, int code = 0);
    bool HasHandler(int id) const;
    // The state the chain gives a command: no handler = disabled.
    TCommandEnabler QueryCommand(int id) const;

    void AssignMenu(TMenu* menu);
    // Keys of the table become its commands, routed from this window, for
    // keys pressed in it or any of its children. They are taken before the
    // focused control sees them, even when no handler answers the command.
    void AssignAccelerators(const ui::AcceleratorTable& table);
    // The command of a virtual key for this window's table, or 0.
    int AcceleratorCommand(int virtualKey, Qt::KeyboardModifiers modifiers) const;
    TMenu* GetMenu() const { return menu_; }
    // Sets the enabled state of this window's menu items and push buttons
    // from the command chain.
    void UpdateCommandUI();
    static void UpdateAllCommandUI();
    // Tells every created window that the emulated system palette changed.
    static void BroadcastPaletteChanged(TWindow* cause);

    // Enabling by the program, kept apart from the no-handler rule.
    virtual void EnableWindow(bool on);
    bool IsWindowEnabled() const { return userEnabled_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void timerEvent(QTimerEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;

    // Children made by Create before SetupWindow; dialogs make their
    // template controls here.
    virtual void CreateChildren();
    // Whether the no-handler rule applies to this window's own enabled state
    // (push buttons), and with which command id.
    virtual bool FollowsCommandState() const { return false; }
    void ApplyEnabled();

  private:
    QPoint ToClient(QPoint p) const;
    bool RouteFrom(const TWindow* w, int id, int code) const;

    TWindow* parent_;
    int id_;
    bool created_ = false;
    bool visibleOnCreate_ = true;
    bool capture_ = false;
    bool pendingErase_ = true;
    bool userEnabled_ = true;
    CommandTable commands_;
    TMenu* menu_ = nullptr;
    const ui::AcceleratorTable* accelerators_ = nullptr;
    std::map<int, int> timers_; // our id -> Qt timer id
};
