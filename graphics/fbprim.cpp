// Frame-buffer primitives. The frame is the display's (display.h); rows are
// always addressed through the stride, so a surface whose pitch is wider than
// the picture is handled like a packed one.
#include "graphics/fbprim.h"

#include "graphics/display.h"
#include "graphics/flatpoly.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Only the pointer is kept and each copy reads through it again, so the picture must outlive its
// use here or be replaced first.
const ImageBuffer* backdrop = nullptr;
int32_t backdropTop = 0;

uint8_t* frameRow(int32_t y) {
    const DisplayGeometry& g = gfxDisplay();
    // Does no checks: callers test framePixels and keep y within the height. Widening y first
    // keeps the product out of 32-bit arithmetic.
    return g.framePixels + static_cast<std::ptrdiff_t>(y) * g.stride;
}

} // namespace

void gfxClearScreen() {
    const DisplayGeometry& g = gfxDisplay();
    if (!g.framePixels) return;
    for (int32_t y = 0; y < g.height; ++y)
        std::memset(frameRow(y), polyColour & 0xFF, static_cast<size_t>(g.width));
}

void gfxFillRect(GfxRect& rect, uint8_t colour) {
    const DisplayGeometry& g = gfxDisplay();
    // Clamping comes before the frame test, so the caller's rectangle is changed even when nothing
    // is drawn.
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, g.stride);
    rect.bottom = std::min(rect.bottom, g.height);
    // A negative width would become a huge size_t in memset; an empty height just skips the loop.
    if (!g.framePixels || rect.left >= rect.right) return;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        std::memset(frameRow(y) + rect.left, colour, static_cast<size_t>(rect.right - rect.left));
}

void gfxSetBackdrop(const ImageBuffer* picture, int32_t topRow) {
    backdrop = picture;
    backdropTop = topRow;
}

void gfxCopyBackdropRect(const GfxRect& rect) {
    const DisplayGeometry& g = gfxDisplay();
    if (!g.framePixels || !backdrop || !backdrop->pixels) return;
    if (rect.top < 0 || rect.top >= rect.bottom || rect.bottom > g.height || rect.left < 0 ||
        rect.left >= rect.right || rect.right > g.stride)
        return;
    // The part of the rectangle that the backdrop covers.
    const int32_t top = std::max(rect.top, backdropTop);
    // The sum is 64-bit so that a large backdropTop cannot overflow it. With rect rows 150 to 200,
    // backdropTop 160 and height 30, rows 160 to 189 are copied, starting from picture row 0.
    const int32_t bottom = std::min<int64_t>(rect.bottom, int64_t(backdropTop) + backdrop->height);
    const int32_t right = std::min(rect.right, backdrop->width);
    if (rect.left >= right) return;
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* from = backdrop->pixels +
                              static_cast<std::ptrdiff_t>(y - backdropTop) * backdrop->stride +
                              rect.left;
        std::memcpy(frameRow(y) + rect.left, from, static_cast<size_t>(right - rect.left));
    }
}
