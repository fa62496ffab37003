// COLORBUTTON - ColorButtonGadget, a button whose face is one palette index
// with a bevel in the first and last shades of that colour's ramp (the
// colour palette window's 150 buttons, the body-panel buttons), and
// ColorGadget, the current colour's display. A command button springs back
// after a click; an exclusive one stays down until the frame puts another
// down. A click emits the button's command. Main thread.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

enum class GadgetType { command, exclusive };

struct ColorButtonLook {
    int colour = 0;          // palette index of the face
    bool down = false;       // an exclusive button that is chosen
    bool pressed = false;    // the mouse button is held over it
    GadgetType type = GadgetType::command;
};

// Paints a colour button of the size at (0, 0): the face, the bevel (down:
// dark grey top and left, light grey bottom and right; up: the ramp's first
// shade top and left and its last shade, two lines, bottom and right;
// pressed: the top and left edges only, two lines on an exclusive button),
// the notched corners and the softened corners of an up button.
void paintColorButton(QPainter& p, QSize size, const ColorButtonLook& look, const std::array<uint32_t, 256>& palette);

class ColorButtonGadget : public QWidget {
    Q_OBJECT
  public:
    ColorButtonGadget(int command, int width, int height, int colour, GadgetType type,
                      const std::array<uint32_t, 256>* palette, QWidget* parent);
    int command() const { return command_; }
    int colour() const { return look_.colour; }
    bool down() const { return look_.down; }
    void SetColor(int colour);
    void setDown(bool down);

  signals:
    void clicked(int command);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

    const std::array<uint32_t, 256>* palette_;
    ColorButtonLook look_;

  private:
    int command_;
};

// The current colour: a black-framed rounded square of the colour on the
// button shadow's grey. A click emits its command.
class ColorGadget : public ColorButtonGadget {
    Q_OBJECT
  public:
    ColorGadget(int command, int width, int height, const std::array<uint32_t, 256>* palette, QWidget* parent)
        : ColorButtonGadget(command, width, height, 0, GadgetType::command, palette, parent) {}

  protected:
    void paintEvent(QPaintEvent*) override;
};
