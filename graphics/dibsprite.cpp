// The run stream is walked from its first pixel, one row piece at a time: a
// run that goes past the end of a sprite row goes on at the start of the
// next. Pieces in rows above the bitmap, and the columns of a piece left or
// right of it, are consumed without writing; the walk ends at the first row
// below the bitmap.
#include "graphics/dibsprite.h"

#include <algorithm>
#include <cstring>

void gfxDrawSpriteInDib(const DibBits& dib, const PackedSprite* sprite, int32_t x, int32_t y) {
    if (!sprite || !dib.bits || dib.width <= 0 || dib.height == 0) return;
    const int32_t w = sprite->width, h = sprite->height;
    const int32_t rows = dib.height < 0 ? -dib.height : dib.height;
    const int32_t stride = (dib.width + 3) & ~3;
    const int32_t left = x - sprite->xOffset, top = y - sprite->yOffset;
    if (w <= 0 || h <= 0 || left >= dib.width || top >= rows || left + w <= 0 || top + h <= 0) return;
    const auto row = [&](int32_t dy) {
        return dib.bits + ptrdiff_t(dib.height < 0 ? dy : rows - 1 - dy) * stride;
    };
    const uint8_t* in = sprite->runs.data();
    const uint8_t* end = in + sprite->runs.size();
    const int64_t area = int64_t(w) * h;
    int64_t at = 0; // pixels of the sprite walked
    while (at < area && in < end) {
        const uint8_t control = *in++;
        int32_t count;
        const uint8_t* literal = nullptr;
        int32_t fill = -1; // skip
        if (control & 0x80) {
            count = control & 0x7F;
        } else if (control & 0x40) {
            count = control & 0x3F;
            if (in == end) return;
            fill = *in++;
        } else {
            count = std::min<int32_t>(control, int32_t(end - in));
            literal = in;
            in += count;
        }
        count = int32_t(std::min<int64_t>(count, area - at));
        while (count > 0) {
            const int32_t sx = int32_t(at % w), sy = int32_t(at / w);
            const int32_t piece = std::min(count, w - sx);
            const int32_t dy = top + sy;
            if (dy >= rows) return;
            if (dy >= 0 && (literal || fill >= 0)) {
                const int32_t from = std::max(left + sx, 0), to = std::min(left + sx + piece, dib.width);
                if (from < to) {
                    uint8_t* out = row(dy) + from;
                    if (literal)
                        std::memcpy(out, literal + (from - left - sx), size_t(to - from));
                    else
                        std::memset(out, fill, size_t(to - from));
                }
            }
            if (literal) literal += piece;
            at += piece;
            count -= piece;
        }
    }
}
