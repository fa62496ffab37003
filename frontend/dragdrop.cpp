/*
 * Lets the user reorder entries by mouse. The box divides the pointer's y by the line height to
 * get a line, keeps the pressed and the current line as rectangles, and on release hands both line
 * numbers to the control's Move, which shifts the entries and then notifies the parent. The box
 * paints straight from the control's entries, so each change to them invalidates it. The font is
 * measured in SetupWindow, before which a line counts as one pixel.
 */
#include "frontend/dragdrop.h"

#include "frontend/ctrlfont.h"
#include "resources/strings.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

// ---- DragBox ---------------------------------------------------------------

DragBox::DragBox(DragDropControl* owner, int id) : TControl(owner, id, {}, 0, 0, 1, 1), owner_(*owner) {
    setFocusPolicy(Qt::StrongFocus);
}

void DragBox::SetupWindow() {
    font_ = controlFont(idsListFontFace, 8);
    const QFontMetrics metrics(font_);
    lineHeight_ = std::max(1, metrics.height() + metrics.leading());
}

QRect DragBox::LineRect(int line) const {
    return QRect(0, line * lineHeight_, GetClientRect().width(), lineHeight_);
}

void DragBox::EvLButtonDown(Qt::KeyboardModifiers, QPoint p) {
    SetCapture();
    const int line = p.y() / lineHeight_;
    if (p.y() < 0 || line > owner_.last_) return;
    origin_ = target_ = LineRect(line);
    dragging_ = true;
    Invalidate();
}

void DragBox::EvMouseMove(Qt::KeyboardModifiers, QPoint p) {
    if (!dragging_) return;
    const int line = p.y() / lineHeight_;
    if (p.y() < 0 || line > owner_.last_ + 1) return;
    const QRect r = LineRect(line);
    if (r == target_) return;
    InvalidateRect(target_);
    target_ = r;
    InvalidateRect(target_);
}

void DragBox::EvLButtonUp(Qt::KeyboardModifiers, QPoint) {
    // The press captures the mouse even where it starts no drag, so the capture is released before
    // dragging_ is tested.
    if (HasCapture()) ReleaseCapture();
    if (!dragging_) return;
    dragging_ = false;
    Invalidate();
    const int from = origin_.top() / lineHeight_;
    const int to = target_.top() / lineHeight_;
    // Onto its own line or the next the order stays as it is.
    if (to != from && to != from + 1) owner_.Move(from, to);
}

void DragBox::Paint(QPainter& painter, bool, const QRect& rect) {
    const QPalette& pal = palette();
    painter.fillRect(rect, pal.color(QPalette::Base));
    painter.setFont(font_);
    painter.setPen(pal.color(QPalette::Text));
    const int first = std::max(0, rect.top() / lineHeight_);
    const int last = std::min((rect.top() + rect.height()) / lineHeight_, owner_.last_);
    for (int line = first; line <= last; ++line) {
        painter.drawText(QRect(2, line * lineHeight_, width() - 2, lineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                         owner_.Name(line));
    }
    if (!dragging_) return;
    const int line = origin_.top() / lineHeight_;
    painter.fillRect(origin_, pal.color(QPalette::Highlight));
    painter.setPen(pal.color(QPalette::HighlightedText));
    painter.drawText(origin_.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, owner_.Name(line));
    // No mark is drawn where a release would change nothing: on the origin or the line right after
    // it.
    if (target_ != origin_ && target_.top() != origin_.top() + origin_.height()) {
        // The insertion mark along the target line's top.
        painter.setPen(pal.color(QPalette::Text));
        painter.drawLine(target_.right(), target_.top(), target_.left(), target_.top());
    }
}

// ---- DragDropControl --------------------------------------------------------

DragDropControl::DragDropControl(TWindow* parent, int id) : TControl(parent, id) {
    box_ = new DragBox(this, id);
    setFocusProxy(box_);
}

void DragDropControl::SetupWindow() {
    box_->setGeometry(GetClientRect());
}

void DragDropControl::EvSize(const QSize& size) {
    box_->setGeometry(QRect(QPoint(0, 0), size));
}

bool DragDropControl::InsertItem(const QString& name, int index, int value) {
    if (index < 0 || index >= kDragDropMax) return false;
    if (index > last_) {
        last_ = index;
    } else {
        if (last_ + 1 >= kDragDropMax) return false;
        // Copying runs from the end down, so that no entry is overwritten before it has moved.
        for (int i = last_; i >= index; --i) entries_[static_cast<size_t>(i + 1)] = entries_[static_cast<size_t>(i)];
        ++last_;
    }
    entries_[static_cast<size_t>(index)] = {name.left(kDragDropNameLength), value};
    box_->Invalidate();
    return true;
}

bool DragDropControl::RemoveItem(int index) {
    if (index < 0 || index > last_) return false;
    for (int i = index; i < last_; ++i) entries_[static_cast<size_t>(i)] = entries_[static_cast<size_t>(i + 1)];
    // The freed slot is blanked, so a later insert that skips lines leaves empty entries between,
    // not old ones.
    entries_[static_cast<size_t>(last_)] = {};
    --last_;
    box_->Invalidate();
    return true;
}

void DragDropControl::Clear() {
    entries_ = {};
    last_ = -1;
    box_->Invalidate();
}

// Removing the entry first moves those below it up, so a downward move lands one line earlier: in
// ABCD, 0 to 4 gives target 3, reports D's value and yields BCDA. Both values are read before the
// entries shift, and the removal leaves room for the insert even in a full list.
void DragDropControl::Move(int from, int to) {
    const Entry moved = entries_[static_cast<size_t>(from)];
    const int target = from < to ? to - 1 : to;
    movedValue_ = moved.value;
    targetValue_ = entries_[static_cast<size_t>(target)].value;
    RemoveItem(from);
    InsertItem(moved.name, target, moved.value);
    Notify(kNotifyClicked);
}
