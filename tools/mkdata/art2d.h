// The generated 2D art: the five fonts in both resolutions (rendered from the
// DejaVu faces through Qt), the background rolls, the stamp rolls, the
// circuits' pictures and the graphics-options preview art (see art2d.cpp).
#pragma once

#include "tools/mkdata/mkdata.h"

#include "graphics/assetfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// A sprite of w x h pixels, row after row; pixels of value 0 are
// transparent, repeats become fill runs and the rest literal runs.
PackedSprite artSprite(int32_t w, int32_t h, const std::vector<uint8_t>& pixels);

// An 8-bit drawing surface; 0 is transparent in sprites.
struct Canvas {
    int32_t w, h;
    std::vector<uint8_t> px;
    Canvas(int32_t width, int32_t height, uint8_t fill = 0)
        : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    void set(int32_t x, int32_t y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    void rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c) { // inclusive
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) set(x, y, c);
    }
    void frame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t t, uint8_t c) {
        rect(x0, y0, x1, y0 + t - 1, c);
        rect(x0, y1 - t + 1, x1, y1, c);
        rect(x0, y0, x0 + t - 1, y1, c);
        rect(x1 - t + 1, y0, x1, y1, c);
    }
    void line(double x0, double y0, double x1, double y1, int32_t t, uint8_t c) {
        const int32_t n = int32_t(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
        for (int32_t i = 0; i <= n; ++i) {
            const double x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * i / n;
            rect(int32_t(std::lround(x)) - t / 2, int32_t(std::lround(y)) - t / 2,
                 int32_t(std::lround(x)) + (t - 1) / 2, int32_t(std::lround(y)) + (t - 1) / 2, c);
        }
    }
    void disc(double cx, double cy, double r, uint8_t c) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r)
                    set(x, y, c);
    }
    PackedSprite sprite() const;
};

// Writes the file, making its folders; false after reporting on err.
bool artWriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::FILE* err);

// Font f (0-4) as a roll of 103 glyphs for the characters 32-134, each as
// high as the resolution's line height and as wide as its advance (at least
// its ink); ink is pixel value 48, its shadow 49.
SpriteRoll artFontRoll(int32_t font, bool high);

// "bg.rol": sprite 0 the full-screen background picture, sprite 1 its
// overlay (a frame around the screen).
SpriteRoll artBackgroundRoll(bool high);
// The stamps, at scale 1 or 2: 0 fuel gauge, 1-4 shock gauges, 5-6 camber
// gauge parts, 7-35 camber gauge positions, 36-60 steering-lock positions.
constexpr int32_t kStampCount = 61;
SpriteRoll artStampRoll(int32_t scale);
// The race stamps of either resolution (presentation/stamps.h): the stamps
// above at the resolution's scale, the link indicator, and the five flags
// of the cockpit roll's flag light, 16 frames each.
SpriteRoll artRaceStampRoll(bool high);
// Frame k (0-15) of the waving flag of that kind (0 green, 1 yellow, 2
// white, 3 black, 4 chequered), as the cockpit roll holds it.
PackedSprite artFlagFrame(bool high, int32_t kind, int32_t k);

// The cockpit roll (203 entries, docs/art.md), the dashboard picture and the
// mirror cars (20 distance bands x 32 directions) of either resolution.
SpriteRoll artCockpitRoll(bool high);
PackedSprite artDashboardPicture(bool high);
SpriteRoll artMirrorCarRoll(bool high);
// Writes them as ROL/CPIT.ROL, DASH.STP, CARS.ROL and their 640x480 twins
// HCPIT.ROL, HDASH.STP, HCARS.ROL. 0, or 1 after reporting on err.
int mkdataCockpitArt(const MkdataPaths& paths, std::FILE* err);

// The pit board's roll of either resolution: sprite 0 the change mark.
SpriteRoll artPitBoardRoll(bool high);
// Writes it as ROL/PITBRD.ROL and HPITBRD.ROL. 0, or 1 after reporting on err.
int mkdataPitBoardArt(const MkdataPaths& paths, std::FILE* err);

// The outline of a circuit's lap ("LDIAGRAM.STP" of its folder).
struct TrackGeometry;
PackedSprite artTrackDiagram(const TrackGeometry& geometry);

// Writes ROL/ (fonts, stamps), bg.rol and hbg.rol, every circuit's
// "sunny.pcx", "MTSHOTC.PCX" and "LDIAGRAM.STP", and OBJS/ (the preview picture, its
// overlay sprites and a patchmap). 0, or 1 after reporting on err.
int mkdataArt2d(const MkdataPaths& paths, std::FILE* err);
