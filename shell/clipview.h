// CLIPVIEW - the Window menu's Show Clipboard: a window of its own that
// shows what the clipboard holds, its text or its picture, and follows it
// as other programs change it (see clipview.cpp).
//
// State: the window's two views; the clipboard is the system's. One at a
// time, opened and raised by the main window, deleted when it closes. Main
// thread.
#pragma once

#include "platform/ui/window.h"

class QLabel;
class QPlainTextEdit;

class ClipboardViewer : public TWindow {
    Q_OBJECT
  public:
    explicit ClipboardViewer(TWindow* parent);

    void SetupWindow() override;
    void EvSize(const QSize& size) override;
    bool CloseWindow(int retVal = 0) override;
    // What the window shows now: the text, or empty with a picture.
    QString ShownText() const;
    bool ShowsPicture() const;

  private:
    // The clipboard's content into the views.
    void Follow();

    QPlainTextEdit* text_;
    QLabel* picture_;
};
