// TEXEDGE - the perspective edge walker.
//
// The walk runs from the nearer end to the farther one. It steps through
// the texture one texel at a time along its major texture axis and through
// the screen one step at a time along its major screen axis, and decides
// between them with an integer midpoint test on the perspective relation
// B j - A i + D i j = 0 (i screen steps, j texel steps; A = M zn, B = zf N,
// D = zn - zf): texel M is reached one screen step beyond the far end. The
// terms are 64-bit, so distant or long edges cannot overflow them. The row
// records are written as the walk enters each row. No division per row.
//
// State: none of its own; it writes the span tables and widens the scan
// state of the polygon being drawn. Main thread only.
#include "graphics/texedge.h"

#include "graphics/display.h"
#include "graphics/flatpoly.h"
#include "graphics/texstep.h"
#include "support/err.h"

#include <cstdlib>

namespace {

struct End {
    int32_t x, row, u, v, depth;
};

End endOf(const ViewVertex* p) {
    return {p->screenX, static_cast<uint16_t>(p->screenY), static_cast<uint16_t>(p->u),
            static_cast<uint16_t>(p->v), p->depth};
}

void put(SpanRecord* table, const End& e) {
    table[e.row] = {e.x, e.u, e.v, e.depth};
}

int32_t sign(int32_t value) {
    return value < 0 ? -1 : 1;
}

// Depth changes by at most a sixteenth: every value steps linearly, the
// rest of each row's share carried by an error term.
void walkLinear(SpanRecord* table, const End& near, const End& far) {
    const int32_t count = std::abs(far.row - near.row);
    const int32_t rowStep = far.row > near.row ? 1 : -1;
    struct Stepper {
        int32_t value, q, r, term, unit;
        Stepper(int32_t from, int32_t to, int32_t count) {
            const int32_t delta = to - from;
            value = from;
            q = delta / count;
            r = std::abs(delta - q * count);
            term = count >> 1;
            unit = sign(delta);
        }
        int32_t step(int32_t count) {
            value += q;
            term -= r;
            if (term < 0) {
                term += count;
                value += unit;
            }
            return value;
        }
    };
    Stepper x(near.x, far.x, count), u(near.u, far.u, count), v(near.v, far.v, count),
        depth(near.depth, far.depth, count);
    put(table, near);
    int32_t row = near.row;
    for (int32_t i = 1; i < count; ++i) {
        row += rowStep;
        const int32_t rx = x.step(count), ru = u.step(count), rv = v.step(count),
                      rd = depth.step(count);
        table[row] = {rx, ru, rv, rd};
    }
    put(table, far);
}

// The perspective walk: the texel and screen steps for the decision of
// texstep.h.
constexpr int32_t kShortGap = 4; // texel steps caught up one by one
class PerspectiveWalk {
  public:
    PerspectiveWalk(SpanRecord* table, const End& near, const End& far)
        : table_(table), x_(near.x), row_(near.row), depth_(near.depth) {
        tex_[0] = near.u;
        tex_[1] = near.v;
        const int32_t du = static_cast<int16_t>(far.u - near.u);
        const int32_t dv = static_cast<int16_t>(far.v - near.v);
        const int32_t dx = static_cast<int16_t>(far.x - near.x);
        const int32_t drow = far.row - near.row;
        texStep_[0] = sign(du);
        texStep_[1] = sign(dv);
        texMajor_ = std::abs(du) > std::abs(dv) ? 0 : 1;
        M_ = std::abs(texMajor_ == 0 ? du : dv);
        m_ = std::abs(texMajor_ == 0 ? dv : du);
        xStep_ = sign(dx);
        rowStep_ = sign(drow);
        xMajor_ = std::abs(dx) > std::abs(drow);
        N_ = (xMajor_ ? std::abs(dx) : std::abs(drow)) + 1;
        n_ = xMajor_ ? std::abs(drow) : std::abs(dx);
        const int32_t dz = far.depth - near.depth;
        q_ = dz / (M_ + 1);
        r_ = dz % (M_ + 1);
        texTerm_ = depthTerm_ = (M_ + 1) >> 1;
        screenTerm_ = (N_ - 1) - n_;
        screenLeft_ = N_ - 1;
    }

    void run(int64_t zn, int64_t zf) {
        texPerspectiveWalk(*this, int64_t{M_} * zn, zf * N_, zn - zf);
    }

    // The steps the decision takes.
    bool done() const { return screenLeft_ == 0; }
    int32_t screenStepsLeft() const { return screenLeft_; }
    void screenRun(int32_t n) {
        for (int32_t i = 0; i < n; ++i) screen();
    }
    // Only outlines of degenerate depth reach the far texel early.
    TexelAlone texelAlone() const {
        return texels_ < M_ ? TexelAlone::Take : TexelAlone::Screen;
    }

    // Texel steps are only counted; the coordinates follow the count when
    // a row record needs them (catchUp), so a run of texel steps between
    // two rows costs nothing of its own.
    int32_t texelRunLimit() const { return M_ - texels_; }
    void texelRun(int32_t n) { texels_ += n; }
    // Never past the far end's texel.
    void texel() {
        if (texels_ < M_) ++texels_;
    }

    // The coordinates and depth at the texel count: a few steps one by one,
    // a longer gap at once - each Bresenham term moves its coordinate once
    // for every M its losses take it below 0.
    void catchUp() {
        const int32_t n = texels_ - reached_;
        if (n <= kShortGap) {
            for (int32_t i = 0; i < n; ++i) {
                tex_[texMajor_] += texStep_[texMajor_];
                texTerm_ -= m_;
                if (texTerm_ < 0) {
                    tex_[1 - texMajor_] += texStep_[1 - texMajor_];
                    texTerm_ += M_;
                }
                depth_ += q_;
                depthTerm_ -= r_;
                if (depthTerm_ < 0) {
                    depth_ += 1;
                    depthTerm_ += M_;
                }
            }
        } else {
            const auto carries = [&](int32_t& term, int32_t loss) {
                const int64_t total = int64_t{term} - int64_t{n} * loss;
                const int64_t moves = total < 0 ? (-total + M_ - 1) / M_ : 0;
                term = int32_t(total + moves * M_);
                return int32_t(moves);
            };
            tex_[texMajor_] += n * texStep_[texMajor_];
            tex_[1 - texMajor_] += carries(texTerm_, m_) * texStep_[1 - texMajor_];
            depth_ += n * q_ + carries(depthTerm_, r_);
        }
        reached_ = texels_;
    }

    void screen() {
        bool newRow = !xMajor_;
        if (xMajor_)
            x_ += xStep_;
        else
            row_ += rowStep_;
        screenTerm_ -= n_;
        if (screenTerm_ < 0) {
            if (xMajor_) {
                row_ += rowStep_;
                newRow = true;
            } else {
                x_ += xStep_;
            }
            screenTerm_ += N_ - 1;
        }
        if (newRow) {
            catchUp();
            table_[row_] = {x_, tex_[0], tex_[1], depth_};
        }
        --screenLeft_;
    }

  private:
    SpanRecord* table_;
    int32_t x_, row_, depth_;
    int32_t tex_[2];
    int32_t texStep_[2];
    int texMajor_;
    int32_t M_, m_, N_, n_, q_, r_;
    int32_t xStep_, rowStep_;
    bool xMajor_;
    int32_t texTerm_, depthTerm_, screenTerm_;
    int32_t screenLeft_;
    int32_t texels_ = 0;  // texel steps taken
    int32_t reached_ = 0; // texel steps the coordinates and depth follow
};

} // namespace

void texEdgeWalk(const ViewVertex* a, const ViewVertex* b) {
    const End ea = endOf(a), eb = endOf(b);
    if (ea.row >= spanTableRows() || eb.row >= spanTableRows()) {
        errFlag = 1;
        return;
    }
    if (ea.row == eb.row) {
        polyTraceEdge(ea.x, ea.row, eb.x, eb.row);
        return;
    }
    SpanRecord* table = ea.row < eb.row ? spanTable1() : spanTable2();
    polyWidenRows(ea.row);
    polyWidenRows(eb.row);
    const bool aNear = ea.depth <= eb.depth;
    const End& near = aNear ? ea : eb;
    const End& far = aNear ? eb : ea;
    if (int64_t{far.depth} - near.depth <= (near.depth >> 4)) {
        walkLinear(table, near, far);
        return;
    }
    put(table, far);
    put(table, near);
    PerspectiveWalk(table, near, far).run(near.depth, far.depth);
}
