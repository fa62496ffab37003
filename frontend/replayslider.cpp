/*
 * Implements a slider whose state is a whole position, from which its size, pixel row and texts
 * are derived. SetScale fixes the granule, base, top position and band marks, and must come before
 * SetSize, which can only land on positions the scale has. Keys, mouse and SetSize all go through
 * MoveTo, which clamps and, on a real change, updates the owner's length text and asks for a
 * repaint. YOf and PositionAt convert between positions and pixels for painting and the mouse.
 */
#include "frontend/replayslider.h"

#include "frontend/art.h"
#include "frontend/ctrlfont.h"
#include "platform/win/strings.h"
#include "resources/strings.h"

#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

// Stands in when there is no thumb picture; the track length and the margins follow from the thumb
// size too.
constexpr QSize kThumbWithoutPicture(22, 11);
constexpr int kBarWidth = 7;

QString loaded(int id) {
    char text[64];
    winLoadString(id, text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

// The format is a resource string handed to a printf-style call, so the cast argument must match
// its conversion. Hundredths are cut in whole numbers first: 1100 Kb gives 110000 / 1024 = 107,
// shown as 1.07.
QString replaySizeText(int64_t kilobytes) {
    if (kilobytes > 1023) return QString::asprintf(loaded(idsMbFormat).toLatin1().constData(),
                                                   static_cast<double>(kilobytes * 100 / 1024) * 0.01);
    return QString::asprintf(loaded(idsKbFormat).toLatin1().constData(), static_cast<int>(kilobytes));
}

// The divisors are the bytes of an hour, a minute, a second and a frame, and each remainder drops
// what the larger unit already counts. 131072 bytes are 21 whole seconds or 320 whole frames; 320
// % 15 leaves 5, so the text is 0:00:21.05.
QString replayLengthText(int64_t bytes) {
    return QString::asprintf(loaded(idsReplayLengthFormat).toLatin1().constData(),
                             static_cast<int>(bytes / 22086000), static_cast<int>(bytes / 368100 % 60),
                             static_cast<int>(bytes / 6135 % 60), static_cast<int>(bytes / 409 % 15));
}

PReplayMemAllocSlider::PReplayMemAllocSlider(TWindow* owner, int id, int x, int y, int w, int h)
    : TControl(owner, id, {}, x, y, w, h) {
    // Lets both Tab and a click give the slider the keyboard focus that EvKeyDown depends on.
    setFocusPolicy(Qt::StrongFocus);
}

void PReplayMemAllocSlider::SetupWindow() {
    font_ = controlFont(idsSliderFontFace, 10);
    thumb_ = frontendControlPicture(kReplayThumbPicture);
    Relabel();
}

// Turns sizes into positions counted down from the smallest size at top_. The limits are measured
// without the base: granule 128, base 128 and maximum 4096 give top_ = 32 and a largest size of
// 4224, and marks of 1024 and 2048 land on 24 and 16. The position is kept, not the size, so a
// caller that wants a certain size calls SetSize afterwards.
void PReplayMemAllocSlider::SetScale(int granule, int base, int mark1Size, int mark2Size, int maximumSize) {
    // At least 1, since SetSize divides by it as well.
    granule_ = std::max(1, granule);
    base_ = base;
    top_ = std::max(0, maximumSize / granule_);
    mark1_ = std::clamp(top_ - mark1Size / granule_, 0, top_);
    mark2_ = std::clamp(top_ - mark2Size / granule_, 0, top_);
    position_ = std::clamp(position_, 0, top_);
    Relabel();
    Invalidate();
}

// Rounds down to a size on the scale: 1000 with base and granule 128 is 872 / 128 = 6 granules
// above the base, so 896. Sizes off the scale are brought to its ends by MoveTo.
void PReplayMemAllocSlider::SetSize(int kilobytes) {
    MoveTo(top_ - (kilobytes - base_) / granule_);
}

int PReplayMemAllocSlider::GetSize() const {
    return SizeAt(position_);
}

QSize PReplayMemAllocSlider::ThumbSize() const {
    return thumb_.isNull() ? kThumbWithoutPicture : thumb_.size();
}

// Leaves a middle strip two pixels wider than the thumb on either side. Presses on the track count
// only inside it, and Paint starts the scale at its right edge.
int PReplayMemAllocSlider::Margin() const {
    return (width() - ThumbSize().width() - 4) / 2;
}

// The track runs between half a thumb from the top and from the bottom.
int PReplayMemAllocSlider::YOf(int position) const {
    const int half = ThumbSize().height() / 2;
    const int length = std::max(1, height() - 2 * half - 1);
    // With a single position top_ is 0, and the test avoids dividing by it.
    return half + (top_ > 0 ? position * length / top_ : 0);
}

int PReplayMemAllocSlider::PositionAt(int y) const {
    const int half = ThumbSize().height() / 2;
    const int length = std::max(1, height() - 2 * half - 1);
    // Adding half the divisor rounds the quotient: with top_ = 32 and a track of 189 pixels, 89
    // pixels down gives (89 x 64 + 189) / 378 = 15.
    const int p = ((y - half) * top_ * 2 + length) / (2 * length); // the nearest position
    return std::clamp(p, 0, top_);
}

QRect PReplayMemAllocSlider::ThumbRect() const {
    const QSize s = ThumbSize();
    return QRect((width() - s.width()) / 2, YOf(position_) - s.height() / 2, s.width(), s.height());
}

void PReplayMemAllocSlider::MoveTo(int position) {
    position = std::clamp(position, 0, top_);
    // Ends a move that changes nothing, so a key held at either end causes no repaint.
    if (position == position_) return;
    position_ = position;
    Relabel();
    Invalidate();
}

// Does nothing without a parent or when the child is missing or not a TControl, as qobject_cast
// then gives null. The size is widened before the multiplication because 2097152 Kb in bytes no
// longer fits a 32-bit int.
void PReplayMemAllocSlider::Relabel() {
    if (auto* text = qobject_cast<TControl*>(Parent() ? Parent()->ChildWithId(kReplayLengthTextId) : nullptr))
        text->SetText(replayLengthText(int64_t{GetSize()} * 1024));
}

// Up means a larger size and therefore a smaller position. Steps may overshoot, as MoveTo clamps
// them, and a known key counts as handled even when the thumb cannot move.
bool PReplayMemAllocSlider::EvKeyDown(int key, bool) {
    switch (key) {
    case Qt::Key_PageUp:
        MoveTo(position_ - kPage);
        break;
    case Qt::Key_PageDown:
        MoveTo(position_ + kPage);
        break;
    case Qt::Key_End:
        MoveTo(top_);
        break;
    case Qt::Key_Home:
        MoveTo(0);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        MoveTo(position_ - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        MoveTo(position_ + 1);
        break;
    default:
        return false;
    }
    return true;
}

// The thumb is tested first because it lies over the track. Grabbing it records the distance from
// the pointer to the thumb's position, so it does not jump on the first move. A press elsewhere on
// the track moves it once and starts no drag.
void PReplayMemAllocSlider::EvLButtonDown(Qt::KeyboardModifiers, QPoint p) {
    setFocus(Qt::MouseFocusReason);
    const QRect thumb = ThumbRect();
    if (thumb.contains(p)) {
        tracking_ = true;
        grabOffset_ = p.y() - YOf(position_);
        SetCapture();
        return;
    }
    const int m = Margin();
    if (p.x() >= m && p.x() < width() - m) MoveTo(PositionAt(p.y()));
}

void PReplayMemAllocSlider::EvMouseMove(Qt::KeyboardModifiers, QPoint p) {
    if (tracking_) MoveTo(PositionAt(p.y() - grabOffset_));
}

void PReplayMemAllocSlider::EvLButtonUp(Qt::KeyboardModifiers, QPoint) {
    // A press on the track takes no capture, so there may be none to release.
    if (HasCapture()) ReleaseCapture();
    tracking_ = false;
}

// Draws the whole control from back to front: background, track, scale and thumb, so that the
// thumb covers the track.
void PReplayMemAllocSlider::Paint(QPainter& painter, bool, const QRect&) {
    const QPalette& pal = palette();
    const int w = width();
    const int m = Margin();
    painter.fillRect(rect(), pal.color(QPalette::Button));
    painter.setFont(font_);
    // The track: a sunken groove down the middle.
    const int cx = w / 2;
    const int top = YOf(0), bottom = YOf(top_);
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawLine(cx - 2, top, cx - 2, bottom);
    painter.drawLine(cx - 2, top, cx + 1, top);
    painter.setPen(pal.color(QPalette::Shadow));
    painter.drawLine(cx - 1, top + 1, cx - 1, bottom - 1);
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(cx + 1, top, cx + 1, bottom);
    painter.drawLine(cx - 2, bottom, cx + 1, bottom);
    // The scale: a bar from the smallest size up to the largest, in bands.
    const int barLeft = w - m - 1;
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.setBrush(pal.color(QPalette::ButtonText));
    painter.drawRect(QRect(QPoint(barLeft, top), QPoint(barLeft + kBarWidth, bottom)));
    struct Band {
        int from, to;
        QColor colour;
    } bands[] = {{top_, mark1_, QColor(0, 176, 0)}, {mark1_, mark2_, QColor(232, 216, 0)}, {mark2_, 0, QColor(208, 0, 0)}};
    for (const Band& b : bands) {
        // An empty band has to be skipped, because a QRect between two equal rows is still one
        // pixel high.
        if (b.from == b.to) continue;
        // Positions fall as sizes grow, so b.to gives the upper edge. The band is inset to leave
        // the outline visible.
        painter.fillRect(QRect(QPoint(barLeft + 1, YOf(b.to)), QPoint(barLeft + kBarWidth - 1, YOf(b.from))),
                         b.colour);
    }
    painter.setPen(pal.color(QPalette::ButtonText));
    const int textH = 12;
    for (int p : {top_, mark1_, mark2_, 0}) {
        painter.drawText(QRect(barLeft + kBarWidth + 2, YOf(p) - textH / 2, w, textH), Qt::AlignLeft | Qt::AlignVCenter,
                         replaySizeText(SizeAt(p)));
    }
    // The thumb, and the size beside it.
    const QRect thumb = ThumbRect();
    if (thumb_.isNull()) {
        painter.fillRect(thumb, pal.color(QPalette::Button));
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(thumb.topLeft(), thumb.topRight());
        painter.drawLine(thumb.topLeft(), thumb.bottomLeft());
        painter.setPen(pal.color(QPalette::Shadow));
        painter.drawLine(thumb.bottomLeft(), thumb.bottomRight());
        painter.drawLine(thumb.topRight(), thumb.bottomRight());
    } else {
        painter.drawImage(thumb.topLeft(), thumb_);
    }
    painter.drawText(QRect(0, thumb.center().y() - textH / 2, thumb.left() - 2, textH), Qt::AlignRight | Qt::AlignVCenter,
                     replaySizeText(GetSize()));
}
