// The car's paint sheet, its 21 body polygons and the car's texture (see
// carsheet.h).
#include "graphics/carsheet.h"

#include <algorithm>
#include <initializer_list>

namespace {

// A run of spans: count rows of (left, right).
struct Run {
    // All rows of a run share one pair of inclusive columns: {28, 35, 51} stands for 28 rows from
    // column 35 to column 51.
    int32_t count, left, right;
};

std::vector<CarSpan> runs(std::initializer_list<Run> list) {
    std::vector<CarSpan> s;
    for (const Run& r : list) s.insert(s.end(), size_t(r.count), CarSpan{r.left, r.right});
    return s;
}

// Turns a part upside down to make its twin. The list is taken by value, so the caller's own copy
// keeps its order.
std::vector<CarSpan> reversed(std::vector<CarSpan> s) {
    std::reverse(s.begin(), s.end());
    return s;
}

// Rows with one right edge falling by one per row from `from` to `to`.
void falling(std::vector<CarSpan>& s, int32_t left, int32_t from, int32_t to) {
    // Both ends are included: from 50 down to 40 adds 11 rows, each one column shorter than the
    // last.
    for (int32_t r = from; r >= to; --r) s.push_back({left, r});
}

// The rows add up to 28 + 11 + 2 + 4 = 45, so the part that starts at row 162 ends at row 206. The
// table builds polygon 3 from the same list reversed, so a changed row count here also calls for a
// new first row there.
std::vector<CarSpan> fin() { // polygon 2
    std::vector<CarSpan> s = runs({{28, 35, 51}});
    falling(s, 35, 50, 40);
    s.insert(s.end(), 2, CarSpan{35, 39});
    falling(s, 35, 38, 35);
    return s;
}

std::vector<CarSpan> sidepod() { // polygon 4
    std::vector<CarSpan> s = runs({{7, 6, 53}});
    for (int32_t left : {8, 11, 14, 17, 20, 24, 27, 30, 33, 36}) s.push_back({left, 53});
    return s;
}

std::vector<CarSpan> nose() { // polygon 6
    // The list reads the same from both ends, so the part is its own mirror image and has no twin
    // in the table.
    const int32_t lefts[] = {154, 139, 125, 110, 95, 80, 66, 51, 42, 42, 51, 66, 80, 95, 110, 125, 139, 154};
    std::vector<CarSpan> s;
    for (size_t i = 0; i < std::size(lefts); ++i)
        s.push_back({lefts[i], i == 0 || i + 1 == std::size(lefts) ? 164 : 163});
    return s;
}

std::vector<CarSpan> cover() { // polygon 7
    return {{166, 169}, {159, 169}, {151, 169}, {145, 168}, {138, 168}, {131, 167}, {124, 167},
            {117, 166}, {110, 166}, {103, 165}, {96, 165},  {89, 153},  {82, 138},  {75, 124},
            {68, 109},  {61, 94},   {54, 79},   {47, 65},   {42, 50}};
}

std::vector<CarSpan> flank() { // polygon 9
    return {{264, 386}, {265, 386}, {266, 386}, {267, 386}, {268, 385}, {268, 385},
            {269, 379}, {270, 364}, {271, 363}, {272, 353}, {273, 345}, {274, 336},
            {275, 327}, {275, 319}, {276, 311}, {277, 301}, {278, 293}, {278, 282}};
}

// Rows: 7 + 6 + 7 + 17 = 37. The leftmost column, 205, first appears in the eighth row, which is
// why polygon() takes the box from all spans and not from the first.
std::vector<CarSpan> deck() { // polygon 11
    std::vector<CarSpan> s;
    for (int32_t left : {298, 278, 265, 252, 238, 225, 212}) s.push_back({left, 312});
    s.insert(s.end(), 6, CarSpan{205, 312});
    for (int32_t right = 311; right >= 299; right -= 2) s.push_back({205, right});
    for (CarSpan c : std::initializer_list<CarSpan>{
             {206, 297}, {206, 295}, {206, 293}, {206, 291}, {207, 289}, {208, 287}, {209, 285}, {210, 283},
             {211, 281}, {213, 279}, {214, 277}, {216, 275}, {217, 273}, {219, 271}, {220, 269}, {222, 267},
             {224, 265}})
        s.push_back(c);
    return s;
}

PScrunchedPolygon polygon(int32_t firstRow, std::vector<CarSpan> spans, int32_t region, int32_t colour,
                          int32_t dx, int32_t dy, int32_t orientation, int32_t twin) {
    PScrunchedPolygon p;
    p.firstRow = firstRow;
    // The first span seeds the box, so the list must hold at least one row.
    p.boxLeft = spans[0].left;
    p.boxRight = spans[0].right;
    for (const CarSpan& s : spans) {
        p.boxLeft = std::min(p.boxLeft, s.left);
        p.boxRight = std::max(p.boxRight, s.right);
    }
    // Moved only after the loop above has read the spans for the box.
    p.spans = std::move(spans);
    p.region = region;
    p.colour = colour;
    p.destX = dx;
    p.destY = dy;
    p.orientation = orientation;
    p.twin = twin;
    return p;
}

// Twins are zero-based indices into this list, while the "polygon" numbers in the comments start
// at 1. Inserting or moving an entry therefore means renumbering twins, and it also changes which
// part wins a shared texel. The first rows of a pair are chosen so that row y of one matches row
// 417 - y of the other: 162 to 206 against 255 to 211.
std::vector<PScrunchedPolygon> buildTable() {
    const int32_t c = kDefaultBodyColour;
    return {
        polygon(211, runs({{58, 17, 31}}), 9, c, 47, 118, 5, -1),
        polygon(162, fin(), 8, c, 107, 104, 3, 2),
        polygon(211, reversed(fin()), 8, c, 47, 135, 4, 1),
        polygon(129, sidepod(), 7, c, 80, 26, 0, 4),
        polygon(272, reversed(sidepod()), 7, c, 57, 148, 0, 3),
        polygon(200, nose(), 4, c, 5, 68, 3, -1),
        polygon(189, cover(), 5, c, 0, 78, 3, 7),
        polygon(210, reversed(cover()), 5, c, 0, 57, 3, 6),
        polygon(172, flank(), 20, c, 1, 84, 3, 9),
        polygon(228, reversed(flank()), 20, c, 1, 102, 3, 8),
        polygon(253, deck(), 15, c, 0, 26, 1, -1),
        polygon(260, runs({{17, 186, 200}}), 12, 33, 107, 149, 5, -1),
        polygon(111, runs({{12, 200, 227}}), 13, c, 100, 0, 3, 15),
        polygon(111, runs({{12, 228, 262}}), 14, c, 65, 0, 3, 16),
        polygon(111, runs({{12, 263, 327}}), 2, c, 0, 0, 3, 17),
        polygon(295, runs({{12, 200, 227}}), 13, c, 0, 13, 0, 12),
        polygon(295, runs({{12, 228, 262}}), 14, c, 28, 13, 0, 13),
        polygon(295, runs({{12, 263, 327}}), 2, c, 63, 13, 0, 14),
        polygon(195, runs({{27, 359, 376}}), 3, c, 110, 43, 0, -1),
        polygon(181, runs({{56, 390, 413}}), 10, c, 0, 109, 0, -1),
        polygon(250, runs({{20, 367, 413}}), 11, c, 25, 118, 4, -1),
    };
}

// Level offsets count from before the header and level entries, whereas the pixel array begins at
// level 0, so level 0's offset is taken off.
int32_t levelStart(const MipTexture& t, int32_t n) {
    return t.levels[size_t(n)].pixelOffset - t.levels[0].pixelOffset;
}

} // namespace

bool PScrunchedPolygon::Contains(int32_t x, int32_t y) const {
    if (y < firstRow || y > lastRow()) return false;
    // The row test above keeps this index inside the spans.
    const CarSpan& s = spans[size_t(y - firstRow)];
    return x >= s.left && x <= s.right;
}

// Row i is counted from the part's top and columns from its box, not from the row's own span, so
// rows of different width stay aligned. The point is not checked: one outside the part gives a
// texel outside it too.
void PScrunchedPolygon::TexelOf(int32_t x, int32_t y, int32_t& tx, int32_t& ty) const {
    const int32_t i = y - firstRow, n = int32_t(spans.size());
    switch (orientation) {
    case 0: tx = destX + x - boxLeft, ty = destY + i; break;
    case 1: tx = destX + x - boxLeft, ty = destY + n - 1 - i; break;
    case 2: tx = destX + boxRight - x, ty = destY + i; break;
    case 3: tx = destX + boxRight - x, ty = destY + n - 1 - i; break;
    // Here i runs from 0 to n - 1, so the columns used are destX + 1 to destX + n. Polygon 3, with
    // destX 47 and 45 rows, puts its top row in column 92. The next case has the same shift of one
    // in ty.
    case 4: tx = destX + n - i, ty = destY + x - boxLeft; break;
    default: tx = destX + i, ty = destY + boxRight + 1 - x; break;
    }
}

const std::vector<PScrunchedPolygon>& carPolygonTable() {
    // Built on the first call and kept for the whole run, so references to it stay valid.
    static const std::vector<PScrunchedPolygon> table = buildTable();
    return table;
}

int carPolygonAt(int32_t x, int32_t y) {
    const std::vector<PScrunchedPolygon>& table = carPolygonTable();
    for (size_t k = 0; k < table.size(); ++k)
        if (table[k].Contains(x, y)) return int(k);
    return -1;
}

// Regions 3 and 12 of the polygon table are not among these codes, so a lookup of a polygon's
// region here can find nothing.
const std::array<int32_t, 18>& carPanelRegions() {
    static const std::array<int32_t, 18> regions = {10, 11, 15, 13, 14, 2, 18, 21, 17, 20, 16, 1, 4, 5, 6, 8, 9, 7};
    return regions;
}

namespace {

// Calls f(sheet offset, level-0 texel offset) for every polygon pixel, in
// table order.
template <class F> void eachPolygonPixel(F f) {
    for (const PScrunchedPolygon& p : carPolygonTable())
        for (int32_t y = p.firstRow; y <= p.lastRow(); ++y) {
            const CarSpan& s = p.spans[size_t(y - p.firstRow)];
            for (int32_t x = s.left; x <= s.right; ++x) {
                int32_t tx = 0, ty = 0;
                p.TexelOf(x, y, tx, ty);
                // Sheet pixel (6, 129) of polygon 4 lands on texel (80, 26), so f gets 129 * 420 +
                // 6 = 54186 and 26 * 128 + 80 = 3408.
                f(y * kSheetSide + x, ty * kCarTextureWidth + tx);
            }
        }
}

} // namespace

void carCopyAllToTexture(const uint8_t* sheet, MipTexture& texture) {
    // The offsets assume a width of 128 and a full level 0, so any other texture must be turned
    // away before the writes. Smaller levels keep their old pixels until BuildMipLevels is run.
    if (!carTextureFits(texture)) return;
    uint8_t* level0 = texture.pixels.data();
    eachPolygonPixel([&](int32_t at, int32_t texel) { level0[texel] = sheet[at]; });
}

void carCopyAllFromTexture(const MipTexture& texture, uint8_t* sheet) {
    if (!carTextureFits(texture)) return;
    const uint8_t* level0 = texture.pixels.data();
    eachPolygonPixel([&](int32_t at, int32_t texel) { sheet[at] = level0[texel]; });
}

MipTexture carNewTexture(uint8_t colour) {
    MipTexture t;
    t.width = kCarTextureWidth;
    t.height = kCarTextureHeight;
    t.flatColour = colour;
    int32_t offset = kMipHeaderSize + kMipLevelEntrySize * kCarTextureLevels;
    for (int32_t n = 0; n < kCarTextureLevels; ++n) {
        const int32_t w = t.levelWidth(n);
        t.levels.push_back({w - 1, -2 * w, offset});
        offset += w * t.levelHeight(n);
    }
    // The offset now stands just past the last level, so the difference is the pixel count of all
    // 7 levels: 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 = 43688.
    t.pixels.assign(size_t(offset - t.levels[0].pixelOffset), colour);
    return t;
}

bool carTextureFits(const MipTexture& texture) {
    // The level entries are compared whole, offsets included; the flat colour plays no part.
    static const MipTexture blank = carNewTexture(0);
    return texture.width == blank.width && texture.height == blank.height && texture.levels == blank.levels &&
           texture.pixels.size() == blank.pixels.size();
}

void BuildMipLevels(MipTexture& texture, const std::array<uint32_t, 256>& palette, int first, int last) {
    // All levels are checked before the first write, so a bad one leaves no half-built texture.
    // The sum is done in 64 bits so that large sizes cannot wrap past the test.
    for (int32_t n = 0; n < texture.levelCount(); ++n) {
        const int64_t start = levelStart(texture, n);
        if (start < 0 || start + int64_t(texture.levelWidth(n)) * texture.levelHeight(n) > int64_t(texture.pixels.size()))
            return; // levels that do not lie in the pixels
    }
    const uint8_t* level0 = texture.pixels.data();
    // A flat block keeps the answer of the block before without a search.
    int32_t lastR = -1, lastG = -1, lastB = -1;
    uint8_t answer = 0;
    const auto nearest = [&](int32_t r, int32_t g, int32_t b) {
        if (r == lastR && g == lastG && b == lastB) return answer;
        int64_t best = INT64_MAX;
        for (int k = first; k <= last; ++k) {
            const uint32_t c = palette[size_t(k)];
            const int64_t dr = int32_t(c >> 16 & 255) - r, dg = int32_t(c >> 8 & 255) - g, db = int32_t(c & 255) - b;
            const int64_t d = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index on a tie.
            if (d < best) best = d, answer = uint8_t(k);
        }
        lastR = r, lastG = g, lastB = b;
        return answer;
    };
    // Each level is averaged straight from level 0, not from the level above it, so rounding to
    // palette colours does not build up.
    for (int32_t n = 1; n < texture.levelCount(); ++n) {
        const int32_t w = texture.levelWidth(n), h = texture.levelHeight(n), size = 1 << n;
        uint8_t* level = texture.pixels.data() + levelStart(texture, n);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                int64_t r = 0, g = 0, b = 0;
                // The bottom block may hang over the picture's edge: with height 165 and size 4,
                // block row 41 would cover rows 164 to 167 and is cut to row 164 alone. The cell
                // count below follows the cut, giving 4 cells instead of 16, so the mean is not
                // darkened.
                const int32_t y1 = std::min((y + 1) * size, texture.height);
                for (int32_t sy = y * size; sy < y1; ++sy)
                    for (int32_t sx = x * size; sx < (x + 1) * size; ++sx) {
                        const uint32_t c = palette[level0[sy * texture.width + sx]];
                        r += c >> 16 & 255, g += c >> 8 & 255, b += c & 255;
                    }
                const int64_t cells = int64_t(y1 - y * size) * size;
                level[y * w + x] = nearest(int32_t(r / cells), int32_t(g / cells), int32_t(b / cells));
            }
    }
}
