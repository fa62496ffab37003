// The end-of-race scenes' art in OBJS/, for the 640x480 layout ("hi" names)
// and the 320x200 one ("lo"); the "r" forms are the road courses' (track
// types other than 3):
//   towhi.pcx, towlo.pcx         the gravel trap the car is towed from
//   tow5hi.stp, tow5lo.stp (+r)  the tow truck
//   reg3.pcx, reg3lo.pcx         victory lane: the grandstand and the podium
//   reg2.stp, reg2lo.stp (+r)    its banner and boards
//   reg1.str, reg1lo.str (+r)    "VICTORY" (outlined on road courses)
//   reg1a.str, reg1alo.str       "LANE"
//   champ3.pcx, chmp3lo.pcx      the champion's stage under spotlights
//   champ5.stp, chmp5lo.stp      the trophy
//   champ4.str, chmp4lo.str (+r) "CHAMPION" (outlined on road courses)
//   champ4a.str, chmp4alo.str    "SEASON"
//   finline.pcx, finlinlo.pcx    the finish line and its stand
// Every picture and sprite is screen-sized and drawn at (0, 0); the
// lettering is drawn in pixel values 30-38, which the game replaces by the
// car's colour, with a shadow that keeps its own.
#include "tools/mkdata/art2d.h"

#include "graphics/pcx.h"
#include "presentation/endscene.h"
#include "resources/glyphs.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/palette.h"

#include <cstring>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kLetter = 33, kLetterEdge = 30; // recoloured by the game
constexpr uint8_t kLetterShadow = ART_BLACK;

// Words in block capitals of cell x cell pixels, centred on cx with their
// top at y; outlined draws only each cell's edge (the road courses' form).
void lettering(Canvas& c, const char* word, int32_t cx, int32_t y, int32_t cell, bool outlined) {
    const int32_t n = int32_t(std::strlen(word));
    const int32_t width = n * (kGlyphWidth + 1) * cell - cell;
    const int32_t shadow = std::max(1, cell / 3);
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t d = pass == 0 ? shadow : 0;
        int32_t x = cx - width / 2;
        for (int32_t i = 0; i < n; ++i, x += (kGlyphWidth + 1) * cell) {
            const uint8_t* rows = resGlyphRows(word[i]);
            if (!rows) continue;
            for (int32_t row = 0; row < kGlyphHeight; ++row)
                for (int32_t col = 0; col < kGlyphWidth; ++col) {
                    if (!(rows[row] & (0x10 >> col))) continue;
                    const int32_t x0 = x + col * cell + d, y0 = y + row * cell + d;
                    if (pass == 0) {
                        c.rect(x0, y0, x0 + cell - 1, y0 + cell - 1, kLetterShadow);
                    } else if (outlined) {
                        c.frame(x0, y0, x0 + cell - 1, y0 + cell - 1, std::max(1, cell / 4), kLetter);
                    } else {
                        c.rect(x0, y0, x0 + cell - 1, y0 + cell - 1, kLetter);
                        c.rect(x0, y0 + cell - std::max(1, cell / 4), x0 + cell - 1, y0 + cell - 1, kLetterEdge);
                    }
                }
        }
    }
}

// A sky fading from shade `from` at the top to the horizon, rows 0..horizon.
void sky(Canvas& c, int32_t horizon, int32_t from) {
    for (int32_t y = 0; y < horizon; ++y)
        c.rect(0, y, c.w - 1, y, uint8_t(ART_SKY + from - from * y / std::max(horizon - 1, 1)));
}

// A grandstand between rows top and bottom: concrete tiers with the crowd
// as dots of the team colours.
void grandstand(Canvas& c, int32_t top, int32_t bottom, uint32_t seed) {
    const int32_t tier = std::max(3, (bottom - top) / 8);
    for (int32_t y = top; y <= bottom; ++y)
        c.rect(0, y, c.w - 1, y, uint8_t(ART_CONCRETE + 1 + ((y - top) / tier) % 2 * 3));
    for (int32_t y = top + 1; y < bottom; y += 2)
        for (int32_t x = (y / 2) % 3; x < c.w; x += 3) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 3 == 0) c.set(x, y, uint8_t(ART_CAR + (seed >> 20) % 16));
        }
}

Canvas towPicture(int32_t w, int32_t h) {
    Canvas c(w, h);
    const int32_t horizon = h * 3 / 8;
    sky(c, horizon, 9);
    for (int32_t y = horizon; y < h; ++y) {
        const int32_t shade = (y - horizon) * 7 / std::max(h - horizon, 1);
        c.rect(0, y, w - 1, y, uint8_t(ART_GRASS + 3 + shade));
    }
    // The gravel trap and the tyre wall behind it.
    for (int32_t y = horizon + h / 12; y < h; ++y)
        c.rect(w / 10, y, w - 1, y, uint8_t(ART_GRAVEL + 2 + (y * 5 / h)));
    for (int32_t x = 0; x < w; x += std::max(2, w / 64)) c.disc(x, horizon + h / 24, w / 128.0 + 1, ART_TYRE);
    return c;
}

Canvas towTruck(int32_t w, int32_t h, bool road) {
    Canvas c(w, h);
    const uint8_t body = road ? ART_ORANGE : ART_YELLOW;
    const int32_t x0 = w / 20, y1 = h - h / 10, y0 = y1 - h / 5;
    c.rect(x0, y0 + h / 14, x0 + w / 4, y1, body);                         // the bed
    c.rect(x0 + w / 4, y0, x0 + w / 3, y1, body);                          // the cab
    c.rect(x0 + w / 4 + w / 80, y0 + h / 60, x0 + w / 3 - w / 80, y0 + h / 14, ART_SKY + 10);
    c.line(x0 + w / 20, y0 + h / 14, x0 - w / 40 + w / 4, y0 - h / 8, std::max(2, w / 160), ART_CONCRETE + 5);
    c.rect(x0 - w / 80 + w / 4, y0 - h / 8, x0 + w / 4, y0 + h / 14, ART_CONCRETE + 2); // the boom's post
    const double r = h / 22.0;
    for (double wx : {x0 + w / 16.0, x0 + w / 5.0, x0 + w * 0.3})
        c.disc(wx, y1, r, ART_TYRE), c.disc(wx, y1, r / 2, ART_CONCRETE + 4);
    c.rect(x0 + w / 4 + w / 60, y0 - h / 40, x0 + w / 3 - w / 60, y0, ART_DARK_RED); // the beacon
    return c;
}

Canvas victoryPicture(int32_t w, int32_t h) {
    Canvas c(w, h);
    const int32_t standTop = h / 6, standBottom = h / 2;
    sky(c, standTop, 12);
    grandstand(c, standTop, standBottom, 0x5EED);
    for (int32_t y = standBottom; y < h; ++y)
        c.rect(0, y, w - 1, y, uint8_t(ART_CONCRETE + 2 + (y - standBottom) * 4 / std::max(h - standBottom, 1)));
    // The podium steps behind the car.
    const int32_t step = h / 14, mid = w / 2, wide = w / 8;
    c.rect(mid - wide / 2, standBottom - 3 * step, mid + wide / 2, standBottom, ART_WHITE);
    c.rect(mid - 3 * wide / 2, standBottom - 2 * step, mid - wide / 2, standBottom, ART_CONCRETE + 6);
    c.rect(mid + wide / 2, standBottom - step, mid + 3 * wide / 2, standBottom, ART_CONCRETE + 5);
    return c;
}

Canvas victoryBanner(int32_t w, int32_t h, bool road) {
    Canvas c(w, h);
    const int32_t band = h / 5;
    c.rect(0, 0, w - 1, band, road ? ART_ASPHALT + 1 : ART_ASPHALT + 3); // dark behind any paint
    c.frame(0, 0, w - 1, band, std::max(1, h / 100), ART_WHITE);
    // Sponsor boards along the foot of the picture.
    const int32_t bh = h / 16;
    for (int32_t i = 0, x = 0; x < w; ++i, x += w / 6)
        c.rect(x + w / 120, h - bh, x + w / 6 - w / 120, h - 1, uint8_t(ART_BOARD + (i + (road ? 3 : 0)) % 6));
    return c;
}

Canvas championPicture(int32_t w, int32_t h) {
    Canvas c(w, h, PAL_BLACK);
    const int32_t floor = h * 3 / 5;
    // Spotlight cones from the top, the stage's boards below.
    for (int32_t y = 0; y < floor; ++y)
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t cx = w * (1 + 2 * k) / 6, half = w / 40 + y * w / (6 * floor);
            c.rect(cx - half, y, cx + half, y, uint8_t(ART_SKY + 2 + y * 4 / floor));
        }
    for (int32_t y = floor; y < h; ++y)
        c.rect(0, y, w - 1, y, uint8_t(ART_BARK + ((y - floor) / std::max(2, h / 40)) % 2));
    uint32_t seed = 0xC0FE;
    for (int32_t i = 0; i < w * h / 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int32_t x = int32_t((seed >> 8) % uint32_t(w)), y = int32_t((seed >> 4) % uint32_t(floor));
        c.rect(x, y, x + w / 320, y + h / 200, uint8_t(ART_CAR + (seed >> 24) % 16)); // confetti
    }
    return c;
}

Canvas trophy(int32_t w, int32_t h) {
    Canvas c(w, h);
    const double cx = w * 0.85, top = h * 0.45, r = w / 16.0;
    c.disc(cx, top, r, ART_YELLOW);
    c.rect(int32_t(cx - r), int32_t(top - r), int32_t(cx + r), int32_t(top), ART_YELLOW);
    c.rect(int32_t(cx - r / 5), int32_t(top + r), int32_t(cx + r / 5), int32_t(top + 2 * r), ART_ORANGE);
    c.rect(int32_t(cx - r * 0.7), int32_t(top + 2 * r), int32_t(cx + r * 0.7), int32_t(top + 2.4 * r), ART_BARK);
    c.frame(int32_t(cx - 1.5 * r), int32_t(top - r * 0.8), int32_t(cx + 1.5 * r), int32_t(top - r * 0.1),
            std::max(1, w / 320), ART_YELLOW); // the handles
    return c;
}

Canvas finishPicture(int32_t w, int32_t h) {
    Canvas c(w, h);
    const int32_t standTop = h / 8, standBottom = h * 2 / 5;
    sky(c, standTop, 13);
    grandstand(c, standTop, standBottom, 0xF1F1);
    for (int32_t y = standBottom; y < h; ++y)
        c.rect(0, y, w - 1, y, uint8_t(ART_ASPHALT + 3 + (y - standBottom) * 5 / std::max(h - standBottom, 1)));
    // The chequered line across the road, wider as it comes nearer.
    const int32_t lineTop = h * 2 / 3, rows = 3, cell = std::max(2, w / 40);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t x = 0, k = r; x < w; x += cell, ++k)
            c.rect(x, lineTop + r * cell / 2, x + cell - 1, lineTop + (r + 1) * cell / 2 - 1,
                   k % 2 ? ART_WHITE : ART_BLACK);
    return c;
}

// The scenes of one layout, under the names the game looks for: the plain
// forms (track type 3) and the road courses' (any other type).
bool writeLayout(const fs::path& dir, bool high, std::FILE* err) {
    const int32_t w = high ? 640 : 320, h = high ? 480 : 200, cell = high ? 10 : 5;
    auto pcx = [&](const Canvas& c) { return pcxEncode(c.px.data(), c.w, c.h, c.w, mkdataRacePalette().data()); };
    auto stp = [](const Canvas& c) { return stpEncode(c.sprite()); };
    auto words = [&](const char* word, int32_t y, int32_t size, bool outlined) {
        Canvas c(w, h);
        lettering(c, word, w / 2, y, size, outlined);
        return stp(c);
    };
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        return artWriteFile(dir / name, bytes, err);
    };
    bool ok = true;
    for (const int32_t type : {3, 0}) {
        const bool road = type != 3;
        const EndSceneFiles tow = endSceneFiles(kSceneTowTruck, high, type);
        const EndSceneFiles victory = endSceneFiles(kSceneVictoryLane, high, type);
        const EndSceneFiles champion = endSceneFiles(kSceneChampion, high, type);
        ok = ok && write(tow.background, pcx(towPicture(w, h))) &&
             write(tow.sprite, stp(towTruck(w, h, road))) &&
             write(victory.background, pcx(victoryPicture(w, h))) &&
             write(victory.sprite, stp(victoryBanner(w, h, road))) &&
             write(victory.lettering, words("VICTORY", h / 40, cell, road)) &&
             write(victory.letteringAccent, words("LANE", h / 40 + 9 * cell, cell * 2 / 3, false)) &&
             write(champion.background, pcx(championPicture(w, h))) &&
             write(champion.sprite, stp(trophy(w, h))) &&
             write(champion.lettering, words("CHAMPION", h / 20, cell, road)) &&
             write(champion.letteringAccent, words("SEASON", h / 20 + 9 * cell, cell * 2 / 3, false)) &&
             write(endSceneFiles(kSceneFinishLine, high, type).background, pcx(finishPicture(w, h)));
    }
    return ok;
}

} // namespace

int mkdataSceneArt(const MkdataPaths& paths, std::FILE* err) {
    const fs::path dir = fs::path(paths.home) / "OBJS";
    return writeLayout(dir, true, err) && writeLayout(dir, false, err) ? 0 : 1;
}
