// Test fixture: a display frame inside a guard border pre-filled with a
// canary value, so a write outside the display (or outside a window) shows.
#pragma once

#include "graphics/display.h"
#include "graphics/view.h"
#include "graphics/viewport.h"
#include "support/err.h"
#include "support/fxmath.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct GuardedFrame {
    static constexpr int32_t kPad = 24;
    static constexpr uint8_t kCanary = 0xEE;
    int32_t width, height, stride;
    std::vector<uint8_t> buffer;

    // The stride is wider than the frame and the guard, so row pitch matters.
    GuardedFrame(int32_t w, int32_t h, int32_t aspectPercent)
        : width(w), height(h), stride(w + 2 * kPad + 8),
          buffer(static_cast<std::size_t>(stride) * (h + 2 * kPad), kCanary) {
        gfxSetFrame(pixels(), w, h, stride, aspectPercent);
        errClear();
    }

    uint8_t* pixels() { return buffer.data() + kPad * stride + kPad; }
    // Pixel (x, y) of the frame; x and y may reach into the guard.
    uint8_t at(int32_t x, int32_t y) const { return buffer[static_cast<std::size_t>((y + kPad) * stride + x + kPad)]; }

    void clear() {
        std::fill(buffer.begin(), buffer.end(), kCanary);
    }

    // Number of bytes outside the rectangle [left, right] x [top, bottom]
    // that differ from the canary.
    int writtenOutside(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
        int count = 0;
        for (int32_t y = -kPad; y < height + kPad; ++y)
            for (int32_t x = -kPad; x < stride - kPad; ++x) {
                const bool inside = x >= left && x <= right && y >= top && y <= bottom;
                if (!inside && at(x, y) != kCanary) ++count;
            }
        return count;
    }
};

// Selects a fresh view node with the identity pose - model x, y, z are view
// depth, x, y - on the view stack as it stands; null when the pool is out.
inline ViewNode* selectIdentityNode() {
    ViewNode* node = viewAllocNode();
    if (!node) return nullptr;
    fxMatIdentity(node->matrix);
    for (int i = 0; i < 3; ++i) node->translation[i] = node->eye[i] = 0;
    node->link = nullptr;
    viewSelectNode(node);
    return node;
}
