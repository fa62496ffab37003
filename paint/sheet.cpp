// The paint sheet's description (see sheet.h).
#include "paint/sheet.h"

#include <algorithm>

namespace {

uint32_t rgb(int r, int g, int b) {
    return uint32_t(std::clamp(r, 0, 255)) << 16 | uint32_t(std::clamp(g, 0, 255)) << 8 |
           uint32_t(std::clamp(b, 0, 255));
}

// Hue (0-359) at full saturation, scaled by level (0-255).
uint32_t hue(int h, int level, int white) {
    const int sector = h / 60, f = (h % 60) * 255 / 60;
    int r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = 255, g = f; break;
    case 1: r = 255 - f, g = 255; break;
    case 2: g = 255, b = f; break;
    case 3: g = 255 - f, b = 255; break;
    case 4: r = f, b = 255; break;
    default: r = 255, b = 255 - f; break;
    }
    const auto mixc = [&](int c) { return (c * level / 255) + (255 - c * level / 255) * white / 255; };
    return rgb(mixc(r), mixc(g), mixc(b));
}

std::vector<SheetPolygon> buildPolygons() {
    std::vector<SheetPolygon> p;
    const auto rect = [&](int32_t region, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        p.push_back({region, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}});
    };
    // The flanks, the deck and nose, the wings and covers, then the small parts.
    p.push_back({10, {{8, 30}, {60, 8}, {412, 8}, {412, 98}, {8, 98}}});
    p.push_back({11, {{8, 106}, {412, 106}, {412, 196}, {60, 196}, {8, 174}}});
    rect(15, 8, 204, 206, 284);
    p.push_back({13, {{214, 204}, {412, 224}, {412, 264}, {214, 284}}});
    rect(14, 8, 292, 106, 352);
    rect(2, 114, 292, 212, 352);
    rect(18, 220, 292, 310, 352);
    rect(3, 318, 292, 412, 352);
    const int32_t small[] = {21, 17, 20, 16, 1, 4, 5, 6, 8, 9, 7, 12, 19};
    for (int i = 0; i < 13; ++i) rect(small[i], 8 + 31 * i, 360, 8 + 31 * i + 27, 412);
    return p;
}

bool inside(const SheetPolygon& poly, double x, double y) {
    bool in = false;
    const auto& c = poly.corners;
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        const double xi = c[i][0], yi = c[i][1], xj = c[j][0], yj = c[j][1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

std::vector<uint8_t> buildRegionMap() {
    std::vector<uint8_t> map(kSheetPixels, 0);
    for (const SheetPolygon& poly : sheetPolygons())
        for (int32_t y = 0; y < kSheetSide; ++y)
            for (int32_t x = 0; x < kSheetSide; ++x)
                if (inside(poly, x + 0.5, y + 0.5)) map[size_t(y * kSheetSide + x)] = uint8_t(poly.region);
    return map;
}

} // namespace

std::array<uint32_t, 256> sheetPalette() {
    std::array<uint32_t, 256> c{};
    for (int i = 1; i <= 24; ++i) c[size_t(i)] = rgb(10 * i, 10 * i, 10 * i + 8);
    // 30 ramps of five shades over the colour wheel, the last ten lighter.
    for (int k = kFirstPaintable; k <= kLastPaintable; ++k) {
        if (k == kLoneColour) continue;
        const int base = rampBase(k), ramp = base < kLoneColour ? (base - 25) / 5 : (base - 51) / 5 + 5;
        const int shade = k - base;
        const int h = ramp < 20 ? ramp * 18 : (ramp - 20) * 36;
        c[size_t(k)] = hue(h, 120 + 30 * shade, ramp < 20 ? 0 : 90);
    }
    c[kLoneColour] = rgb(255, 255, 255);
    for (int k = kFirstSlot; k <= kLastSlot; ++k) c[size_t(k)] = c[kDefaultBodyColour];
    c[179] = rgb(40, 40, 40);
    for (int i = 183; i <= 245; ++i) c[size_t(i)] = rgb((i - 183) * 3, (i - 183) * 3, (i - 183) * 3 + 12);
    c[kTemplateGlass] = rgb(60, 90, 120);
    const uint32_t statics[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                  0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 10; ++i) c[size_t(246 + i)] = statics[i];
    return c;
}

const std::vector<SheetPolygon>& sheetPolygons() {
    static const std::vector<SheetPolygon> polygons = buildPolygons();
    return polygons;
}

const std::array<PanelInfo, kPanelCount>& panelTable() {
    static const std::array<PanelInfo, kPanelCount> table = {{
        {9101, 10, 0},   {9102, 11, 0},   {9103, 15, 0},  {9104, 13, 0},   {9105, 14, 0},  {9106, 2, 0},
        {9107, 18, 181}, {9108, 21, 182}, {9109, 17, 180}, {9110, 20, 0},  {9111, 16, 178}, {9112, 1, 177},
        {9113, 4, 0},    {9114, 5, 0},    {9115, 6, 176}, {9116, 8, 0},    {9117, 9, 0},   {9118, 7, 0},
    }};
    return table;
}

int panelOfRegion(int32_t region) {
    const auto& t = panelTable();
    for (int i = 0; i < kPanelCount; ++i)
        if (t[size_t(i)].region == region) return i;
    return -1;
}

int panelOfSlot(int v) {
    if (!isSlot(v)) return -1;
    const auto& t = panelTable();
    for (int i = 0; i < kPanelCount; ++i)
        if (t[size_t(i)].slot == v) return i;
    return -1;
}

const std::vector<uint8_t>& sheetRegionMap() {
    static const std::vector<uint8_t> map = buildRegionMap();
    return map;
}

std::vector<uint8_t> sheetTemplate() {
    const std::vector<uint8_t>& map = sheetRegionMap();
    std::vector<uint8_t> t(kSheetPixels, 0);
    for (int32_t y = 0; y < kSheetSide; ++y)
        for (int32_t x = 0; x < kSheetSide; ++x) {
            const size_t i = size_t(y * kSheetSide + x);
            const int region = map[i];
            if (!region) continue;
            // A pixel whose neighbour lies in another region is outline.
            bool edge = false;
            for (const auto& d : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int32_t nx = x + d[0], ny = y + d[1];
                if (nx < 0 || ny < 0 || nx >= kSheetSide || ny >= kSheetSide ||
                    map[size_t(ny * kSheetSide + nx)] != region)
                    edge = true;
            }
            const int panel = panelOfRegion(region);
            if (edge) t[i] = kTemplateInk;
            else if (panel < 0) t[i] = kTemplateGlass;
            else if (panelTable()[size_t(panel)].slot) t[i] = uint8_t(panelTable()[size_t(panel)].slot);
        }
    return t;
}
