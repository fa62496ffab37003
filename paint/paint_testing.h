// Helpers of the paint tests: the application, a fresh folder that goes
// with the test, and files written and read back whole.
#pragma once

#include <QApplication>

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
