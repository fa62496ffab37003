// BODYBARS - the two bars at the main frame's right: the body-panel bar (18
// colour buttons, one per body panel in the panel's colour, grouped tail
// fin, side pods, body, nose, nose fin) and the shade bar (one picture
// button per group, showing the shades its command would give the group's
// panels in the current colour's ramp). Clicks emit the command; the frame
// carries it out on the canvas and then hands the bars the new colours.
// Main thread.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class ColorButtonGadget;
class PaintCanvas;

class PanelBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kButton = 21, kGap = 8;
    PanelBar(const std::array<uint32_t, 256>* palette, QWidget* parent);
    ColorButtonGadget* button(int panel) const { return buttons_[size_t(panel)]; }
    // Each button takes its panel's colour.
    void follow(const PaintCanvas& canvas);

  signals:
    void clicked(int command);

  private:
    std::vector<ColorButtonGadget*> buttons_;
};

class ShadeBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 130, kGap = 8;
    explicit ShadeBar(const std::array<uint32_t, 256>* palette, QWidget* parent);
    // The button of a shade command (9126-9130), or null.
    QWidget* button(int command) const;
    // The pictures show the shades of the current colour.
    void follow(const PaintCanvas& canvas);

  signals:
    void clicked(int command);

  private:
    std::vector<QWidget*> buttons_;
};
