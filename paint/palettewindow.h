// PALETTEWINDOW - FloatingFrame, a small-captioned tool window of the main
// frame that a close request only hides (it keeps its place and is shown
// again from the Window menu), and the colour palette window on it: the 150
// paintable colours as colour buttons, five a row, one ramp a row (colour
// 50, alone, has none). A click chooses the colour; the current colour's
// button is down. Main thread; created with the frame, never destroyed
// before it.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <map>

class ColorButtonGadget;

class FloatingFrame : public QWidget {
    Q_OBJECT
  public:
    explicit FloatingFrame(QWidget* parent);

  signals:
    // Shown or hidden: the Window menu's check mark follows.
    void visibilityChanged(bool visible);

  protected:
    void closeEvent(QCloseEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
};

class PaletteWindow : public FloatingFrame {
    Q_OBJECT
  public:
    static constexpr int kButton = 14, kColumns = 5;
    PaletteWindow(const std::array<uint32_t, 256>* palette, QWidget* parent);
    // The button of a colour, or null (50 and colours outside 25-175).
    ColorButtonGadget* button(int colour) const;
    // Puts the colour's button down and the others up.
    void setCurrent(int colour);

  signals:
    void colourChosen(int colour);

  private:
    std::map<int, ColorButtonGadget*> buttons_;
};
