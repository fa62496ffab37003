// A parent window for the controls' tests: it records the notifications it
// is told to listen for, in order, and drives the mouse and keys through Qt
// (offscreen).
#pragma once

#include "platform/ui/app.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

class NotifyHost : public TWindow {
  public:
    NotifyHost() : TWindow(nullptr, "host") { resize(400, 300); }
    // Records (id, code) each time the control id sends code.
    void Listen(int id, int code) {
        BindNotify(id, code, [this, id, code] { heard.emplace_back(id, code); });
    }
    std::vector<std::pair<int, int>> heard;
};

// The Qt application is made before the fixture's windows.
class ControlTest : public ::testing::Test {
  protected:
    ControlTest() { uiQtApp(); }

    static void press(QWidget* w, QPoint p) { QTest::mousePress(w, Qt::LeftButton, {}, p); }
    static void release(QWidget* w, QPoint p) { QTest::mouseRelease(w, Qt::LeftButton, {}, p); }
    // A move with the left button held (QTest::mouseMove would send none).
    static void drag(QWidget* w, QPoint p) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};
