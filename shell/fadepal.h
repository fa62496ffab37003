// PFadingPalette: a palette that moves its entries toward new colours step
// by step, for the picture panes' fades (see fadepal.cpp).
#pragma once

#include "platform/ui/palette.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// One colour component's way from its value to a target over k steps,
// evenly in arcsine space (binary angles): fast at first, gently at the end.
struct FadeStepper {
    int32_t step = 0;
    uint32_t angle = 0;
};
FadeStepper fadeStepperStart(uint8_t from, uint8_t to, int32_t steps);
// One step; the component it gives.
uint8_t fadeStepperAdvance(FadeStepper& s);

class PFadingPalette : public TPalette {
  public:
    // Entries meant to fade must carry PC_RESERVED.
    explicit PFadingPalette(std::span<const PaletteEntry> entries);

    // From the palette's current entries toward them with `targets` written
    // from entry `first` on, over `steps` steps (at least 1).
    void StartFade(int first, std::span<const PaletteEntry> targets, int32_t steps);
    // One step of every component still on its way.
    void Step();
    // Shows the stepped entries: the palette realised for cause (in the
    // background) and its entries animated. After the last step the fade
    // is over.
    void Animate(TWindow* cause);
    bool IsAnimating() const { return animating_; }
    int32_t StepsLeft() const { return stepsLeft_; }
    // The entries as the fade has them now.
    std::span<const PaletteEntry> Current() const { return current_; }

  private:
    std::vector<PaletteEntry> current_, targets_;
    std::vector<std::array<FadeStepper, 3>> steppers_;
    int32_t stepsLeft_ = 0;
    bool animating_ = false;
};
