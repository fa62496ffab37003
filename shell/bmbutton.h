// BMButton: the owner-drawn push button with three pictures (up, pressed,
// disabled) of the main window. It tracks the mouse with capture and sends
// its command to the parent when released over it; leaving it while pressed
// cancels the press. Each picture is drawn with a palette of its own colours.
#pragma once

#include "platform/ui/palette.h"
#include "platform/ui/window.h"

#include <memory>

class BMButton : public TWindow {
  public:
    BMButton(TWindow* parent, int id, const QString& text, int x, int y, int w, int h,
             bool isDefault);
    ~BMButton() override;

    // Pictures from bitmap resources; 0 for a pressed or disabled picture
    // leaves it out.
    void SetupBitmaps(int upId, int downId, int disabledId);

    bool IsPressed() const { return pressed_; }
    bool IsDefault() const { return default_; }
    // Which picture Paint shows: 0 up, 1 pressed, 2 disabled.
    int ShownPicture() const;

    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    // Another window realised its palette and may have taken the entries of
    // the shown picture's: it is realised again at the next paint. The
    // buttons' own background realising is left alone (it takes no entry
    // from another button).
    void EvPaletteChanged(TWindow* cause) override;
    void EvLButtonDown(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonDblClk(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonUp(Qt::KeyboardModifiers, QPoint) override;
    void EvMouseMove(Qt::KeyboardModifiers, QPoint) override;

  private:
    bool default_;
    bool pressed_ = false;
    std::unique_ptr<TDib> pictures_[3];
    std::unique_ptr<TPalette> palettes_[3];
    int realized_ = -1; // the picture whose palette is realised, -1 for none
};

// A resource bitmap as a picture, or null when there is none.
std::unique_ptr<TDib> dibFromResource(int id);
