// VIEW - PintoraWindowView, the canvas view: paints the canvas's shown image
// through the canvas's palette at a zoom of 1 to 32, inside the frame's
// scrolling area, and hands the mouse to the current tool in sheet
// coordinates (a press captures the mouse until its release). Main thread.
#pragma once

#include "paint/canvas.h"

#include <QCursor>
#include <QWidget>

class PintoraWindowView : public QWidget {
    Q_OBJECT
  public:
    PintoraWindowView(PaintCanvas& canvas, QWidget* parent);

    int zoom() const { return zoom_; }
    void ZoomIn();
    void ZoomOut();
    // The sheet point under a point of the view.
    PaintPoint ToSheet(QPoint p) const { return {p.x() / zoom_, p.y() / zoom_}; }
    // The view's cursor becomes the current tool's.
    void FollowCursor();

  signals:
    // After every mouse event: the frame follows the tool and colour it shows.
    void canvasChanged();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

  private:
    void setZoom(int zoom);

    PaintCanvas& canvas_;
    int zoom_ = 1;
    int32_t cursor_ = 0;
    bool held_ = false;
};

// A tool's cursor (PaintCursor): a 32 x 32 black-outlined white picture of
// the tool with its hot spot where the tool acts.
QCursor paintToolCursor(int32_t cursor);

// The shown image as a picture through the canvas's palette.
QImage paintShownPicture(const PaintCanvas& canvas);
