// BLIT - clipped rectangle operations on 8-bit buffers, the one way the
// canvas layers are combined. A buffer is its pixels with its width and
// height (rows top first). The source rectangle is clipped to the source,
// then the destination window to the destination: a negative position
// shifts the other side by as much. Nothing happens for a missing buffer or
// one smaller than 1 x 1. No state.
#pragma once

#include <cstdint>

struct BlitBuffer {
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
};

struct BlitRect {
    int32_t x, y, w, h;
};

enum class BlitOp {
    clearUnder,  // d = 0 where s is not 0
    copy,        // d = s
    transparent, // d = s where s is not 0
    merge,       // s = 0 where s equals d, else d = s where s is not 0
    overlay,     // d = s where s is not 0, then the third buffer's pixel = d
};

void blitClear(BlitBuffer buffer, BlitRect r);
// The operation from src's rectangle to dst at (dx, dy); third is overlay's.
void blitApply(BlitOp op, BlitBuffer src, BlitRect r, BlitBuffer dst, int32_t dx, int32_t dy,
               BlitBuffer third = {});
