// TEXSPAN - the perspective textured span filler.
//
// A span is painted from its near end (the smaller depth; table 2 on a tie)
// toward its far end, with the decision of texstep.h choosing texel and
// pixel steps: its terms come from there, its regimes are walked here in
// loops of their own (the innermost loops of the renderer). Each loop keeps
// the span's state in locals and is built once per painting direction, so
// that the state stays in registers. Where texels are large on the screen,
// the runs of pixels on one texel are painted at once, their lengths
// followed from the decision's terms without a division per run. The level
// is the first whose texel scale (level 0's, doubled per level) covers the
// near depth. When the texels grow denser than the pixels (a third texel
// step alone in a row) the span moves to the next level: the texel offset o
// becomes ((o & row mask) + 2 (o & column mask)) >> 2, which halves both
// coordinates. Past the last level the rest is the flat colour.
//
// Texture coordinates come from model files: every texel offset is masked
// to its level (the largest power of two of texels the level holds), so no
// read leaves the texture; a texture with power-of-two sides simply repeats.
//
// State: none between calls. Main thread only.
#include "graphics/texspan.h"

#include "graphics/display.h"
#include "graphics/texstep.h"
#include "graphics/viewport.h"
#include "support/err.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct Level {
    const uint8_t* pixels;
    uint32_t mask;       // texel offsets wrap within the level
    uint32_t columnMask; // width - 1
    uint32_t rowMask;    // the row bits above the lowest one: -2 x width
    int32_t width;
};

constexpr int32_t kMaxLevels = 16;

uint32_t texelMask(int32_t width, int32_t height) {
    uint32_t size = 1;
    const uint32_t texels = uint32_t(width) * uint32_t(height);
    while (size * 2 <= texels) size *= 2;
    return size - 1;
}

int32_t sign(int32_t value) {
    return value < 0 ? -1 : 1;
}

// The span's line through the texture at its current level: the texel
// offset and the decision between a step along the major axis alone and a
// diagonal one.
struct TexelLine {
    const uint8_t* texels;
    uint32_t mask, major, minor;
    int32_t m, M;
    uint32_t offset;
    int32_t term;

    void step() {
        offset += major;
        term -= m;
        if (term < 0) {
            offset += minor;
            term += M;
        }
    }
    uint8_t texel() const { return texels[offset & mask]; }
};

// A span in flight: where it paints, its texture line and its MIP state.
struct Span {
    const Level* levels;
    int32_t level, remaining;
    uint8_t flat;
    bool uMajor;
    int32_t uStep, vSign;
    uint8_t* pixel; // the last one painted
    int32_t left;   // pixels still to paint
    TexelLine line;

    // The line's steps and texels at the current level.
    void setLevel() {
        const Level& l = levels[level];
        const uint32_t u = uint32_t(uStep), v = uint32_t(vSign * l.width);
        line.texels = l.pixels;
        line.mask = l.mask;
        line.major = uMajor ? u : v;
        line.minor = uMajor ? v : u;
    }
};

// The minified regime from its terms: per pixel up to two texel steps alone,
// then a diagonal step (texel and pixel); where a third texel step alone
// would come, the span moves to the next level (the offset halves both
// coordinates, the terms double) or, past the last level, ends in the flat
// colour.
template <int Dir> void minified(Span& s, TexMinified t, int64_t D) {
    uint8_t* p = s.pixel;
    TexelLine line = s.line;
    int32_t left = s.left;
    while (left > 0) {
        if (t.d < 0) {
            line.step();
            t.e2 += D;
            t.d += t.e1;
            if (t.d < 0) {
                line.step();
                t.e2 += D;
                t.d += t.e1;
                if (t.d < 0) {
                    if (--s.remaining == 0) {
                        std::memset(Dir > 0 ? p + 1 : p - left, s.flat, size_t(left));
                        return;
                    }
                    const Level& from = s.levels[s.level];
                    const uint32_t o = line.offset & from.mask;
                    line.offset = ((o & from.rowMask) + 2 * (o & from.columnMask)) >> 2;
                    ++s.level;
                    s.line = line;
                    s.setLevel();
                    line = s.line;
                    t.e2 += t.e1 + D;
                    t.e1 *= 2;
                    D *= 2;
                    t.e2 += D;
                    t.d += t.e1;
                    continue;
                }
            }
        }
        line.step();
        *(p += Dir) = line.texel();
        --left;
        t.e1 += D;
        t.e2 += 2 * D;
        t.d += t.e2;
    }
}

// n pixels of one texel after p in painting order, with room pixels of the
// span left there (at least n): a short run goes in one eight-byte store
// where the span has the room, its bytes past the run painted over by the
// runs that follow.
template <int Dir> void paintRun(uint8_t*& p, int32_t n, int32_t room, uint8_t texel) {
    if (n <= 8 && room >= 8) {
        const uint64_t eight = 0x0101010101010101ull * texel;
        std::memcpy(Dir > 0 ? p + 1 : p - 8, &eight, 8);
    } else {
        std::memset(Dir > 0 ? p + 1 : p - n, texel, size_t(n));
    }
    p += Dir * n;
}

// A magnified span (B > A): per pixel a pixel step alone or a diagonal step
// (texel, then pixel); where the decision turns, the minified regime goes
// on.
template <int Dir> void magnified(Span& s, int64_t A, int64_t B, int64_t D) {
    auto [d, f1, f2] = texMagnifiedStart(A, B, D);
    f2 += D; // the first test
    if (f2 >= 0) {
        d += f1;
        uint8_t* p = s.pixel;
        TexelLine line = s.line;
        int32_t left = s.left;
        uint8_t texel = line.texel();
        if (left >= 4 * line.M && f1 < 0 && D <= 0) {
            // Runs of pixels alone at once. A run holds c = floor(d / F) + 1
            // pixels (F = -f1, constant within it); f2 loses E = -D a pixel
            // and the decision turns at the pixel where it goes negative.
            // Q = floor(f2 / F) and P = Q F follow f2 and F down, so each
            // run after a diagonal step is Q pixels or Q + 1, as d >= P.
            const int64_t E = -D;
            int64_t F = -f1;
            int64_t Q = f2 / F, P = Q * F;
            int64_t c = d >= 0 ? d / F + 1 : 0;
            for (;;) {
                if (c >= left) {
                    if (f2 - left * E < 0) break; // it turns on the way
                    paintRun<Dir>(p, left, left, texel);
                    return;
                }
                if (f2 - c * E < 0) break;
                if (c > 0) {
                    paintRun<Dir>(p, int32_t(c), left, texel);
                    left -= int32_t(c);
                    d -= c * F;
                    f2 -= c * E;
                }
                --left;
                line.step();
                texel = line.texel();
                *(p += Dir) = texel;
                f1 += D;
                F += E;
                d += D;
                f2 += 2 * D;
                if (f2 < 0) {
                    d += f2 - f1;
                    goto turned;
                }
                d += f2;
                P += Q * E;
                while (P > f2) {
                    --Q;
                    P -= F;
                }
                c = Q + (d >= P ? 1 : 0);
            }
        }
        for (;;) {
            while (d >= 0) {
                if (left == 0) return;
                --left;
                *(p += Dir) = texel;
                f2 += D;
                if (f2 < 0) goto turned;
                d += f1;
            }
            if (left == 0) return;
            --left;
            line.step();
            texel = line.texel();
            *(p += Dir) = texel;
            f1 += D;
            d += D;
            f2 += 2 * D;
            if (f2 < 0) {
                d += f2 - f1;
                break;
            }
            d += f2;
        }
    turned:
        s.pixel = p;
        s.line = line;
        s.left = left;
    }
    minified<Dir>(s, texMinifiedFrom({d, f1, f2}, D), D);
}

// A magnified span at one depth (D = 0, the common case of a level camera
// over the road): the decision reduces to a line, per pixel a texel step
// first when d < 0 (then d += B), the pixel step, d -= A. Its runs of
// pixels on one texel are taken at once: with B = q A + b, the run after a
// texel step holds q pixels, or q + 1 where the remainder r (d after the
// previous run, -A <= r < 0) gains b and reaches 0.
template <int Dir> void magnifiedAtOneDepth(const Span& s, int64_t A, int64_t B) {
    uint8_t* p = s.pixel;
    TexelLine line = s.line;
    int32_t left = s.left;
    const int64_t d = (B >> 1) - A;
    const int64_t first = A == 0 ? left : d < 0 ? 0 : d / A + 1;
    const int32_t n = int32_t(std::min<int64_t>(first, left));
    if (n > 0) paintRun<Dir>(p, n, left, line.texel());
    left -= n;
    if (left == 0) return;
    const int64_t q = B / A, b = B % A;
    int64_t r = d - n * A;
    while (left > 0) {
        line.step();
        r += b;
        int64_t run = q;
        if (r >= 0) {
            ++run;
            r -= A;
        }
        const int32_t k = int32_t(std::min<int64_t>(run, left));
        paintRun<Dir>(p, k, left, line.texel());
        left -= k;
    }
}

template <int Dir> void paintSpan(Span& s, int64_t zn, int64_t zf, int32_t N) {
    const int64_t A = int64_t{s.line.M} * zn, B = zf * N;
    if (zn == zf && B > A && A >= 0)
        magnifiedAtOneDepth<Dir>(s, A, B);
    else if (B > A)
        magnified<Dir>(s, A, B, zn - zf);
    else
        minified<Dir>(s, texMinifiedStart(A, B, zn - zf), zn - zf);
}

void fillFlat(uint8_t* row, int32_t from, int32_t to, uint8_t colour) {
    std::memset(row + std::min(from, to), colour, size_t(std::abs(to - from) + 1));
}

} // namespace

void texSpanFill(const MipTexture& texture, const PolyScanState& scan) {
    if (scan.maxRow < scan.minRow) return;
    const DisplayGeometry& g = gfxDisplay();
    if (scan.minRow < 0 || scan.maxRow >= g.height || scan.maxRow >= spanTableRows()) {
        errFlag = 1;
        return;
    }
    const ViewWindow& w = viewWindow();
    const uint8_t flat = uint8_t(texture.flatColour & 0xFF);
    if (scan.minRow == scan.maxRow) {
        polyColour = flat;
        if (scan.minX > scan.maxX) return;
        if (scan.minX < w.left || scan.maxX > w.right) {
            errFlag = 1;
            return;
        }
        fillFlat(g.framePixels + ptrdiff_t(scan.minRow) * g.stride, scan.minX, scan.maxX, flat);
        return;
    }
    const int32_t levelCount = std::min(texture.levelCount(), kMaxLevels);
    if (levelCount < 1) return;
    std::array<Level, kMaxLevels> levels{};
    for (int32_t n = 0; n < levelCount; ++n) {
        const int32_t width = texture.levelWidth(n);
        levels[size_t(n)] = {texture.levelPixels(n), texelMask(width, texture.levelHeight(n)),
                             uint32_t(width - 1), uint32_t(-2 * width), width};
    }
    const SpanRecord* t1 = spanTable1();
    const SpanRecord* t2 = spanTable2();
    // The texture's scale for the view in use.
    const int64_t texelScale = int64_t{texture.texelScale} * viewLargerSide() / kTexelScaleSide;
    for (int32_t row = scan.minRow; row <= scan.maxRow; ++row) {
        const SpanRecord& a = t1[row];
        const SpanRecord& b = t2[row];
        if (a.x < w.left || a.x > w.right || b.x < w.left || b.x > w.right) {
            errFlag = 1; // a row the outline did not write
            continue;
        }
        uint8_t* line = g.framePixels + ptrdiff_t(row) * g.stride;
        const SpanRecord& near = a.depth < b.depth ? a : b;
        const SpanRecord& far = a.depth < b.depth ? b : a;
        int64_t zn = near.depth;
        int32_t level = 0, remaining = levelCount;
        while (zn > texelScale) {
            if (--remaining == 0) break;
            ++level;
            zn >>= 1;
        }
        if (remaining == 0) {
            fillFlat(line, a.x, b.x, flat);
            continue;
        }
        const Level& l = levels[size_t(level)];
        const int32_t un = near.u >> level, vn = near.v >> level;
        const int32_t du = (far.u >> level) - un, dv = (far.v >> level) - vn;
        const uint32_t offset = uint32_t(int64_t{vn} * l.width + un);
        uint8_t* pixel = line + near.x;
        *pixel = l.pixels[offset & l.mask];
        const int32_t N = std::abs(far.x - near.x) + 1;
        if (N == 1) continue;
        Span s;
        s.levels = levels.data();
        s.level = level;
        s.remaining = remaining;
        s.flat = flat;
        s.uMajor = std::abs(du) >= std::abs(dv);
        s.uStep = sign(du);
        s.vSign = sign(dv);
        s.pixel = pixel;
        s.left = N - 1;
        s.line.M = std::abs(s.uMajor ? du : dv);
        s.line.m = std::abs(s.uMajor ? dv : du);
        s.line.term = s.line.M >> 1;
        s.line.offset = offset;
        s.setLevel();
        const int64_t zf = int64_t{far.depth} >> level;
        if (far.x > near.x)
            paintSpan<1>(s, zn, zf, N);
        else
            paintSpan<-1>(s, zn, zf, N);
    }
}
