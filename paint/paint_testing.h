// Helpers of the paint tests: the application, a click on a widget, a
// fresh folder that goes with the test, files written and read back whole,
// and a program palette.
#pragma once

#include "paint/sheet.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// The application lives to the end of the process: destroyed among the
// static objects it would outlive Qt's own.
inline QApplication& paintTestApp() {
    static int argc = 1;
    static char name[] = "paint_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

struct PaintTempDir {
    std::filesystem::path path;
    PaintTempDir() {
        char name[] = "/tmp/painttestXXXXXX";
        if (::mkdtemp(name)) path = name;
    }
    ~PaintTempDir() { std::filesystem::remove_all(path); }
    PaintTempDir(const PaintTempDir&) = delete;
    PaintTempDir& operator=(const PaintTempDir&) = delete;
};

inline std::vector<uint8_t> paintBytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void paintWriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A program palette of distinct colours for the tests (the data's palette is
// the generator's): 30 ramps of five shades dark to light over the colour
// wheel, 50 white, greys elsewhere, through sheetPalette as the program's.
inline std::array<uint32_t, 256> paintTestPalette() {
    std::array<uint8_t, 768> game{};
    const auto set = [&](int i, int r, int g, int b) {
        game[size_t(3 * i)] = uint8_t(std::clamp(r, 0, 63));
        game[size_t(3 * i + 1)] = uint8_t(std::clamp(g, 0, 63));
        game[size_t(3 * i + 2)] = uint8_t(std::clamp(b, 0, 63));
    };
    for (int i = 1; i < 256; ++i) set(i, i / 4, i / 4, i / 4 + 2);
    for (int k = kFirstPaintable; k <= kLastPaintable; ++k) {
        if (k == kLoneColour) continue;
        const int base = rampBase(k), ramp = base < kLoneColour ? (base - 25) / 5 : (base - 51) / 5 + 5;
        const int level = 30 + 8 * (k - base), h = ramp * 12; // 0-359
        const int f = (h % 60) * level / 60;
        const int rgb[6][3] = {{level, f, 0},         {level - f, level, 0}, {0, level, f},
                               {0, level - f, level}, {f, 0, level},         {level, 0, level - f}};
        const int* c = rgb[h / 60];
        set(k, c[0], c[1], c[2]);
    }
    set(kLoneColour, 63, 63, 63);
    return sheetPalette(game.data());
}

// A left click in the widget's middle.
inline void paintClick(QWidget* w) {
    if (!w) {
        ADD_FAILURE() << "no widget to click";
        return;
    }
    const QPointF p(w->width() / 2, w->height() / 2);
    QMouseEvent down(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, p, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
}
