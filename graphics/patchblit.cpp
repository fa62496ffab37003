// Patchmap blits. A patchmap's data is a list of 4-byte runs {row, x0, x1,
// colour} in non-decreasing row order; rows run from 256 - R to R - 1, R
// being the row limit. Code c lies (c - 128) x percent / 100 pixels from the
// anchor; offsets come from patchmapScaleTable at percent >> k, times 2^k,
// where k = 0, 1, 2 for the three scale ranges.
//
// Vertically an error term steps through the source rows: each source row is
// drawn on about percent / 100 screen rows, sampled at the middle of each
// step. Horizontally every run end is placed on its own through the table,
// so no error adds up along a row. Ends are clipped through the span clamp
// tables of the view window.
#include "graphics/patchblit.h"

#include "graphics/display.h"
#include "graphics/dlrender.h"
#include "graphics/viewport.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

struct Blit {
    int32_t k;    // scale range: 0, 1, 2
    bool mirrored;
    bool shortRuns; // family A at the smallest range stops one pixel early
    bool throughMap;
    const std::array<int8_t, 256>* row; // the scale table row of percent >> k
};

int32_t offset(const Blit& b, uint8_t code) {
    const int32_t o = static_cast<int32_t>((*b.row)[code]) * (1 << b.k);
    return b.mirrored ? -o : o;
}

int32_t clampLeft(int32_t x) {
    const int32_t w = gfxDisplay().width;
    return spanClampLeft(std::clamp(x, -1024, w + 1023));
}
int32_t clampRight(int32_t x) {
    const int32_t w = gfxDisplay().width;
    return spanClampRight(std::clamp(x, -1024, w + 1023));
}

void drawRuns(const Blit& b, const uint8_t* entry, const uint8_t* end, int32_t x, int32_t y) {
    const DisplayGeometry& g = gfxDisplay();
    uint8_t* row = g.framePixels + static_cast<std::ptrdiff_t>(y) * g.stride;
    for (; entry < end; entry += 4) {
        const int32_t a = x + offset(b, entry[1]), c = x + offset(b, entry[2]);
        const int32_t left = clampLeft(b.mirrored ? c : a);
        int32_t right = clampRight(b.mirrored ? a : c);
        if (right - left < 0) continue;
        if (!b.shortRuns) ++right;
        if (right <= left) continue;
        const uint8_t colour = b.throughMap ? dlColourMap(entry[3]) : entry[3];
        std::memset(row + left, colour, static_cast<size_t>(right - left));
    }
}

} // namespace

void gfxDrawPatchmap(char family, int routine, int32_t x, int32_t y, const Patchmap& patchmap,
                     int32_t percent) {
    if (routine < 1 || routine > 6 || percent < 0 || percent > 400) return;
    const DisplayGeometry& g = gfxDisplay();
    if (!g.framePixels) return;
    const int32_t slot = routine - 1;
    Blit b;
    b.k = slot % 3;
    b.mirrored = slot >= 3;
    b.shortRuns = family == 'A' && slot == 0;
    b.throughMap = family == 'A';
    b.row = &patchmapScaleTable[static_cast<size_t>(std::min(percent >> b.k, 100))];

    const ViewWindow& w = viewWindow();
    const int32_t top = std::max(w.top, 0), bottom = std::min(w.bottom, g.height - 1);
    const int32_t limit = patchmap.b3;
    y -= static_cast<int32_t>((*b.row)[static_cast<uint8_t>(limit)]) * (1 << b.k);
    if (y > bottom) return;

    // Runs by row: [entry, rowEnd) holds the runs of source row r.
    const uint8_t* entry = patchmap.data.data();
    const uint8_t* const end = entry + std::max(patchmap.dataLength(), 0) / 4 * 4;
    int32_t e = 100 - (percent >> 1);
    int32_t r = 256 - limit;
    const auto rowEnd = [&](const uint8_t* p) {
        while (p < end && p[0] <= r) p += 4;
        return p;
    };
    const auto rowStart = [&](const uint8_t* p) {
        while (p < end && p[0] < r) p += 4;
        return p;
    };

    // Source rows above the window.
    while (y < top && r < limit) {
        e -= percent;
        bool visible = false;
        while (e < 0) {
            e += 100;
            if (++y > bottom) return;
            // The middle range starts drawing with the row that reaches the window.
            if (b.k == 1 && y >= top) {
                visible = true;
                break;
            }
        }
        if (visible) break;
        entry = rowEnd(entry);
        ++r;
    }

    while (r < limit) {
        e -= percent;
        entry = rowStart(entry);
        const uint8_t* next = rowEnd(entry);
        while (e < 0) {
            drawRuns(b, entry, next, x, y);
            if (++y > bottom) return;
            e += 100;
        }
        entry = next;
        ++r;
    }
}
