// The pit crew and helmet window (see crewwindow.h).
#include "paint/crewwindow.h"

#include "paint/colorbutton.h"
#include "paint/frame.h"
#include "paint/sheet.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kFirstHelmetSlot = 30, kSuitSlots = 30;

// A picture button: the picture, one pixel lower and to the right while
// held down; a click calls back with its command.
class PictureButton : public QAbstractButton {
  public:
    PictureButton(int32_t command, QSize size, const std::function<void(int32_t)>& clicked) {
        setFixedSize(size);
        connect(this, &QAbstractButton::clicked, this, [command, clicked] { clicked(command); });
    }
    void setPicture(const QImage& picture) {
        picture_ = picture;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Black shows along the top and left edges while the picture is shifted, and over the
        // whole button until a picture is set.
        p.fillRect(rect(), Qt::black);
        p.drawImage(isDown() ? QPoint(1, 1) : QPoint(0, 0), picture_);
    }

  private:
    QImage picture_;
};

QVBoxLayout* bar(QHBoxLayout* row) {
    QVBoxLayout* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row->addLayout(column);
    return column;
}

} // namespace

// Colour 50, whose ramp starts at 46, gives 46, 48 and 50.
std::array<int, 3> paintSuitShades(int colour) {
    const int first = rampBase(colour);
    return {first, first + 2, first + 4};
}

// Both pointers are kept, not owned, and must outlive the view; the palette is read again at every
// paint.
PitCrewAndHelmetWindowView::PitCrewAndHelmetWindowView(PitCrewAndHelmetFrame* crewFrame,
                                                       const std::array<uint32_t, 256>* programPalette)
    : crewFrame_(crewFrame), programPalette_(programPalette) {
    setFixedSize(kCrewPictureWidth, kCrewPictureHeight);
    // Qt no longer clears the widget before painting, so paintEvent must cover every pixel; its
    // black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PitCrewAndHelmetWindowView::setPicture(QImage picture) {
    crewPicture_ = std::move(picture);
    update();
}

// The previous colour is overwritten on every call, even when the colour stays the same, so one
// undo step must set each slot just once. slot must be 0 to kCrewSlotCount - 1, and colour 0-255,
// as it later indexes the palette.
void PitCrewAndHelmetWindowView::SetSlotColor(int slot, int colour) {
    previousSlotColors_[size_t(slot)] = slotColors_[size_t(slot)];
    slotColors_[size_t(slot)] = int16_t(colour);
    update();
}

void PitCrewAndHelmetWindowView::setUndo(UndoMode mode, int firstSlot) {
    undoMode_ = mode;
    undoFirstSlot_ = int16_t(firstSlot);
}

// Each ChangeSlot goes back through SetSlotColor, which stores the colour being replaced as the
// previous one; that makes the swap. A slot changed from 35 to 60 returns to 35 with 60
// remembered, and the mode stays, so the next Undo gives 60 again.
void PitCrewAndHelmetWindowView::Undo() {
    int first = 0, last = -1;
    switch (undoMode_) {
    case undoNothing: return;
    case undoOneSlot: first = last = undoFirstSlot_; break;
    case undoThreeSlots: first = undoFirstSlot_, last = undoFirstSlot_ + 2; break;
    case undoHelmet: first = kFirstHelmetSlot, last = kCrewSlotCount - 1; break;
    case undoSuits: first = 0, last = kSuitSlots - 1; break;
    }
    for (int s = first; s <= last; ++s) crewFrame_->ChangeSlot(s, previousSlotColors_[size_t(s)]);
}

// Only the colour table changes, never a pixel: slot 33 is drawn in entry 241, so giving it colour
// 120 puts palette colour 120 in entry 241. The copy is shared until setColorTable detaches it,
// which keeps crewPicture_ as it was.
QImage PitCrewAndHelmetWindowView::shownPicture() const {
    if (crewPicture_.isNull()) return {};
    QImage shown = crewPicture_;
    QList<QRgb> table;
    for (uint32_t c : *programPalette_) table.push_back(0xFF000000u | c);
    for (int s = 0; s < kCrewSlotCount; ++s)
        table[crewPaletteEntry(s)] = 0xFF000000u | (*programPalette_)[size_t(slotColors_[size_t(s)])];
    shown.setColorTable(table);
    return shown;
}

void PitCrewAndHelmetWindowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, shownPicture());
}

PitCrewAndHelmetFrame::PitCrewAndHelmetFrame(PintoraFrame* mainFrame, const std::array<uint32_t, 256>* programPalette)
    : FloatingFrame(mainFrame), mainFrame_(mainFrame), view_(new PitCrewAndHelmetWindowView(this, programPalette)) {
    setWindowTitle("Pit Crew and Helmet");
    QHBoxLayout* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Slot s's button sends command 1800 + s, from which CmSlotButton gets the slot back. The gap
    // goes only between buttons, and the stretch keeps them at the top.
    const auto slotButtons = [&](QVBoxLayout* column, int first, int count, int side, int gap) {
        for (int s = first; s < first + count; ++s) {
            if (s > first && gap) column->addSpacing(gap);
            auto* b = new ColorButtonGadget(kFirstSlotCommand + s, side, side, 1, GadgetType::command, programPalette, this);
            connect(b, &ColorButtonGadget::clicked, this, &PitCrewAndHelmetFrame::CmSlotButton);
            column->addWidget(b);
            slotButtons_[size_t(s)] = b;
        }
        column->addStretch();
    };
    const auto suitPictures = [&](QVBoxLayout* column, int first) {
        for (int k = first; k < first + kSuits / 2; ++k) {
            auto* b = new PictureButton(kFirstSuitCommand + k, {kSuitPictureWidth, kSuitPictureHeight},
                                        [this](int32_t c) { CmSuitPicture(c); });
            column->addWidget(b);
            // Kept as a QWidget, since PictureButton is local to this source file; setPictures
            // casts back.
            suitPictures_[size_t(k)] = b;
        }
        column->addStretch();
    };
    // Left to right: helmet pictures, the crew, suits 1-5 and their
    // buttons, suits 6-10 and theirs, the helmet's buttons.
    QVBoxLayout* helmets = bar(row);
    for (int i = 0; i < kHelmetParts; ++i) {
        if (i) helmets->addSpacing(6);
        // A helmet picture sends the same command as its slot button (part 2 sends 1832), so both
        // take the same path through CmSlotButton.
        auto* b = new PictureButton(kFirstSlotCommand + kFirstHelmetSlot + i, {kHelmetPictureWidth, kHelmetPictureHeight},
                                    [this](int32_t c) { CmSlotButton(c); });
        helmets->addWidget(b);
        helmetPictures_[size_t(i)] = b;
    }
    helmets->addStretch();
    bar(row)->addWidget(view_, 0, Qt::AlignTop);
    suitPictures(bar(row), 0);
    slotButtons(bar(row), 0, 15, 24, 0);
    suitPictures(bar(row), kSuits / 2);
    slotButtons(bar(row), 15, 15, 24, 0);
    slotButtons(bar(row), kFirstHelmetSlot, kHelmetParts, 38, 6);
    row->addStretch();

    // The action must be added to this window for its shortcut to work here; it reaches the view's
    // undo, not the canvas's.
    QAction* undo = new QAction(this);
    undo->setShortcut(QKeySequence::Undo);
    connect(undo, &QAction::triggered, this, [this] { view_->Undo(); });
    addAction(undo);
    resize(kWidth, kHeight);
}

void PitCrewAndHelmetFrame::setPictures(const CrewPictures& pictures) {
    view_->setPicture(pictures.crew);
    for (int i = 0; i < kHelmetParts; ++i)
        static_cast<PictureButton*>(helmetPictures_[size_t(i)])->setPicture(pictures.helmets[size_t(i)]);
    for (int k = 0; k < kSuits; ++k)
        static_cast<PictureButton*>(suitPictures_[size_t(k)])->setPicture(pictures.suits[size_t(k)]);
}

void PitCrewAndHelmetFrame::LoadRegionColors(const std::vector<CarColour>& colours) {
    for (const CarColour& c : colours) {
        // Region 48 is slot 0 and region 85 is slot 37; other regions in the car's table are
        // skipped.
        const int s = c.id - kFirstCrewRegion;
        if (s < 0 || s >= kCrewSlotCount || c.value < 1 || c.value > 255) continue;
        slotButtons_[size_t(s)]->SetColor(c.value);
        view_->SetSlotColor(s, c.value);
    }
    // SetSlotColor has left the former car's colours as the previous ones; with this mode Undo
    // returns before it can bring them back.
    view_->setUndo(PitCrewAndHelmetWindowView::undoNothing);
}

// The undo mode isn't touched here, so a caller starting a new step sets it, while Undo itself can
// run through here and keep it.
void PitCrewAndHelmetFrame::ChangeSlot(int slot, int colour) {
    slotButtons_[size_t(slot)]->SetColor(colour);
    view_->SetSlotColor(slot, colour);
    mainFrame_->CrewRegionChanged(kFirstCrewRegion + slot, colour);
}

void PitCrewAndHelmetFrame::ClearHelmet() {
    // One mode covers the whole loop, which visits each slot once, so the previous colours are
    // those from before the clear.
    view_->setUndo(PitCrewAndHelmetWindowView::undoHelmet);
    for (int s = kFirstHelmetSlot; s < kCrewSlotCount; ++s) ChangeSlot(s, kDefaultBodyColour);
}

void PitCrewAndHelmetFrame::ClearSuits() {
    view_->setUndo(PitCrewAndHelmetWindowView::undoSuits);
    for (int s = 0; s < kSuitSlots; ++s) ChangeSlot(s, kDefaultBodyColour);
}

void PitCrewAndHelmetFrame::CmSlotButton(int32_t command) {
    const int s = command - kFirstSlotCommand;
    // A click that help mode takes must return before the undo mode or a slot changes.
    if (mainFrame_->helpTaken(s < kFirstHelmetSlot ? PaintHelp::kCrewColoursTopic : PaintHelp::kHelmetTopic)) return;
    view_->setUndo(PitCrewAndHelmetWindowView::undoOneSlot, s);
    ChangeSlot(s, mainFrame_->canvas().currentColour());
}

void PitCrewAndHelmetFrame::CmSuitPicture(int32_t command) {
    if (mainFrame_->helpTaken(PaintHelp::kCrewSuitsTopic)) return;
    const int k = command - kFirstSuitCommand;
    const std::array<int, 3> shades = paintSuitShades(mainFrame_->canvas().currentColour());
    // Suit 3, for example, takes slots 9, 10 and 11: body, sleeves and legs, as the crew picture
    // draws them.
    for (int i = 0; i < 3; ++i) ChangeSlot(3 * k + i, shades[size_t(i)]);
    view_->setUndo(PitCrewAndHelmetWindowView::undoThreeSlots, 3 * k);
}
