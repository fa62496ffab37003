// PREVIEW - the 3D preview window: a floating window of the main frame (a
// close only hides it) with the car as the game draws it (paint/carviewer),
// stretched over a picture 320 pixels wide and as high as the screen's shape
// makes it, three check boxes ("Show Controls", "Auto Rotate", "View
// Decals") and the rotate, tilt and zoom sliders that turn the camera.
// "Auto Rotate" turns the car one rotate step every 50 ms while the window
// is shown; moving the rotate slider stops it. The car repaints as the
// canvas changes, drawn only while the window is shown. Main thread; created
// with the frame, never destroyed before it.
#pragma once

#include "paint/carviewer.h"
#include "paint/palettewindow.h"

#include <QImage>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QSlider;

// The picture's height for a screen of width x height: 320 x height / width.
int32_t previewPictureHeight(int32_t screenWidth, int32_t screenHeight);

// The control the picture is shown in.
class Preview : public QWidget {
    Q_OBJECT
  public:
    Preview(const std::string& folder, const std::array<uint32_t, 256>* palette, QWidget* parent);
    CarViewer& viewer() { return viewer_; }
    // The car's picture as last drawn, in the program's colours.
    QImage picture() const;
    // Draws the car again and shows it.
    void redraw();

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    CarViewer viewer_;
    const std::array<uint32_t, 256>* palette_;
};

class PreviewFrame : public FloatingFrame {
    Q_OBJECT
  public:
    static constexpr int kSliderRange = 100, kTimerPeriod = 50;
    // folder: the data folder the car is loaded from (against the current
    // folder); screen: the size of the screen the window is on.
    PreviewFrame(const std::string& folder, const std::array<uint32_t, 256>* palette, QSize screen,
                 QWidget* parent);
    ~PreviewFrame() override;

    // The car wears the canvas's texture; redrawn when it changed and the
    // window is shown.
    void SetPaintTexture(const MipTexture& texture);
    // The car stands on the tyre maker's wheels; redrawn as above.
    void SetTyreMaker(int32_t maker);
    Preview& preview() { return *preview_; }
    QCheckBox& showControlsBox() { return *showControls_; }
    QCheckBox& autoRotateBox() { return *autoRotate_; }
    QCheckBox& viewDecalsBox() { return *viewDecals_; }
    QSlider& rotateSlider() { return *rotate_; }
    QSlider& tiltSlider() { return *tilt_; }
    QSlider& zoomSlider() { return *zoom_; }
    bool autoRotating() const { return timer_.isActive(); }
    // One tick of the auto-rotate timer.
    void autoRotateTick();
    // The client sizes with the controls shown and without the sliders.
    QSize shownSize() const;
    QSize hiddenSize() const;

  protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

  private:
    void rotateMoved(int pos);

    Preview* preview_;
    QCheckBox* showControls_;
    QCheckBox* autoRotate_;
    QCheckBox* viewDecals_;
    QSlider* rotate_;
    QSlider* tilt_;
    QSlider* zoom_;
    QTimer timer_;
    int32_t width_, height_;
    bool ticking_ = false;
};
