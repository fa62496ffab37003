// The window display stand-in; see dib.h.
//
// State: the failure counters, in this file; each window keeps its client
// picture.
#include "platform/display/dib.h"

#include <algorithm>

namespace {
// How many of the coming creations still have to fail; each refused one takes its counter down by
// one.
int failWindows = 0;
int failSections = 0;
} // namespace

DibSection::DibSection(int32_t width, int32_t height)
    : width_(width), height_(height), bits_(static_cast<size_t>(width) * height, 0) {}

DibWindow::~DibWindow() {
    destroy();
}

// The checks for an open window or an empty size come before the failure counter, so a call
// refused by them does not use up a planned failure.
bool DibWindow::create(const std::string& title, int32_t clientWidth, int32_t clientHeight) {
    if (open_ || clientWidth <= 0 || clientHeight <= 0) return false;
    if (failWindows > 0) {
        --failWindows;
        return false;
    }
    // Nothing in this object changes until the screen has accepted the window, so a refusal leaves
    // it closed with its old picture.
    if (!displayScreen().openWindow(title, clientWidth, clientHeight, false)) return false;
    client_.width = clientWidth;
    client_.height = clientHeight;
    client_.pixels.assign(static_cast<size_t>(clientWidth) * clientHeight, 0);
    client_.colours = displaySystemColours();
    text_.clear();
    open_ = true;
    return true;
}

void DibWindow::destroy() {
    // The screen is shared, so a window that never opened must not close it; the destructor comes
    // through here too, even after a failed create.
    if (!open_) return;
    displayScreen().closeWindow();
    open_ = false;
}

void DibWindow::show(bool visible) {
    if (open_) displayScreen().showWindow(visible);
}

void DibWindow::setColours(const ScreenColours& colours) {
    client_.colours = colours;
}

bool DibWindow::drawSection(const DibSection& section, int32_t x, int32_t y, int32_t scale) {
    if (!open_ || (scale != 1 && scale != 2)) return false;
    const int32_t w = section.width() * scale, h = section.height() * scale;
    // Clipping to the client first keeps both divisions below on non-negative numbers. With x = -3
    // and scale 2, drawing starts at client column 0, which reads source column (0 + 3) / 2 = 1.
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + w, client_.width), y1 = std::min(y + h, client_.height);
    for (int32_t cy = y0; cy < y1; ++cy) {
        const uint8_t* src =
            section.bits() + static_cast<size_t>((cy - y) / scale) * section.width();
        uint8_t* dst = client_.pixels.data() + static_cast<size_t>(cy) * client_.width;
        for (int32_t cx = x0; cx < x1; ++cx) dst[cx] = src[(cx - x) / scale];
    }
    return true;
}

void DibWindow::textOut(int32_t x, int32_t y, const std::string& text) {
    textX_ = x;
    textY_ = y;
    text_ = text;
}

// The bounds are clipped first, so an empty or reversed rectangle erases nothing. Waiting text is
// dropped whatever the rectangle covers, and the screen sees the change only at the next update.
void DibWindow::invalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, client_.width);
    bottom = std::min(bottom, client_.height);
    for (int32_t y = top; y < bottom; ++y)
        std::fill_n(client_.pixels.data() + static_cast<size_t>(y) * client_.width + left,
                    std::max(right - left, 0), uint8_t{0});
    text_.clear();
}

void DibWindow::update() {
    if (!open_) return;
    displayScreen().showPicture(client_.pixels.data(), client_.width, client_.height, client_.width,
                                client_.colours);
    // Sent after the picture because text lies over the picture last shown. An empty text is sent
    // as well, which removes the previous one.
    displayScreen().showText(textX_, textY_, text_);
    text_.clear();
}

void dibFailNextWindows(int count) {
    failWindows = count;
}
void dibFailNextSections(int count) {
    failSections = count;
}

DibSection* dibCreateSection(int32_t width, int32_t height) {
    // A bad size returns null without using up a planned failure.
    if (width <= 0 || height <= 0) return nullptr;
    if (failSections > 0) {
        --failSections;
        return nullptr;
    }
    return new DibSection(width, height);
}

void dibDeleteSection(DibSection* section) {
    delete section;
}

void dibReset() {
    failWindows = failSections = 0;
}
