// KnobControl: a round dial with a pointer dot the user drags around it to
// choose a direction, 0 to 359 degrees (0 straight up, clockwise). Every
// change of the angle, by the user or the program, notifies the parent
// (id, kNotifyChange). The dial is drawn in the button colours over the
// ring of compass marks of kKnobPicture.
//
// State: the angle, the dragging flag, the centre and the dial rectangle;
// Reset (at every window set-up) clears angle and dragging. Main thread.
#pragma once

#include "platform/ui/controls.h"

#include <QImage>

class KnobControl : public TControl {
    Q_OBJECT
  public:
    // Degrees per radian, both ways.
    static constexpr double kDegreesPerRadian = 57.29;

    KnobControl(TWindow* parent, int id);

    virtual void Reset();
    // The dial's diameter becomes percent of the smaller client side; not
    // repainted by itself.
    void SetKnobSize(int percent);
    // Below 0 (or not a number) becomes 359, above 359 becomes 0.
    void SetAngle(double degrees);
    double Angle() const { return angle_; }
    QRect DialRect() const { return dial_; }

    void SetupWindow() override;
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    void EnableWindow(bool on) override;
    void EvLButtonDown(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonDblClk(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonUp(Qt::KeyboardModifiers, QPoint) override;
    void EvMouseMove(Qt::KeyboardModifiers, QPoint) override;

  private:
    QRect PointerRect(double angle) const;

    double angle_ = 0;
    bool dragging_ = false;
    QPoint centre_;
    QRect dial_;
    QImage background_;
};
