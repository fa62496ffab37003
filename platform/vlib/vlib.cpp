// The software Verite board (see vlib.h).
#include "platform/vlib/vlib.h"

#include "platform/dos/pc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace {

// The index of a Texture in the board's list is the handle callers hold. Empty texels mark the
// slot as free for vlibTextureCreate, which refuses sizes of zero or less, so a live texture has
// at least one texel.
struct Texture {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> texels; // empty once freed
};

// Settings the drawing calls read when they run, so a change affects later drawing only. A
// constantColour of 0xFFFFFF turns mixing off, and texture -1 means none is selected.
struct RenderState {
    uint32_t flatColour = 0xFFFFFF;
    uint32_t constantColour = 0xFFFFFF;
    bool depthShading = false;
    bool keyTest = false;
    uint16_t key = 0;
    int32_t texture = -1;
};

struct Board {
    VlibBoard config;
    bool running = false;
    int32_t width = 0, height = 0;
    // Rows follow each other without padding: pixel (x, y) is at y * width + x. vlibSetDisplay
    // sizes both buffers together, so testing one for emptiness answers for both.
    std::vector<uint16_t> buffers[2];
    // Index of the shown buffer, 0 or 1; the back buffer is the other one.
    int32_t front = 0;
    std::array<uint32_t, 256> palette{};
    void (*screenHook)() = nullptr;
    std::vector<VlibCommand> log;
    RenderState state;
    std::vector<Texture> textures;
    // Bytes held by live textures, two per texel. Create adds and free subtracts the same product,
    // and the memory limit is checked against it.
    int32_t textureBytes = 0;
};

Board board;

void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Stamps the entry with the timer count divided by its rate. Text beyond 95 characters is cut off
// by vsnprintf, so a long entry cannot overrun the buffer.
void record(const char* format, ...) {
    char text[96];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    board.log.push_back({double(pcNow()) / kPcTimerHz, text});
}

// Front and back are resolved at the time of the call, so a reference kept across vlibFlip would
// then name the opposite buffer.
std::vector<uint16_t>& surface(VlibBuffer buffer) {
    return board.buffers[buffer == kVlibFront ? board.front : 1 - board.front];
}

const char* nameOf(VlibBuffer buffer) {
    return buffer == kVlibFront ? "front" : "back";
}

// Whether the rectangle lies inside the surface (and is not empty).
bool inside(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Comparing x with width - w, not x + w with width, keeps a huge x from overflowing. With
    // width 640 and w 100 the last accepted x is 540. Callers drop a rectangle that fails as a
    // whole; they do not clip it.
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x <= board.width - w && y <= board.height - h;
}

} // namespace

void vlibReset(const VlibBoard& config) {
    // Replaces everything at once: buffers, textures, palette, log and also the screen hook, which
    // has to be set again after a reset.
    board = Board{};
    board.config = config;
}

bool vlibChipStart() {
    if (!board.config.present) {
        record("start: no board");
        return false;
    }
    board.running = true;
    record("start");
    return true;
}

void vlibChipStop() {
    if (!board.running) return;
    board.running = false;
    record("stop");
}

bool vlibChipRunning() {
    return board.running;
}

void vlibSetDisplay(uint32_t modeWord, int32_t width, int32_t height) {
    board.width = width;
    board.height = height;
    // Both buffers are refilled with 0, so the old picture is lost, while textures, palette and
    // drawing state stay. Widening before the multiplication keeps the product out of 32-bit
    // arithmetic.
    for (auto& buffer : board.buffers) buffer.assign(size_t(width) * size_t(height), 0);
    record("display %x %dx%d", unsigned(modeWord), int(width), int(height));
}

int32_t vlibWidth() {
    return board.width;
}

int32_t vlibHeight() {
    return board.height;
}

void vlibSetPalette(int32_t first, int32_t count, const uint32_t* entries) {
    // Entries that fall outside 0 to 255 are passed over without shifting the rest: first -2 with
    // count 4 puts entries[2] and entries[3] into slots 0 and 1.
    for (int32_t i = 0; i < count && first + i < 256; ++i)
        if (first + i >= 0) board.palette[size_t(first + i)] = entries[i] & 0xFFFFFF;
    // Reads the last entry even if it fell beyond slot 255, so the caller must supply all count
    // values.
    record("palette %d %d %06x", int(first), int(count), count > 0 ? unsigned(entries[count - 1]) : 0u);
    // No pixel has changed, but vlibScreen looks colours up in the palette, so the shown picture
    // may have.
    if (board.screenHook) board.screenHook();
}

uint32_t vlibPaletteEntry(int32_t index) {
    return index >= 0 && index < 256 ? board.palette[size_t(index)] : 0;
}

void vlibClear(VlibBuffer buffer, uint16_t colour) {
    surface(buffer).assign(surface(buffer).size(), colour);
    record("clear %s %04x", nameOf(buffer), unsigned(colour));
}

void vlibCopyRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, const uint16_t* pixels,
                  int32_t stride, int32_t key) {
    // Logged before the bounds check, so the log also holds copies that draw nothing.
    record("copy %s %d %d %d %d", nameOf(buffer), int(x), int(y), int(w), int(h));
    if (!inside(x, y, w, h)) return;
    std::vector<uint16_t>& s = surface(buffer);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col) {
            // The stride counts pixels, not bytes. The key is wider than a pixel, so a value
            // outside 0 to 65535, such as -1, matches none and copies everything.
            const uint16_t p = pixels[size_t(row) * size_t(stride) + size_t(col)];
            if (p != key) s[size_t(y + row) * size_t(board.width) + size_t(x + col)] = p;
        }
    if (buffer == kVlibFront && board.screenHook) board.screenHook();
}

void vlibSetBlend(uint32_t constantColour) {
    board.state.constantColour = constantColour & 0xFFFFFF;
    record("blend %06x", unsigned(constantColour));
}

void vlibSetFlatColour(uint32_t rgb) {
    board.state.flatColour = rgb & 0xFFFFFF;
}

void vlibSetDepthShading(bool on) {
    board.state.depthShading = on;
}

void vlibSetColourKey(bool test, uint16_t key) {
    board.state.keyTest = test;
    board.state.key = key;
}

int32_t vlibTextureCreate(int32_t w, int32_t h) {
    // The size limits are tested first so that 2 * w * h cannot overflow: at most 2 * 4096 * 4096
    // = 33554432.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || 2 * w * h > board.config.textureMemory - board.textureBytes) {
        record("texture %dx%d: no memory", int(w), int(h));
        return -1;
    }
    board.textureBytes += 2 * w * h;
    Texture texture{w, h, std::vector<uint16_t>(size_t(w) * size_t(h))};
    // The first freed slot is used again and the list never shrinks, so the handles of other
    // textures stay valid. With 0, 1 and 2 live, freeing 1 makes the next create return 1.
    for (size_t i = 0; i < board.textures.size(); ++i)
        if (board.textures[i].texels.empty()) {
            board.textures[i] = std::move(texture);
            record("texture %d %dx%d", int(i), int(w), int(h));
            return int32_t(i);
        }
    board.textures.push_back(std::move(texture));
    record("texture %d %dx%d", int(board.textures.size() - 1), int(w), int(h));
    return int32_t(board.textures.size() - 1);
}

namespace {

// Null for a handle out of range or already freed. The pointer must not be kept across
// vlibTextureCreate, which may grow the list and move its elements.
Texture* textureAt(int32_t texture) {
    if (texture < 0 || size_t(texture) >= board.textures.size() || board.textures[size_t(texture)].texels.empty())
        return nullptr;
    return &board.textures[size_t(texture)];
}

} // namespace

void vlibTextureLoad(int32_t handle, const uint16_t* texels, int32_t stride) {
    Texture* t = textureAt(handle);
    record("upload %d", int(handle));
    if (!t) return;
    for (int32_t y = 0; y < t->height; ++y)
        std::copy_n(texels + size_t(y) * size_t(stride), t->width, t->texels.begin() + y * t->width);
}

void vlibTextureFree(int32_t handle) {
    Texture* t = textureAt(handle);
    if (!t) return;
    // Has to come before the slot is cleared, because the size is taken from it.
    board.textureBytes -= 2 * t->width * t->height;
    *t = Texture{};
    // The slot may be handed out again; a selection left behind would then draw with the new
    // texture although nobody selected it.
    if (board.state.texture == handle) board.state.texture = -1;
    record("free texture %d", int(handle));
}

void vlibTextureSelect(int32_t handle) {
    // A bad handle deselects. Textured polygons then take the flat colour, still scaled by their
    // vertex intensity.
    board.state.texture = textureAt(handle) ? handle : -1;
}

namespace {

// Positions far outside the screen are pulled in so that the edge products
// stay inside 64 bits; the polygon is clipped to the screen anyway.
constexpr int32_t kPositionLimit = 1 << 29;

int32_t clampPosition(int32_t p) {
    // Positions have 16 fraction bits, so the limit is 8192 pixels either way. Differences then
    // stay within 2^30, which fits 32 bits, and an edge value within about 2^61.
    return std::clamp(p, -kPositionLimit, kPositionLimit);
}

// The edge a -> b at p: positive on the inside of a triangle turning the
// positive way.
int64_t edgeAt(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py) {
    // For the edge (0,0) to (0,10) the point (5,5) gives 5 * 10 - 5 * 0 = 50. With y growing
    // downwards, the inside is thus to the right of an edge that runs down.
    return (px - ax) * (by - ay) - (py - ay) * (bx - ax);
}

// An edge owns the pixels exactly on it when it runs down the screen, or
// along it to the left: of two polygons sharing an edge, exactly one.
bool ownsEdge(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    // Neighbours run through a shared edge in opposite directions once fillTriangle has turned
    // both the same way, so the test holds for just one of them. In effect left and top edges own
    // their pixels; without this, blended polygons would mix twice along the seam.
    return by > ay || (by == ay && bx < ax);
}

uint16_t pack565(int32_t r, int32_t g, int32_t b) {
    // Components must be within 0 to 255, or they spill into the neighbouring field. 255, 128, 8
    // becomes 31, 32, 1, which is 0xFC01.
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

// The source colour (8-bit components) as the blend writes it over d:
// as it is under blend 1, mixed by the constant colour's bits 16-23 under blend 0.
uint16_t blended(int32_t r, int32_t g, int32_t b, uint16_t d) {
    const uint32_t constant = board.state.constantColour;
    if (constant != 0xFFFFFF) {
        const int32_t alpha = int32_t(constant >> 16 & 0xFF);
        // The stored pixel is widened to 8 bits to match the source. With red 200 over a stored 16
        // (131) at alpha 128, (200 * 128 + 131 * 127) / 255 = 165, stored as 20. Alpha 0 gives
        // back the stored pixel exactly.
        const int32_t dr = (d >> 11) * 255 / 31, dg = (d >> 5 & 63) * 255 / 63, db = (d & 31) * 255 / 31;
        r = (r * alpha + dr * (255 - alpha)) / 255;
        g = (g * alpha + dg * (255 - alpha)) / 255;
        b = (b * alpha + db * (255 - alpha)) / 255;
    }
    return pack565(r, g, b);
}

void fillTriangle(VlibVertexType type, VlibVertex a, VlibVertex b, VlibVertex c) {
    const RenderState& st = board.state;
    // Twice the signed area. Zero means the corners lie on one line, and returning here also
    // protects the division by area below.
    int64_t area = edgeAt(a.x, a.y, b.x, b.y, c.x, c.y);
    if (area == 0) return;
    if (area < 0) {
        // Exchanging two corners reverses the turn, so both windings are drawn and the inside is
        // where all three edge values are positive.
        std::swap(b, c);
        area = -area;
    }
    const VlibVertex* v[3] = {&a, &b, &c};
    const int32_t w = board.width, h = board.height;
    // The shift rounds down to whole pixels, for negative positions too. Cutting the box to the
    // screen here is what keeps the row writes below inside the buffer.
    const int32_t minX = std::max(0, std::min({a.x, b.x, c.x}) >> 16);
    const int32_t maxX = std::min(w - 1, std::max({a.x, b.x, c.x}) >> 16);
    const int32_t minY = std::max(0, std::min({a.y, b.y, c.y}) >> 16);
    const int32_t maxY = std::min(h - 1, std::max({a.y, b.y, c.y}) >> 16);
    if (minX > maxX || minY > maxY) return;

    // Per edge i (from vertex i + 1 to vertex i + 2, the weight of vertex i):
    // the value at the first pixel centre of a row and its step along x and y.
    int64_t stepX[3], stepY[3], bias[3], rowStart[3];
    // Pixels are sampled at their centres, half a pixel (32768) in from the corner.
    const int64_t px = int64_t(minX) * 65536 + 32768, py = int64_t(minY) * 65536 + 32768;
    for (int i = 0; i < 3; ++i) {
        const VlibVertex& p = *v[(i + 1) % 3];
        const VlibVertex& q = *v[(i + 2) % 3];
        // edgeAt is linear in the point, so moving one pixel (65536) changes it by a constant. The
        // loops add these steps instead of evaluating the products again, and in integers no error
        // builds up.
        stepX[i] = int64_t(q.y - p.y) * 65536;
        stepY[i] = -int64_t(q.x - p.x) * 65536;
        // The values are whole numbers, so -1 turns the test "at least 0" into "above 0" for an
        // edge that does not own its pixels.
        bias[i] = ownsEdge(p.x, p.y, q.x, q.y) ? 0 : -1;
        rowStart[i] = edgeAt(p.x, p.y, q.x, q.y, px, py);
    }

    // The attributes: intensity, depth level, and u/z, v/z, 1/z for textures.
    const Texture* texture = type == kVlibTextured ? textureAt(st.texture) : nullptr;
    constexpr int kAttrs = 5;
    float attr[3][kAttrs];
    for (int i = 0; i < 3; ++i) {
        // The vertex depth serves as 1/z. u/z, v/z and 1/z change evenly across the screen while u
        // and v do not, so those are interpolated and divided per pixel. Equal depths at all
        // corners give a plain linear mapping.
        const float q = float(v[i]->depth) / 16777216.0f;
        // Only bits 16-23 of the vertex colour count, as a brightness for all three components.
        attr[i][0] = type == kVlibFlat ? 255.0f : float(v[i]->colour >> 16 & 0xFF);
        attr[i][1] = float(v[i]->depthLevel);
        attr[i][2] = float(v[i]->u) / 65536.0f * q;
        attr[i][3] = float(v[i]->v) / 65536.0f * q;
        attr[i][4] = q;
    }
    // The three edge values add up to area at every point, so dividing by it gives weights that
    // add up to 1.
    const float inverse = 1.0f / float(area);
    float attrStepX[kAttrs], attrStepY[kAttrs], attrRow[kAttrs];
    for (int k = 0; k < kAttrs; ++k) {
        attrStepX[k] = attrStepY[k] = attrRow[k] = 0;
        for (int i = 0; i < 3; ++i) {
            attrStepX[k] += attr[i][k] * float(stepX[i]) * inverse;
            attrStepY[k] += attr[i][k] * float(stepY[i]) * inverse;
            attrRow[k] += attr[i][k] * float(rowStart[i]) * inverse;
        }
    }

    const int32_t flatR = int32_t(st.flatColour >> 16 & 0xFF), flatG = int32_t(st.flatColour >> 8 & 0xFF),
                  flatB = int32_t(st.flatColour & 0xFF);
    std::vector<uint16_t>& out = surface(kVlibBack);
    for (int32_t y = minY; y <= maxY; ++y) {
        int64_t e[3] = {rowStart[0], rowStart[1], rowStart[2]};
        float at[kAttrs];
        std::copy_n(attrRow, kAttrs, at);
        uint16_t* row = out.data() + size_t(y) * size_t(w);
        for (int32_t x = minX; x <= maxX; ++x) {
            // All three edges must accept the pixel. The bias is applied only in the test, so the
            // running values stay exact.
            if (e[0] + bias[0] >= 0 && e[1] + bias[1] >= 0 && e[2] + bias[2] >= 0) {
                int32_t r = flatR, g = flatG, bl = flatB;
                bool skip = false;
                if (texture) {
                    const float z = at[4] != 0 ? 1.0f / at[4] : 0.0f;
                    // The remainder keeps the sign of a negative coordinate, hence the correction
                    // below: -1 in a width of 64 becomes 63, and the texture repeats in both
                    // directions.
                    int32_t tu = int32_t(std::floor(at[2] * z)) % texture->width;
                    int32_t tv = int32_t(std::floor(at[3] * z)) % texture->height;
                    if (tu < 0) tu += texture->width;
                    if (tv < 0) tv += texture->height;
                    const uint16_t texel = texture->texels[size_t(tv) * size_t(texture->width) + size_t(tu)];
                    // Compared in the stored 16-bit form, before widening and shading change the
                    // value.
                    skip = st.keyTest && texel == st.key;
                    r = (texel >> 11) * 255 / 31;
                    g = (texel >> 5 & 63) * 255 / 63;
                    bl = (texel & 31) * 255 / 31;
                }
                // Rounded and clamped because float steps may drift slightly past the ends of the
                // range. With depth shading, intensity 200 at depth level 128 gives 200 * 128 /
                // 255 = 100.
                int32_t level = std::clamp(int32_t(at[0] + 0.5f), 0, 255);
                if (st.depthShading) level = level * std::clamp(int32_t(at[1] + 0.5f), 0, 255) / 255;
                r = r * level / 255;
                g = g * level / 255;
                bl = bl * level / 255;
                if (!skip) row[x] = blended(r, g, bl, row[x]);
            }
            // Runs for pixels outside the triangle and for keyed ones too; otherwise the values
            // would no longer belong to x.
            for (int i = 0; i < 3; ++i) e[i] += stepX[i];
            for (int k = 0; k < kAttrs; ++k) at[k] += attrStepX[k];
        }
        for (int i = 0; i < 3; ++i) rowStart[i] += stepY[i];
        for (int k = 0; k < kAttrs; ++k) attrRow[k] += attrStepY[k];
    }
}

} // namespace

void vlibPolygon(VlibVertexType type, int32_t count, const VlibVertex* vertices) {
    record("polygon %d %d", int(type), int(count));
    if (count < 3 || board.buffers[0].empty()) return;
    auto at = [&](int32_t i) {
        VlibVertex v = vertices[i];
        v.x = clampPosition(v.x);
        v.y = clampPosition(v.y);
        return v;
    };
    const VlibVertex first = at(0);
    // A fan around the first vertex: five vertices give 0-1-2, 0-2-3 and 0-3-4. This fills the
    // outline correctly for convex polygons.
    for (int32_t i = 1; i + 1 < count; ++i) fillTriangle(type, first, at(i), at(i + 1));
}

void vlibLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    record("line");
    if (board.buffers[0].empty()) return;
    const RenderState& st = board.state;
    // Lines write this colour directly, without the mixing of blended().
    const uint16_t colour =
        pack565(int32_t(st.flatColour >> 16 & 0xFF), int32_t(st.flatColour >> 8 & 0xFF), int32_t(st.flatColour & 0xFF));
    const double ax = double(clampPosition(x0)) / 65536, ay = double(clampPosition(y0)) / 65536;
    const double bx = double(clampPosition(x1)) / 65536, by = double(clampPosition(y1)) / 65536;
    // Walk the line one pixel at a time along its longer axis, within the screen.
    const double length = std::max(std::fabs(bx - ax), std::fabs(by - ay));
    const int32_t steps = int32_t(std::min(length, 4.0 * (board.width + board.height)));
    std::vector<uint16_t>& out = surface(kVlibBack);
    for (int32_t i = 0; i <= steps; ++i) {
        // Both ends on the same spot give no steps; the line is then a single pixel.
        const double f = steps ? double(i) / steps : 0;
        // Rounding down, not towards zero, puts -0.5 at -1, where the check below drops it instead
        // of drawing it in column or row 0.
        const int32_t x = int32_t(std::floor(ax + (bx - ax) * f)), y = int32_t(std::floor(ay + (by - ay) * f));
        if (x >= 0 && y >= 0 && x < board.width && y < board.height) out[size_t(y) * size_t(board.width) + size_t(x)] = colour;
    }
}

void vlibFillRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h) {
    record("fill %s %d %d %d %d %06x", nameOf(buffer), int(x), int(y), int(w), int(h), unsigned(board.state.flatColour));
    if (!inside(x, y, w, h)) return;
    const uint32_t c = board.state.flatColour;
    std::vector<uint16_t>& s = surface(buffer);
    for (int32_t row = 0; row < h; ++row) {
        // The rectangle was checked above, so the row is written without further tests. The fill
        // goes through blended() and so obeys the constant colour.
        uint16_t* p = s.data() + size_t(y + row) * size_t(board.width) + size_t(x);
        for (int32_t col = 0; col < w; ++col)
            p[col] = blended(int32_t(c >> 16 & 0xFF), int32_t(c >> 8 & 0xFF), int32_t(c & 0xFF), p[col]);
    }
    if (buffer == kVlibFront && board.screenHook) board.screenHook();
}

void vlibMirrorRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h) {
    record("mirror %s %d %d %d %d", nameOf(buffer), int(x), int(y), int(w), int(h));
    if (!inside(x, y, w, h)) return;
    std::vector<uint16_t>& s = surface(buffer);
    for (int32_t row = 0; row < h; ++row) {
        uint16_t* p = s.data() + size_t(y + row) * size_t(board.width) + size_t(x);
        // Swaps left and right in place within the row, so 1 2 3 becomes 3 2 1; the order of the
        // rows stays.
        std::reverse(p, p + w);
    }
    if (buffer == kVlibFront && board.screenHook) board.screenHook();
}

void vlibCopyRuns(const int32_t* runs, int32_t count) {
    record("runs %d", int(count));
    const std::vector<uint16_t>& from = surface(kVlibBack);
    std::vector<uint16_t>& to = surface(kVlibFront);
    size_t at = 0;
    for (int32_t i = 0; i < count && at < to.size(); ++i) {
        // Runs alternate between skipping and copying, starting with a skip, and continue across
        // row ends. 10, 5, 20, 3 copies pixels 10-14 and 35-37. Negative lengths count as 0, and
        // the last run is cut at the end of the surface.
        const size_t n = std::min(size_t(std::max(runs[i], 0)), to.size() - at);
        if (i % 2) std::copy_n(from.begin() + std::ptrdiff_t(at), n, to.begin() + std::ptrdiff_t(at));
        at += n;
    }
    if (board.screenHook) board.screenHook();
}

uint16_t vlibBackPixel(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= board.width || y >= board.height) return 0;
    return surface(kVlibBack)[size_t(y) * size_t(board.width) + size_t(x)];
}

void vlibFlip() {
    // Only the index changes, no pixels are copied: the new back buffer holds the picture shown
    // until now.
    board.front = 1 - board.front;
    record("flip");
    if (board.screenHook) board.screenHook();
}

void vlibSetScreenHook(void (*hook)()) {
    // The hook is called directly from the drawing calls, before they return. Null removes it.
    board.screenHook = hook;
}

std::vector<uint32_t> vlibScreen() {
    // Each 5-6-5 value through the output palette once, then the pixels by table.
    std::vector<uint32_t> colours(65536);
    for (uint32_t p = 0; p < 65536; ++p) {
        const uint32_t r = (p >> 11) * 255 / 31, g = (p >> 5 & 63) * 255 / 63, b = (p & 31) * 255 / 31;
        // Each component is looked up on its own, so the palette acts as three separate curves.
        // Pixel 0x8410 has 16, 32, 16, widened to 131, 129, 131: red comes from entry 131, green
        // from 129 and blue from 131.
        colours[p] = (board.palette[r] & 0xFF0000) | (board.palette[g] & 0xFF00) | (board.palette[b] & 0xFF);
    }
    const std::vector<uint16_t>& front = board.buffers[board.front];
    std::vector<uint32_t> out(front.size());
    const uint16_t* in = front.data();
    uint32_t* to = out.data();
    for (size_t i = 0, n = front.size(); i < n; ++i) to[i] = colours[in[i]];
    return out;
}

const std::vector<VlibCommand>& vlibLog() {
    // This is the live log, not a copy: later commands add to it and may move its entries, and
    // vlibReset empties it.
    return board.log;
}
