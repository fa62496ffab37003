// PReplayMemAllocSlider: the vertical slider that chooses the size of the
// replay buffer in kilobytes, the largest size at the top. Beside the track
// a scale shows in green, yellow and red how much of the machine's memory a
// size takes; the current size is written beside the thumb, and the length
// of replay it holds into the owner dialog's text kReplayLengthTextId.
//
// Positions run 0 (the largest size) to the top position (the smallest);
// the size at position p is granule x (top - p) + base kilobytes. Keys:
// Page Up/Down a page, Home the largest, End the smallest, Up/Left and
// Down/Right a line; the mouse drags the thumb (kReplayThumbPicture) or
// puts it where the track is pressed.
//
// State: the scale, the position and the drag's grab offset. Main thread.
#pragma once

#include "platform/ui/controls.h"

#include <QFont>
#include <QImage>

#include <cstdint>

inline constexpr int kReplayLengthTextId = 23002;

// "%d Kb" up to 1023 Kb, else "%.2f Mb" (hundredths cut, not rounded).
QString replaySizeText(int64_t kilobytes);
// The length of replay that many bytes hold, "h:mm:ss.ff": 6135 bytes a
// second in 15 frames of 409 bytes.
QString replayLengthText(int64_t bytes);

class PReplayMemAllocSlider : public TControl {
    Q_OBJECT
  public:
    enum : int { kPage = 10 };

    PReplayMemAllocSlider(TWindow* owner, int id, int x, int y, int w, int h);

    // Sizes in kilobytes.
    void SetScale(int granule, int base, int mark1Size, int mark2Size, int maximumSize);
    void SetSize(int kilobytes);
    int GetSize() const;
    int Position() const { return position_; }
    // The thumb's rectangle.
    QRect ThumbRect() const;

    void SetupWindow() override;
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    bool EvKeyDown(int key, bool repeat) override;
    void EvLButtonDown(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonUp(Qt::KeyboardModifiers, QPoint) override;
    void EvMouseMove(Qt::KeyboardModifiers, QPoint) override;

  private:
    int SizeAt(int position) const { return granule_ * (top_ - position) + base_; }
    int YOf(int position) const;
    int PositionAt(int y) const;
    QSize ThumbSize() const;
    int Margin() const;
    void MoveTo(int position);
    void Relabel();

    int granule_ = 128, base_ = 128;
    int top_ = 0, mark1_ = 0, mark2_ = 0;
    int position_ = 0;
    bool tracking_ = false;
    int grabOffset_ = 0;
    QFont font_;
    QImage thumb_;
};
