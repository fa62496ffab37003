// Pictures of windows for tests and tools: what a window shows, as an image
// or a PNG file. Works offscreen (QT_QPA_PLATFORM=offscreen).
#pragma once

#include <QImage>
#include <QString>

class QWidget;

// The window with its children as an RGB image (pending paints done first).
QImage uiGrab(QWidget* window);
// Writes uiGrab's image as PNG; false when the file cannot be written.
bool uiGrabToPng(QWidget* window, const QString& path);
