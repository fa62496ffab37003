// Generated textures. Each painter draws level 0 of a 64 x 64 texture in
// palette indices with seeded noise and simple shapes (stripes, blocks,
// discs, 5 x 7 letters); artMipTexture completes the levels in colour, so a
// red and white kerb fades to the colour in between, not to an index in
// between.
#include "tools/mkdata/art.h"
#include "tools/mkdata/palette.h"
#include "tools/mkdata/pintora.h"

#include "graphics/carsheet.h"
#include "paint/canvas.h"
#include "resources/glyphs.h"
#include "shell/carpaintset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kSide = 64;

// A deterministic generator of small numbers.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int32_t below(int32_t n) { return int32_t(next() % uint32_t(n)); }

  private:
    uint32_t state_;
};

// Smooth noise in 0..1 over the texture, repeating at its side: bilinear
// between random values on a grid of `cells` per side.
class SmoothNoise {
  public:
    SmoothNoise(int32_t cells, uint32_t seed) : cells_(cells), values_(size_t(cells * cells)) {
        Noise n(seed);
        for (double& v : values_) v = n.below(1000) / 999.0;
    }
    double at(int32_t x, int32_t y) const {
        const double fx = double(x) * cells_ / kSide, fy = double(y) * cells_ / kSide;
        const int32_t x0 = int32_t(fx), y0 = int32_t(fy);
        const double tx = fx - x0, ty = fy - y0;
        const auto v = [&](int32_t i, int32_t j) {
            return values_[size_t((j % cells_) * cells_ + i % cells_)];
        };
        const double top = v(x0, y0) * (1 - tx) + v(x0 + 1, y0) * tx;
        const double bottom = v(x0, y0 + 1) * (1 - tx) + v(x0 + 1, y0 + 1) * tx;
        return top * (1 - ty) + bottom * ty;
    }

  private:
    int32_t cells_;
    std::vector<double> values_;
};

struct Canvas {
    int32_t side = kSide;
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(side * side));
    uint8_t& at(int32_t u, int32_t v) {
        return px[size_t(((v % side + side) % side) * side + (u % side + side) % side)];
    }
    void fill(int32_t u0, int32_t v0, int32_t u1, int32_t v1, int32_t colour) {
        for (int32_t v = v0; v < v1; ++v)
            for (int32_t u = u0; u < u1; ++u) at(u, v) = uint8_t(colour);
    }
    MipTexture texture() const { return artMipTexture(side, px); }
};

// Draws text centred on (cu, cv), each glyph cell sx by sy texels.
void text(Canvas& c, const std::string& s, int32_t cu, int32_t cv, int32_t sx, int32_t sy,
          int32_t colour) {
    const int32_t advance = 6 * sx;
    const int32_t u0 = cu - (advance * int32_t(s.size()) - sx) / 2, v0 = cv - 7 * sy / 2;
    for (size_t i = 0; i < s.size(); ++i) {
        const uint8_t* rows = resGlyphRows(s[i]);
        if (!rows) continue;
        for (int32_t r = 0; r < kGlyphHeight; ++r)
            for (int32_t k = 0; k < kGlyphWidth; ++k)
                if (rows[r] >> (4 - k) & 1)
                    c.fill(u0 + int32_t(i) * advance + k * sx, v0 + r * sy,
                           u0 + int32_t(i) * advance + (k + 1) * sx, v0 + (r + 1) * sy, colour);
    }
}

int32_t clampShade(int32_t shade, int32_t count) {
    return std::clamp(shade, 0, count - 1);
}

using Rgb = std::array<int32_t, 3>;

Rgb colourOf(int32_t index) {
    const auto& p = mkdataRacePalette();
    return {p[size_t(3 * index)], p[size_t(3 * index + 1)], p[size_t(3 * index + 2)]};
}

// The art colour nearest to c (components in 6-bit units x 4).
uint8_t nearest(const Rgb& c4) {
    int32_t best = kArtFirstColour;
    int64_t bestDistance = INT64_MAX;
    for (int32_t i = kArtFirstColour; i <= kArtLastColour; ++i) {
        const Rgb p = colourOf(i);
        int64_t d = 0;
        for (size_t k = 0; k < 3; ++k) d += int64_t(4 * p[k] - c4[k]) * (4 * p[k] - c4[k]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return uint8_t(best);
}

} // namespace

MipTexture artMipTexture(int32_t side, const std::vector<uint8_t>& level0) {
    int32_t levelCount = 1;
    while ((side >> levelCount) > 0) ++levelCount;
    MipTexture t;
    t.width = t.height = side;
    Rgb sum{};
    for (uint8_t texel : level0) {
        const Rgb c = colourOf(texel);
        for (size_t k = 0; k < 3; ++k) sum[k] += c[k];
    }
    const int32_t n = int32_t(level0.size());
    t.flatColour = nearest({4 * sum[0] / n, 4 * sum[1] / n, 4 * sum[2] / n});

    std::vector<uint8_t> level = level0;
    int32_t offset = kMipHeaderSize + kMipLevelEntrySize * levelCount;
    for (int32_t l = 0; l < levelCount; ++l) {
        const int32_t w = side >> l;
        t.levels.push_back({w - 1, -2 * w, offset});
        t.pixels.insert(t.pixels.end(), level.begin(), level.end());
        offset += w * w;
        if (w == 1) break;
        std::vector<uint8_t> next(size_t(w / 2) * size_t(w / 2));
        for (int32_t y = 0; y < w / 2; ++y)
            for (int32_t x = 0; x < w / 2; ++x) {
                Rgb c{};
                for (int32_t dy = 0; dy < 2; ++dy)
                    for (int32_t dx = 0; dx < 2; ++dx) {
                        const Rgb p = colourOf(level[size_t((2 * y + dy) * w + 2 * x + dx)]);
                        for (size_t k = 0; k < 3; ++k) c[k] += p[k];
                    }
                next[size_t(y * (w / 2) + x)] = nearest(c);
            }
        level = std::move(next);
    }
    return t;
}

MipTexture artAsphalt() {
    constexpr int32_t kWide = 2 * kSide; // a finer grain across the wide road
    Canvas c{kWide};
    Noise n(1);
    const SmoothNoise patches(8, 2);
    for (int32_t v = 0; v < kWide; ++v)
        for (int32_t u = 0; u < kWide; ++u) {
            int32_t shade = 7 + n.below(2) + int32_t(patches.at(u / 2, v / 2) * 2.0);
            if (n.below(29) == 0) shade += 2; // a light stone
            if (n.below(37) == 0) shade -= 2; // a dark pit
            // The groove: the racing line rubbered in, darkest in the middle.
            const double groove = std::exp(-std::pow((u - 54) / 20.0, 2));
            shade -= int32_t(groove * 3.5 + 0.3 * (n.below(3) - 1));
            c.at(u, v) = uint8_t(ART_ASPHALT + clampShade(shade, 16));
        }
    // The white edge lines, a little worn.
    for (int32_t v = 0; v < kWide; ++v)
        for (const int32_t u : {3, 4, 5, 122, 123, 124})
            c.at(u, v) = uint8_t(n.below(11) == 0 ? ART_CONCRETE + 5 : ART_WHITE);
    return c.texture();
}

MipTexture artStartLine() {
    Canvas c;
    for (int32_t v = 0; v < kSide; ++v)
        for (int32_t u = 0; u < kSide; ++u)
            c.at(u, v) = uint8_t((u / 8 + v / 8) % 2 ? ART_BLACK : ART_WHITE);
    return c.texture();
}

MipTexture artKerb() {
    Canvas c;
    Noise n(3);
    for (int32_t v = 0; v < kSide; ++v)
        for (int32_t u = 0; u < kSide; ++u) {
            const bool red = v < kSide / 2;
            const bool edge = u < 6 || n.below(40) == 0; // the raised, scuffed outer edge
            c.at(u, v) = uint8_t(red ? (edge ? ART_DARK_RED : ART_KERB_RED)
                                     : (edge ? ART_CONCRETE + 4 : ART_WHITE));
        }
    return c.texture();
}

MipTexture artGrass() {
    Canvas c;
    Noise n(4);
    const SmoothNoise patches(4, 5);
    for (int32_t v = 0; v < kSide; ++v)
        for (int32_t u = 0; u < kSide; ++u) {
            int32_t shade = 6 + n.below(3) + int32_t(patches.at(u, v) * 3);
            if ((v / 16) % 2) shade += 2; // mown both ways
            if (n.below(17) == 0) shade -= 3;
            c.at(u, v) = uint8_t(ART_GRASS + clampShade(shade, 16));
        }
    return c.texture();
}

MipTexture artGravel() {
    Canvas c;
    Noise n(6);
    for (int32_t v = 0; v < kSide; ++v)
        for (int32_t u = 0; u < kSide; ++u) {
            int32_t shade = 3 + n.below(3);
            if (n.below(7) == 0) shade = n.below(2) ? 7 : 0; // pebbles and their shadows
            c.at(u, v) = uint8_t(ART_GRAVEL + shade);
        }
    return c.texture();
}

MipTexture artPitLane() {
    Canvas c;
    Noise n(7);
    for (int32_t v = 0; v < kSide; ++v)
        for (int32_t u = 0; u < kSide; ++u)
            c.at(u, v) = uint8_t(ART_ASPHALT + 3 + n.below(3) + (n.below(29) == 0 ? 3 : 0));
    for (int32_t v = 0; v < kSide; ++v) {
        c.fill(2, v, 4, v + 1, ART_WHITE);
        c.fill(59, v, 61, v + 1, ART_WHITE);
        if (v % 32 < 16) c.fill(31, v, 33, v + 1, ART_YELLOW); // the lane divider
    }
    return c.texture();
}

MipTexture artPitWall() {
    Canvas c;
    Noise n(8);
    for (int32_t v = 0; v < kSide; ++v)
        for (int32_t u = 0; u < kSide; ++u)
            c.at(u, v) = uint8_t(ART_CONCRETE + 2 + n.below(3) - (v > 58 ? 2 : 0));
    for (int32_t u = 0; u < kSide; ++u)
        c.fill(u, 0, u + 1, 14, (u / 16) % 2 ? ART_WHITE : ART_KERB_RED);
    for (int32_t u = 0; u < kSide; u += 16) c.fill(u, 14, u + 1, 64, ART_CONCRETE); // joints
    return c.texture();
}

MipTexture artGarage() {
    Canvas c;
    Noise n(9);
    for (int32_t v = 0; v < kSide; ++v)
        for (int32_t u = 0; u < kSide; ++u) c.at(u, v) = uint8_t(ART_CONCRETE + 4 + n.below(2));
    c.fill(0, 0, 64, 8, artTeamColour(1) + 2); // the fascia
    c.fill(0, 8, 64, 10, ART_CONCRETE);
    for (const int32_t u0 : {4, 36}) { // two roller doors, one half open
        c.fill(u0, 18, u0 + 24, 64, ART_ASPHALT + 1);
        const int32_t doorEnd = u0 == 4 ? 64 : 38;
        for (int32_t v = 18; v < doorEnd; ++v)
            c.fill(u0, v, u0 + 24, v + 1, v % 3 ? ART_CONCRETE + 3 : ART_CONCRETE + 1);
    }
    return c.texture();
}

MipTexture artAdPanel(int32_t which) {
    struct Panel {
        const char* name;
        int32_t background, letters, band;
    };
    static const Panel kPanels[] = {
        {"KAVO", ART_BOARD, ART_WHITE, ART_YELLOW},
        {"TEMRA", ART_YELLOW, ART_BLACK, ART_KERB_RED},
        {"ZUNDO", ART_BOARD + 2, ART_WHITE, ART_BLACK},
        {"MERLO", ART_BOARD + 3, ART_YELLOW, ART_WHITE},
    };
    const Panel& p = kPanels[which % 4];
    Canvas c;
    c.fill(0, 0, 64, 64, p.background);
    c.fill(0, 0, 64, 6, p.band);
    c.fill(0, 58, 64, 64, p.band);
    c.fill(0, 0, 1, 64, ART_CONCRETE); // the panel joint
    // The panel is twice as long as it is high: letters drawn narrow.
    text(c, p.name, 32, 32, 2, 6, p.letters);
    return c.texture();
}

MipTexture artTree() {
    Canvas c;
    Noise n(10);
    const SmoothNoise clumps(8, 11);
    for (int32_t v = 0; v < kSide; ++v)
        for (int32_t u = 0; u < kSide; ++u) {
            int32_t shade = 1 + int32_t(clumps.at(u, v) * 6) + n.below(3) - v / 24;
            if (n.below(13) == 0) shade += 4; // leaves catching the light
            c.at(u, v) = uint8_t(ART_GRASS + clampShade(shade, 12));
        }
    c.fill(28, 54, 36, 64, ART_BARK);
    return c.texture();
}

MipTexture artCrowd() {
    Canvas c;
    Noise n(12);
    static const int32_t kShirts[] = {ART_WHITE,      ART_YELLOW,    ART_KERB_RED,
                                      ART_BOARD,      ART_BOARD + 3, ART_ORANGE,
                                      ART_CAR + 1,    ART_CAR + 6,   ART_CAR_MORE + 2,
                                      ART_GRAVEL + 6, ART_BLACK,     ART_CAR_MORE + 13};
    for (int32_t v = 0; v < kSide; ++v) {
        const int32_t inRow = v % 8;
        for (int32_t u = 0; u < kSide; ++u) {
            int32_t colour;
            if (inRow < 2)
                colour = ART_CONCRETE + (inRow == 0 ? 1 : 3); // the step
            else if (inRow < 4)
                colour = ART_GRAVEL + 5 + n.below(2); // faces
            else
                colour = kShirts[size_t((u / 2 * 7 + v / 8 * 13 + n.below(2)) % 12)];
            if (inRow >= 2 && n.below(11) == 0) colour = ART_BOARD + 4; // an empty seat
            c.at(u, v) = uint8_t(colour);
        }
    }
    return c.texture();
}

MipTexture artSky() {
    Canvas c;
    Noise n(13);
    const SmoothNoise clouds(4, 14), detail(16, 15);
    for (int32_t v = 0; v < kSide; ++v)
        for (int32_t u = 0; u < kSide; ++u) {
            // v 0 at the zenith, 63 at the horizon.
            int32_t shade = 15 - v / 4;
            const double cloud = clouds.at(u, v) * 0.7 + detail.at(u, v) * 0.3;
            const double cover = 0.58 - 0.12 * v / 63.0;
            if (cloud > cover) {
                const int32_t white = int32_t((cloud - cover) * 60);
                c.at(u, v) = uint8_t(white > 5 ? ART_WHITE : ART_SKY + std::min(shade, 2));
                continue;
            }
            if (n.below(5) == 0) shade -= 1; // dither the bands
            c.at(u, v) = uint8_t(ART_SKY + clampShade(shade, 16));
        }
    return c.texture();
}

MipTexture artCarPaint(int32_t team, int32_t number) {
    // Painted on the car's paint sheet, as the paint program paints it, and
    // packed into the car's texture by the same polygons.
    Canvas c{kSheetSide};
    const int32_t base = artTeamColour(team);
    const int32_t stripe = team == 2 || team == 4 || team == 8 ? ART_BLACK : ART_WHITE;
    std::fill(c.px.begin(), c.px.end(), uint8_t(base + 2));
    c.fill(205, 267, 313, 276, stripe); // along the engine deck
    c.fill(205, 269, 313, 274, base + 3);
    // The number in a roundel on each flank (the right one mirrored about
    // the sheet's middle, as the flanks are) and on the nose.
    for (const auto& [cu, cv] : {std::pair{300, 181}, std::pair{300, 236}, std::pair{130, 208}}) {
        for (int32_t v = cv - 9; v <= cv + 9; ++v)
            for (int32_t u = cu - 9; u <= cu + 9; ++u)
                if ((u - cu) * (u - cu) + (v - cv) * (v - cv) <= 81) c.at(u, v) = uint8_t(ART_WHITE);
        text(c, std::to_string(number), cu, cv, 1, 1, ART_BLACK);
    }
    PaintCarModel car{artCarColours(team), carNewTexture(uint8_t(base + 2))};
    carCopyAllToTexture(c.px.data(), car.texture);
    // Opened as the paint program opens a car: the template's marks and the
    // slot panels over the paint and the levels rebuilt in the program
    // palette, as its save stores them - so a car opened there and saved
    // unchanged keeps its bytes.
    PaintCanvas canvas(sheetTemplate(), mkdataProgramPalette());
    canvas.LoadCar(car);
    return canvas.model().texture;
}

std::vector<CarColour> artCarColours(int32_t team) {
    std::vector<CarColour> colours = carSetNewColours();
    for (CarColour& c : colours) c.value = artTeamColour(team) + 2;
    return colours;
}
