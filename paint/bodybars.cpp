// The body-panel and shade bars (see bodybars.h).
#include "paint/bodybars.h"

#include "paint/canvas.h"
#include "paint/colorbutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// A separator follows these panels: 9101-9102 / 9103-9106 / 9107-9112 / 9113-9115 / 9116-9118.
constexpr int kLastOfGroup[] = {1, 5, 11, 14};
// The shade pictures' heights, in the bar's order.
constexpr int kShadeHeights[] = {36, 76, 116, 56, 56};

// Spacing and margins are zero, so the gaps in a bar come from addSpacing alone. The layout is
// constructed on w and becomes its layout.
QVBoxLayout* column(QWidget* w) {
    QVBoxLayout* l = new QVBoxLayout(w);
    l->setSpacing(0);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}

// A shade command's button: a raised picture of one band per panel of the
// group in the colour the command gives it, with the group's name.
class ShadeButton : public QWidget {
  public:
    // The group is held by reference and the palette by pointer, so both must outlive the button.
    // The groups come from a function-local static table, and the palette is read afresh at each
    // paint.
    ShadeButton(const PaintShadeGroup& group, int height, const std::array<uint32_t, 256>* palette, ShadeBar* bar)
        : QWidget(bar), group_(group), palette_(palette), bar_(bar) {
        setFixedSize(ShadeBar::kWidth, height);
        setToolTip(group.name);
        setStatusTip(QString("Shades the %1").arg(QString(group.name).toLower()));
    }
    void setColour(int colour) {
        colour_ = colour;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width(), h = height(), n = int(group_.steps.size());
        p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
        const QRect inside = rect().adjusted(3, 3, -3, -3);
        for (int i = 0; i < n; ++i) {
            // Both edges are computed from the whole height, so rounding leaves no gap between
            // bands. At height 116 the inside is 110, and six bands end at 18, 36, 55, 73, 91 and
            // 110.
            const int top = inside.top() + inside.height() * i / n, bottom = inside.top() + inside.height() * (i + 1) / n;
            // This is the formula PaintCanvas::SetPanelColor uses, so the picture shows what the
            // command will give: colour 37 has ramp base 35, and step 2 gives 36.
            const int colour = rampBase(colour_) + group_.steps[size_t(i)].step - 1;
            p.fillRect(inside.left(), top, inside.width(), bottom - top, QColor::fromRgb((*palette_)[size_t(colour)]));
        }
        // Light top and left edges with dark bottom and right ones look raised; swapping the two
        // pens while pressed makes the button look sunken.
        p.setPen(pressed_ ? QColor(0x80, 0x80, 0x80) : Qt::white);
        p.drawLine(0, 0, w - 1, 0);
        p.drawLine(0, 0, 0, h - 1);
        p.setPen(pressed_ ? Qt::white : QColor(0x80, 0x80, 0x80));
        p.drawLine(1, h - 1, w - 1, h - 1);
        p.drawLine(w - 1, 1, w - 1, h - 1);
        p.setPen(Qt::white);
        p.drawText(inside, Qt::AlignCenter, group_.name);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        pressed_ = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release counts only after a left press on this button.
        if (e->button() != Qt::LeftButton || !pressed_) return;
        pressed_ = false;
        update();
        // Letting go outside the button cancels the click, but the raised look has been restored
        // by then.
        if (rect().contains(e->position().toPoint())) emit bar_->clicked(group_.command);
    }

  private:
    const PaintShadeGroup& group_;
    const std::array<uint32_t, 256>* palette_;
    ShadeBar* bar_;
    int colour_ = kFirstPaintable;
    bool pressed_ = false;
};

} // namespace

PanelBar::PanelBar(const std::array<uint32_t, 256>* palette, QWidget* parent) : QWidget(parent) {
    QVBoxLayout* l = column(this);
    for (int panel = 0; panel < kPanelCount; ++panel) {
        auto* b = new ColorButtonGadget(panelTable()[size_t(panel)].command, kButton, kButton, kDefaultBodyColour,
                                        GadgetType::command, palette, this);
        b->setStatusTip("Colors the associated body panel");
        connect(b, &ColorButtonGadget::clicked, this, &PanelBar::clicked);
        l->addWidget(b);
        // The buttons are stored in panel order, because button() and follow() use the panel
        // number as the index.
        buttons_.push_back(b);
        if (std::find(std::begin(kLastOfGroup), std::end(kLastOfGroup), panel) != std::end(kLastOfGroup))
            l->addSpacing(kGap);
    }
    l->addStretch();
}

void PanelBar::follow(const PaintCanvas& canvas) {
    for (int panel = 0; panel < kPanelCount; ++panel) buttons_[size_t(panel)]->SetColor(canvas.panelColour(panel));
}

ShadeBar::ShadeBar(const std::array<uint32_t, 256>* palette, QWidget* parent) : QWidget(parent) {
    QVBoxLayout* l = column(this);
    const auto& groups = paintShadeGroups();
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i) l->addSpacing(kGap);
        // Heights and groups are matched by index, so a new or moved group needs its height in the
        // same place in kShadeHeights.
        auto* b = new ShadeButton(groups[i], kShadeHeights[i], palette, this);
        l->addWidget(b);
        buttons_.push_back(b);
    }
    l->addStretch();
}

QWidget* ShadeBar::button(int command) const {
    const auto& groups = paintShadeGroups();
    // buttons_ was filled in the order of the groups, so a group's index is also its button's.
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].command == command) return buttons_[i];
    return nullptr;
}

void ShadeBar::follow(const PaintCanvas& canvas) {
    // The cast holds because the constructor puts nothing but ShadeButtons into buttons_.
    for (QWidget* b : buttons_) static_cast<ShadeButton*>(b)->setColour(canvas.currentColour());
}
