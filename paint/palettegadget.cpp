// The palette gadget (see palettegadget.h).
#include "paint/palettegadget.h"

#include "paint/sheet.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// Ramp r (0-29) starts at colour 25 + 5r below 50, at 51 + 5(r - 5) after it.
int rampFirst(int ramp) { return ramp < 5 ? kFirstPaintable + 5 * ramp : 51 + 5 * (ramp - 5); }
constexpr int kRamps = 30;
} // namespace

// One column for each of the 30 ramps and one for colour 50. The extra pixel leaves room for the
// last frame's right and bottom edges: 31 x 13 + 1 = 404 wide, 66 high.
PaletteGadget::PaletteGadget(QWidget* parent) : QWidget(parent) {
    setFixedSize((kRamps + 1) * kCell + 1, 5 * kCell + 1);
}

void PaletteGadget::setPalette(const std::array<uint32_t, 256>& palette) {
    palette_ = palette;
    update();
}

void PaletteGadget::setCurrent(int colour) {
    current_ = colour;
    update();
}

// Colour 57 has base 56, so its ramp is (56 - 51) / 5 + 5 = 6 and its row 1: the cell starts at
// 78, 13. colourAt must stay the inverse of this.
QRect PaletteGadget::cellOf(int colour) {
    if (colour == kLoneColour) return QRect(kRamps * kCell, 2 * kCell, kCell, kCell);
    const int base = rampBase(colour);
    const int ramp = base < kLoneColour ? (base - kFirstPaintable) / 5 : (base - 51) / 5 + 5;
    return QRect(ramp * kCell, (colour - base) * kCell, kCell, kCell);
}

int PaletteGadget::colourAt(QPoint p) {
    const int column = p.x() / kCell, row = p.y() / kCell;
    // Division truncates toward zero, so x = -5 still gives column 0; the point's own sign has to
    // be tested.
    if (p.x() < 0 || p.y() < 0 || row > 4) return -1;
    if (column == kRamps) return row == 2 ? kLoneColour : -1;
    return column < kRamps ? rampFirst(column) + row : -1;
}

void PaletteGadget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    for (int k = kFirstPaintable; k <= kLastPaintable; ++k) {
        const QRect cell = cellOf(k);
        p.fillRect(cell.adjusted(1, 1, 0, 0), QColor::fromRgb(palette_[size_t(k)]));
    }
    p.setPen(QColor(0, 0, 0));
    // A one-pixel outline reaches x + 13, the next cell's grey line, so it surrounds the colour
    // without covering it.
    p.drawRect(cellOf(current_).adjusted(0, 0, 0, 0));
}

void PaletteGadget::mousePressEvent(QMouseEvent* e) {
    const int colour = colourAt(e->position().toPoint());
    if (colour >= 0) emit colourChosen(colour);
}
