// BitmapWindow: the picture pane - a circuit's picture ("MTSHOTC.PCX" of its
// folder) stretched over the pane, which fades to dark grey and up to the
// new picture when the circuit changes (see picturepane.cpp).
#pragma once

#include "platform/ui/window.h"
#include "shell/fadepal.h"

#include <array>
#include <cstdint>
#include <memory>

class TDib;

inline constexpr char kTrackPicture[] = "MTSHOTC.PCX";
// The picture's own colours, the range the fades change.
inline constexpr int kPictureFirst = 51;
inline constexpr int kPictureCount = 195; // 51-245
// The colour the range fades to between two pictures.
inline constexpr PaletteEntry kFadeColour{8, 8, 8, 0};

enum PictureFadeState : int32_t {
    kFadeIdle = 0,
    kFadingOut = 1,
    kFadedOut = 2,
    kFadingIn = 3,
    kFadedIn = 4,
};

class BitmapWindow : public TWindow {
  public:
    BitmapWindow(TWindow* parent, int id);
    ~BitmapWindow() override;

    // The picture of track n (-1 and no picture when its folder or picture
    // cannot be read). The current folder is left in the track's folder.
    void LoadTrackPicture(int n);
    // From the current colours toward the dark grey over `steps` steps;
    // true when started.
    bool StartFadeOut(int32_t steps);
    // The range dark at once, the picture drawn into it, and a fade up to
    // the picture's colours over `steps` steps.
    void StartFadeIn(int32_t steps);
    // One step of the fade running, shown at once; fading out ends in
    // kFadedOut, fading in in kFadedIn; without a fade the state is idle.
    void FadeStep();
    // Ends any fade: the picture in its own colours, idle.
    void StopFade();
    int32_t FadeState() const { return state_; }
    int TrackIndex() const { return track_; }
    bool HasPicture() const { return dib_ != nullptr; }
    // The colours the range shows now.
    std::span<const PaletteEntry> RangeColours() const { return palette_->Current(); }

    // Realised again, in the background, after other palettes took the
    // screen's entries (a race, the shell's own palette).
    void Rerealize();
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;

  private:
    void showAtOnce(const std::array<PaletteEntry, kPictureCount>& colours);
    std::unique_ptr<TDib> dib_;   // the picture, pixels as indices into the range
    std::unique_ptr<PFadingPalette> palette_;
    std::array<PaletteEntry, kPictureCount> fadeTable_;
    std::array<PaletteEntry, kPictureCount> pictureColours_;
    int32_t state_ = kFadeIdle;
    int track_ = -1;
};
