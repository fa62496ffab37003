// Clipped 8-bit rectangle operations (see blit.h).
#include "paint/blit.h"

#include <algorithm>
#include <cstring>

namespace {

bool usable(const BlitBuffer& b) { return b.pixels && b.width >= 1 && b.height >= 1; }

// Clips r against src and the window at (dx, dy) against dst. After it the
// rectangle's columns [c0, c1) and rows [r0, r1) are to be processed.
struct Span {
    int32_t x, y, dx, dy, c0, c1, r0, r1;
};
bool clip(BlitRect r, int32_t srcW, int32_t srcH, int32_t dx, int32_t dy, int32_t dstW, int32_t dstH,
          Span& s) {
    // Columns cut off on the left move the destination right by as many: x = -1, w = 3, dx = 0
    // becomes x = 0, w = 2, dx = 1.
    if (r.x < 0) r.w += r.x, dx -= r.x, r.x = 0;
    // Summed in 64 bits, so a large width cannot overflow before it is cut.
    if (int64_t(r.x) + r.w > srcW) r.w = srcW - r.x;
    if (r.y < 0) r.h += r.y, dy -= r.y, r.y = 0;
    if (int64_t(r.y) + r.h > srcH) r.h = srcH - r.y;
    if (r.w <= 0 || r.h <= 0) return false;
    s = {r.x, r.y, dx, dy, 0, r.w, 0, r.h};
    // c0 and c1 count from the rectangle's left edge, not from either buffer's. With w = 6, dx =
    // -4 and a destination 5 wide, c0 = 4 and c1 = min(6, 9) = 6, so source columns 4 and 5 land
    // on columns 0 and 1.
    s.c0 = std::max<int32_t>(0, -dx);
    s.c1 = int32_t(std::min<int64_t>(r.w, int64_t(dstW) - dx));
    s.r0 = std::max<int32_t>(0, -dy);
    s.r1 = int32_t(std::min<int64_t>(r.h, int64_t(dstH) - dy));
    return s.c0 < s.c1 && s.r0 < s.r1;
}

} // namespace

void blitClear(BlitBuffer b, BlitRect r) {
    Span s;
    // The rectangle is its own destination, so both clips cut the same edges and one offset serves
    // for the clear.
    if (!usable(b) || !clip(r, b.width, b.height, r.x, r.y, b.width, b.height, s)) return;
    for (int32_t row = s.r0; row < s.r1; ++row)
        std::memset(b.pixels + size_t(s.y + row) * size_t(b.width) + size_t(s.x + s.c0), 0,
                    size_t(s.c1 - s.c0));
}

void blitApply(BlitOp op, BlitBuffer src, BlitRect r, BlitBuffer dst, int32_t dx, int32_t dy, BlitBuffer third) {
    Span s;
    if (!usable(src) || !usable(dst) || !clip(r, src.width, src.height, dx, dy, dst.width, dst.height, s))
        return;
    // The third buffer is written at the destination's offset, so the sizes must match; a mismatch
    // returns before any pixel changes.
    if (op == BlitOp::overlay && (!usable(third) || third.width != dst.width || third.height != dst.height))
        return;
    const int32_t n = s.c1 - s.c0;
    for (int32_t row = s.r0; row < s.r1; ++row) {
        uint8_t* sp = src.pixels + size_t(s.y + row) * size_t(src.width) + size_t(s.x + s.c0);
        const size_t dOffset = size_t(s.dy + row) * size_t(dst.width) + size_t(s.dx + s.c0);
        uint8_t* dp = dst.pixels + dOffset;
        switch (op) {
        case BlitOp::copy: std::memmove(dp, sp, size_t(n)); break;
        case BlitOp::clearUnder:
            for (int32_t i = 0; i < n; ++i)
                if (sp[i]) dp[i] = 0;
            break;
        case BlitOp::transparent:
            for (int32_t i = 0; i < n; ++i)
                if (sp[i]) dp[i] = sp[i];
            break;
        case BlitOp::merge:
            for (int32_t i = 0; i < n; ++i) {
                // Merge writes the source too: 5.4 merged onto 334 leaves 5.. in the source and
                // 534 in the destination.
                if (sp[i] == dp[i]) sp[i] = 0;
                else if (sp[i]) dp[i] = sp[i];
            }
            break;
        case BlitOp::overlay: {
            uint8_t* tp = third.pixels + dOffset;
            for (int32_t i = 0; i < n; ++i) {
                if (sp[i]) dp[i] = sp[i];
                // Copied even where the source is 0, so the third buffer gets the whole combined
                // window.
                tp[i] = dp[i];
            }
            break;
        }
        }
    }
}
