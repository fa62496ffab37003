// DragDropControl: a short list of named entries, one a line, that the user
// reorders by dragging an entry to another line; each entry carries a value
// for its owner. After a move the parent hears a command (the control's id)
// and reads MovedValue and TargetValue: the value of the entry moved and of
// the entry that stood where it went.
//
// The control holds the entries; its DragBox child fills it, paints them and
// handles the mouse. State: at most kDragDropMax entries, the drag's origin
// and target lines. Main thread.
#pragma once

#include "platform/ui/controls.h"

#include <QFont>

#include <array>

class DragDropControl;

// The child that shows the entries and takes the drags.
class DragBox : public TControl {
    Q_OBJECT
  public:
    DragBox(DragDropControl* owner, int id);

    int LineHeight() const { return lineHeight_; }
    bool IsDragging() const { return dragging_; }

    void SetupWindow() override;
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    void EvLButtonDown(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonUp(Qt::KeyboardModifiers, QPoint) override;
    void EvMouseMove(Qt::KeyboardModifiers, QPoint) override;

  private:
    QRect LineRect(int line) const;

    DragDropControl& owner_;
    QFont font_;
    int lineHeight_ = 1;
    bool dragging_ = false;
    QRect origin_, target_;
};

inline constexpr int kDragDropMax = 10;
inline constexpr int kDragDropNameLength = 19;

class DragDropControl : public TControl {
    Q_OBJECT
  public:
    DragDropControl(TWindow* parent, int id);

    // Puts the entry at index (name cut to 19 characters): beyond the last
    // entry it goes there without moving others, else the entries from index
    // on move down one. Refused (false) for an index outside 0-9 or when
    // ten entries are held and the index is not beyond the last.
    bool InsertItem(const QString& name, int index, int value);
    // Refused (false) for an index outside the entries.
    bool RemoveItem(int index);
    void Clear();

    int LastIndex() const { return last_; }
    QString Name(int index) const { return entries_[static_cast<size_t>(index)].name; }
    int Value(int index) const { return entries_[static_cast<size_t>(index)].value; }
    int MovedValue() const { return movedValue_; }
    int TargetValue() const { return targetValue_; }

    void SetupWindow() override;
    void EvSize(const QSize& size) override;

  private:
    friend class DragBox;
    // The user dragged entry from to the line to (from + 1 < to or to < from).
    void Move(int from, int to);

    struct Entry {
        QString name;
        int value = 0;
    };
    std::array<Entry, kDragDropMax> entries_;
    int last_ = -1;
    DragBox* box_;
    int movedValue_ = 0, targetValue_ = 0;
};
