// The canvas view (see view.h).
#include "paint/view.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

QImage paintShownPicture(const PaintCanvas& canvas) {
    QImage image(kSheetSide, kSheetSide, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (uint32_t c : canvas.palette()) colours.push_back(0xFF000000u | c);
    image.setColorTable(colours);
    for (int y = 0; y < kSheetSide; ++y)
        std::memcpy(image.scanLine(y), canvas.shownImage().data() + size_t(y) * kSheetSide, kSheetSide);
    return image;
}

PintoraWindowView::PintoraWindowView(PaintCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
    setFixedSize(kSheetSide, kSheetSide);
    setCursor(Qt::CrossCursor);
}

void PintoraWindowView::setZoom(int zoom) {
    zoom_ = std::clamp(zoom, 1, 32);
    setFixedSize(kSheetSide * zoom_, kSheetSide * zoom_);
    update();
}

void PintoraWindowView::ZoomIn() { setZoom(zoom_ * 2); }
void PintoraWindowView::ZoomOut() { setZoom(zoom_ / 2); }

void PintoraWindowView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    p.drawImage(QRect(0, 0, kSheetSide * zoom_, kSheetSide * zoom_), paintShownPicture(canvas_));
}

void PintoraWindowView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    held_ = true;
    canvas_.MouseDown(ToSheet(e->position().toPoint()));
    update();
    emit canvasChanged();
}

void PintoraWindowView::mouseMoveEvent(QMouseEvent* e) {
    canvas_.MouseMove(ToSheet(e->position().toPoint()), held_);
    if (held_) update();
}

void PintoraWindowView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    canvas_.MouseMove(ToSheet(e->position().toPoint()), held_);
    canvas_.MouseUp(held_);
    held_ = false;
    update();
    emit canvasChanged();
}
