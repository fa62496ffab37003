// PaletteGadget - the colour buttons of the paintable colours: the 30 ramps
// of five shades side by side (darkest at the top) and colour 50 alone at the
// right. A click chooses the colour; the current one is framed. Main thread.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class PaletteGadget : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCell = 13;
    explicit PaletteGadget(QWidget* parent);
    void setPalette(const std::array<uint32_t, 256>& palette);
    void setCurrent(int colour);
    // The colour of the button at a point, or -1.
    static int colourAt(QPoint p);
    // The button of a colour.
    static QRect cellOf(int colour);

  signals:
    void colourChosen(int colour);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

  private:
    std::array<uint32_t, 256> palette_{};
    int current_ = 25;
};
