// Application object of the class-library stand-in: the one Qt application,
// the main window, the message loop with idle processing, and the
// application's own command table (the end of every routing chain).
//
// Run() shows the main window and loops until the main window is destroyed
// or Quit is called; whenever the event queue runs empty it calls
// IdleAction with a rising count while IdleAction asks for more. One
// TApplication exists at a time; the Qt application under it is made on
// first use and lives until the process ends, so tests may make several
// TApplication objects one after the other. Main thread only.
#pragma once

#include "platform/ui/window.h"

#include <QString>

#include <functional>

class QApplication;
class TPalette;

// The Qt application, made on first use (offscreen in tests).
QApplication& uiQtApp();
// Draws every window at 1 or 2 times its size (for large screens), mouse
// positions scaled back; asked for before the application is made, and
// unless the environment already sets Qt's scale. False for other factors.
bool uiSetScale(int factor);
// Whether windows can be shown at all: a display to connect to, or a window
// platform named in QT_QPA_PLATFORM. Without one, making the application
// would end the program.
bool uiHasDisplay();

// Handles the events that are pending now without waiting for more; the tick
// dispatch calls it during a race to keep windows alive. Returns whether
// anything was handled.
bool uiProcessOneEvent();

class TApplication {
  public:
    explicit TApplication(const QString& name);
    virtual ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    static TApplication* Current();

    const QString& GetName() const { return name_; }
    virtual void InitMainWindow() {}
    void SetMainWindow(TWindow* w) { main_ = w; }
    TWindow* GetMainWindow() const { return main_; }

    // Asks the main window; the closing sequence of a program overrides it.
    virtual bool CanClose();
    // Idle step: by default the main window's. True asks for another call.
    virtual bool IdleAction(long idleCount);

    // InitMainWindow, create and show the main window, run the loop; returns
    // the exit code given to Quit (0 when the main window closed).
    int Run();
    // Ends Run with the code once the current event is handled; asked for
    // before Run, it makes Run return at once. winPostQuitMessage calls it.
    void Quit(int exitCode);
    // The main window's closing: CanClose, then destroy and quit with 0.
    void CloseMainWindow();

    CommandTable& Commands() { return commands_; }
    // Sees every command before the windows route it (context help takes
    // them); true when it took the command.
    virtual bool ProcessAppCommand(int /*id*/) { return false; }

    // The application's palette, which windows that draw 8-bit pictures
    // select (null: none; the program owns it).
    void SetPalette(TPalette* palette) { palette_ = palette; }
    TPalette* GetPalette() const { return palette_; }

  private:
    QString name_;
    TWindow* main_ = nullptr;
    TPalette* palette_ = nullptr;
    CommandTable commands_;
    bool running_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    std::function<void()> quit_;
    class IdleWaker* waker_ = nullptr;
};

// Command id of File Exit: closes the main window through CanClose.
inline constexpr int CM_EXIT = 24310;
