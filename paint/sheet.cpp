// The paint sheet's description (see sheet.h).
#include "paint/sheet.h"

#include "graphics/palette.h"

namespace {

// Fills each polygon row by row from its spans, both ends included. Spans are counted from the
// polygon's own first row, hence y - p.firstRow. Where polygons overlap, the later one in the
// table wins.
std::vector<uint8_t> buildRegionMap() {
    std::vector<uint8_t> map(kSheetPixels, 0);
    for (const PScrunchedPolygon& p : carPolygonTable())
        for (int32_t y = p.firstRow; y <= p.lastRow(); ++y)
            for (int32_t x = p.spans[size_t(y - p.firstRow)].left; x <= p.spans[size_t(y - p.firstRow)].right; ++x)
                map[size_t(y * kSheetSide + x)] = uint8_t(p.region);
    return map;
}

// The six slot panels are bands inside the body polygons, drawn in their slot
// index: {slot, columns, rows}, inclusive.
struct SlotBand {
    int slot;
    int32_t x0, x1, y0, y1;
};
// The bands do not overlap, so their order is free.
constexpr SlotBand kSlotBands[] = {
    {181, 300, 380, 172, 175}, // along the top of the left flank
    {182, 300, 380, 242, 245}, // and of the right one
    {177, 290, 360, 178, 179}, // a pin stripe on each flank
    {178, 290, 360, 238, 239},
    {180, 230, 300, 260, 265}, // across the engine deck
    {176, 60, 150, 207, 210},  // down the nose
};

} // namespace

std::array<uint32_t, 256> sheetPalette(const uint8_t* gamePalette) {
    std::array<uint32_t, 256> c{};
    // Reads three bytes per colour, 768 in all. This must run before the slots are set, since they
    // copy an entry filled here; 179 lies among the slots but keeps its own colour.
    for (size_t i = 0; i < c.size(); ++i) c[i] = palWidenRgb6(gamePalette + 3 * i);
    for (int k = kFirstSlot; k <= kLastSlot; ++k)
        if (isSlot(k)) c[size_t(k)] = c[kDefaultBodyColour];
    return c;
}

const std::array<PanelInfo, kPanelCount>& panelTable() {
    static const std::array<PanelInfo, kPanelCount> table = [] {
        // Runs parallel to carPanelRegions(), so the order matters: entry 6 pairs command 9107
        // with the seventh region and slot 181.
        constexpr int slots[kPanelCount] = {0, 0, 0, 0, 0, 0, 181, 182, 180, 0, 178, 177, 0, 0, 176, 0, 0, 0};
        std::array<PanelInfo, kPanelCount> t{};
        for (int i = 0; i < kPanelCount; ++i)
            t[size_t(i)] = {9101 + i, carPanelRegions()[size_t(i)], slots[i]};
        return t;
    }();
    return table;
}

int panelOfRegion(int32_t region) {
    const auto& t = panelTable();
    for (int i = 0; i < kPanelCount; ++i)
        if (t[size_t(i)].region == region) return i;
    return -1;
}

int panelOfSlot(int v) {
    // Needed because panels without a slot hold 0: a search for 0 would otherwise return the first
    // of them.
    if (!isSlot(v)) return -1;
    const auto& t = panelTable();
    for (int i = 0; i < kPanelCount; ++i)
        if (t[size_t(i)].slot == v) return i;
    return -1;
}

const std::vector<uint8_t>& sheetRegionMap() {
    // Built on the first call and kept, so later calls cost nothing and the reference stays valid.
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
                // The sheet's border counts as an edge too, and testing it first keeps the map
                // lookup in range. Where two regions touch, both sides are marked, so the line is
                // two pixels thick.
                if (nx < 0 || ny < 0 || nx >= kSheetSide || ny >= kSheetSide ||
                    map[size_t(ny * kSheetSide + nx)] != region)
                    edge = true;
            }
            const int panel = panelOfRegion(region);
            // The outline comes first, so regions without a panel are outlined too and only their
            // inside is glass.
            if (edge) t[i] = kTemplateInk;
            else if (panel < 0) t[i] = kTemplateGlass;
        }
    // Runs last because it fills only pixels that lie in a region and are still 0, leaving
    // outlines and glass intact where a band crosses them.
    for (const SlotBand& b : kSlotBands)
        for (int32_t y = b.y0; y <= b.y1; ++y)
            for (int32_t x = b.x0; x <= b.x1; ++x)
                if (map[size_t(y * kSheetSide + x)] && !t[size_t(y * kSheetSide + x)])
                    t[size_t(y * kSheetSide + x)] = uint8_t(b.slot);
    return t;
}
