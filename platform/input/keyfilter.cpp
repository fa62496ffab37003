/*
 * Translates a window's Qt events into writes to the system input state. Key codes go through
 * vkFromQtKey, which is told only whether the keypad modifier is set. The desktop rectangle is
 * reported at construction and again when the window changes screen, and stays as it was if there
 * is no screen.
 */
#include "platform/input/keyfilter.h"

#include "platform/input/input.h"
#include "platform/ui/qtkeys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

namespace {

void reportScreen(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return;
    QRect g = screen->virtualGeometry();
    // QRect::right() is left + width - 1, so the exclusive edges are worked out from the size:
    // left 0, width 1920 gives 1920.
    inputSystemDesktop({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
}

} // namespace

KeyEventFilter::KeyEventFilter(QWidget* window) : QObject(window) {
    window->installEventFilter(this);
    reportScreen(window);
}

bool KeyEventFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        // A held key may repeat as release and press pairs; passing them on would make it flicker
        // up.
        if (!e->isAutoRepeat())
            inputSystemKey(vkFromQtKey(e->key(), e->modifiers() & Qt::KeypadModifier),
                           event->type() == QEvent::KeyPress);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        bool down = event->type() == QEvent::MouseButtonPress;
        if (e->button() == Qt::LeftButton) inputSystemKey(VK_LBUTTON, down);
        if (e->button() == Qt::RightButton) inputSystemKey(VK_RBUTTON, down);
        break;
    }
    case QEvent::MouseMove: {
        QPointF p = static_cast<QMouseEvent*>(event)->globalPosition();
        inputSystemCursorMoved({int32_t(p.x()), int32_t(p.y())});
        break;
    }
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        inputSystemReleaseAll();
        break;
    case QEvent::ScreenChangeInternal:
        if (auto* w = qobject_cast<QWidget*>(watched)) reportScreen(w);
        break;
    default:
        break;
    }
    return false;
}
