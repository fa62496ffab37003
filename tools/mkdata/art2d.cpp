// The generated 2D art and where it goes:
//   ROL/font1..5.rol, ROL/hfont1..5.rol  the fonts (art_font.cpp)
//   ROL/stamps.rol, hstamps.rol          the race stamps (presentation/stamps.h)
//   ROL/wgstamps.rol                     the garage stamps, 61 images
//   bg.rol, hbg.rol                      background picture and overlay
//   TRACKS/<folder>/sunny.pcx            the race palette of the circuit
//   TRACKS/<folder>/MTSHOTC.PCX          the circuit's picture
//   OBJS/gdalloff.pcx, OBJS/gd*.stp      the graphics-options preview: a
//                                        scene and ten overlays on it
//   OBJS/TREE.PMP                        a tree patchmap
// Everything is drawn in the race palette (palette.h).
#include "tools/mkdata/art2d.h"

#include "graphics/font.h"
#include "graphics/pcx.h"
#include "presentation/stamps.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/circuit.h"
#include "tools/mkdata/palette.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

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
    for (int32_t y = 0; y < horizon; ++y)
        c.rect(0, y, w - 1, y, uint8_t(ART_SKY + 15 - 15 * y / std::max(horizon - 1, 1)));
    const double phase = (seed % 628) / 100.0, wave = 2.0 + seed % 3;
    for (int32_t x = 0; x < w; ++x) {
        const int32_t top = horizon - int32_t(h / 10.0 * (1.2 + std::sin(x * wave / w * 3.14 + phase)));
        for (int32_t y = top; y < horizon; ++y) c.set(x, y, uint8_t(ART_HILLS + (y - top) * 7 / std::max(horizon - top, 1)));
    }
    for (int32_t y = horizon; y < h; ++y) {
        const int32_t shade = (y - horizon) * 15 / std::max(h - horizon, 1);
        c.rect(0, y, w - 1, y, uint8_t(ART_GRASS + shade));
        const double t = double(y - horizon + 1) / (h - horizon);
        const int32_t half = int32_t(w * 0.42 * t) + 1, mid = w / 2;
        c.rect(mid - half, y, mid + half, y, uint8_t(ART_ASPHALT + 4 + shade / 3));
        const uint8_t kerb = ((y - horizon) / std::max(1, int32_t(2 + 6 * t))) % 2 ? ART_KERB_RED : ART_WHITE;
        const int32_t kw = std::max(1, half / 10);
        c.rect(mid - half - kw, y, mid - half, y, kerb);
        c.rect(mid + half, y, mid + half + kw, y, kerb);
        if ((y - horizon) % 8 < 4) c.rect(mid - kw / 2, y, mid + kw / 2, y, ART_WHITE);
    }
    return c;
}

std::vector<uint8_t> pcx(const Canvas& c) {
    return pcxEncode(c.px.data(), c.w, c.h, c.w, mkdataRacePalette().data());
}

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
        const double a = k * 3.0 * 3.14159 / 180;
        const double cx = cam.w / 2.0, by = cam.h - 1.0, len = 18.0 * s;
        cam.line(cx, by, cx + len * std::sin(a), by - len * std::cos(a), s, PAL_DIAL_RED + 12);
        roll.sprites.push_back(cam.sprite());
    }
    // 36-60: steering lock, a dial with its needle from -120 to +120 degrees.
    for (int32_t k = -12; k <= 12; ++k) {
        Canvas dial(24 * s, 24 * s);
        const double r = 11.5 * s;
        dial.disc(dial.w / 2.0, dial.h / 2.0, r, PAL_METAL + 14);
        dial.disc(dial.w / 2.0, dial.h / 2.0, r - s, PAL_METAL + 2);
        const double a = k * 10.0 * 3.14159 / 180;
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
        const int32_t half = r < 146 ? 2 + (r - 96) * 22 / 50 : 3;
        const uint8_t colour = r < 146 ? uint8_t(ART_GRASS + 2 + (r % 3) * 2) : uint8_t(ART_BARK);
        p.data.insert(p.data.end(), {uint8_t(r), uint8_t(128 - half), uint8_t(128 + half), colour});
    }
    p.data.push_back(0);
    p.data.push_back(0);
    return p;
}

bool writePreviewArt(const fs::path& dir, std::FILE* err) {
    constexpr int32_t w = 160, h = 100;
    const Canvas scene = landscape(w, h, 7);
    bool ok = artWriteFile(dir / "gdalloff.pcx", pcx(scene), err);
    // Each overlay: a box of art placed by its hot spot when drawn at (0, 0).
    struct Overlay {
        const char* name;
        int32_t x, y, cw, ch;
        uint8_t colour;
    };
    const Overlay overlays[] = {
        {"gdgrass.stp", 0, 60, 40, 40, ART_GRASS + 9},   {"gdasphlt.stp", 60, 70, 40, 30, ART_ASPHALT + 9},
        {"gdobjcts.stp", 12, 30, 14, 20, ART_BOARD},     {"gdobjtxt.stp", 130, 32, 20, 12, ART_BOARD + 1},
        {"gdgrands.stp", 100, 28, 50, 14, PAL_METAL + 9}, {"gdwall.stp", 0, 52, 160, 6, ART_WHITE},
        {"gdhorizn.stp", 0, 24, 160, 16, ART_HILLS + 2},  {"gdcar.stp", 70, 62, 20, 12, ART_CAR + 10},
        {"gdsmoke.stp", 86, 50, 16, 14, PAL_GREY_FIRST + 9}, {"gdskids.stp", 64, 84, 30, 8, ART_TYRE},
    };
    for (const Overlay& o : overlays) {
        Canvas c(o.cw, o.ch);
        c.rect(0, 0, o.cw - 1, o.ch - 1, o.colour);
        c.frame(0, 0, o.cw - 1, o.ch - 1, 1, uint8_t(o.colour + 2));
        PackedSprite s = c.sprite();
        s.xOffset = int16_t(-o.x);
        s.yOffset = int16_t(-o.y);
        ok = ok && artWriteFile(dir / o.name, stpEncode(s), err);
    }
    return ok && artWriteFile(dir / "TREE.PMP", pmpEncode(treePatchmap()), err);
}

} // namespace

bool artWriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::FILE* err) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (out.flush()) return true;
    std::fprintf(err, "mkdata: %s: not written\n", path.c_str());
    return false;
}

PackedSprite Canvas::sprite() const {
    return artSprite(w, h, px);
}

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
            s.runs.push_back(uint8_t(0x80 | run));
        } else {
            while (i + run < n && pixels[i + run] == v && run < 63) ++run;
            if (run >= 3 || recolourable(v)) {
                s.runs.push_back(uint8_t(0x40 | run));
                s.runs.push_back(v);
            } else {
                // Literal bytes up to the next transparent pixel, recolourable
                // pixel or repeat of three.
                run = 0;
                while (i + run < n && run < 63 && pixels[i + run] != 0 &&
                       !recolourable(pixels[i + run]) &&
                       !(i + run + 2 < n && pixels[i + run] == pixels[i + run + 1] &&
                         pixels[i + run] == pixels[i + run + 2]))
                    ++run;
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
    for (int32_t y = 0; y < h; y += h / 25)
        picture.rect(0, y, w - 1, y, uint8_t(PAL_PANEL + 1));
    roll.sprites.push_back(picture.sprite());
    Canvas overlay(w, h);
    overlay.frame(0, 0, w - 1, h - 1, high ? 6 : 3, PAL_METAL + 10);
    overlay.frame(high ? 6 : 3, high ? 6 : 3, w - 1 - (high ? 6 : 3), h - 1 - (high ? 6 : 3), 1,
                  PAL_METAL + 2);
    roll.sprites.push_back(overlay.sprite());
    return roll;
}

SpriteRoll artStampRoll(int32_t scale) {
    return stampRoll(std::clamp(scale, 1, 2));
}

SpriteRoll artRaceStampRoll(bool high) {
    SpriteRoll roll = stampRoll(high ? 2 : 1);
    // The link indicator: two plugs facing each other.
    const int32_t s = high ? 2 : 1;
    Canvas link(14 * s, 8 * s);
    link.rect(0, 3 * s, 4 * s - 1, 5 * s - 1, PAL_UI_GREEN);
    link.rect(4 * s, 1 * s, 6 * s - 1, 7 * s - 1, PAL_UI_GREEN);
    link.rect(8 * s, 1 * s, 10 * s - 1, 7 * s - 1, PAL_UI_GREEN);
    link.rect(10 * s, 3 * s, 14 * s - 1, 5 * s - 1, PAL_UI_GREEN);
    roll.sprites.push_back(link.sprite());
    // Entries up to the flags are empty.
    while (roll.sprites.size() < size_t(kStampFlagFirst)) roll.sprites.push_back(Canvas(1, 1).sprite());
    for (int32_t kind = 0; kind < kStampFlagKinds; ++kind)
        for (int32_t k = 0; k < kStampFlagFrames; ++k) roll.sprites.push_back(artFlagFrame(high, kind, k));
    return roll;
}

int mkdataArt2d(const MkdataPaths& paths, std::FILE* err) {
    const fs::path root(paths.home);
    bool ok = true;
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
        if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Circuit circuit;
        std::string error;
        if (!circuitBuild(text, &circuit, &error)) {
            std::fprintf(err, "mkdata: %s: %s\n", entry.path().filename().c_str(), error.c_str());
            return 1;
        }
        const fs::path dir = root / "TRACKS" / circuit.folder;
        const uint32_t seed = hashOf(circuit.folder);
        if (!artWriteFile(dir / "sunny.pcx", pcx(landscape(64, 40, seed)), err) ||
            !artWriteFile(dir / "MTSHOTC.PCX", pcx(landscape(200, 120, seed)), err))
            return 1;
    }
    return 0;
}
