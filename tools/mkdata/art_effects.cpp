// The particles' objects in EFFECTS/: smoke and dust puffs (21 frames each,
// growing and lightening), the flame and the sparks (5 frames, spreading),
// every piece of them a diamond.
#include "tools/mkdata/art.h"
#include "tools/mkdata/art2d.h"

#include "graphics/dlbuild.h"

#include <array>
#include <cmath>
#include <filesystem>

namespace {

constexpr int32_t kFoot = 6000;
constexpr int32_t kUnit = 1 << 14;
constexpr int32_t kPuffFrames = 21;
constexpr int32_t kSparkFrames = 5;

} // namespace

int32_t artDiamond(DlBuilder& b, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry, int32_t rz,
                   int32_t colour, int32_t shade) {
    const std::array<int32_t, 6> corner = {b.vertex(x + rx, y, z), b.vertex(x - rx, y, z),
                                           b.vertex(x, y + ry, z), b.vertex(x, y - ry, z),
                                           b.vertex(x, y, z + rz), b.vertex(x, y, z - rz)};
    std::vector<int32_t> faces;
    for (int sx : {1, -1})
        for (int sy : {1, -1})
            for (int sz : {1, -1}) {
                const int32_t a = corner[sx > 0 ? 0 : 1], c = corner[sy > 0 ? 2 : 3], d = corner[sz > 0 ? 4 : 5];
                // Clockwise as seen from outside.
                const std::vector<int32_t> v = sx * sy * sz > 0 ? std::vector<int32_t>{a, d, c}
                                                                : std::vector<int32_t>{a, c, d};
                // The face's plane: x / rx + y / ry + z / rz = 1 about the centre,
                // its normal scaled to the largest of the three.
                const double nx = sx / double(rx), ny = sy / double(ry), nz = sz / double(rz);
                const double n = std::max({std::abs(nx), std::abs(ny), std::abs(nz)});
                const ViewPlane plane{int32_t(kUnit * nx / n), int32_t(kUnit * ny / n), int32_t(kUnit * nz / n),
                                      -int64_t(std::llround(kUnit * (nx * x + ny * y + nz * z + 1) / n))};
                const int32_t tone = sz < 0 && shade >= 0 ? colour - shade : colour;
                faces.push_back(b.plane(DL_FRONT_ONLY, plane, {b.poly(tone, v)}));
            }
    return b.group(faces);
}

namespace {

// Frame f of a puff: it rises and swells from 1 to 5 feet across while its
// colour climbs `shades` from `dark`.
ObjectFile puff(int32_t dark, int32_t shades) {
    DlBuilder b;
    std::vector<int32_t> items;
    for (int32_t f = 0; f < kPuffFrames; ++f) {
        const int32_t r = kFoot / 2 + f * kFoot / 10;
        const int32_t colour = dark + std::min(shades - 1, 1 + f * (shades - 1) / (kPuffFrames - 1));
        items.push_back(b.group({artDiamond(b, 0, 0, r, r, r, r * 3 / 4, colour, 1),
                                 artDiamond(b, r / 2, -r / 3, r + r / 2, r / 2, r / 2, r / 2, colour, 1)}));
    }
    return b.file(b.items(b.end(), items));
}

ObjectFile flame() {
    DlBuilder b;
    const int32_t r = kFoot;
    const int32_t outer = artDiamond(b, 0, 0, r, r, r, 2 * r, ART_ORANGE, -1);
    const int32_t inner = artDiamond(b, r / 3, 0, r, r / 2, r / 2, r, ART_YELLOW, -1);
    return b.file(b.items(b.end(), {b.group({outer, inner})}));
}

// Eight sparks flying out from the impact, further each frame.
ObjectFile sparks() {
    DlBuilder b;
    std::vector<int32_t> items;
    for (int32_t f = 0; f < kSparkFrames; ++f) {
        std::vector<int32_t> bits;
        for (int32_t k = 0; k < 8; ++k) {
            const double a = k * 0.785398 + f * 0.3;
            const int32_t spread = kFoot / 3 + f * kFoot / 2;
            const int32_t x = int32_t(spread * std::cos(a)), y = int32_t(spread * std::sin(a));
            const int32_t z = (k % 3 - 1) * kFoot / 3 - f * kFoot / 6;
            bits.push_back(artDiamond(b, x, y, z, kFoot / 8, kFoot / 8, kFoot / 8, k % 2 ? ART_YELLOW : ART_WHITE, -1));
        }
        items.push_back(b.group(bits));
    }
    return b.file(b.items(b.end(), items));
}

} // namespace

int mkdataEffectsArt(const MkdataPaths& paths, std::FILE* err) {
    const std::filesystem::path dir = std::filesystem::path(paths.home) / "EFFECTS";
    const bool ok = artWriteFile(dir / "SMOKE.3DO", objEncodeFile(puff(ART_CONCRETE, 7)), err) &&
                    artWriteFile(dir / "DUST.3DO", objEncodeFile(puff(ART_GRAVEL, 8)), err) &&
                    artWriteFile(dir / "FLAME.3DO", objEncodeFile(flame()), err) &&
                    artWriteFile(dir / "SPARKS.3DO", objEncodeFile(sparks()), err);
    return ok ? 0 : 1;
}
