// Generated textures: seeded noise over a run of palette shades, each MIP
// level the 2 x 2 average of the one above, the mean as the flat colour.
#include "tools/mkdata/art.h"

MipTexture artTexture(int32_t side, int32_t base, int32_t spread, uint32_t seed) {
    int32_t levelCount = 1;
    while ((side >> levelCount) > 0) ++levelCount;
    MipTexture t;
    t.width = side;
    t.height = side;
    t.levels.resize(size_t(levelCount));

    std::vector<uint8_t> level(size_t(side) * side);
    uint32_t state = seed * 2654435761u + 1;
    int64_t sum = 0;
    for (uint8_t& texel : level) {
        state = state * 1664525u + 1013904223u;
        texel = uint8_t(base + int32_t((state >> 16) % uint32_t(spread)));
        sum += texel;
    }
    t.flatColour = int32_t((sum + int64_t(level.size()) / 2) / int64_t(level.size()));

    int32_t offset = kMipHeaderSize + kMipLevelEntrySize * levelCount;
    for (int32_t n = 0; n < levelCount; ++n) {
        const int32_t w = side >> n;
        t.levels[size_t(n)] = {w - 1, -2 * w, offset};
        t.pixels.insert(t.pixels.end(), level.begin(), level.end());
        offset += w * w;
        if (w == 1) break;
        std::vector<uint8_t> next(size_t(w / 2) * (w / 2));
        for (int32_t y = 0; y < w / 2; ++y)
            for (int32_t x = 0; x < w / 2; ++x) {
                const auto at = [&](int32_t dx, int32_t dy) {
                    return int32_t(level[size_t((2 * y + dy) * w + 2 * x + dx)]);
                };
                next[size_t(y * (w / 2) + x)] =
                    uint8_t((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
            }
        level = std::move(next);
    }
    return t;
}
