// Colour buttons and the current colour's display (see colorbutton.h). The
// system colours are the usual ones: face C0C0C0, shadow 808080, borders
// of one pixel.
#include "paint/colorbutton.h"

#include "paint/sheet.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kFace(0xC0, 0xC0, 0xC0), kShadow(0x80, 0x80, 0x80);
// The mask keeps any index inside the table: 256 reads entry 0.
QColor entry(const std::array<uint32_t, 256>& palette, int k) { return QColor::fromRgb(palette[size_t(k & 0xFF)]); }
} // namespace

// Paints in layers, later fills covering earlier ones: grey ground, face, top and left edges,
// bottom and right edges, then the corner pixels. Moving the corners forward would let the bevel
// cover the softened ones.
void paintColorButton(QPainter& p, QSize size, const ColorButtonLook& look, const std::array<uint32_t, 256>& palette) {
    const int w = size.width(), h = size.height(), n = look.colour;
    const QColor face = entry(palette, n);
    p.fillRect(0, 0, w, h, kFace);
    p.fillRect(1, 1, w - 2, h - 2, face);
    // A ramp has five shades here, so its last is first + 4: colour 27 has base 25 and last shade
    // 29.
    const int first = rampBase(n);
    const QColor a = look.down ? kFace : entry(palette, first), b = look.down ? kShadow : entry(palette, first + 4);
    const int t = look.pressed && look.type != GadgetType::command ? 2 : 1;
    // Pressed or down swaps the light edge for the dark one; a pressed button that is not down
    // still uses its ramp's last shade.
    const QColor topLeft = look.pressed || look.down ? b : a;
    p.fillRect(1, 1, w - 2, t, topLeft);
    p.fillRect(1, 1, t, h - 2, topLeft);
    if (!look.pressed) {
        // A QRect built from two points includes both, so a 14 pixel button gets edges at 1 and
        // 12.
        QRect r(QPoint(1, 1), QPoint(w - 2, h - 2));
        const auto edges = [&](const QColor& c) {
            p.fillRect(r.left(), r.bottom(), r.right() - r.left() + 1, 1, c);
            // Stops one row above the bottom, which the line before has already filled to the
            // corner.
            p.fillRect(r.right(), r.top(), 1, r.bottom() - r.top(), c);
        };
        if (look.down) {
            edges(a);
        } else {
            edges(b);
            // Moves in by one pixel for the second line, from 12 to 11 on a 14 pixel button.
            r.adjust(1, 1, -1, -1);
            edges(b);
        }
    }
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        p.fillRect(QRect(corner, QSize(1, 1)), face);
    if (!look.down && !look.pressed)
        for (int i = 1; i <= t + 1; ++i) {
            // t is 1 here, so i runs over 1 and 2: at 14 by 14 this resets (12, 1) and (11, 2),
            // and its partner below resets (1, 12) and (2, 11), where light and dark edges meet.
            p.fillRect(w - i - 1, i, 1, 1, face);
            p.fillRect(i, h - i - 1, 1, 1, face);
        }
}

ColorButtonGadget::ColorButtonGadget(int command, int width, int height, int colour, GadgetType type,
                                     const std::array<uint32_t, 256>* palette, QWidget* parent)
    : QWidget(parent), palette_(palette), command_(command) {
    look_.colour = colour;
    look_.type = type;
    setFixedSize(width, height);
}

// Only the inside is repainted: the border stays.
void ColorButtonGadget::SetColor(int colour) {
    if (colour == look_.colour) return;
    look_.colour = colour;
    update(rect().adjusted(1, 1, -1, -1));
}

void ColorButtonGadget::setDown(bool down) {
    if (down == look_.down) return;
    look_.down = down;
    update();
}

void ColorButtonGadget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintColorButton(p, size(), look_, *palette_);
}

void ColorButtonGadget::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    look_.pressed = true;
    update();
}

void ColorButtonGadget::mouseReleaseEvent(QMouseEvent* e) {
    // A release counts only after a left press on this button.
    if (e->button() != Qt::LeftButton || !look_.pressed) return;
    look_.pressed = false;
    update();
    // Letting go outside springs the button back without a command.
    if (rect().contains(e->position().toPoint())) emit clicked(command_);
}

void ColorGadget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width(), h = height();
    p.fillRect(rect(), kFace);
    // Starts at 1 but runs to the far edge, leaving the light grey as a line at the top and left.
    p.fillRect(1, 1, w - 1, h - 1, kShadow);
    p.fillRect(2, 2, w - 4, h - 4, Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(entry(*palette_, look_.colour));
    p.drawRoundedRect(QRect(3, 3, w - 6, h - 6), 2, 2);
}
