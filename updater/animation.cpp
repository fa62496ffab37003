/*
 * Paints one of two looping pictures in a widget, built from shapes scaled to the widget's size.
 * Showing the widget rewinds to frame 0 and starts the timer; each tick advances frame_ and asks
 * for a repaint, and paintEvent passes the frame to drawFrame. Hiding stops the ticks. drawFrame
 * uses nothing but its arguments, so it can also render a frame without a widget.
 */
#include "updater/animation.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

namespace {

constexpr int kFrameMs = 100;

void folder(QPainter& p, QRectF r) {
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(QColor(235, 190, 70));
    QPainterPath tab;
    tab.addRect(r.left(), r.top(), r.width() * 0.4, r.height() * 0.2);
    p.drawPath(tab);
    // Drawn after the tab and starting at 15% of the height, so it covers the lower edge of the
    // tab, which reaches 20%.
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.15, r.width(), r.height() * 0.85));
}

void page(QPainter& p, QRectF r) {
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    for (int line = 1; line <= 3; ++line) {
        const qreal y = r.top() + r.height() * line / 4.5;
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }
}

void globe(QPainter& p, QRectF r) {
    p.setPen(QPen(QColor(20, 60, 130), 1.5));
    p.setBrush(QColor(90, 150, 230));
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(r.width() * 0.3, 0, -r.width() * 0.3, 0));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
}

} // namespace

MerkAnimation::MerkAnimation(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setObjectName(QString::number(kind));
    setMinimumSize(240, 40);
}

void MerkAnimation::drawFrame(QPainter& p, QSize size, Kind kind, int frame) {
    // The second modulo brings negative frames into range: -1 becomes 11.
    frame = ((frame % kFrames) + kFrames) % kFrames;
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    // At the minimum size of 240 by 40 the width decides: min(32, 30) is 30.
    const qreal unit = std::min(h * 0.8, w / 8);
    const qreal top = (h - unit) / 2;
    if (kind == search) {
        // Five folders; the glass goes along them and back.
        for (int i = 0; i < 5; ++i) folder(p, QRectF(w * (0.1 + 0.17 * i), top, unit, unit * 0.8));
        // Rises from 0 to 6 and falls again, so frame 9 gives 3 and frame 11 gives 1, leading back
        // into frame 0. At 6 the glass reaches the fifth folder, as 0.68 is four steps of 0.17.
        const int leg = frame < kFrames / 2 ? frame : kFrames - frame;
        const qreal x = w * 0.1 + (w * 0.68) * leg / (kFrames / 2);
        p.setPen(QPen(QColor(60, 60, 60), 3));
        p.setBrush(QColor(200, 230, 255, 160));
        p.drawEllipse(QRectF(x, top - unit * 0.1, unit * 0.6, unit * 0.6));
        p.drawLine(QPointF(x + unit * 0.52, top + unit * 0.42), QPointF(x + unit * 0.8, top + unit * 0.75));
    } else {
        // The globe on the left, the folder on the right, a page between.
        globe(p, QRectF(w * 0.08, top, unit, unit));
        folder(p, QRectF(w * 0.92 - unit, top, unit, unit * 0.8));
        const qreal from = w * 0.08 + unit, to = w * 0.92 - unit * 1.5;
        const qreal x = from + (to - from) * frame / (kFrames - 1);
        // Zero at the first and last frames and highest at 5 and 6, so the page travels in an
        // arch.
        const qreal lift = unit * 0.25 * (1 - std::abs(2.0 * frame / (kFrames - 1) - 1));
        page(p, QRectF(x, top + unit * 0.1 - lift, unit * 0.45, unit * 0.6));
    }
}

void MerkAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(p, size(), kind_, frame_);
}

void MerkAnimation::showEvent(QShowEvent*) {
    frame_ = 0;
    timer_.start(kFrameMs, this);
}

void MerkAnimation::hideEvent(QHideEvent*) { timer_.stop(); }

void MerkAnimation::timerEvent(QTimerEvent* event) {
    // Ticks of other timers belong to the base class and must not advance the picture.
    if (event->timerId() != timer_.timerId()) return QWidget::timerEvent(event);
    frame_ = (frame_ + 1) % kFrames;
    update();
}
