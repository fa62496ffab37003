// The ".MIP" reader on arbitrary bytes: an accepted texture has every level's
// texels inside its pixels, and encodes and parses back to itself.
#include "graphics/assetfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MipTexture texture;
    if (!mipParse(data, size, texture)) return 0;
    for (int32_t n = 0; n < texture.levelCount(); ++n) {
        const uint8_t* first = texture.levelPixels(n);
        const size_t texels = size_t(texture.levelWidth(n)) * size_t(texture.levelHeight(n));
        if (first < texture.pixels.data() ||
            first + texels > texture.pixels.data() + texture.pixels.size())
            std::abort();
        volatile uint8_t last = first[texels - 1];
        (void)last;
    }
    const std::vector<uint8_t> encoded = mipEncode(texture);
    MipTexture again;
    if (!mipParse(encoded.data(), encoded.size(), again) || !(again == texture)) std::abort();
    return 0;
}
