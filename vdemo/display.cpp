// The 2D side of the display (see display.h).
#include "vdemo/display.h"

#include "vdemo/driver.h"
#include "vdemo/engine.h"
#include "vdemo/vga.h"

#include <algorithm>
#include <vector>

namespace {

// The rectangle cut to the screen: false when nothing is left.
bool clipToScreen(int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    // The size shrinks before the corner moves to 0, as it needs the old corner: x = -5, w = 20
    // becomes x = 0, w = 15.
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    const int32_t width = engineContext().screenWidth, height = engineContext().screenHeight;
    // A corner beyond the right edge makes the room, and so w, negative; the final test rejects
    // it.
    if (w > width - x) w = width - x;
    if (h > height - y) h = height - y;
    return w > 0 && h > 0;
}

bool cpuModes() {
    return vgaMode(engineContext().currentMode);
}

} // namespace

void BlitBitmap(const Bitmap* source, int32_t sx, int32_t sy, VlibBuffer buffer, int32_t dx, int32_t dy, int32_t w,
                int32_t h, int32_t transparent, int32_t mode) {
    if (!source || !source->pixels) return;
    // The size and the other side's corner must change before this corner is zeroed: sx = -4, dx =
    // 20, w = 40 becomes sx = 0, dx = 24, w = 36.
    if (sx < 0) w += sx, dx -= sx, sx = 0;
    if (sy < 0) h += sy, dy -= sy, sy = 0;
    // This step can only raise sx and sy, so the source corner stays at 0 or more: dx = -10 with w
    // = 40 gives dx = 0, sx = 10, w = 30.
    if (dx < 0) w += dx, sx -= dx, dx = 0;
    if (dy < 0) h += dy, sy -= dy, dy = 0;
    if (w > source->width - sx) w = source->width - sx;
    if (h > source->height - sy) h = source->height - sy;
    // dx and dy are no longer negative here, so clipToScreen can only trim the right and bottom,
    // and the source corner needs no further move.
    if (!clipToScreen(dx, dy, w, h)) return;
    if (cpuModes()) {
        vgaCopy(source, sx, sy, buffer, dx, dy, w, h, transparent);
        return;
    }
    if (source->bits != 16) return;
    // Mode bit 3 doubles every pixel to 2 x 2: the source is cut to half the room.
    const int32_t scale = mode & 8 ? 2 : 1;
    const EngineContext& c = engineContext();
    // The room is divided in source pixels: 5 columns left at scale 2 allow 2 source columns,
    // which fill 4, and the fifth stays untouched.
    w = std::min(w, (c.screenWidth - dx) / scale);
    h = std::min(h, (c.screenHeight - dy) / scale);
    if (w <= 0 || h <= 0) return;
    const int32_t outW = w * scale, outH = h * scale;
    std::vector<uint16_t> rows(size_t(outW) * size_t(outH));
    for (int32_t y = 0; y < outH; ++y)
        for (int32_t x = 0; x < outW; ++x) {
            // At scale 2, output columns 0 and 1 both read source column sx. The bytes are joined
            // one by one, so the row need not be aligned for 16-bit reads.
            const uint8_t* p =
                source->pixels + size_t(sy + y / scale) * size_t(source->stride) + size_t(sx + x / scale) * 2;
            rows[size_t(y) * size_t(outW) + size_t(x)] = static_cast<uint16_t>(p[0] | p[1] << 8);
        }
    currentDriver().copyRect(buffer, dx, dy, outW, outH, rows.data(), outW, transparent);
}

void FadeIn() {
    if (cpuModes()) vgaFadeIn();
    else currentDriver().fadeIn();
}

void FadeOut() {
    if (cpuModes()) vgaFadeOut();
    else currentDriver().fadeOut();
}

void LetteringBlend(int32_t request, uint32_t value) {
    vlibSetBlend(request == 1 ? value : 0xFFFFFF);
}

void FillRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t value) {
    // Cutting first lets a rectangle larger than the screen count as the whole screen in the test
    // for clearBuffer below.
    if (!clipToScreen(x, y, w, h)) return;
    const EngineContext& c = engineContext();
    // The translucent test must precede the whole-screen one, or darkening the full back buffer
    // would clear it instead.
    if (cpuModes()) vgaFill(buffer, x, y, w, h, value);
    else if (value > 256) currentDriver().translucentFill(buffer, x, y, w, h, value);
    else if (buffer == kVlibBack && w == c.screenWidth && h == c.screenHeight) currentDriver().clearBuffer(value);
    else currentDriver().fillRect(buffer, x, y, w, h, value);
}

void MirrorRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h) {
    // The cut also sets the mirror's axis: x = -2, w = 6 swaps columns 0 to 3 among themselves.
    if (!clipToScreen(x, y, w, h)) return;
    if (cpuModes()) vgaMirror(buffer, x, y, w, h);
    else currentDriver().mirrorRect(buffer, x, y, w, h);
}

void PresentRuns(const int32_t* runs, int32_t count) {
    if (!runs || count <= 0) return;
    if (cpuModes()) vgaCopyRuns(runs, count);
    else currentDriver().copyRuns(runs, count);
}

void PresentRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (cpuModes() && clipToScreen(x, y, w, h)) vgaPresent(x, y, w, h);
}
