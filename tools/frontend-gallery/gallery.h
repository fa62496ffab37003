// The front-end gallery: one of each of the front end's controls in a
// dialog, with sample values, for the docs and the tests.
#pragma once

#include "frontend/textwin.h"
#include "platform/ui/dialog.h"

#include <array>

#include <memory>

class KnobControl;
class SlideControl;
class DragDropControl;
class SpinControl;
class TNumEdit;
class PReplayMemAllocSlider;
class TDib;
class TPalette;

// Control ids of the gallery dialog.
enum GalleryId : int {
    kGalleryKnob = 701,
    kGallerySlide = 503,
    kGalleryList = 501,
    kGallerySpin = 432,
    kGalleryNumEdit = 635,
    kGalleryReplayFrame = 5900,
    kGalleryReplay = 5901,
    kGalleryTable = 531,
};

// The look of the 1990s desktop: the classic style and its grey palette.
void galleryUseClassicLook();

class GalleryDialog : public TDialog {
    Q_OBJECT
  public:
    explicit GalleryDialog(TWindow* parent = nullptr);
    ~GalleryDialog() override;

    // Puts sample values set n (0 or 1) into every control.
    void ShowSample(int n);

    void SetupWindow() override;

  private:
    KnobControl* knob_;
    SlideControl* slide_;
    DragDropControl* list_;
    SpinControl* spin_;
    TNumEdit* numEdit_;
    PReplayMemAllocSlider* replay_ = nullptr;
    bitmapTextWindow* table_;
    std::array<TextItem, 40> tableItems_; // ten rows of four columns
    std::unique_ptr<TDib> backdrop_;
    std::unique_ptr<TPalette> palette_;
};
