// torvaSplashScreen: the borderless 640x480 window centred on the screen
// that shows the title picture ("hcopy.pcx" of the home folder) while the
// game starts. The application shows it before it makes the main window;
// the main window's set-up closes it (see splash.cpp).
#pragma once

#include "platform/ui/palette.h"
#include "platform/ui/window.h"

#include <QPoint>

#include <memory>

inline constexpr char kTitlePicture[] = "hcopy.pcx";
inline constexpr int kSplashWidth = 640;
inline constexpr int kSplashHeight = 480;

// Top-left of the splash on a screen of that size (rounding toward zero).
QPoint splashPosition(int screenWidth, int screenHeight);

class torvaSplashScreen : public TWindow {
  public:
    // Reads the title picture from the home folder; without it the window
    // shows black.
    torvaSplashScreen();
    ~torvaSplashScreen() override;

    bool HasPicture() const { return dib_ != nullptr; }
    // The next paint draws every colour black (the palette flush before the
    // first real paint), or the picture again.
    void PaintWithBlackPalette(bool black);
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;

  private:
    std::unique_ptr<TDib> dib_;
    std::unique_ptr<TPalette> palette_;
    bool black_ = false;
};

// The application's splash: shown by torvaShowSplash, closed (once) by
// torvaCloseSplash; torvaSplash is null when none is up.
torvaSplashScreen* torvaSplash();
void torvaShowSplash();
void torvaCloseSplash();
