// The window display stand-in: a race window whose client area shows 8-bit
// device-independent pictures drawn into it at a position, at their size or
// stretched, in the colours of the window's palette.
//
// The client area is a picture of its own (what the window shows); each
// draw composes into it and hands it to the screen (displayScreen()). Text
// drawn with textOut goes to the screen with the next update only (the
// picture is drawn anew each time, and the stand-in has no font of its
// own), and an invalidated rectangle is erased to colour 0. A DibSection is a
// top-down 8-bit frame whose pixels the renderer draws into directly.
//
// dibFailNext makes the next window or section creations fail, for tests.
//
// Main thread only.
#pragma once

#include "platform/display/screen.h"

#include <cstdint>
#include <string>
#include <vector>

class DibSection {
  public:
    DibSection(int32_t width, int32_t height);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Top row first, width bytes to the row.
    uint8_t* bits() { return bits_.data(); }
    const uint8_t* bits() const { return bits_.data(); }

  private:
    int32_t width_, height_;
    std::vector<uint8_t> bits_;
};

class DibWindow {
  public:
    DibWindow() = default;
    ~DibWindow();
    DibWindow(const DibWindow&) = delete;
    DibWindow& operator=(const DibWindow&) = delete;

    // Opens the window with the given client size; false when it cannot.
    bool create(const std::string& title, int32_t clientWidth, int32_t clientHeight);
    void destroy();
    bool exists() const { return open_; }
    void show(bool visible);

    int32_t clientWidth() const { return client_.width; }
    int32_t clientHeight() const { return client_.height; }
    void setColours(const ScreenColours& colours);
    const ScreenColours& colours() const { return client_.colours; }

    // Draws the section with its top-left at (x, y), each pixel scale x
    // scale; the parts outside the client area are cut off. False when no
    // window exists or scale is not 1 or 2.
    bool drawSection(const DibSection& section, int32_t x, int32_t y, int32_t scale);
    void textOut(int32_t x, int32_t y, const std::string& text);
    void invalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Hands the client area to the screen.
    void update();

    const ScreenPicture& client() const { return client_; }

  private:
    ScreenPicture client_;
    std::string text_;
    int32_t textX_ = 0, textY_ = 0;
    bool open_ = false;
};

// Makes the next `count` DibWindow::create (or DibSection allocations through
// dibCreateSection) fail.
void dibFailNextWindows(int count);
void dibFailNextSections(int count);
// A new section, or null when it cannot be made.
DibSection* dibCreateSection(int32_t width, int32_t height);
void dibDeleteSection(DibSection* section);
void dibReset();
