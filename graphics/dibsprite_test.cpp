#include "graphics/dibsprite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A sprite from w x h pixels (0 transparent), its runs over the whole pixel
// stream so that they go on from one row into the next: skips, fills of
// three or more and literals.
PackedSprite encode(int32_t w, int32_t h, const std::vector<uint8_t>& px, int16_t xOffset, int16_t yOffset) {
    PackedSprite s;
    s.width = int16_t(w);
    s.height = int16_t(h);
    s.xOffset = xOffset;
    s.yOffset = yOffset;
    for (size_t i = 0; i < px.size();) {
        size_t n = 1;
        while (i + n < px.size() && px[i + n] == px[i]) ++n;
        if (px[i] == 0) {
            n = std::min<size_t>(n, 127);
            s.runs.push_back(uint8_t(0x80 | n));
        } else if (n >= 3) {
            n = std::min<size_t>(n, 63);
            s.runs.insert(s.runs.end(), {uint8_t(0x40 | n), px[i]});
        } else {
            n = 0;
            while (i + n < px.size() && px[i + n] != 0 && n < 63 &&
                   !(i + n + 2 < px.size() && px[i + n] == px[i + n + 1] && px[i + n] == px[i + n + 2]))
                ++n;
            n = std::max<size_t>(n, 1);
            s.runs.push_back(uint8_t(n));
            s.runs.insert(s.runs.end(), px.begin() + ptrdiff_t(i), px.begin() + ptrdiff_t(i + n));
        }
        i += n;
    }
    return s;
}

// 9 x 4: transparent gaps, fills that wrap into the next row, literals.
const int32_t kW = 9, kH = 4;
const std::vector<uint8_t> kPixels = {
    0, 0, 5, 5, 5, 5, 5, 5, 5, //
    5, 5, 1, 2, 3, 0, 0, 0, 0, //
    0, 9, 9, 9, 9, 9, 9, 9, 9, //
    9, 9, 9, 4, 0, 6, 7, 0, 8,
};

// The bitmap as the plain placing of every opaque pixel would leave it.
std::vector<uint8_t> reference(int32_t width, int32_t rows, int32_t left, int32_t top) {
    const int32_t stride = (width + 3) & ~3;
    std::vector<uint8_t> out(size_t(stride * rows), 0xEE);
    for (int32_t sy = 0; sy < kH; ++sy)
        for (int32_t sx = 0; sx < kW; ++sx) {
            const uint8_t p = kPixels[size_t(sy * kW + sx)];
            const int32_t x = left + sx, y = top + sy;
            if (p && x >= 0 && x < width && y >= 0 && y < rows) out[size_t(y * stride + x)] = p;
        }
    return out;
}

TEST(DibSprite, BothRowOrdersMatchThePlainPlacingAtEveryClip) {
    const PackedSprite sprite = encode(kW, kH, kPixels, 2, 1);
    ASSERT_EQ(spriteRunLength(sprite.runs.data(), sprite.runs.size(), kW, kH), int32_t(sprite.runs.size()));
    constexpr int32_t width = 13, rows = 7, stride = 16;
    // Hot-spot positions: inside, cut at each edge, a corner, and off each side.
    const struct {
        int32_t x, y;
    } at[] = {{4, 2}, {0, 2}, {-3, 3}, {9, 2}, {6, -1}, {6, 5}, {-4, -2}, {12, 6},
              {15, 2}, {-7, 2}, {6, 8}, {6, -3}, {13 + 2, 1}};
    for (const auto& p : at) {
        const std::vector<uint8_t> want = reference(width, rows, p.x - 2, p.y - 1);
        std::vector<uint8_t> down(size_t(stride * rows), 0xEE), up(down);
        gfxDrawSpriteInDib({width, -rows, down.data()}, &sprite, p.x, p.y);
        gfxDrawSpriteInDib({width, rows, up.data()}, &sprite, p.x, p.y);
        EXPECT_EQ(down, want) << "top down at " << p.x << "," << p.y;
        std::vector<uint8_t> flipped;
        for (int32_t y = rows - 1; y >= 0; --y)
            flipped.insert(flipped.end(), up.begin() + y * stride, up.begin() + (y + 1) * stride);
        EXPECT_EQ(flipped, want) << "bottom up at " << p.x << "," << p.y;
    }
}

TEST(DibSprite, NoSpriteOrAnEmptyOneDrawsNothing) {
    std::vector<uint8_t> bits(16 * 4, 0xEE);
    const std::vector<uint8_t> before = bits;
    gfxDrawSpriteInDib({13, 4, bits.data()}, nullptr, 0, 0);
    PackedSprite empty;
    gfxDrawSpriteInDib({13, 4, bits.data()}, &empty, 0, 0);
    // A stream that ends early draws what it holds and no more.
    PackedSprite cut = encode(kW, kH, kPixels, 0, 0);
    cut.runs.resize(cut.runs.size() / 2);
    gfxDrawSpriteInDib({13, -4, bits.data()}, &cut, 40, 0); // off the bitmap
    EXPECT_EQ(bits, before);
    gfxDrawSpriteInDib({13, -4, bits.data()}, &cut, 0, 0);
    EXPECT_NE(bits, before);
}

} // namespace
