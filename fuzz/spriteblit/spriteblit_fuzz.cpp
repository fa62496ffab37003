// Sprite run blits on arbitrary sprites and placements: the first 6 bytes
// place the sprite and size the picture, the rest is a ".stp" file. Every
// draw variant runs on an accepted sprite, the DIB blit also on the bytes as
// unchecked runs; a write outside the picture shows as a changed guard byte.
#include "graphics/dibsprite.h"
#include "graphics/spriteblit.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    PackedSprite sprite;
    if (!stpParse(data + 6, size - 6, sprite)) return 0;
    const int32_t x = int8_t(data[0]), y = int8_t(data[1]);
    const int32_t w = 1 + data[2] % 64, h = 1 + data[3] % 64;
    std::vector<uint8_t> memory(kGuardBytes * 2 + size_t(w * h), kGuard);
    const ImageBuffer image{w, h, w, 0, memory.data() + kGuardBytes};
    std::fill_n(image.pixels, w * h, 0);
    const std::array<uint8_t, 256> table{};
    const uint8_t colours[4] = {1, 2, 3, 4};
    gfxDrawSprite(sprite, image, x, y);
    gfxDrawSpriteClipped(sprite, image, x, y, {int8_t(data[4]) / 4, int8_t(data[5]) / 4, w - 1, h - 1});
    gfxDrawSpriteMapped(sprite, image, x, y, {0, 0, w, h}, {1, 2, 3, 4, 5, 6, 7, 8});
    gfxDrawSpriteColoured(sprite, image, x, y, colours, data[4] % 5);
    gfxDrawSpriteRemapped(sprite, image, x, y, table);
    // The unclipped variants, given the whole sprite inside the picture.
    if (sprite.width <= w && sprite.height <= h) {
        const SpriteWindow whole{&sprite, image.pixels, w, sprite.width, sprite.height, 0, 0, 0};
        const int32_t pairs[] = {0, 2, data[4], data[5], int8_t(data[5]), 7};
        gfxBlitRunsPairs(whole, data[4] % 3, data[5] % 3, {pairs, 6});
        gfxDrawSpriteSubst(whole, data[0], {pairs, 6});
        gfxDrawSpriteSubstMirrored(whole, 48, {pairs, 6});
    }
    for (size_t i = 0; i < kGuardBytes; ++i)
        if (memory[i] != kGuard || memory[memory.size() - 1 - i] != kGuard) std::abort();
    spriteResetMaps();

    // Into a DIB's rows (padded to 4 bytes), either row order; and the
    // same bytes as the runs of a sprite no reader has checked.
    const int32_t stride = (w + 3) & ~3;
    std::vector<uint8_t> dib(kGuardBytes * 2 + size_t(stride * h), kGuard);
    std::fill_n(dib.begin() + kGuardBytes, stride * h, 0);
    PackedSprite raw{int16_t(data[2] % 80), int16_t(data[3] % 80), int16_t(int8_t(data[4])), int16_t(int8_t(data[5])),
                     std::vector<uint8_t>(data + 6, data + size)};
    for (const int32_t rows : {h, -h})
        for (const PackedSprite* s : {&sprite, &raw}) gfxDrawSpriteInDib({w, rows, dib.data() + kGuardBytes}, s, x, y);
    for (size_t i = 0; i < kGuardBytes; ++i)
        if (dib[i] != kGuard || dib[dib.size() - 1 - i] != kGuard) std::abort();
    return 0;
}
