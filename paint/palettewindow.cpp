// The floating palette windows (see palettewindow.h).
#include "paint/palettewindow.h"

#include "paint/colorbutton.h"
#include "paint/sheet.h"

#include <QCloseEvent>
#include <QGridLayout>

FloatingFrame::FloatingFrame(QWidget* parent) : QWidget(parent, Qt::Tool) {}

// An ignored close event leaves the widget alive and open; hide() then leads to hideEvent, which
// reports the change.
void FloatingFrame::closeEvent(QCloseEvent* e) {
    e->ignore();
    hide();
}

void FloatingFrame::showEvent(QShowEvent*) { emit visibilityChanged(true); }
void FloatingFrame::hideEvent(QHideEvent*) { emit visibilityChanged(false); }

PaletteWindow::PaletteWindow(const std::array<uint32_t, 256>* palette, QWidget* parent) : FloatingFrame(parent) {
    QGridLayout* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Counts the buttons placed, not the colours, so skipping 50 leaves no hole: 49 is cell 24
    // (row 4, column 4) and 51 is cell 25 (row 5, column 0).
    int cell = 0;
    for (int n = kFirstPaintable; n <= kLastPaintable; ++n) {
        if (n == kLoneColour) continue;
        auto* b = new ColorButtonGadget(n, kButton, kButton, n, GadgetType::exclusive, palette, this);
        connect(b, &ColorButtonGadget::clicked, this, &PaletteWindow::colourChosen);
        grid->addWidget(b, cell / kColumns, cell % kColumns);
        buttons_[n] = b;
        ++cell;
    }
    // The hint comes from the layout, so this has to follow the last addWidget.
    setFixedSize(sizeHint());
}

ColorButtonGadget* PaletteWindow::button(int colour) const {
    const auto it = buttons_.find(colour);
    return it == buttons_.end() ? nullptr : it->second;
}

void PaletteWindow::setCurrent(int colour) {
    // A colour without a button, such as 50, leaves them all up.
    for (auto& [n, b] : buttons_) b->setDown(n == colour);
}
