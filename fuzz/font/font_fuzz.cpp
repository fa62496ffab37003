// The font roll reader on arbitrary bytes: an accepted roll has every glyph,
// encodes and parses back to itself, and each glyph draws inside a small
// picture clipped at its edges. Bytes that hold a single sprite are also
// tried as a font of 103 copies of it, so the glyph draws see many shapes.
#include "graphics/font.h"
#include "graphics/spriteblit.h"

#include <cstdlib>
#include <vector>

namespace {

void checkFont(const uint8_t* data, size_t size) {
    SpriteRoll roll;
    if (!fontParseRoll(data, size, roll)) return;
    if (roll.sprites.size() < size_t(kFontGlyphs)) std::abort();
    const std::vector<uint8_t> encoded = rolEncode(roll);
    SpriteRoll again;
    if (!fontParseRoll(encoded.data(), encoded.size(), again) || !(again == roll)) std::abort();
    std::vector<uint8_t> pixels(40 * 20);
    const ImageBuffer image{40, 20, 40, 0, pixels.data()};
    int32_t x = -10;
    for (size_t i = 0; i < size_t(kFontGlyphs); ++i, x += 7)
        gfxDrawSpriteMapped(roll.sprites[i], image, x % 50 - 5, int32_t(i % 5) * 6 - 4, {0, 0, 40, 20},
                            {48, 49, 50, 51, 52, 53, 54, 55});
    spriteResetMaps();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkFont(data, size);
    PackedSprite glyph;
    if (stpParse(data, size, glyph)) {
        SpriteRoll font;
        font.sprites.assign(size_t(kFontGlyphs), glyph);
        const std::vector<uint8_t> bytes = rolEncode(font);
        checkFont(bytes.data(), bytes.size());
    }
    return 0;
}
