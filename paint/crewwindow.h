// CREWWINDOW - the pit crew and helmet window: PitCrewAndHelmetFrame, a
// floating window of the main frame (a close only hides it), with its client
// PitCrewAndHelmetWindowView, the picture of the crew and the helmet, beside
// six bars: the helmet part pictures, the suit pictures and the 38 slot
// colour buttons (slots 0-29 the ten suits, three areas each; 30-37 the
// helmet's eight parts).
//
// A slot change shows the colour on the slot's button, draws the slot's area
// of the picture in it (the picture's pixel 208 + s takes the colour of the
// slot's palette index) and gives car region 48 + s that index through the
// main frame, which marks the car changed. The view keeps the window's own
// one-step undo, separate from the canvas's: a mode (one slot, a suit's three
// slots, the helmet, the suits) over which the last colours are swapped, so
// a second Undo redoes. The slot buttons and the suit pictures give the
// main frame's current colour. Main thread; created with the main frame, lives as
// long as it.
#pragma once

#include "paint/crewart.h"
#include "paint/palettewindow.h"
#include "shell/carpaintset.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>

class ColorButtonGadget;
class PintoraFrame;
class PitCrewAndHelmetFrame;

// A suit picture's colours for the current colour: the first, third and
// fifth shade of its ramp, for the suit's three slots.
std::array<int, 3> paintSuitShades(int colour);

class PitCrewAndHelmetWindowView : public QWidget {
    Q_OBJECT
  public:
    enum UndoMode : int32_t { undoNothing, undoOneSlot, undoThreeSlots, undoHelmet, undoSuits };

    PitCrewAndHelmetWindowView(PitCrewAndHelmetFrame* crewFrame, const std::array<uint32_t, 256>* programPalette);
    void setPicture(QImage picture);
    // The slot's colour; the one it had stays as the colour an undo gives back.
    void SetSlotColor(int slot, int colour);
    int slotColor(int slot) const { return slotColors_[size_t(slot)]; }
    void setUndo(UndoMode mode, int firstSlot = 0);
    UndoMode undoMode() const { return undoMode_; }
    // Swaps the colours of the undo mode's slots with the ones before them.
    void Undo();
    // The crew picture in the slots' colours, as it is painted.
    QImage shownPicture() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    PitCrewAndHelmetFrame* crewFrame_;
    const std::array<uint32_t, 256>* programPalette_;
    std::array<int16_t, kCrewSlotCount> slotColors_{}, previousSlotColors_{};
    int16_t undoFirstSlot_ = 0;
    UndoMode undoMode_ = undoNothing;
    QImage crewPicture_;
};

class PitCrewAndHelmetFrame : public FloatingFrame {
    Q_OBJECT
  public:
    static constexpr int kWidth = 492, kHeight = 367;
    static constexpr int32_t kFirstSlotCommand = 1800, kFirstSuitCommand = 1900;

    PitCrewAndHelmetFrame(PintoraFrame* mainFrame, const std::array<uint32_t, 256>* programPalette);
    PitCrewAndHelmetWindowView& view() { return *view_; }
    ColorButtonGadget* slotButton(int slot) const { return slotButtons_[size_t(slot)]; }
    // The picture buttons: helmet part i (command 1830 + i), suit k (1900 + k).
    QWidget* helmetPicture(int part) const { return helmetPictures_[size_t(part)]; }
    QWidget* suitPicture(int suit) const { return suitPictures_[size_t(suit)]; }
    void setPictures(const CrewPictures& pictures);

    // A loaded car's crew regions 48-85: each whose colour is 1-255 goes to
    // its slot (other values leave the slot as it is); nothing is left to
    // undo and the main frame is not told.
    void LoadRegionColors(const std::vector<CarColour>& colours);
    // Every helmet slot, or every suit slot, to colour 35; one undo step.
    void ClearHelmet();
    void ClearSuits();
    // The slot's button, its area of the picture and its car region take the colour.
    void ChangeSlot(int slot, int colour);

  private:
    void CmSlotButton(int32_t command);
    void CmSuitPicture(int32_t command);

    std::array<ColorButtonGadget*, kCrewSlotCount> slotButtons_{};
    std::array<QWidget*, kHelmetParts> helmetPictures_{};
    std::array<QWidget*, kSuits> suitPictures_{};
    PintoraFrame* mainFrame_;
    PitCrewAndHelmetWindowView* view_;
};
