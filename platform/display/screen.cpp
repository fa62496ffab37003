// The headless screen, the installed-screen switch, PNG output and the
// desktop the stand-ins report; see screen.h.
//
// State: the headless screen, the installed screen and the desktop, in this
// file.
#include "platform/display/screen.h"

#include "platform/ui/palette.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstring>

namespace {
HeadlessScreen headless;
// Null stands for the headless screen, so displayScreen() has a screen to return from the start.
DisplayScreen* installed = nullptr;
DesktopInfo desktop;
} // namespace

bool HeadlessScreen::openWindow(const std::string& title, int32_t, int32_t, bool fullScreen) {
    // A planned failure returns before any state changes, so title, flags and count stay as they
    // were.
    if (failOpens_ > 0) {
        --failOpens_;
        return false;
    }
    open_ = true;
    visible_ = false;
    fullScreen_ = fullScreen;
    title_ = title;
    // Only the count starts again; the last picture and text stay readable until new ones replace
    // them.
    shown_ = 0;
    return true;
}

void HeadlessScreen::closeWindow() {
    open_ = visible_ = false;
}

void HeadlessScreen::showPicture(const uint8_t* pixels, int32_t width, int32_t height,
                                 int32_t pitch, const ScreenColours& colours) {
    last_.width = width;
    last_.height = height;
    last_.colours = colours;
    last_.pixels.resize(static_cast<size_t>(width) * height);
    // Rows are copied one by one to drop the padding, since ScreenPicture::at expects packed rows.
    // With width 640 and pitch 664, row 1 is read from byte 664 and stored at byte 640.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(last_.pixels.data() + static_cast<size_t>(y) * width,
                    pixels + static_cast<size_t>(y) * pitch, static_cast<size_t>(width));
    ++shown_;
}

DisplayScreen& displayScreen() {
    return installed ? *installed : headless;
}
void displaySetScreen(DisplayScreen* screen) {
    // Only the pointer is kept, so the screen must stay alive until another one, or null, is
    // installed.
    installed = screen;
}
HeadlessScreen& displayHeadlessScreen() {
    return headless;
}

bool displayEncodePng(const ScreenPicture& picture, std::vector<uint8_t>* png) {
    if (picture.width <= 0 || picture.height <= 0) return false;
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int32_t y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < picture.width; ++x)
            row[x] = 0xFF000000u | picture.colours[picture.at(x, y)];
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
    // Assigned last, so a failure leaves the caller's bytes untouched.
    png->assign(bytes.begin(), bytes.end());
    return true;
}

DesktopInfo& displayDesktop() {
    return desktop;
}

const ScreenColours& displaySystemColours() {
    // Built once, at the first call, and shared from then on. Entries beyond the end of the system
    // palette stay 0, black.
    static const ScreenColours colours = [] {
        ScreenColours c{};
        sysPalReset();
        const std::vector<QRgb> sys = sysPalColours();
        for (size_t i = 0; i < c.size() && i < sys.size(); ++i) c[i] = sys[i] & 0xFFFFFFu;
        return c;
    }();
    return colours;
}
