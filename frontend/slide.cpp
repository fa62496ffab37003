/*
 * Keeps one or two slider values and turns them into thumb rectangles and back. Position and
 * ValueAt convert between values and track pixels with the geometry Layout takes from the client
 * area, so Layout must have run first. A press on a thumb records it in held_, moves feed Drag,
 * and the release snaps the thumb to its rounded value. Set values and drags both go through
 * PushOther, which moves the second value, and PlaceThumb, which asks for the redraw.
 */
#include "frontend/slide.h"

#include "frontend/ctrlfont.h"
#include "resources/strings.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTrackInset = 20;  // track ends from the client's sides
constexpr int kThumbTop = 14;    // thumb top above the middle
constexpr int kThumbHeight = 40; // body and number
constexpr int kNumberHeight = 12;

} // namespace

SlideControl::SlideControl(TWindow* parent, int id) : TControl(parent, id) {}

void SlideControl::Reset() {
    min_ = 0;
    max_ = 100;
    step_ = 1;
    value_[0] = value_[1] = 0;
    twoThumbs_ = false;
    held_ = 0;
    grabOffset_ = 0;
    Layout();
}

void SlideControl::SetupWindow() {
    Reset();
    font_ = controlFont(idsSliderFontFace, 10);
}

void SlideControl::EvSize(const QSize&) {
    Layout();
}

void SlideControl::Layout() {
    const QRect c = GetClientRect();
    const int h = c.height();
    const int thickness = h / 10;
    trackTop_ = h / 2 - thickness / 2;
    trackBottom_ = trackTop_ + thickness;
    trackLeft_ = c.left() + kTrackInset;
    // At least one pixel wide however narrow the client, since ValueAt divides by this width.
    trackRight_ = std::max(trackLeft_ + 1, c.left() + c.width() - kTrackInset);
    for (int t = 1; t <= 2; ++t) thumb_[t - 1] = ThumbAt(t, Position(value_[t - 1]));
}

// Drops the fraction of the value before scaling and that of the pixel after it. With range 5 to
// 30 on a track from 20 to 180, value 12 lies 160 * 7 / 25 = 44.8 along, so at 64. Needs min_ <
// max_.
int SlideControl::Position(double value) const {
    const int v = static_cast<int>(std::clamp(value, min_, max_));
    return trackLeft_ + static_cast<int>((trackRight_ - trackLeft_) * (v - min_) / (max_ - min_));
}

// Pixels off the track give the ends of the range. With range 5 to 30, step 1 and a track from 20
// to 180, x 64 stands for 11.875: down gives 11, up and nearest give 12.
double SlideControl::ValueAt(int x, Round mode) const {
    if (x < trackLeft_) return min_;
    if (x > trackRight_) return max_;
    const double v = min_ + (x - trackLeft_) * (max_ - min_) / (trackRight_ - trackLeft_);
    double r = 0;
    switch (mode) {
    case Round::down:
        r = step_ * std::trunc(v / step_);
        break;
    case Round::up:
        r = step_ * (std::trunc(v / step_) + 1);
        break;
    case Round::nearest:
        r = step_ * std::trunc((v + step_ / 2) / step_);
        break;
    }
    // Steps with a fraction still yield whole values: with step 2.5, v = 7 rounds to 7.5 and
    // returns 7.
    return std::trunc(r);
}

// Pixels in one step, cut to a whole number: 160 * 1 / 25 = 6.4 gives 6. A step narrower than a
// pixel gives 0, and PushOther then acts only once the thumbs cross.
int SlideControl::Gap() const {
    return static_cast<int>((trackRight_ - trackLeft_) * step_ / (max_ - min_));
}

// A single thumb is centred on x. Of two, thumb 1 ends at x and thumb 2 begins there, so thumbs at
// the same place touch without overlapping: at x 64 they span 48 to 64 and 64 to 80.
QRect SlideControl::ThumbAt(int thumb, int x) const {
    x = std::clamp(x, trackLeft_, trackRight_);
    int left = x - 8, right = x + 8;
    if (twoThumbs_) {
        left = thumb == 1 ? x - 16 : x;
        right = thumb == 1 ? x : x + 16;
    }
    const int top = GetClientRect().height() / 2 - kThumbTop;
    return QRect(left, top, right - left, kThumbHeight);
}

void SlideControl::PlaceThumb(int thumb, int x) {
    InvalidateRect(thumb_[thumb - 1]);
    thumb_[thumb - 1] = ThumbAt(thumb, x);
    InvalidateRect(thumb_[thumb - 1]);
}

bool SlideControl::SetRange(double min, double max, double value1, double value2, double step,
                            bool twoThumbs) {
    // Written as negated comparisons so that a NaN among the numbers is refused too, as comparing
    // with it gives false.
    if (!(min <= value1 && value1 <= max && min <= value2 && value2 <= max) || !(min < max) || !(step > 0))
        return false;
    min_ = min;
    max_ = max;
    step_ = step;
    twoThumbs_ = twoThumbs;
    // Value 1 may push the old value 2 before the next call sets that itself. From 0 and 0, a
    // range of 5 to 30 with 12 and 16 first gives 12 and 13, then 12 and 16.
    SetValue(value1, 1, true);
    SetValue(value2, 2, true);
    Invalidate();
    return true;
}

// During a drag x is the pointer's place, not exactly that of the value. With range 5 to 30 and a
// gap of 6, thumb 1 at x 91 is 5 pixels from value 17 at 96, so value 2 becomes ValueAt(97, up) =
// 18.
void SlideControl::PushOther(int thumb, int x) {
    if (!twoThumbs_) return;
    const int gap = Gap();
    if (thumb == 1) {
        if (Position(value_[1]) - x < gap) {
            value_[1] = ValueAt(x + gap, Round::up);
            PlaceThumb(2, Position(value_[1]));
            if (value_[1] == max_) {
                // Value 2 can go no further, so value 1 gives way: with max at x 180 it becomes
                // ValueAt(174, down) = 29. A held thumb's rectangle stays at the pointer until
                // release.
                value_[0] = ValueAt(Position(value_[1]) - gap, Round::down);
                if (held_ != 1) PlaceThumb(1, Position(value_[0]));
            }
        }
    } else if (x - Position(value_[0]) < gap) {
        value_[0] = ValueAt(x - gap, Round::nearest);
        PlaceThumb(1, Position(value_[0]));
        if (value_[0] == min_) {
            value_[1] = ValueAt(Position(value_[0]) + gap, Round::up);
            if (held_ != 2) PlaceThumb(2, Position(value_[1]));
        }
    }
}

// Setting the value already held notifies nobody, whatever notify says. The value is clamped but
// not rounded to a step.
void SlideControl::SetValue(double value, int thumb, bool notify) {
    if (thumb != 1 && thumb != 2) return;
    value = std::clamp(value, min_, max_);
    if (value == value_[thumb - 1]) return;
    value_[thumb - 1] = value;
    PushOther(thumb, Position(value));
    PlaceThumb(thumb, Position(value_[thumb - 1]));
    if (notify) Notify(kSlideThumbTrack);
}

void SlideControl::Drag(int x) {
    PlaceThumb(held_, x);
    // Stored before PushOther, which may correct it at an end of the range; the other order would
    // undo that correction.
    value_[held_ - 1] = ValueAt(x, Round::nearest);
    PushOther(held_, x);
    Notify(kSlideThumbTrack);
}

void SlideControl::EvLButtonDown(Qt::KeyboardModifiers, QPoint p) {
    int thumb = 0;
    if (thumb_[0].contains(p)) {
        thumb = 1;
    } else if (twoThumbs_ && thumb_[1].contains(p)) {
        thumb = 2;
    }
    if (!thumb) return;
    // The offset brings the pointer to the thumb's position on the track:
    // thumb 1's right edge, thumb 2's left edge, a single thumb's middle.
    const QRect& r = thumb_[thumb - 1];
    const int at = !twoThumbs_ ? r.left() + r.width() / 2 : thumb == 1 ? r.left() + r.width() : r.left();
    // Keeps a grabbed thumb from jumping: thumb 1 spanning 48 to 64 and pressed at 61 gives an
    // offset of 3, so Drag starts at 64.
    grabOffset_ = at - p.x();
    held_ = thumb;
    Drag(p.x() + grabOffset_);
    SetCapture();
    Notify(kSlideThumbPosition);
}

void SlideControl::EvLButtonDblClk(Qt::KeyboardModifiers m, QPoint p) {
    EvLButtonDown(m, p);
}

void SlideControl::EvMouseMove(Qt::KeyboardModifiers, QPoint p) {
    if (held_) Drag(p.x() + grabOffset_);
}

void SlideControl::EvLButtonUp(Qt::KeyboardModifiers, QPoint p) {
    if (!held_) return;
    if (HasCapture()) ReleaseCapture();
    const int thumb = held_;
    const int x = p.x() + grabOffset_;
    // Cleared before SetValue so that PushOther may place this thumb too; while held, it would be
    // left at the pointer.
    held_ = 0;
    grabOffset_ = 0;
    // The value may equal what the drag left: place the thumb by it anyway.
    SetValue(ValueAt(x, Round::nearest), thumb, true);
    PlaceThumb(thumb, Position(value_[thumb - 1]));
    Notify(kSlideEndScroll);
}

void SlideControl::Paint(QPainter& painter, bool, const QRect& rect) {
    const QPalette& pal = palette();
    painter.fillRect(rect, pal.color(QPalette::Button));
    painter.save();
    painter.setClipRect(rect);
    // A QRect built from two corners includes both, hence the - 1 on the track's ends.
    const QRect track(QPoint(trackLeft_, trackTop_), QPoint(trackRight_ - 1, trackBottom_ - 1));
    painter.fillRect(track, pal.color(QPalette::Button));
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawLine(track.topLeft(), track.bottomLeft());
    painter.drawLine(track.topLeft(), track.topRight());
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(track.topRight(), track.bottomRight());
    painter.drawLine(track.bottomLeft(), track.bottomRight());
    painter.restore();
    for (int t = 1; t <= (twoThumbs_ ? 2 : 1); ++t) {
        if (thumb_[t - 1].intersects(rect)) PaintThumb(painter, t);
    }
}

void SlideControl::PaintThumb(QPainter& painter, int thumb) const {
    const QPalette& pal = palette();
    const QRect& r = thumb_[thumb - 1];
    const int l = r.left(), t = r.top(), rt = r.left() + r.width(), b = r.top() + r.height();
    // Full height on the side facing the other thumb, slanted outside.
    QPolygon body;
    if (thumb == 1 || !twoThumbs_) {
        body << QPoint(rt - 1, t) << QPoint(l, t + 14) << QPoint(l, b - 13) << QPoint(rt - 1, b - 13);
    } else {
        body << QPoint(l, t) << QPoint(rt - 1, t + 14) << QPoint(rt - 1, b - 13) << QPoint(l, b - 13);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(pal.color(QPalette::Dark));
    painter.drawPolygon(body);
    // Highlight inside the upper and outer edges, shadow inside the lower.
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(body[0] + QPoint(thumb == 1 ? -1 : 1, 2), body[1] + QPoint(thumb == 1 ? 1 : -1, 1));
    painter.drawLine(body[1] + QPoint(thumb == 1 ? 1 : -1, 1), body[2] + QPoint(thumb == 1 ? 1 : -1, -1));
    painter.setPen(pal.color(QPalette::Shadow));
    painter.drawLine(body[2] + QPoint(0, -1), body[3] + QPoint(0, -1));
    // Three grips: a highlight line with a dark one beside it.
    for (int q = 1; q <= 3; ++q) {
        // Quarter points of the width: a thumb of 16 pixels has its grips 4, 8 and 12 from the
        // left.
        const int x = l + (rt - l) * q / 4;
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(x - 1, b - 25, x - 1, b - 17);
        painter.setPen(pal.color(QPalette::Shadow));
        painter.drawLine(x, b - 25, x, b - 17);
    }
    painter.setPen(IsWindowEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(body);
    painter.setFont(font_);
    painter.drawText(QRect(l + 1, b - 10, rt - l + 8, kNumberHeight - 2), Qt::AlignLeft | Qt::AlignTop,
                     QString::number(static_cast<int>(value_[thumb - 1])));
}
