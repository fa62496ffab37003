// The ".stp" and ".rol" readers on arbitrary bytes (the first byte picks
// which): every accepted sprite's runs cover it exactly, and sprites and
// rolls encode and parse back to themselves.
#include "graphics/assetfile.h"

#include <cstdlib>

namespace {

void checkSprite(const PackedSprite& s) {
    if (spriteRunLength(s.runs.data(), s.runs.size(), s.width, s.height) != int32_t(s.runs.size()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        PackedSprite sprite;
        if (!stpParse(data + 1, size - 1, sprite)) return 0;
        checkSprite(sprite);
        const std::vector<uint8_t> encoded = stpEncode(sprite);
        PackedSprite again;
        if (!stpParse(encoded.data(), encoded.size(), again) || !(again == sprite)) std::abort();
        return 0;
    }
    SpriteRoll roll;
    if (!rolParse(data + 1, size - 1, roll)) return 0;
    for (const PackedSprite& s : roll.sprites) checkSprite(s);
    const std::vector<uint8_t> encoded = rolEncode(roll);
    SpriteRoll again;
    if (!rolParse(encoded.data(), encoded.size(), again) || !(again == roll)) std::abort();
    return 0;
}
