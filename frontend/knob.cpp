/*
 * Draws a round dial and turns mouse drags into an angle. Set-up takes the centre from the client
 * area and then sizes the dial around it, so the centre has to be known before SetKnobSize runs;
 * PointerRect relies on both. While a drag is on, each move becomes an angle for SetAngle, which
 * wraps it, invalidates the old and new pointer squares and notifies the parent. Paint then
 * redraws either the whole control or just the invalidated part of the dial face.
 */
#include "frontend/knob.h"

#include "frontend/art.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

KnobControl::KnobControl(TWindow* parent, int id) : TControl(parent, id) {}

// Writes the angle directly instead of through SetAngle, so the parent gets no notification.
void KnobControl::Reset() {
    angle_ = 0;
    dragging_ = false;
    background_ = QImage();
}

void KnobControl::SetupWindow() {
    Reset();
    background_ = frontendControlPicture(kKnobPicture);
    const QRect client = GetClientRect();
    centre_ = QPoint(client.width() / 2, client.height() / 2);
    SetKnobSize(50);
    Invalidate();
}

void KnobControl::SetKnobSize(int percent) {
    const QRect c = GetClientRect();
    const int w = c.width(), h = c.height();
    const int m = std::min(w, h);
    // The margin between the dial and the shorter side; adding 100 before dividing by 200 rounds
    // the radius to the nearest pixel. For 100 x 60 at 50 percent it is 30 - 3100 / 200 = 15.
    const int b = m / 2 - (percent * m + 100) / 200;
    const int cx = centre_.x(), cy = centre_.y();
    int left, top, right, bottom;
    if (h < w) {
        left = cx + b - h / 2;
        right = h / 2 + cx - b;
        top = c.top() + b;
        bottom = c.top() + h - b;
    } else {
        left = c.left() + b;
        right = c.left() + w - b;
        top = cy + b - w / 2;
        bottom = w / 2 + cy - b;
    }
    // QRect's second corner is inclusive, hence the - 1: left 35 and right 65 give columns 35 to
    // 64, a width of 30.
    dial_ = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect KnobControl::PointerRect(double angle) const {
    const int r = dial_.width() / 2 - 8;
    // Sine goes to x and negated cosine to y because 0 points up, angles run clockwise and screen
    // y grows downwards.
    const int x = centre_.x() + static_cast<int>(std::sin(angle / kDegreesPerRadian) * r);
    const int y = centre_.y() - static_cast<int>(std::cos(angle / kDegreesPerRadian) * r);
    return QRect(x - 4, y - 4, 8, 8);
}

void KnobControl::SetAngle(double degrees) {
    // Written as a negation so that not-a-number, for which every comparison is false, is caught
    // as well. Values jump to the opposite end rather than wrap by the excess: -5 gives 359, not
    // 355.
    if (!(degrees >= 0)) {
        degrees = 359;
    } else if (degrees > 359) {
        degrees = 0;
    }
    if (degrees == angle_) return;
    // The old square has to be invalidated before angle_ changes. The extra pixel covers the pen,
    // which reaches past the rectangle on the right and bottom.
    InvalidateRect(PointerRect(angle_).adjusted(0, 0, 1, 1), false);
    angle_ = degrees;
    InvalidateRect(PointerRect(angle_).adjusted(0, 0, 1, 1), false);
    Notify(kNotifyChange);
}

void KnobControl::Paint(QPainter& painter, bool erase, const QRect& rect) {
    const QPalette& pal = palette();
    const bool on = IsWindowEnabled();
    const QColor outline = on ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Dark);
    const QColor highlight = on ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    const QColor dial = on ? pal.color(QPalette::Dark) : pal.color(QPalette::Button);
    const QColor pointer = on ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Dark);
    painter.setRenderHint(QPainter::Antialiasing);
    if (erase || rect.contains(GetClientRect())) {
        if (!background_.isNull()) {
            painter.drawImage(centre_.x() - background_.width() / 2, centre_.y() - background_.height() / 2,
                              background_);
        }
        painter.setPen(outline);
        painter.setBrush(dial);
        painter.drawEllipse(dial_);
    } else {
        // A pointer move repaints the dial face under the old and new pointer.
        painter.fillRect(rect, dial);
    }
    const QRect dot = PointerRect(angle_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pointer);
    painter.drawEllipse(dot);
    // The lower right half of its outline, from bottom left to top right.
    painter.setPen(highlight);
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
    painter.drawArc(dot, 225 * 16, 180 * 16);
}

void KnobControl::EnableWindow(bool on) {
    // Paint picks its colours by the enabled state, so the whole control has to be redrawn.
    Invalidate();
    TControl::EnableWindow(on);
}

void KnobControl::EvLButtonDown(Qt::KeyboardModifiers, QPoint) {
    // With the capture, moves outside the control still reach it and the drag goes on.
    SetCapture();
    dragging_ = true;
}

void KnobControl::EvLButtonDblClk(Qt::KeyboardModifiers m, QPoint p) {
    // The second press of a quick pair arrives as a double click; without this it would not start
    // a drag.
    EvLButtonDown(m, p);
}

void KnobControl::EvLButtonUp(Qt::KeyboardModifiers, QPoint) {
    if (HasCapture()) ReleaseCapture();
    dragging_ = false;
}

void KnobControl::EvMouseMove(Qt::KeyboardModifiers, QPoint p) {
    if (!dragging_) return;
    const double dx = p.x() - centre_.x();
    double dy = p.y() - centre_.y();
    // Avoids dividing by zero: a point level with the centre counts as one pixel below it.
    if (dy == 0) dy = 1;
    double angle = std::atan(-dx / dy) * kDegreesPerRadian;
    // atan covers only -90 to 90, so the half-plane decides the rest. From the centre, (30, -30)
    // gives 45 as it is, (-30, -30) gives -45 + 360 = 315, and (0, 30) gives 0 + 180.
    if (dy > 0) {
        angle += 180;
    } else if (dx < 0) {
        angle += 360;
    }
    SetAngle(angle);
}
