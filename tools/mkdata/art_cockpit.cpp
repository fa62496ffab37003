// The cockpit art, in both resolutions, sized to the game's own layout
// tables (presentation/dashlayout.h):
//   ROL/CPIT.ROL, ROL/HCPIT.ROL    the cockpit roll, 203 entries
//   ROL/DASH.STP, ROL/HDASH.STP    the dashboard picture
//   ROL/CARS.ROL, ROL/HCARS.ROL    the mirror cars: 20 distance bands x 32
//                                  directions of the car body, then the same
//                                  of the pace car
// Pixel values 51-55 of the car-coloured pieces take the player car's
// colours, 48-49 of the mirror cars the other car's paint.
#include "tools/mkdata/art2d.h"

#include "presentation/dashlayout.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/palette.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979;
// The cockpit's own colours.
constexpr uint8_t kCarbon = PAL_METAL + 1;  // the fascia
constexpr uint8_t kPanel = PAL_METAL + 3;   // the instrument panel
constexpr uint8_t kRim = PAL_METAL + 0;     // steering wheel
constexpr uint8_t kRimLight = PAL_METAL + 6;
constexpr uint8_t kCell = PAL_BLACK;        // the cells behind digits
constexpr uint8_t kGhost = PAL_DIAL_AMBER + 1;
constexpr uint8_t kLit = PAL_DIAL_AMBER + 15;
constexpr uint8_t kLitGreen = ART_GRASS + 15;
// Car colour slots of the coloured draws: 51-55 take the car's band.
constexpr uint8_t kBodyDark = 53, kBodyLight = 54, kBodyEdge = 55;

struct Res {
    bool high;
    const DashLayout& l;
    int32_t s; // 1 or 2: line widths
};

// Seven segments (a top, b upper right, c lower right, d bottom, e lower
// left, f upper left, g middle) of the digits 0-9.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void segments(Canvas& c, int32_t x0, int32_t y0, int32_t w, int32_t h, uint8_t mask, uint8_t colour) {
    const int32_t t = std::max(1, std::min(w, h) / 5);
    const int32_t x1 = x0 + w - 1, y1 = y0 + h - 1, ym = y0 + (h - 1) / 2;
    if (mask & 0x01) c.rect(x0 + t, y0, x1 - t, y0 + t - 1, colour);
    if (mask & 0x02) c.rect(x1 - t + 1, y0 + t, x1, ym, colour);
    if (mask & 0x04) c.rect(x1 - t + 1, ym + 1, x1, y1 - t, colour);
    if (mask & 0x08) c.rect(x0 + t, y1 - t + 1, x1 - t, y1, colour);
    if (mask & 0x10) c.rect(x0, ym + 1, x0 + t - 1, y1 - t, colour);
    if (mask & 0x20) c.rect(x0, y0 + t, x0 + t - 1, ym, colour);
    if (mask & 0x40) c.rect(x0 + t, ym - (t - 1) / 2, x1 - t, ym + t / 2, colour);
}

// A digit as large as a cell, lit segments only (the cell behind shows the
// unlit ones).
PackedSprite digit(int32_t w, int32_t h, int32_t d, uint8_t colour) {
    Canvas c(w, h);
    const int32_t m = std::max(1, w / 8);
    segments(c, m, m, w - 2 * m, h - 2 * m, d < 0 ? 0 : kSegments[d], colour);
    return c.sprite();
}

int32_t width(const DashItemRect& r) { return r.right - r.left; }
int32_t height(const DashItemRect& r) { return r.bottom - r.top; }

// Tachometer segment i: a short bar across the arc, green, then amber, then
// red near the limit.
Canvas tachSegment(const Res& r, int32_t i, bool lit) {
    const int32_t n = r.l.tachCount;
    const int32_t w = r.high ? 7 : 4, h = r.high ? 10 : 5;
    Canvas c(w, h);
    uint8_t colour = i < n * 11 / 20 ? uint8_t(ART_GRASS + 12) : i < n * 17 / 20 ? kLit : uint8_t(PAL_DIAL_RED + 15);
    if (!lit) colour = PAL_DIAL_RED + 1;
    c.rect(0, 0, w - 1, h - 1, colour);
    if (lit) c.rect(0, 0, w - 1, 0, colour == kLit ? uint8_t(PAL_WHITE) : colour);
    return c;
}

// A waving flag, or a steady lamp; frame k of its loop.
PackedSprite flagFrame(const Res& r, int32_t kind, int32_t k, int32_t frames) {
    const int32_t w = r.high ? 54 : 22, h = r.high ? 34 : 16;
    Canvas c(w, h);
    const uint8_t colours[] = {uint8_t(ART_GRASS + 11), ART_YELLOW, ART_WHITE, PAL_BLACK + 1, ART_WHITE};
    if (frames == 8) {
        // Steady lamp: a round light that glows and dims.
        const uint8_t lamp = kind == 1 ? uint8_t(ART_YELLOW) : uint8_t(PAL_METAL + 2);
        c.disc(w / 2.0, h / 2.0, h / 2.0, PAL_METAL + 8);
        c.disc(w / 2.0, h / 2.0, h / 2.0 - r.s * 1.5, lamp);
        if (k < 4) c.disc(w / 2.0 - h / 6.0, h / 2.0 - h / 6.0, h / 6.0, kind == 1 ? uint8_t(ART_WHITE) : uint8_t(PAL_METAL + 6));
        return c.sprite();
    }
    const int32_t pole = r.s * 2;
    c.rect(0, 0, pole - 1, h - 1, PAL_METAL + 10);
    for (int32_t x = pole; x < w; ++x) {
        const double wave = std::sin((x - pole) * 2 * kPi / (w * 0.8) - k * 2 * kPi / frames);
        const int32_t dy = int32_t(std::lround(wave * h / 10.0 * (x - pole) / w));
        for (int32_t y = h / 8; y < h - h / 8; ++y) {
            uint8_t colour = colours[kind];
            if (kind == 4) colour = ((x - pole) * 6 / (w - pole) + y * 5 / h) % 2 ? ART_WHITE : PAL_BLACK + 1;
            if (wave > 0.6) colour = colour == PAL_BLACK + 1 ? uint8_t(PAL_METAL + 3) : colour;
            c.set(x, y + dy, colour);
        }
    }
    return c.sprite();
}

// The lap box: glyphs 82-100, borders 101-106.
void lapBoxSprites(const Res& r, SpriteRoll& roll) {
    const int32_t gh = r.high ? 18 : 9;
    const int32_t digitW = r.high ? 14 : 8;
    for (int32_t d = 0; d < 10; ++d) roll.sprites.push_back(digit(digitW, gh, d, PAL_TEXT));
    const auto glyph = [&](int32_t w, auto draw) {
        Canvas c(w, gh);
        draw(c, w);
        roll.sprites.push_back(c.sprite());
    };
    const int32_t t = r.s;
    glyph(digitW, [&](Canvas& c, int32_t w) { // P
        c.rect(1, 0, t, gh - 1, PAL_TEXT);
        c.frame(1, 0, w - 2, gh / 2, t, PAL_TEXT);
    });
    for (int32_t k = 0; k < 2; ++k) // L (the second one for line 3 of a race)
        glyph(r.high ? 12 : 7, [&](Canvas& c, int32_t w) {
            c.rect(1, 0, t, gh - 1, k ? PAL_UI_ORANGE : PAL_TEXT);
            c.rect(1, gh - t, w - 2, gh - 1, k ? PAL_UI_ORANGE : PAL_TEXT);
        });
    glyph(r.high ? 12 : 7, [&](Canvas& c, int32_t w) { // +
        c.rect(1, gh / 2 - t / 2, w - 2, gh / 2 + (t - 1) / 2, PAL_TEXT);
        c.rect(w / 2 - t / 2, gh / 4, w / 2 + (t - 1) / 2, gh * 3 / 4, PAL_TEXT);
    });
    glyph(r.high ? 10 : 6, [&](Canvas& c, int32_t w) { c.rect(1, gh / 2 - t / 2, w - 2, gh / 2 + (t - 1) / 2, PAL_TEXT); });
    glyph(r.high ? 14 : 10, [&](Canvas& c, int32_t w) { // #
        c.rect(w / 3, 1, w / 3 + t - 1, gh - 2, PAL_TEXT);
        c.rect(2 * w / 3, 1, 2 * w / 3 + t - 1, gh - 2, PAL_TEXT);
        c.rect(1, gh / 3, w - 2, gh / 3 + t - 1, PAL_TEXT);
        c.rect(1, 2 * gh / 3, w - 2, 2 * gh / 3 + t - 1, PAL_TEXT);
    });
    glyph(r.high ? 6 : 4, [&](Canvas& c, int32_t) { c.rect(1, gh - 1 - t, t, gh - 1, PAL_TEXT); }); // .
    glyph(r.high ? 6 : 4, [&](Canvas& c, int32_t) { // :
        c.rect(1, gh / 4, t, gh / 4 + t - 1, PAL_TEXT);
        c.rect(1, gh * 3 / 4 - t, t, gh * 3 / 4 - 1, PAL_TEXT);
    });
    glyph(digitW, [&](Canvas& c, int32_t w) { // B
        c.rect(1, 0, t, gh - 1, PAL_TEXT);
        c.frame(1, 0, w - 3, gh / 2, t, PAL_TEXT);
        c.frame(1, gh / 2, w - 2, gh - 1, t, PAL_TEXT);
    });
    // Borders: the top piece is the box behind lines 1 and 2, the bottom
    // piece the box behind line 3; left corner, tile, right corner each.
    const int32_t topH = r.high ? 49 : 27, bottomH = r.high ? 22 : 13;
    const int32_t widths[3] = {11, 10, r.high ? 7 : 6};
    for (const int32_t hgt : {topH, bottomH})
        for (int32_t piece = 0; piece < 3; ++piece) {
            Canvas c(widths[piece], hgt, PAL_PANEL + 1);
            c.rect(0, hgt == topH ? 0 : hgt - t, c.w - 1, hgt == topH ? t - 1 : hgt - 1, PAL_METAL + 12);
            if (piece == 0) c.rect(0, 0, t - 1, hgt - 1, PAL_METAL + 12);
            if (piece == 2) c.rect(c.w - t, 0, c.w - 1, hgt - 1, PAL_METAL + 12);
            roll.sprites.push_back(c.sprite());
        }
}

// The car-coloured housings around the two mirrors, in a canvas whose top
// row is screen row originY.
void mirrorHousings(Canvas& c, const Res& r, int32_t originY) {
    const DashLayout& l = r.l;
    const int32_t t = r.s * 3;
    for (const int32_t x0 : {l.mirrorLeftX, l.mirrorRightX}) {
        const int32_t x1 = x0 + l.mirrorShown - 1, y0 = l.mirrorTop - originY, y1 = y0 + l.mirrorHeight - 1;
        c.rect(x0, y0, x1, y1, 0); // the glass stays clear
        c.frame(x0 - t, y0 - t, x1 + t, y1 + t, t, kBodyDark);
        c.frame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 1, PAL_METAL);
        c.rect(x0 - t, y0 - t, x1 + t, y0 - t + r.s - 1, kBodyLight);
    }
}

// The car-coloured sides of the cockpit seen over the dashboard's top edge
// (sprite 1), the top of the steering wheel rim among them.
PackedSprite bodywork(const Res& r) {
    const int32_t W = r.l.width, top = r.l.dashTop - r.l.bodyworkY;
    Canvas c(W, top);
    for (int32_t y = 0; y < top; ++y) {
        // The cockpit sides rise toward the screen's edges.
        const int32_t reach = W * (top - y) / (top * 5) + W / 14;
        c.rect(0, y, reach, y, y < r.s * 2 ? kBodyEdge : kBodyDark);
        c.rect(W - 1 - reach, y, W - 1, y, y < r.s * 2 ? kBodyEdge : kBodyDark);
        c.set(reach, y, kBodyLight);
        c.set(W - 1 - reach, y, kBodyLight);
    }
    mirrorHousings(c, r, r.l.bodyworkY);
    return c.sprite();
}

// The dashboard picture: the fascia, the instrument panel, the steering
// wheel with the cluster in it, unlit cells and tachometer segments.
PackedSprite dashboard(const Res& r) {
    const DashLayout& l = r.l;
    const int32_t W = l.width, H = l.dashHeight, T = l.dashTop;
    Canvas c(W, H, kCarbon);
    // A lighter cowl line along the top and weave on the carbon.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = (y % 2) * 2; x < W; x += 4) c.set(x, y, PAL_METAL + 2);
    c.rect(0, 0, W - 1, r.s - 1, PAL_METAL + 7);
    // The instrument panel around the cluster.
    const int32_t px0 = W * 27 / 100, px1 = W * 81 / 100;
    c.rect(px0, r.s * 6, px1, H - 1, kPanel);
    c.frame(px0, r.s * 6, px1, H + r.s, r.s, PAL_METAL + 8);
    // Steering wheel: an oval rim with two grips and a hub below.
    const double cx = W / 2.0, cy = H * 0.86, rx = W * 0.24, ry = H * 0.78, t = r.s * 4.0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            const double d = std::sqrt(u * u + v * v);
            const double inner = 1.0 - t / rx;
            if (d <= 1.0 && d >= inner) c.set(x, y, d > 1.0 - (1.0 - inner) / 3 ? kRimLight : kRim);
        }
    for (const int32_t side : {-1, 1}) {
        const int32_t gx = int32_t(cx + side * rx * 0.96);
        c.rect(gx - r.s * 5, int32_t(cy - ry * 0.35), gx + r.s * 5, H - 1, kRim);
        c.rect(gx - r.s * 5, int32_t(cy - ry * 0.35), gx + r.s * 5, int32_t(cy - ry * 0.35) + r.s - 1, kRimLight);
        c.line(gx, cy - ry * 0.1, cx + side * rx * 0.3, H - 1.0, int32_t(r.s * 3), kRim);
    }
    // Cells: black windows with the unlit segments showing through.
    const auto cell = [&](int32_t item, bool ghost) {
        const DashItemRect& it = l.items[size_t(item)];
        c.rect(it.left - r.s, it.top - T - r.s, it.right - 1 + r.s, it.bottom - 1 - T + r.s, PAL_METAL + 6);
        c.rect(it.left, it.top - T, it.right - 1, it.bottom - 1 - T, kCell);
        if (ghost) {
            const int32_t m = std::max(1, width(it) / 8);
            segments(c, it.left + m, it.top - T + m, width(it) - 2 * m, height(it) - 2 * m, 0x7F, kGhost);
        }
    };
    for (int32_t item = kItemBig; item < kItemSeparator; ++item) cell(item, true);
    for (int32_t item = kItemTemperature; item <= kItemLapTime + 5; ++item) cell(item, item != kItemBoost);
    for (const int32_t item : {kItemSeparator, kItemBoost}) cell(item, false);
    cell(kItemGear, true);
    for (const int32_t item : {kItemFrontBar, kItemRearBar, kItemBrakeBias}) cell(item, false);
    for (const int32_t item : {kItemAlarm, kItemFuelLow, kItemEngineHot, kItemMode}) cell(item, false);
    // The boost dial's bezel and the tachometer's unlit segments.
    const DashItemRect& dial = l.items[kItemBoostSetting];
    c.disc((dial.left + dial.right) / 2.0, (dial.top + dial.bottom) / 2.0 - T, width(dial) / 2.0, PAL_METAL + 9);
    c.disc((dial.left + dial.right) / 2.0, (dial.top + dial.bottom) / 2.0 - T, width(dial) / 2.0 - r.s, kCell);
    for (int32_t i = 0; i < l.tachCount; ++i) {
        const Canvas seg = tachSegment(r, i, false);
        for (int32_t y = 0; y < seg.h; ++y)
            for (int32_t x = 0; x < seg.w; ++x)
                c.set(l.tach[i].x + x, l.tach[i].y - T + y, seg.px[size_t(y * seg.w + x)]);
    }
    return c.sprite();
}

SpriteRoll cockpitRoll(const Res& r) {
    const DashLayout& l = r.l;
    const auto& it = l.items;
    SpriteRoll roll;
    // 0: the shadow of the cowl over the road (drawn through the shade table).
    {
        const int32_t w = l.width - 2 * l.shadeX, h = l.bodyworkY - l.shadeY + r.s * 6;
        Canvas c(w, h);
        for (int32_t y = 0; y < h; ++y) {
            const int32_t inset = (h - 1 - y) * w / (h * 6);
            c.rect(inset, y, w - 1 - inset, y, PAL_METAL);
        }
        roll.sprites.push_back(c.sprite());
    }
    roll.sprites.push_back(bodywork(r));
    const DashItemRect& big = it[kItemBig];
    for (int32_t d = 0; d < 10; ++d) roll.sprites.push_back(digit(width(big), height(big), d, kLit));
    roll.sprites.push_back(digit(width(big), height(big), -1, kLit)); // 12: an unlit cell
    const DashItemRect& a = it[kItemFuel];
    for (int32_t d = 0; d < 10; ++d) roll.sprites.push_back(digit(width(a), height(a), d, kLitGreen));
    const DashItemRect& b = it[kItemLapTime];
    for (int32_t d = 0; d < 10; ++d) roll.sprites.push_back(digit(width(b), height(b), d, kLit));
    // 33, 34: alarm light on and off; 35 fuel low; 36 engine hot.
    const auto light = [&](int32_t item, uint8_t colour, uint8_t glow) {
        Canvas c(width(it[size_t(item)]), height(it[size_t(item)]), colour);
        c.rect(r.s, r.s, c.w - 1 - r.s, std::max(r.s, c.h / 3), glow);
        roll.sprites.push_back(c.sprite());
    };
    light(kItemAlarm, PAL_DIAL_RED + 14, PAL_DIAL_RED + 15);
    light(kItemAlarm, PAL_DIAL_RED + 2, PAL_DIAL_RED + 3);
    light(kItemFuelLow, PAL_DIAL_AMBER + 13, PAL_DIAL_AMBER + 15);
    light(kItemEngineHot, PAL_DIAL_RED + 13, PAL_DIAL_RED + 15);
    // 37-39: the mode indicator, a lamp lit at the right (laps), middle
    // (rpm) or left (speed).
    for (const int32_t lit : {2, 1, 0}) {
        const DashItemRect& m = it[kItemMode];
        Canvas c(width(m), height(m));
        for (int32_t k = 0; k < 3; ++k)
            c.rect(k * c.w / 3 + r.s, r.s, (k + 1) * c.w / 3 - 1 - r.s, c.h - 1 - r.s,
                   k == lit ? kLitGreen : uint8_t(ART_GRASS + 1));
        roll.sprites.push_back(c.sprite());
    }
    // 40: a full setting bar.
    {
        const DashItemRect& bar = it[kItemFrontBar];
        Canvas c(width(bar), height(bar), PAL_DIAL_BLUE + 12);
        c.rect(0, 0, c.w - 1, 0, PAL_DIAL_BLUE + 15);
        roll.sprites.push_back(c.sprite());
    }
    // 41: car-coloured panels either side of the fascia.
    {
        Canvas c(l.width, l.dashHeight);
        const int32_t side = l.width * 13 / 100;
        for (int32_t y = 0; y < c.h; ++y) {
            const int32_t reach = side - y * side / (c.h * 3);
            c.rect(0, y, reach, y, kBodyDark);
            c.rect(l.width - 1 - reach, y, l.width - 1, y, kBodyDark);
            c.set(reach, y, kBodyLight);
            c.set(l.width - 1 - reach, y, kBodyLight);
        }
        c.rect(0, 0, side, r.s - 1, kBodyEdge);
        c.rect(l.width - 1 - side, 0, l.width - 1, r.s - 1, kBodyEdge);
        mirrorHousings(c, r, l.dashTop);
        roll.sprites.push_back(c.sprite());
    }
    // 42, 43: the cockpit sides' top edges seen in the mirrors' lower inner
    // corners, rising toward the car's middle.
    for (int32_t k = 0; k < 2; ++k) {
        Canvas c(r.s * 13, r.s * 8);
        for (int32_t x = 0; x < c.w; ++x) {
            const int32_t rise = (k ? c.w - 1 - x : x) * c.h / (c.w * 2) + c.h / 4;
            c.rect(x, c.h - rise, x, c.h - 1, kBodyDark);
            c.set(x, c.h - rise, kBodyLight);
        }
        roll.sprites.push_back(c.sprite());
    }
    // 44-53: the boost dial, its needle at settings 0-9 (44 is setting 0).
    for (int32_t k = 0; k <= 9; ++k) {
        const DashItemRect& d = it[kItemBoostSetting];
        Canvas c(width(d), height(d));
        const double cx = c.w / 2.0, cy = c.h / 2.0, rr = c.w / 2.0 - r.s * 2;
        for (int32_t tick = 1; tick <= 9; ++tick) {
            const double ang = (-135 + (tick - 1) * 270.0 / 8) * kPi / 180;
            c.set(int32_t(cx + rr * std::sin(ang)), int32_t(cy - rr * std::cos(ang)), PAL_WHITE);
        }
        const double ang = (-135 + (std::max(k, 1) - 1) * 270.0 / 8) * kPi / 180;
        c.line(cx, cy, cx + (rr - r.s) * std::sin(ang), cy - (rr - r.s) * std::cos(ang), r.s, PAL_DIAL_RED + 15);
        c.disc(cx, cy, r.s * 1.5, PAL_METAL + 12);
        roll.sprites.push_back(c.sprite());
    }
    // 54 on: the tachometer's lit segments; the rest up to 81 unused in the
    // low resolution.
    for (int32_t i = 0; i < kSprLapDigit - kSprTachometer; ++i)
        roll.sprites.push_back(tachSegment(r, std::min(i, l.tachCount - 1), true).sprite());
    lapBoxSprites(r, roll);
    // 107-186: green, yellow, white, black and chequered flags, 16 frames
    // each; 187-194 the steady yellow lamp, 195-202 the steady black one.
    for (int32_t kind = 0; kind < 5; ++kind)
        for (int32_t k = 0; k < 16; ++k) roll.sprites.push_back(flagFrame(r, kind, k, 16));
    for (const int32_t kind : {1, 3})
        for (int32_t k = 0; k < 8; ++k) roll.sprites.push_back(flagFrame(r, kind, k, 8));
    return roll;
}

// The mirror cars: the body of the car set seen from behind at 32 headings
// (direction 0 nose on toward the viewer) and 20 sizes, the boxes of the car
// model drawn into a depth buffer. Paint is 48 (sides) and 49 (top),
// recoloured per car. The pace car follows in the same order, in its own
// colours.
constexpr double kBandDistance[21] = {6000,   48000,  54000,  60000,  72000,  78000,  90000,
                                      108000, 120000, 138000, 156000, 180000, 210000, 246000,
                                      294000, 348000, 426000, 534000, 696000, 972000, 1536000};

PackedSprite mirrorCar(const std::vector<ArtCarBox>& boxes, bool high, int32_t band, int32_t direction) {
    // Pixels per foot at the band's middle distance.
    const double mid = (kBandDistance[band] + kBandDistance[band + 1]) / 2;
    const double ppf = std::min(1.2, 110000.0 / mid) * (high ? 2 : 1);
    const double yaw = direction * kPi / 32, pitch = 0.25;
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    const int32_t w = std::max(2, int32_t(std::ceil(23 * ppf)) | 1), h = std::max(1, int32_t(std::ceil(7 * ppf)));
    Canvas c(w, h);
    std::vector<double> depth(size_t(w) * size_t(h), 1e9);
    const double step = std::min(0.5, 0.45 / ppf);
    for (const ArtCarBox& b : boxes)
        for (int32_t face = 0; face < 6; ++face) {
            const int axis = face / 2;
            const double lo[3] = {b.x0, b.y0, b.z0}, hi[3] = {b.x1, b.y1, b.z1};
            const uint8_t colour = uint8_t(b.painted ? (axis == 2 ? 49 : 48) : b.colour);
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            for (double u = lo[ua]; u <= hi[ua] + 1e-9; u += step)
                for (double v = lo[va]; v <= hi[va] + 1e-9; v += step) {
                    double p[3];
                    p[axis] = face % 2 ? hi[axis] : lo[axis];
                    p[ua] = u;
                    p[va] = v;
                    // Viewer on the car's +x side at yaw 0: screen x to the
                    // viewer's right, depth away from the viewer.
                    const double rx = p[0] * cy - p[1] * sy, ry = p[0] * sy + p[1] * cy;
                    const double sx = -ry, dz = -rx * cp + p[2] * sp, sz = p[2] * cp + rx * sp;
                    const int32_t px = int32_t(std::floor(w / 2.0 + sx * ppf));
                    const int32_t py = int32_t(std::floor(h - 1 - (sz + 0.6) * ppf));
                    if (px < 0 || py < 0 || px >= w || py >= h) continue;
                    double& d = depth[size_t(py * w + px)];
                    if (dz < d) {
                        d = dz;
                        c.set(px, py, colour);
                    }
                }
        }
    PackedSprite s = c.sprite();
    s.xOffset = int16_t(w / 2);
    return s;
}

SpriteRoll mirrorRoll(bool high) {
    SpriteRoll roll;
    for (const std::vector<ArtCarBox>& boxes : {artCarBoxes(), artPaceCarBoxes()})
        for (int32_t band = 0; band < 20; ++band)
            for (int32_t d = 0; d < 32; ++d) roll.sprites.push_back(mirrorCar(boxes, high, band, d));
    return roll;
}

} // namespace

PackedSprite artFlagFrame(bool high, int32_t kind, int32_t k) {
    const Res r{high, dashLayout(high), high ? 2 : 1};
    return flagFrame(r, kind, k, 16);
}

SpriteRoll artCockpitRoll(bool high) {
    return cockpitRoll({high, dashLayout(high), high ? 2 : 1});
}

PackedSprite artDashboardPicture(bool high) {
    return dashboard({high, dashLayout(high), high ? 2 : 1});
}

SpriteRoll artMirrorCarRoll(bool high) {
    return mirrorRoll(high);
}

int mkdataCockpitArt(const MkdataPaths& paths, std::FILE* err) {
    const std::filesystem::path rol = std::filesystem::path(paths.home) / "ROL";
    for (const bool high : {false, true}) {
        const std::string h = high ? "H" : "";
        if (!artWriteFile(rol / (h + "CPIT.ROL"), rolEncode(artCockpitRoll(high)), err) ||
            !artWriteFile(rol / (h + "DASH.STP"), stpEncode(artDashboardPicture(high)), err) ||
            !artWriteFile(rol / (h + "CARS.ROL"), rolEncode(artMirrorCarRoll(high)), err))
            return 1;
    }
    return 0;
}
