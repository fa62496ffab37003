// Helpers of the paint tests: the application, a click on a widget, a
// fresh folder that goes with the test, and files written and read back whole.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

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

// The application lives to the end of the process: destroyed among the
// static objects it would outlive Qt's own.
inline QApplication& paintTestApp() {
    static int argc = 1;
    static char name[] = "paint_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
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
