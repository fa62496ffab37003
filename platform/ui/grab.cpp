/*
 * Pending events run before the widget is rendered, so queued layout and repaints show in the
 * picture.
 */
#include "platform/ui/grab.h"

#include <QCoreApplication>
#include <QWidget>

QImage uiGrab(QWidget* window) {
    QCoreApplication::processEvents();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool uiGrabToPng(QWidget* window, const QString& path) {
    return uiGrab(window).save(path, "PNG");
}
