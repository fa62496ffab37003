// Colour matching and remap tables. The measures of an entry: brightness V =
// max(r, g, b), chroma C = max - min and the hue of palHue.
#include "graphics/remap.h"

#include "graphics/display.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

// Starts as the identity, so translating through it before a palette build changes no pixel.
RemapTable remapGreyTable = [] {
    RemapTable t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return t;
}();
RemapTable remapShadeTable = remapGreyTable;

namespace {

void setIdentity(RemapTable& table) {
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
}

struct Measures {
    int32_t v, c;
    int16_t h;
};

Measures measure(const uint8_t* rgb) {
    const int32_t r = rgb[0], g = rgb[1], b = rgb[2];
    const int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
    return {hi, hi - lo, palHue(r, g, b)};
}

} // namespace

int16_t palHue(int32_t r, int32_t g, int32_t b) {
    const int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    // A grey has no hue and would divide by zero below. Full magenta also comes out as 320, so the
    // value alone does not identify a grey.
    if (d == 0) return 320;
    int32_t h;
    if (hi == r)
        h = (g - b) * 64 / d;
    else if (hi == g)
        h = (b - r) * 64 / d + 128;
    else
        h = (r - g) * 64 / d + 256;
    // Reds that lean to blue come out negative: (255, 0, 128) gives -128 * 64 / 255 = -32, which
    // wraps to 352.
    if (h < 0) h += 384;
    if (h >= 384) h -= 384;
    return static_cast<int16_t>(h);
}

int16_t palHueDistance(int16_t h1, int16_t h2) {
    const int32_t a = std::min(h1, h2), b = std::max(h1, h2);
    // For 10 and 370 the direct way is 360 and the way through 0 is 24, so 24 is returned.
    return static_cast<int16_t>(std::min(b - a, a + 384 - b));
}

void palBuildGreyRemap(RemapTable& table, const uint8_t* palette, int32_t first, int32_t count,
                       int32_t targetFirst, int32_t targetCount) {
    setIdentity(table);
    targetFirst = std::clamp(targetFirst, 0, 255);
    // Keeps the targets within both level[] and the palette: from target 250 at most 6 remain.
    targetCount = std::clamp(targetCount, 0, std::min(64, 256 - targetFirst));
    if (targetCount == 0) return;
    int32_t level[64];
    for (int32_t j = 0; j < targetCount; ++j)
        level[j] = measure(palette + 3 * (targetFirst + j)).v;
    first = std::clamp(first, 0, 256);
    const int32_t last = std::min(first + std::max(count, 0), 256);
    int32_t chosen = 0;
    for (int32_t i = first; i < last; ++i) {
        const int32_t v = measure(palette + 3 * i).v;
        int32_t best = 255;
        for (int32_t j = 0; j < targetCount && best != 0; ++j) {
            // The strict comparison below keeps the first target on a tie, and an exact match ends
            // the search.
            const int32_t diff = std::abs(v - level[j]);
            if (diff < best) {
                best = diff;
                chosen = j;
            }
        }
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(targetFirst + chosen);
    }
}

void palBuildShadeRemap(RemapTable& table, const uint8_t* palette, int32_t first, int32_t count,
                        int32_t percent) {
    setIdentity(table);
    // All 256 entries are measured, since a candidate may lie outside the range being remapped.
    Measures m[256];
    int32_t weight[256], wanted[256];
    for (int i = 0; i < 256; ++i) {
        m[i] = measure(palette + 3 * i);
        // Hue counts for nothing on greys and little on dull colours; from chroma 22 on the weight
        // stays at 480.
        weight[i] = std::min(m[i].c * m[i].c, 480);
        wanted[i] = (m[i].v * percent + 50) / 100;
    }
    first = std::clamp(first, 0, 256);
    const int32_t last = std::min(first + std::max(count, 0), 256);
    for (int32_t i = first; i < last; ++i) {
        const Measures& e = m[i];
        // A candidate may gain or lose about half the entry's chroma: for C 40 that is 20 either
        // way. Near-greys may gain none, yet may always lose up to 8.
        const int32_t moreSaturated = e.c < 7 ? 0 : (e.c * 128 + 128) >> 8;
        const int32_t lessSaturated = std::max(8, (e.c * 128 + 128) >> 8);
        int64_t bestCost = -1;
        for (int32_t j = 10; j <= 245; ++j) {
            const Measures& c = m[j];
            // The brightness window is centred on the wanted value and ends below the entry's own:
            // V 60 with 49 wanted admits 38 to 59. The entry itself can therefore never be chosen.
            if (c.v >= e.v || c.v < 2 * wanted[i] - e.v || c.c > e.c + moreSaturated ||
                e.c - c.c > lessSaturated)
                continue;
            const int64_t hue = int64_t(palHueDistance(e.h, c.h)) * weight[i];
            // At full weight this allows a hue distance of at most 8.
            if (hue > 3840) continue;
            // One step of brightness costs as much as two hue steps at full weight. On equal cost
            // the lower index stays.
            const int64_t cost = hue + int64_t(std::abs(wanted[i] - c.v)) * 960;
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                table[static_cast<size_t>(i)] = static_cast<uint8_t>(j);
            }
        }
    }
}

void gfxRemapRun(const RemapTable& table, uint8_t* pixels, int32_t n) {
    for (int32_t i = 0; i < n; ++i) pixels[i] = table[pixels[i]];
}

void gfxRemapRect(const GfxRect& rect, const RemapTable& table) {
    const DisplayGeometry& g = gfxDisplay();
    if (!g.framePixels) return;
    const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int32_t right = std::min(rect.right, g.width), bottom = std::min(rect.bottom, g.height);
    // gfxRemapRun needs a positive width to do anything; an empty height simply ends the loop
    // below. Right and bottom are exclusive.
    if (left >= right) return;
    for (int32_t y = top; y < bottom; ++y)
        gfxRemapRun(table, g.framePixels + static_cast<std::ptrdiff_t>(y) * g.stride + left,
                    right - left);
}
