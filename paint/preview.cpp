// The 3D preview window (see preview.h).
#include "paint/preview.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QSlider>

namespace {

constexpr int kMargin = 10;
constexpr int kRotateStart = 50, kTiltStart = 15, kZoomStart = 20;

QSlider* makeSlider(Qt::Orientation orientation, int range, QWidget* parent) {
    auto* s = new QSlider(orientation, parent);
    s->setRange(0, range);
    // A tick every 5 steps, whatever the range: the zoom slider with its 200 steps has twice as
    // many as the others.
    s->setTickInterval(PreviewFrame::kSliderRange / 20);
    s->setTickPosition(orientation == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
    // The vertical sliders run from 0 at the top, as the camera rises.
    s->setInvertedAppearance(orientation == Qt::Vertical);
    return s;
}

QLabel* makeLabel(const char* text, QRect at, Qt::Alignment align, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace

// The product is taken in 64 bits and the quotient rounded down: 1280 x 1024 gives 320 x 1024 /
// 1280 = 256. A screen without a size counts as 4:3, which gives 240.
int32_t previewPictureHeight(int32_t screenWidth, int32_t screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return CarViewer::kFrameWidth * 3 / 4;
    return int32_t(int64_t(CarViewer::kFrameWidth) * screenHeight / screenWidth);
}

// The palette is kept as a pointer, so it has to outlive the widget; its colours are looked up
// anew for each picture.
Preview::Preview(const std::string& folder, const std::array<uint32_t, 256>* palette, QWidget* parent)
    : QWidget(parent), viewer_(folder), palette_(palette) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The indexed image merely wraps the viewer's pixels. The conversion at the end makes a copy of
// its own, so the result stays valid when the viewer draws again. Without a frame the image is
// null.
QImage Preview::picture() const {
    const OffscreenFrame& f = viewer_.Frame();
    if (f.Pixels().empty()) return {};
    QImage frame(f.Pixels().data(), f.Width(), f.Height(), f.Stride(), QImage::Format_Indexed8);
    QList<QRgb> colours;
    // QRgb carries alpha in the top byte; it is set to opaque here.
    for (uint32_t c : *palette_) colours.push_back(0xff000000u | c);
    frame.setColorTable(colours);
    return frame.convertToFormat(QImage::Format_RGB32);
}

void Preview::redraw() {
    viewer_.Draw();
    update();
}

void Preview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), picture());
}

PreviewFrame::PreviewFrame(const std::string& folder, const std::array<uint32_t, 256>* palette, QSize screen,
                           QWidget* parent)
    : FloatingFrame(parent), width_(CarViewer::kFrameWidth),
      height_(previewPictureHeight(screen.width(), screen.height())) {
    const int W = width_, H = height_;
    preview_ = new Preview(folder, palette, this);
    preview_->setGeometry(kMargin, kMargin, W, H);
    showControls_ = new QCheckBox("Show Controls", this);
    showControls_->setGeometry(10, H + 15, 100, 17);
    autoRotate_ = new QCheckBox("Auto Rotate", this);
    autoRotate_->setGeometry(115, H + 15, 100, 17);
    viewDecals_ = new QCheckBox("View Decals", this);
    viewDecals_->setGeometry(220, H + 15, 100, 17);
    makeLabel("Rotate:", {10, H + 47, 100, 17}, Qt::AlignLeft, this);
    makeLabel("Tilt:", {W + 25, 10, 40, 17}, Qt::AlignHCenter, this);
    makeLabel("Zoom:", {W + 75, 10, 40, 17}, Qt::AlignHCenter, this);
    tilt_ = makeSlider(Qt::Vertical, kSliderRange, this);
    tilt_->setGeometry(W + 25, 32, 40, H - 22);
    zoom_ = makeSlider(Qt::Vertical, 2 * kSliderRange, this);
    zoom_->setGeometry(W + 75, 32, 40, H - 22);
    rotate_ = makeSlider(Qt::Horizontal, kSliderRange, this);
    rotate_->setGeometry(10, H + 69, W + 105, 30);
    timer_.setInterval(kTimerPeriod);

    // The start values are set before the signals are connected, so they cause no redraws. For the
    // same reason the viewer has to be given them by hand, followed by a single Draw.
    CarViewer& viewer = preview_->viewer();
    showControls_->setChecked(true);
    viewDecals_->setChecked(viewer.DecalsShown());
    rotate_->setValue(kRotateStart);
    tilt_->setValue(kTiltStart);
    zoom_->setValue(kZoomStart);
    viewer.SetRotation(rotate_->value(), kSliderRange);
    viewer.SetTilt(tilt_->value(), kSliderRange);
    // Zoom has twice the range of the other sliders; the divisor here and in its slot must match
    // the range given to makeSlider.
    viewer.SetZoom(zoom_->value(), 2 * kSliderRange);
    viewer.Draw();
    setFixedSize(shownSize());

    connect(rotate_, &QSlider::valueChanged, this, &PreviewFrame::rotateMoved);
    connect(tilt_, &QSlider::valueChanged, this, [this](int pos) {
        preview_->viewer().SetTilt(pos, kSliderRange);
        preview_->redraw();
    });
    connect(zoom_, &QSlider::valueChanged, this, [this](int pos) {
        preview_->viewer().SetZoom(pos, 2 * kSliderRange);
        preview_->redraw();
    });
    connect(showControls_, &QCheckBox::toggled, this,
            [this](bool on) { setFixedSize(on ? shownSize() : hiddenSize()); });
    connect(autoRotate_, &QCheckBox::toggled, this, [this](bool on) {
        // Checked while hidden, the box starts nothing yet; showEvent starts the timer later.
        if (on && isVisible()) timer_.start();
        else if (!on) timer_.stop();
    });
    connect(viewDecals_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) preview_->viewer().ShowDecals();
        else preview_->viewer().HideDecals();
        preview_->redraw();
    });
    connect(&timer_, &QTimer::timeout, this, &PreviewFrame::autoRotateTick);
}

PreviewFrame::~PreviewFrame() = default;

// The rotate slider ends at width + 115 and height + 99; 10 pixels of margin follow on both sides.
QSize PreviewFrame::shownSize() const { return {width_ + 125, height_ + 109}; }
// Cuts the window just below the check boxes, which end at height + 15 + 17. The sliders stay in
// place outside the visible area.
QSize PreviewFrame::hiddenSize() const { return {width_ + 20, height_ + 32}; }

void PreviewFrame::SetPaintTexture(const MipTexture& texture) {
    // The viewer is asked first, so a hidden window still takes the texture; showEvent draws it
    // later.
    if (preview_->viewer().SetPaintTexture(texture) && isVisible()) preview_->redraw();
}

void PreviewFrame::SetTyreMaker(int32_t maker) {
    if (preview_->viewer().SetTyreMaker(maker) && isVisible()) preview_->redraw();
}

// Reached by the user's moves and by the timer's. ticking_ tells them apart: a move that is not a
// tick unchecks the box, and that stops the timer through its toggled slot.
void PreviewFrame::rotateMoved(int pos) {
    if (!ticking_ && autoRotate_->isChecked()) autoRotate_->setChecked(false);
    preview_->viewer().SetRotation(pos, kSliderRange);
    preview_->redraw();
}

// setValue calls rotateMoved before it returns, so the flag covers exactly that call. Position 99
// goes on to 0.
void PreviewFrame::autoRotateTick() {
    ticking_ = true;
    rotate_->setValue((rotate_->value() + 1) % kSliderRange);
    ticking_ = false;
}

void PreviewFrame::showEvent(QShowEvent* e) {
    // Changes of texture or tyre maker made while hidden were not drawn, so the picture is brought
    // up to date first.
    preview_->redraw();
    FloatingFrame::showEvent(e);
    if (autoRotate_->isChecked()) timer_.start();
}

void PreviewFrame::hideEvent(QHideEvent* e) {
    // The box stays checked, which lets showEvent resume the rotation.
    timer_.stop();
    FloatingFrame::hideEvent(e);
}
