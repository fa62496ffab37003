// The pictures of the front end's controls (frontend/art.h): the compass
// ring behind the knob, the replay slider's thumb and the flag picture
// behind the result tables (pale, for black text) and the season standings
// (dark, for white text). The control pictures use only the screen's
// static colours, so that they look the same whatever palette is realised;
// colour 0 is their transparent key.
#include "tools/mkdata/mkdata.h"

#include "frontend/art.h"
#include "graphics/pcx.h"
#include "support/outfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The control pictures' colours.
enum : uint8_t { kKey = 0, kBlack = 1, kShadow = 2, kFace = 3, kWhite = 4, kRed = 5 };

struct Picture {
    int32_t w, h;
    std::vector<uint8_t> px;
    Picture(int32_t width, int32_t height) : w(width), h(height), px(size_t(width) * size_t(height), kKey) {}
    void set(int32_t x, int32_t y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    void line(int32_t x, int32_t y, int32_t x1, int32_t y1, uint8_t c) {
        for (int32_t i = x; i <= x1; ++i)
            for (int32_t j = y; j <= y1; ++j) set(i, j, c);
    }
};

std::array<uint8_t, 768> controlPalette() {
    std::array<uint8_t, 768> p{};
    const uint8_t rgb[][3] = {{0, 0, 0}, {0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}, {128, 0, 0}};
    for (size_t i = 0; i < std::size(rgb); ++i)
        for (size_t k = 0; k < 3; ++k) p[3 * i + k] = uint8_t(rgb[i][k] >> 2);
    return p;
}

// Twelve marks round a circle, the four quarters long, north red; each
// mark is a short bar with a highlight, as if cut into the dialog's face.
Picture knobRing() {
    constexpr int32_t kSize = 84, kInner = 28, kShort = 33, kLong = 38;
    Picture p(kSize, kSize);
    const double c = (kSize - 1) / 2.0;
    for (int32_t mark = 0; mark < 12; ++mark) {
        const double a = mark * 30 / 57.29;
        const int32_t outer = mark % 3 == 0 ? kLong : kShort;
        for (double r = kInner; r <= outer; r += 0.25) {
            const int32_t x = int32_t(std::lround(c + std::sin(a) * r));
            const int32_t y = int32_t(std::lround(c - std::cos(a) * r));
            const uint8_t ink = mark == 0 ? kRed : kBlack;
            p.set(x, y, ink);
            if (mark % 3 == 0) p.set(x + 1, y, ink);
            if (p.px[size_t(y + 1) * size_t(kSize) + size_t(x + 1)] == kKey) p.set(x + 1, y + 1, kWhite);
        }
    }
    return p;
}

// A raised grey grip with a dark groove across its middle.
Picture replayThumb() {
    Picture p(22, 11);
    p.line(0, 0, 21, 10, kFace);
    p.line(0, 0, 20, 0, kWhite);
    p.line(0, 0, 0, 9, kWhite);
    p.line(1, 10, 21, 10, kBlack);
    p.line(21, 0, 21, 10, kBlack);
    p.line(1, 9, 20, 9, kShadow);
    p.line(20, 1, 20, 9, kShadow);
    p.line(3, 4, 18, 4, kShadow);
    p.line(3, 5, 18, 5, kWhite);
    return p;
}

// A waving chequered flag in 32 shades, colours 16-47 from dark to light.
std::vector<uint8_t> flagPixels(int32_t w, int32_t h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const double u = x + 7 * std::sin(y / 23.0), v = y + 9 * std::sin(x / 41.0);
            const bool dark = ((int32_t(std::floor(u / 24)) + int32_t(std::floor(v / 24))) & 1) != 0;
            const double light = 0.9 + 0.1 * std::sin((x + 2 * y) / 47.0);
            const double grey = (dark ? 206 : 252) * light;
            px[size_t(y) * size_t(w) + size_t(x)] = uint8_t(16 + std::clamp(int32_t((grey - 160) * 31 / 95), 0, 31));
        }
    }
    return px;
}

// The flag's 32 shades from the darkest grey to the lightest.
std::array<uint8_t, 768> flagPalette(int32_t darkest, int32_t lightest) {
    std::array<uint8_t, 768> p{};
    for (int32_t i = 0; i < 32; ++i) {
        const uint8_t g = uint8_t((darkest + i * (lightest - darkest) / 31) >> 2);
        p[size_t(3 * (16 + i))] = g;
        p[size_t(3 * (16 + i) + 1)] = g;
        p[size_t(3 * (16 + i) + 2)] = uint8_t(std::min(63, g + 1)); // a touch of blue
    }
    return p;
}

// Writes the picture as the home tree's file name (backslashes between
// folders) below root.
bool writePcx(const fs::path& root, std::string name, const std::vector<uint8_t>& px, int32_t w, int32_t h,
              const std::array<uint8_t, 768>& palette, std::FILE* err) {
    for (char& c : name)
        if (c == '\\') c = '/';
    const fs::path path = root / name;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string why;
    if (outFileSave(path.string(), pcxEncode(px.data(), w, h, w, palette.data()), &why)) return true;
    std::fprintf(err, "mkdata: %s: %s\n", path.c_str(), why.c_str());
    return false;
}

} // namespace

int mkdataFrontendArt(const MkdataPaths& paths, std::FILE* err) {
    const fs::path root(paths.home);
    constexpr int32_t kFlagW = 480, kFlagH = 300;
    const Picture knob = knobRing(), thumb = replayThumb();
    const bool ok = writePcx(root, kKnobPicture, knob.px, knob.w, knob.h, controlPalette(), err) &&
                    writePcx(root, kReplayThumbPicture, thumb.px, thumb.w, thumb.h, controlPalette(), err) &&
                    writePcx(root, kResultBackdropPicture, flagPixels(kFlagW, kFlagH), kFlagW, kFlagH,
                             flagPalette(160, 255), err) &&
                    writePcx(root, kStandingsBackdropPicture, flagPixels(kFlagW, kFlagH), kFlagW, kFlagH,
                             flagPalette(20, 96), err);
    return ok ? 0 : 1;
}
