// SlideControl: a horizontal slider with one or two thumbs on a sunken
// track, each showing its value as a whole number. With two thumbs the
// thumbs choose a lower (value 1) and an upper value (value 2) and are kept
// at least one step apart: moving one pushes the other.
//
// The parent hears the scroll notifications kNotifyScroll | kSlideThumb*:
// thumb position when a thumb is grabbed, thumb track while it moves or is
// set, end scroll when it is released; it reads the values itself.
//
// State: range, step, values, the two-thumb flag, the track and thumb
// rectangles and the held thumb; Reset (at window set-up) restores the
// defaults. Main thread.
#pragma once

#include "platform/ui/controls.h"

#include <QFont>

enum : int {
    kSlideThumbPosition = kNotifyScroll | 4,
    kSlideThumbTrack = kNotifyScroll | 5,
    kSlideEndScroll = kNotifyScroll | 8,
};

class SlideControl : public TControl {
    Q_OBJECT
  public:
    SlideControl(TWindow* parent, int id);

    virtual void Reset();
    // Refused (false) unless both values lie in [min, max].
    bool SetRange(double min, double max, double value1, double value2, double step, bool twoThumbs);
    // thumb is 1 or 2.
    void SetValue(double value, int thumb, bool notify);
    double Value1() const { return value_[0]; }
    double Value2() const { return value_[1]; }
    // The thumb's rectangle, body and number (thumb 1 or 2).
    QRect ThumbRect(int thumb) const { return thumb_[thumb - 1]; }

    void SetupWindow() override;
    void EvSize(const QSize&) override;
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    void EvLButtonDown(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonDblClk(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonUp(Qt::KeyboardModifiers, QPoint) override;
    void EvMouseMove(Qt::KeyboardModifiers, QPoint) override;

  private:
    enum class Round { down, up, nearest };
    void Layout();
    int Position(double value) const;
    double ValueAt(int x, Round mode) const;
    int Gap() const;
    QRect ThumbAt(int thumb, int x) const;
    void PlaceThumb(int thumb, int x);
    // Keeps the thumbs a gap apart after thumb moved to x (steps 2 and 3 of
    // a set value); redraws the one pushed.
    void PushOther(int thumb, int x);
    void Drag(int x);
    void PaintThumb(QPainter& painter, int thumb) const;

    double min_ = 0, max_ = 100, step_ = 1;
    double value_[2] = {0, 0};
    bool twoThumbs_ = false;
    int trackLeft_ = 0, trackRight_ = 0, trackTop_ = 0, trackBottom_ = 0;
    QRect thumb_[2];
    int held_ = 0; // 0 none, else the thumb
    int grabOffset_ = 0;
    QFont font_;
};
