// Where a shown picture ends up: the screen of the display stand-ins.
//
// The full-screen and window stand-ins (ddraw.h, dib.h) compose what a
// screen would show - 8-bit pixels and the 256 colours they stand for - and
// hand each finished picture to the installed DisplayScreen. The headless
// screen (the default, used by tests and tools) keeps the last picture and a
// count in memory and can write it as a PNG file; the Qt screen is a window
// of the window layer (platform/ui) that shows it, full screen or at its
// size in the middle of the desktop.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// 0x00RRGGBB per palette entry.
using ScreenColours = std::array<uint32_t, 256>;

// An 8-bit picture as shown: pixels top row first, packed (pitch = width).
struct ScreenPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    ScreenColours colours{};

    uint8_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class DisplayScreen {
  public:
    virtual ~DisplayScreen() = default;
    // A window of the given client size (the whole screen when fullScreen),
    // hidden until showWindow.
    virtual bool openWindow(const std::string& title, int32_t width, int32_t height,
                            bool fullScreen) = 0;
    virtual void showWindow(bool visible) = 0;
    virtual void closeWindow() = 0;
    // Shows the rows of pixels (pitch bytes apart) in the given colours.
    virtual void showPicture(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                             const ScreenColours& colours) = 0;
    // A line of text over the picture last shown, its top-left at (x, y) in
    // picture coordinates; an empty text shows none.
    virtual void showText(int32_t x, int32_t y, const std::string& text) = 0;
};

class HeadlessScreen : public DisplayScreen {
  public:
    bool openWindow(const std::string& title, int32_t width, int32_t height,
                    bool fullScreen) override;
    void showWindow(bool visible) override { visible_ = visible; }
    void closeWindow() override;
    void showPicture(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                     const ScreenColours& colours) override;
    void showText(int32_t x, int32_t y, const std::string& text) override {
        textX_ = x;
        textY_ = y;
        text_ = text;
    }

    // Pictures shown since the window opened, and the last of them.
    int32_t shownCount() const { return shown_; }
    const ScreenPicture& lastPicture() const { return last_; }
    // The last text shown and the picture point of its top-left corner.
    const std::string& lastText() const { return text_; }
    int32_t lastTextX() const { return textX_; }
    int32_t lastTextY() const { return textY_; }
    bool isOpen() const { return open_; }
    bool isVisible() const { return visible_; }
    bool isFullScreen() const { return fullScreen_; }
    const std::string& title() const { return title_; }
    // Fails an openWindow call: the next `count` of them return false.
    void failNextOpens(int count) { failOpens_ = count; }

  private:
    ScreenPicture last_;
    int32_t shown_ = 0;
    bool open_ = false, visible_ = false, fullScreen_ = false;
    int failOpens_ = 0;
    int32_t textX_ = 0, textY_ = 0;
    std::string title_;
    std::string text_;
};

// The installed screen: a HeadlessScreen until another is installed.
DisplayScreen& displayScreen();
// Installs a screen (not owned; null puts the headless one back).
void displaySetScreen(DisplayScreen* screen);
HeadlessScreen& displayHeadlessScreen();

// A screen that shows pictures in a window of the window layer (needs the Qt
// application, uiQtApp()).
std::unique_ptr<DisplayScreen> displayMakeQtScreen();

// An 8-bit picture as the bytes of an RGB PNG file; false when it cannot.
bool displayEncodePng(const ScreenPicture& picture, std::vector<uint8_t>* png);

// Desktop the stand-ins report: its full-screen size and its 256 system
// colours (the static colours at both ends). Tests change the size.
struct DesktopInfo {
    int32_t width = 1024;
    int32_t height = 768;
};
DesktopInfo& displayDesktop();
const ScreenColours& displaySystemColours();
