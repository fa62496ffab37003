// TEXSPAN - the perspective textured span filler.
//
// A span is painted from its near end (the smaller depth; table 2 on a tie)
// toward its far end one pixel at a time, with the decision of texstep.h
// choosing texel and pixel steps: its terms come from there, its two
// regimes are walked here in loops of their own (the innermost loops of the
// renderer), each over local copies of the span's state. The level is the
// first whose texel scale (level 0's, doubled per level) covers the near
// depth. When the texels grow denser than the pixels (a third texel step
// alone in a row) the span moves to the next level: the texel offset o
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

// One span in flight: its pixel and texel stepping and the loops of the
// two regimes.
class Span {
  public:
    Span(const Level* levels, int32_t level, int32_t remaining, uint8_t flat, uint8_t* pixel,
         int32_t direction, int32_t pixelSteps, uint32_t offset, int32_t du, int32_t dv)
        : levels_(levels), level_(level), remaining_(remaining), flat_(flat), pixel_(pixel),
          direction_(direction), left_(pixelSteps), offset_(offset) {
        uMajor_ = std::abs(du) >= std::abs(dv);
        M_ = std::abs(uMajor_ ? du : dv);
        m_ = std::abs(uMajor_ ? dv : du);
        term_ = M_ >> 1;
        uStep_ = sign(du);
        vSign_ = sign(dv);
        setSteps();
    }

    int32_t M() const { return M_; }

    // The state a loop changes, in locals: the byte stores into the frame
    // could alias members, which would then be reloaded after every pixel.
    struct Walk {
        uint8_t* p;
        uint32_t offset;
        int32_t term;
        const uint8_t* texels;
        uint32_t mask, major, minor;
        int32_t m, M, direction;
        explicit Walk(const Span& s)
            : p(s.pixel_), offset(s.offset_), term(s.term_), texels(s.texels_), mask(s.mask_),
              major(s.majorStep_), minor(s.minorStep_), m(s.m_), M(s.M_), direction(s.direction_) {}
        void keep(Span& s) const {
            s.pixel_ = p;
            s.offset_ = offset;
            s.term_ = term;
        }
        // The next level's steps, the offset in it set on s.
        void coarser(const Span& s) {
            offset = s.offset_;
            texels = s.texels_;
            mask = s.mask_;
            major = s.majorStep_;
            minor = s.minorStep_;
        }
        void texelStep() {
            offset += major;
            term -= m;
            if (term < 0) {
                offset += minor;
                term += M;
            }
        }
        uint8_t texel() const { return texels[offset & mask]; }
        void paint(uint8_t texel) { *(p += direction) = texel; }
        void paint() { paint(texel()); }
    };

    // A magnified span at one depth (D = 0, the common case of a level
    // camera over the road): the decision reduces to a line, per pixel a
    // texel step first when d < 0 (then d += B), the pixel step, d -= A.
    // The same pixels as the general walk, in a tighter loop.
    void magnifiedAtOneDepth(int64_t A, int64_t B) {
        int64_t d = (B >> 1) - A;
        Walk w(*this);
        for (int32_t i = left_; i > 0; --i) {
            if (d < 0) {
                w.texelStep();
                d += B;
            }
            w.paint();
            d -= A;
        }
        left_ = 0;
    }

    // A magnified span (B > A): the magnified regime of texstep.h a pixel
    // at a time in one tight loop (runs of pixels on one texel are mostly
    // short, so taking them at once costs more than it saves); where it
    // turns, the minified regime goes on.
    void magnified(int64_t A, int64_t B, int64_t D) {
        auto [d, f1, f2] = texMagnifiedStart(A, B, D);
        f2 += D; // the first test
        if (f2 >= 0) {
            d += f1;
            Walk w(*this);
            int32_t left = left_;
            uint8_t texel = w.texel();
            bool turned = false;
            while (left > 0) {
                --left;
                if (d >= 0) {
                    w.paint(texel);
                    f2 += D;
                    if (f2 < 0) {
                        turned = true;
                        break;
                    }
                    d += f1;
                    continue;
                }
                w.texelStep();
                texel = w.texel();
                w.paint(texel);
                f1 += D;
                d += D;
                f2 += 2 * D;
                if (f2 < 0) {
                    d += f2 - f1;
                    turned = true;
                    break;
                }
                d += f2;
            }
            w.keep(*this);
            left_ = left;
            if (!turned) return;
        }
        minified(texMinifiedFrom({d, f1, f2}, D), D);
    }

    // The minified regime from its terms: per step a diagonal step (texel
    // and pixel) or a texel step alone; where a third texel step alone in a
    // row would come, the span moves to the next level (the offset halves
    // both coordinates, the terms double) or, past the last level, ends in
    // the flat colour.
    void minified(TexMinified t, int64_t D) {
        Walk w(*this);
        int32_t left = left_;
        int alone = 0;
        while (left > 0) {
            if (t.d < 0 && alone == 2) {
                if (--remaining_ == 0) {
                    std::memset(direction_ > 0 ? w.p + 1 : w.p - left, flat_, size_t(left));
                    return;
                }
                const Level& from = levels_[level_];
                const uint32_t o = w.offset & from.mask;
                offset_ = ((o & from.rowMask) + 2 * (o & from.columnMask)) >> 2;
                ++level_;
                setSteps();
                w.coarser(*this);
                t.e2 += t.e1 + D;
                t.e1 *= 2;
                D *= 2;
                t.e2 += D;
                t.d += t.e1;
                alone = 0;
                continue;
            }
            w.texelStep();
            if (t.d >= 0) {
                w.paint();
                --left;
                t.e1 += D;
                t.e2 += 2 * D;
                t.d += t.e2;
                alone = 0;
            } else {
                t.e2 += D;
                t.d += t.e1;
                ++alone;
            }
        }
    }

  private:
    void setSteps() {
        texels_ = levels_[level_].pixels;
        mask_ = levels_[level_].mask;
        const uint32_t u = uint32_t(uStep_), v = uint32_t(vSign_ * levels_[level_].width);
        majorStep_ = uMajor_ ? u : v;
        minorStep_ = uMajor_ ? v : u;
    }

    const Level* levels_;
    const uint8_t* texels_ = nullptr; // the current level's
    uint32_t mask_ = 0;
    int32_t level_, remaining_;
    uint8_t flat_;
    uint8_t* pixel_;
    int32_t direction_, left_;
    uint32_t offset_;
    bool uMajor_;
    int32_t M_, m_, term_, uStep_, vSign_;
    uint32_t majorStep_ = 0, minorStep_ = 0;
};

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
        while (zn > texture.texelScale) {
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
        const int32_t uf = far.u >> level, vf = far.v >> level;
        const int64_t zf = int64_t{far.depth} >> level;
        const uint32_t offset = uint32_t(int64_t{vn} * l.width + un);
        uint8_t* pixel = line + near.x;
        *pixel = l.pixels[offset & l.mask];
        const int32_t N = std::abs(far.x - near.x) + 1;
        if (N == 1) continue;
        Span span(levels.data(), level, remaining, flat, pixel, far.x > near.x ? 1 : -1, N - 1,
                  offset, uf - un, vf - vn);
        const int64_t A = int64_t{span.M()} * zn, B = zf * N;
        if (zn == zf && B > A)
            span.magnifiedAtOneDepth(A, B);
        else if (B > A)
            span.magnified(A, B, zn - zf);
        else
            span.minified(texMinifiedStart(A, B, zn - zf), zn - zf);
    }
}
