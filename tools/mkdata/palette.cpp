// The race palette. Ranges (besides the art ranges of docs/art.md, which fill
// the track colours 51-175; the rate text's colour 158 is one of them):
//   0 black, 1-9 dark system colours, 246-255 light ones, 255 white;
//   10-12 dark greys, 13-24 twelve greys, 25-50 interface colours;
//   176-245 cockpit colours: metal greys, dial reds, blues and ambers.
#include "tools/mkdata/palette.h"

#include "tools/mkdata/art.h"

#include <algorithm>

namespace {

struct Rgb {
    int r, g, b;
};

class Builder {
  public:
    void set(int i, Rgb c) {
        p_[size_t(3 * i)] = uint8_t(std::clamp(c.r, 0, 63));
        p_[size_t(3 * i + 1)] = uint8_t(std::clamp(c.g, 0, 63));
        p_[size_t(3 * i + 2)] = uint8_t(std::clamp(c.b, 0, 63));
    }
    // n entries from first, from colour a to colour b.
    void ramp(int first, int n, Rgb a, Rgb b) {
        for (int i = 0; i < n; ++i) {
            const int d = std::max(n - 1, 1);
            set(first + i, {a.r + (b.r - a.r) * i / d, a.g + (b.g - a.g) * i / d,
                            a.b + (b.b - a.b) * i / d});
        }
    }
    void art() { artFillPalette(p_); }
    RacePalette done() const { return p_; }

  private:
    RacePalette p_{};
};

RacePalette build() {
    Builder b;
    // Static colours at both ends, the desktop's usual ones.
    const Rgb low[10] = {{0, 0, 0},   {32, 0, 0},  {0, 32, 0},  {32, 32, 0},  {0, 0, 32},
                         {32, 0, 32}, {0, 32, 32}, {48, 48, 48}, {48, 55, 48}, {41, 50, 60}};
    const Rgb high[10] = {{63, 62, 60}, {40, 40, 41}, {32, 32, 32}, {63, 0, 0},  {0, 63, 0},
                          {63, 63, 0},  {0, 0, 63},   {63, 0, 63},  {0, 63, 63}, {63, 63, 63}};
    for (int i = 0; i < 10; ++i) {
        b.set(i, low[i]);
        b.set(246 + i, high[i]);
    }
    b.ramp(10, 3, {4, 4, 4}, {8, 8, 8});
    b.ramp(PAL_GREY_FIRST, 12, {0, 0, 0}, {63, 63, 63});
    b.ramp(25, 5, {20, 10, 4}, {40, 24, 10});
    b.set(PAL_UI_RED, {58, 6, 4});
    b.set(PAL_UI_GREEN, {8, 52, 10});
    b.set(PAL_UI_BLUE, {8, 16, 58});
    b.set(PAL_UI_WHITE, {62, 62, 62});
    b.set(PAL_UI_ORANGE, {63, 38, 4});
    b.set(PAL_TEXT, {63, 58, 16});
    b.set(PAL_SHADOW, {6, 4, 2});
    b.ramp(37, 3, {16, 28, 50}, {40, 50, 63});
    b.ramp(PAL_PANEL, 8, {6, 8, 14}, {34, 38, 48});
    b.ramp(48, 3, {50, 20, 20}, {20, 50, 20});
    // Track colours: the art's.
    b.art();
    // Cockpit colours.
    b.ramp(PAL_METAL, 16, {4, 4, 5}, {50, 50, 52});
    b.ramp(PAL_DIAL_RED, 16, {12, 0, 0}, {63, 20, 16});
    b.ramp(PAL_DIAL_BLUE, 16, {0, 2, 12}, {24, 40, 63});
    b.ramp(PAL_DIAL_AMBER, 16, {16, 8, 0}, {63, 54, 16});
    b.ramp(240, 6, {30, 20, 14}, {60, 48, 40});
    return b.done();
}

} // namespace

const RacePalette& mkdataRacePalette() {
    static const RacePalette palette = build();
    return palette;
}
