// The generated 2D art and where it goes:
//   ROL/font1..5.rol, ROL/hfont1..5.rol  the fonts (art_font.cpp)
//   ROL/stamps.rol, hstamps.rol          the race stamps (presentation/stamps.h)
//   ROL/wgstamps.rol                     the garage stamps, 61 images
//   bg.rol, hbg.rol                      background picture and overlay
//   TRACKS/<folder>/sunny.pcx            the race palette of the circuit
//   TRACKS/<folder>/MTSHOTC.PCX          the circuit's picture
//   TRACKS/<folder>/LDIAGRAM.STP         the circuit's outline (art_diagram.cpp)
//   OBJS/gdalloff.pcx, OBJS/gd*.stp      the graphics-options preview: a
//                                        scene and ten overlays on it
//   OBJS/TREE.PMP                        a tree patchmap
// Everything is drawn in the race palette (palette.h).
#include "tools/mkdata/art2d.h"

#include "graphics/font.h"
#include "graphics/pcx.h"
#include "presentation/stamps.h"
#include "tools/mkdata/art.h"
#include "frontend/art.h"
#include "tools/mkdata/circuit.h"
#include "tools/mkdata/palette.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// FNV-1a over the bytes, wrapping modulo 2^32. A folder name gives the same seed on every run, so
// a circuit's pictures come out identical each time they are generated.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// A landscape: sky, hills shaped by seed, grass, and a road running away
// to the horizon with kerbs.
Canvas landscape(int32_t w, int32_t h, uint32_t seed) {
    Canvas c(w, h);
    const int32_t horizon = h * 2 / 5;
    // The shade falls from ART_SKY + 15 in the top row to ART_SKY + 0 just above the horizon. The
    // max keeps a one-row sky from dividing by zero.
    for (int32_t y = 0; y < horizon; ++y)
        c.rect(0, y, w - 1, y, uint8_t(ART_SKY + 15 - 15 * y / std::max(horizon - 1, 1)));
    // The phase spans 0 to 6.27, about a full turn, and wave is 2, 3 or 4, which puts one to two
    // full waves across the width.
    const double phase = (seed % 628) / 100.0, wave = 2.0 + seed % 3;
    for (int32_t x = 0; x < w; ++x) {
        // The ridge stands 0.2 to 2.2 tenths of the height above the horizon: 2 to 26 rows on the
        // 120-row picture. On the 40-row one it can round to 0, and the loop below then draws
        // nothing in that column. As x is divided by w, both sizes show the same hills for one
        // seed.
        const int32_t top = horizon - int32_t(h / 10.0 * (1.2 + std::sin(x * wave / w * 3.14 + phase)));
        for (int32_t y = top; y < horizon; ++y) c.set(x, y, uint8_t(ART_HILLS + (y - top) * 7 / std::max(horizon - top, 1)));
    }
    for (int32_t y = horizon; y < h; ++y) {
        // Runs from 0 at the horizon to 14 in the bottom row, never 15, so the grass and the
        // asphalt each stay within a few neighbouring shades.
        const int32_t shade = (y - horizon) * 15 / std::max(h - horizon, 1);
        c.rect(0, y, w - 1, y, uint8_t(ART_GRASS + shade));
        // Runs from one row's share up to exactly 1 in the bottom row, where the road reaches
        // about 42% of the width to either side of the middle. Starting above 0 also keeps the
        // road visible at the horizon.
        const double t = double(y - horizon + 1) / (h - horizon);
        const int32_t half = int32_t(w * 0.42 * t) + 1, mid = w / 2;
        c.rect(mid - half, y, mid + half, y, uint8_t(ART_ASPHALT + 4 + shade / 3));
        // The band height grows with t from 2 to 8 rows, so the kerb stripes lengthen towards the
        // viewer.
        const uint8_t kerb = ((y - horizon) / std::max(1, int32_t(2 + 6 * t))) % 2 ? ART_KERB_RED : ART_WHITE;
        const int32_t kw = std::max(1, half / 10);
        // Drawn after the road, so each kerb takes over the road's outermost column.
        c.rect(mid - half - kw, y, mid - half, y, kerb);
        c.rect(mid + half, y, mid + half + kw, y, kerb);
        // Four rows of every eight carry the centre line, which makes it dashed.
        if ((y - horizon) % 8 < 4) c.rect(mid - kw / 2, y, mid + kw / 2, y, ART_WHITE);
    }
    return c;
}

std::vector<uint8_t> pcx(const Canvas& c) {
    // The canvas has no row padding, so its width serves as the stride too. The race palette goes
    // into each picture because the pixels are only indexes into it.
    return pcxEncode(c.px.data(), c.w, c.h, c.w, mkdataRacePalette().data());
}

// Sprites are addressed by their position, so the order of the push_back calls is the format: 1 +
// 4 + 2 + 29 + 25 = 61, which must equal kStampCount. All sizes are multiples of s, so both scales
// hold the same drawings. artRaceStampRoll appends its own entries after these.
SpriteRoll stampRoll(int32_t s) {
    SpriteRoll roll;
    // 0: fuel gauge.
    Canvas fuel(40 * s, 10 * s);
    fuel.frame(0, 0, fuel.w - 1, fuel.h - 1, s, PAL_METAL + 12);
    fuel.rect(2 * s, 2 * s, 28 * s, 8 * s - 1, PAL_DIAL_AMBER + 12);
    roll.sprites.push_back(fuel.sprite());
    // 1-4: shock gauges, a quarter to full.
    for (int32_t k = 1; k <= 4; ++k) {
        Canvas shock(8 * s, 24 * s);
        shock.frame(0, 0, shock.w - 1, shock.h - 1, s, PAL_METAL + 12);
        // The bar grows upwards from a fixed foot, 5 * s rows per quarter. At s = 1 it covers rows
        // 17-21 for k = 1 and rows 2-21 for k = 4.
        shock.rect(2 * s, shock.h - 2 * s - (20 * s * k) / 4, 6 * s - 1, shock.h - 2 * s - 1,
                   PAL_DIAL_BLUE + 10);
        roll.sprites.push_back(shock.sprite());
    }
    // 5-6: camber gauge base and wheel.
    Canvas base(30 * s, 3 * s, PAL_METAL + 8);
    roll.sprites.push_back(base.sprite());
    Canvas wheel(8 * s, 16 * s);
    wheel.rect(s, 0, 7 * s - 1, 16 * s - 1, ART_TYRE);
    wheel.rect(3 * s, 6 * s, 5 * s - 1, 10 * s - 1, PAL_METAL + 10);
    roll.sprites.push_back(wheel.sprite());
    // 7-35: camber positions, -14 to +14 steps of tilt.
    for (int32_t k = -14; k <= 14; ++k) {
        Canvas cam(30 * s, 20 * s);
        // Three degrees a step, so the ends lean 42 degrees to either side.
        const double a = k * 3.0 * 3.14159 / 180;
        // The needle turns about the middle of the bottom row. Its 18 * s length keeps it on the
        // canvas: upright it ends a little below the top, and at 42 degrees it reaches about 12 *
        // s sideways, of the 15 * s there are.
        const double cx = cam.w / 2.0, by = cam.h - 1.0, len = 18.0 * s;
        cam.line(cx, by, cx + len * std::sin(a), by - len * std::cos(a), s, PAL_DIAL_RED + 12);
        roll.sprites.push_back(cam.sprite());
    }
    // 36-60: steering lock, a dial with its needle from -120 to +120 degrees.
    for (int32_t k = -12; k <= 12; ++k) {
        Canvas dial(24 * s, 24 * s);
        const double r = 11.5 * s;
        dial.disc(dial.w / 2.0, dial.h / 2.0, r, PAL_METAL + 14);
        // The smaller disc over the first one leaves a ring s pixels wide as the rim.
        dial.disc(dial.w / 2.0, dial.h / 2.0, r - s, PAL_METAL + 2);
        const double a = k * 10.0 * 3.14159 / 180;
        // Angle 0 points straight up and negative angles point left, because x follows the sine
        // and y the negated cosine. The needle stops 2 * s short of the radius, inside the rim.
        dial.line(dial.w / 2.0, dial.h / 2.0, dial.w / 2.0 + (r - 2 * s) * std::sin(a),
                  dial.h / 2.0 - (r - 2 * s) * std::cos(a), s, PAL_DIAL_AMBER + 14);
        roll.sprites.push_back(dial.sprite());
    }
    return roll;
}

// A tree: a foliage cone over a trunk, rows 96-159 around the centre code.
Patchmap treePatchmap() {
    Patchmap p;
    p.b0 = 30;
    p.b1 = 40;
    p.b3 = 160;
    for (int32_t r = 96; r < 160; ++r) {
        // The foliage widens from a half width of 2 at row 96 to 23 at row 145; the trunk below
        // keeps 3. Around the centre code 128 that spans at most 105 to 151, well within a byte.
        const int32_t half = r < 146 ? 2 + (r - 96) * 22 / 50 : 3;
        const uint8_t colour = r < 146 ? uint8_t(ART_GRASS + 2 + (r % 3) * 2) : uint8_t(ART_BARK);
        // One row is four bytes in this order: row, left edge, right edge, colour.
        p.data.insert(p.data.end(), {uint8_t(r), uint8_t(128 - half), uint8_t(128 + half), colour});
    }
    p.data.push_back(0);
    p.data.push_back(0);
    return p;
}

// The graphics-options preview: a race scene with every detail off (flat
// colours, no objects) and, for each detail, the screen-sized sprite that
// draws it over the scene: the texture of the grass, the asphalt, the hills,
// the wall and the car, the trees and the pit building (and their
// textures), the grandstand, the smoke and the skid marks. Each overlay
// covers only its own pixels, so that switching one detail changes only
// what it draws.
struct PreviewScene {
    // The base picture and the overlays both take their shapes from here, so an overlay lands
    // exactly on the detail it belongs to; a change here moves both together. Sky and hills fill
    // rows 0-87, a strip of grass 88-95, the wall 96-104, and the ground starts at 105. The test
    // needs the width to be a multiple of 4.
    static constexpr int32_t w = 308, h = 231, horizon = 88, wallTop = 96, wallBottom = 104;
    // The road's half width and centre on a row below the wall.
    static int32_t half(int32_t y) { return int32_t(w * 0.45 * (y - wallBottom + 1) / (h - wallBottom)) + 2; }
    static constexpr int32_t mid = w / 2;
    static bool onRoad(int32_t x, int32_t y) { return y > wallBottom && std::abs(x - mid) < half(y); }
    // Below the wall each pixel is either road or grass, never both, so the two ground textures
    // cannot overlap.
    static bool onGrass(int32_t x, int32_t y) { return y > wallBottom && !onRoad(x, y); }
    static int32_t hillTop(int32_t x) { return horizon - int32_t(20 * (1.2 + std::sin(x * 3.0 / w * 3.14 + 0.7))); }
    static constexpr int32_t carX = mid - 34, carY = 176, carW = 68, carH = 22;
};

Canvas previewBase() {
    using S = PreviewScene;
    Canvas c(S::w, S::h);
    // Painted from back to front: hills over the sky, then the wall, the ground and the car, each
    // covering what lies under it.
    for (int32_t y = 0; y < S::horizon; ++y) c.rect(0, y, S::w - 1, y, uint8_t(ART_SKY + 15 - 15 * y / (S::horizon - 1)));
    for (int32_t x = 0; x < S::w; ++x) c.rect(x, S::hillTop(x), x, S::horizon - 1, ART_HILLS + 3);
    c.rect(0, S::horizon, S::w - 1, S::wallTop - 1, ART_GRASS + 4);
    c.rect(0, S::wallTop, S::w - 1, S::wallBottom, ART_CONCRETE + 3); // the wall, plain
    for (int32_t y = S::wallBottom + 1; y < S::h; ++y)
        for (int32_t x = 0; x < S::w; ++x) c.set(x, y, S::onRoad(x, y) ? ART_ASPHALT + 6 : ART_GRASS + 7);
    // The car from behind, its body in one colour: wheels, body, wing.
    c.rect(S::carX, S::carY + 6, S::carX + 12, S::carY + S::carH, ART_TYRE);
    c.rect(S::carX + S::carW - 12, S::carY + 6, S::carX + S::carW, S::carY + S::carH, ART_TYRE);
    c.rect(S::carX + 14, S::carY + 4, S::carX + S::carW - 14, S::carY + S::carH - 2, ART_CAR + 2);
    c.rect(S::carX + 4, S::carY, S::carX + S::carW - 4, S::carY + 4, ART_CAR + 1);
    return c;
}

// One overlay: the pixels that `paint` sets on a transparent canvas.
template <typename Paint> PackedSprite previewOverlay(Paint paint) {
    // The canvas has the size of the whole scene, so every overlay is drawn at 0, 0 and needs no
    // position of its own. Pixels left at 0 stay transparent.
    Canvas c(PreviewScene::w, PreviewScene::h);
    paint(c);
    return c.sprite();
}

// Speckles of the shades first .. first + 3 on the pixels `where` accepts.
template <typename Where> void speckle(Canvas& c, uint8_t first, uint32_t seed, Where where) {
    for (int32_t y = 0; y < c.h; ++y)
        for (int32_t x = 0; x < c.w; ++x) {
            // Stepped for every pixel, before `where` is asked, so the noise at a position does
            // not depend on which other pixels are accepted.
            seed = seed * 1103515245u + 12345u;
            // About a third of the accepted pixels are left bare and show the flat colour beneath.
            // The grass call passes ART_GRASS + 5 and so gets shades + 5 to + 8, around the
            // scene's flat + 7. Different bits of the seed decide the gap and the shade.
            if (where(x, y) && (seed >> 16) % 3 != 0) c.set(x, y, uint8_t(first + (seed >> 20) % 4));
        }
}

bool writePreviewArt(const fs::path& dir, std::FILE* err) {
    using S = PreviewScene;
    bool ok = artWriteFile(dir / "gdalloff.pcx", pcx(previewBase()), err);
    // `base` is the row of the trunk's foot. The plain form draws trunk and foliage; the textured
    // form draws only leaf dots and belongs on top of a plain tree with the same x, base and size.
    const auto tree = [](Canvas& c, int32_t x, int32_t base, int32_t size, bool textured) {
        if (!textured) {
            c.rect(x - size / 8, base - size / 2, x + size / 8, base, ART_BARK);
            c.disc(x, base - size * 0.8, size * 0.45, ART_GRASS + 3);
            return;
        }
        // Seeded by the position, so the trees differ from each other but not from run to run.
        uint32_t seed = uint32_t(x * 7919 + base);
        for (int32_t k = 0; k < size * 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The dots stay within 0.4 * size of the foliage centre and the plain disc has a
            // radius of 0.45 * size, so the texture never spills off the tree: 16 against 18
            // pixels at size 40.
            const double a = (seed >> 8) % 628 / 100.0, r = (seed >> 4) % 100 / 100.0 * size * 0.4;
            c.set(int32_t(x + r * std::cos(a)), int32_t(base - size * 0.8 + r * std::sin(a)), uint8_t(ART_GRASS + 6 + k % 3));
        }
    };
    constexpr int32_t houseX0 = 236, houseX1 = 300, houseY0 = 60, houseY1 = 95;
    // All the sprites are painted while this table is initialised; writing starts only afterwards,
    // in the loop below.
    const struct {
        const char* name;
        PackedSprite sprite;
    } overlays[] = {
        {"gdgrass.stp", previewOverlay([](Canvas& c) { speckle(c, ART_GRASS + 5, 11, S::onGrass); })},
        {"gdasphlt.stp", previewOverlay([](Canvas& c) { speckle(c, ART_ASPHALT + 4, 23, S::onRoad); })},
        {"gdobjcts.stp", previewOverlay([&](Canvas& c) {
             tree(c, 20, 95, 40, false);
             tree(c, 60, 93, 30, false);
             c.rect(houseX0, houseY0, houseX1, houseY1, ART_CONCRETE + 5); // the pit building
             c.rect(houseX0 - 4, houseY0 - 6, houseX1 + 4, houseY0, ART_DARK_RED);
         })},
        {"gdobjtxt.stp", previewOverlay([&](Canvas& c) {
             // Same positions and sizes as in gdobjcts.stp above; the two must change together or
             // the leaves miss their trees.
             tree(c, 20, 95, 40, true);
             tree(c, 60, 93, 30, true);
             // Windows 8 wide and 7 high on a 12-pixel grid. The bounds keep them whole inside the
             // building: x from 240 to 288 and y at 65 and 77, ten windows.
             for (int32_t x = houseX0 + 4; x + 8 < houseX1; x += 12)
                 for (int32_t y = houseY0 + 5; y + 7 < houseY1; y += 12) c.rect(x, y, x + 7, y + 6, ART_SKY + 6);
         })},
        {"gdgrands.stp", previewOverlay([](Canvas& c) {
             uint32_t seed = 0x57A2;
             for (int32_t y = 58; y < 92; ++y)
                 for (int32_t x = 96; x < 210; ++x) {
                     seed = seed * 1103515245u + 12345u;
                     // Spectators sit on odd rows only, on about one pixel in three; the rest
                     // shows the benches, whose shade changes every 6 rows.
                     const bool crowd = y % 2 == 1 && (seed >> 16) % 3 == 0;
                     c.set(x, y, crowd ? uint8_t(ART_CAR + (seed >> 20) % 16) : uint8_t(ART_CONCRETE + 1 + (y - 58) / 6 % 2 * 3));
                 }
         })},
        {"gdwall.stp", previewOverlay([](Canvas& c) {
             for (int32_t y = S::wallTop; y <= S::wallBottom; ++y)
                 for (int32_t x = 0; x < c.w; ++x)
                     if (y % 4 == 0 || (x + (y / 4) % 2 * 6) % 12 == 0) c.set(x, y, ART_CONCRETE);
         })},
        {"gdhorizn.stp", previewOverlay([](Canvas& c) {
             for (int32_t x = 0; x < c.w; ++x)
                 for (int32_t y = S::hillTop(x); y < S::horizon; ++y)
                     c.set(x, y, uint8_t(ART_HILLS + (y - S::hillTop(x) + x / 9) % 7));
         })},
        {"gdcar.stp", previewOverlay([](Canvas& c) {
             c.rect(S::carX + 30, S::carY + 4, S::carX + S::carW - 30, S::carY + S::carH - 2, ART_WHITE); // the stripe
             c.rect(S::carX + 4, S::carY, S::carX + 20, S::carY + 4, ART_YELLOW);
             c.rect(S::carX + S::carW - 20, S::carY, S::carX + S::carW - 4, S::carY + 4, ART_YELLOW);
         })},
        {"gdsmoke.stp", previewOverlay([](Canvas& c) {
             for (int32_t k = 0; k < 5; ++k)
                 c.disc(S::carX + 6 + k * 3, S::carY + S::carH - 8 - k * 6, 6 + k * 2, uint8_t(PAL_GREY_FIRST + 9 - k));
         })},
        {"gdskids.stp", previewOverlay([](Canvas& c) {
             // The marks begin on row 199, directly below the car's last row, and spread outwards
             // to the bottom edge.
             c.line(S::carX + 6, S::carY + S::carH + 1, S::carX - 30, S::h - 1, 4, ART_ASPHALT + 1);
             c.line(S::carX + S::carW - 6, S::carY + S::carH + 1, S::carX + S::carW + 20, S::h - 1, 4, ART_ASPHALT + 1);
         })},
    };
    // After the first failure the && skips the remaining files; artWriteFile has already reported
    // the one that failed.
    for (const auto& o : overlays) ok = ok && artWriteFile(dir / o.name, stpEncode(o.sprite), err);
    return ok && artWriteFile(dir / "TREE.PMP", pmpEncode(treePatchmap()), err);
}

} // namespace

bool artWriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::FILE* err) {
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, the stream fails to open
    // and the check below reports it.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // One check covers opening, writing and flushing, since a stream that has failed once stays
    // failed. Without the flush, a full disk might show only when the destructor closes the file,
    // too late to report.
    if (out.flush()) return true;
    std::fprintf(err, "mkdata: %s: not written\n", path.c_str());
    return false;
}

PackedSprite Canvas::sprite() const {
    return artSprite(w, h, px);
}

// Three kinds of run: 0x80 | n skips n pixels, 0x40 | n repeats the next byte n times, and a plain
// n is followed by n literal bytes. Runs may cross from one row into the next. `pixels` must hold
// at least w * h values, and both sizes must fit in 16 bits.
PackedSprite artSprite(int32_t w, int32_t h, const std::vector<uint8_t>& pixels) {
    PackedSprite s;
    s.width = int16_t(w);
    s.height = int16_t(h);
    const size_t n = size_t(w) * size_t(h);
    // Pixels a game draw recolours must be fill runs, however short.
    const auto recolourable = [](uint8_t v) { return v >= 48 && v <= 55; };
    size_t i = 0;
    while (i < n) {
        const uint8_t v = pixels[i];
        size_t run = 1;
        if (v == 0) {
            while (i + run < n && pixels[i + run] == 0 && run < 127) ++run;
            // Seven bits hold the count, so 130 transparent pixels become 0xFF and 0x83, that is
            // 127 + 3.
            s.runs.push_back(uint8_t(0x80 | run));
        } else {
            while (i + run < n && pixels[i + run] == v && run < 63) ++run;
            // A fill takes two bytes, so it pays from three repeats on. Its count has six bits:
            // 170 equal pixels become fills of 63, 63 and 44.
            if (run >= 3 || recolourable(v)) {
                s.runs.push_back(uint8_t(0x40 | run));
                s.runs.push_back(v);
            } else {
                // Literal bytes up to the next transparent pixel, recolourable
                // pixel or repeat of three.
                run = 0;
                // For the pixels 5 6 7 7 7 9 the literal run stops after 5 6, because a repeat of
                // three follows. The whole becomes 0x02 5 6, 0x43 7, 0x01 9.
                while (i + run < n && run < 63 && pixels[i + run] != 0 &&
                       !recolourable(pixels[i + run]) &&
                       !(i + run + 2 < n && pixels[i + run] == pixels[i + run + 1] &&
                         pixels[i + run] == pixels[i + run + 2]))
                    ++run;
                // The loop accepts at least the first pixel, as v was neither transparent,
                // recolourable nor the start of three; the floor of 1 guarantees that i moves on.
                run = std::max<size_t>(run, 1);
                s.runs.push_back(uint8_t(run));
                s.runs.insert(s.runs.end(), pixels.begin() + long(i), pixels.begin() + long(i + run));
            }
        }
        i += run;
    }
    return s;
}

SpriteRoll artBackgroundRoll(bool high) {
    const int32_t w = high ? 640 : 320, h = high ? 480 : 200;
    SpriteRoll roll;
    Canvas picture(w, h);
    for (int32_t y = 0; y < h; ++y)
        picture.rect(0, y, w - 1, y, uint8_t(PAL_PANEL + 7 - 7 * y / (h - 1)));
    // A thin line every 8 rows on the low picture and every 19 on the high one, as 480 / 25 rounds
    // down.
    for (int32_t y = 0; y < h; y += h / 25)
        picture.rect(0, y, w - 1, y, uint8_t(PAL_PANEL + 1));
    roll.sprites.push_back(picture.sprite());
    Canvas overlay(w, h);
    overlay.frame(0, 0, w - 1, h - 1, high ? 6 : 3, PAL_METAL + 10);
    // A one-pixel line directly inside the frame drawn above. Everything further in stays
    // transparent and lets the picture through.
    overlay.frame(high ? 6 : 3, high ? 6 : 3, w - 1 - (high ? 6 : 3), h - 1 - (high ? 6 : 3), 1,
                  PAL_METAL + 2);
    roll.sprites.push_back(overlay.sprite());
    return roll;
}

SpriteRoll artStampRoll(int32_t scale) {
    // Out-of-range scales are pulled in: 0 draws at 1 and 3 draws at 2.
    return stampRoll(std::clamp(scale, 1, 2));
}

SpriteRoll artRaceStampRoll(bool high) {
    SpriteRoll roll = stampRoll(high ? 2 : 1);
    // The link indicator: two plugs facing each other.
    const int32_t s = high ? 2 : 1;
    Canvas link(14 * s, 8 * s);
    // Each plug is a cable and a taller head. The left one ends at column 6 * s - 1 and the right
    // one starts at 8 * s, leaving a gap of 2 * s.
    link.rect(0, 3 * s, 4 * s - 1, 5 * s - 1, PAL_UI_GREEN);
    link.rect(4 * s, 1 * s, 6 * s - 1, 7 * s - 1, PAL_UI_GREEN);
    link.rect(8 * s, 1 * s, 10 * s - 1, 7 * s - 1, PAL_UI_GREEN);
    link.rect(10 * s, 3 * s, 14 * s - 1, 5 * s - 1, PAL_UI_GREEN);
    roll.sprites.push_back(link.sprite());
    // Entries up to the flags are empty.
    while (roll.sprites.size() < size_t(kStampFlagFirst)) roll.sprites.push_back(Canvas(1, 1).sprite());
    // Frame k of a kind lands at kStampFlagFirst + kind * kStampFlagFrames + k, which holds only
    // because the padding above stops exactly at kStampFlagFirst.
    for (int32_t kind = 0; kind < kStampFlagKinds; ++kind)
        for (int32_t k = 0; k < kStampFlagFrames; ++k) roll.sprites.push_back(artFlagFrame(high, kind, k));
    return roll;
}

int mkdataArt2d(const MkdataPaths& paths, std::FILE* err) {
    const fs::path root(paths.home);
    bool ok = true;
    // Fonts count from 0 here and from 1 in the file names.
    for (int32_t f = 0; f < kFontCount && ok; ++f) {
        const std::string n = std::to_string(f + 1);
        ok = artWriteFile(root / "ROL" / ("font" + n + ".rol"), rolEncode(artFontRoll(f, false)), err) &&
             artWriteFile(root / "ROL" / ("hfont" + n + ".rol"), rolEncode(artFontRoll(f, true)), err);
    }
    ok = ok && artWriteFile(root / "ROL" / "stamps.rol", rolEncode(artRaceStampRoll(false)), err) &&
         artWriteFile(root / "ROL" / "hstamps.rol", rolEncode(artRaceStampRoll(true)), err) &&
         artWriteFile(root / "ROL" / "wgstamps.rol", rolEncode(artStampRoll(2)), err) &&
         artWriteFile(root / "bg.rol", rolEncode(artBackgroundRoll(false)), err) &&
         artWriteFile(root / "hbg.rol", rolEncode(artBackgroundRoll(true)), err) &&
         writePreviewArt(root / "OBJS", err);
    if (!ok) return 1;

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(paths.circuits, ec)) {
        // The extension is compared exactly, so a name ending in .TXT is passed over.
        if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Circuit circuit;
        std::string error;
        // One circuit that does not build ends the whole run with 1; files already written for
        // earlier circuits stay on disk.
        if (!circuitBuild(text, &circuit, &error)) {
            std::fprintf(err, "mkdata: %s: %s\n", entry.path().filename().c_str(), error.c_str());
            return 1;
        }
        const fs::path dir = root / "TRACKS" / circuit.folder;
        // One seed for both pictures, so the small and the large one show the same landscape.
        const uint32_t seed = hashOf(circuit.folder);
        if (!artWriteFile(dir / "sunny.pcx", pcx(landscape(64, 40, seed)), err) ||
            !artWriteFile(dir / "MTSHOTC.PCX", pcx(landscape(200, 120, seed)), err) ||
            !artWriteFile(dir / kTrackDiagram, stpEncode(artTrackDiagram(circuit.geometry)), err))
            return 1;
    }
    return 0;
}
