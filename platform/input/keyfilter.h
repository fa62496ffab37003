// KeyEventFilter: the bridge from a Qt window to the system input state of
// input.h. A game window installs one on itself; it turns key presses and
// releases into virtual-key state (keypad keys kept apart from their twins),
// mouse buttons into VK_LBUTTON / VK_RBUTTON, mouse motion into the cursor
// position, and releases everything when the window loses the focus, so that
// no key stays down while its release goes elsewhere. It consumes nothing.
#pragma once

#include <QObject>

#include <cstdint>

class QWidget;

class KeyEventFilter : public QObject {
  public:
    // Installs itself on window and is owned by it; reports the screen's
    // geometry as the desktop.
    explicit KeyEventFilter(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
