// The paint tools and their raster primitives (see canvas.h). The pen, the
// line and the eraser draw with a round pen of the brush width; the fill
// connects pixels through their four neighbours.
#include "paint/canvas.h"
#include "paint/selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Turns mouse events in sheet coordinates into changes of the canvas's paint layer, its current
// colour or a panel's colour. The canvas owns the pixels; the tools keep only the state of the
// stroke in progress. Pen, eraser and line share one press and release path and differ in the
// colour they write or in how they handle a move. The drawing tools take a snapshot before their
// first write and have the canvas rebuild its composite after changing the layer. The free
// functions at the end do the raster work on a bare layer or palette.
bool onSheet(PaintPoint p) { return p.x >= 0 && p.y >= 0 && p.x < kSheetSide && p.y < kSheetSide; }

void stamp(std::vector<uint8_t>& layer, PaintPoint c, int32_t width, uint8_t colour) {
    if (width <= 1) {
        if (onSheet(c)) layer[size_t(c.y * kSheetSide + c.x)] = colour;
        return;
    }
    // A disc of the width's diameter, centred on the pixel (odd widths) or
    // on its top left corner (even ones).
    const double centre = width % 2 ? 0.0 : -0.5, r2 = width * width / 4.0;
    for (int32_t dy = -(width / 2); dy <= (width - 1) / 2; ++dy)
        for (int32_t dx = -(width / 2); dx <= (width - 1) / 2; ++dx) {
            const PaintPoint q{c.x + dx, c.y + dy};
            if ((dx - centre) * (dx - centre) + (dy - centre) * (dy - centre) <= r2 && onSheet(q))
                layer[size_t(q.y * kSheetSide + q.x)] = colour;
        }
}

// The box includes both end pixels, hence the + 1: a single point with margin 10 gives 21 x 21. It
// is not clipped, so near an edge it can start at negative coordinates.
BlitRect around(PaintPoint a, PaintPoint b, int32_t margin) {
    const int32_t x0 = std::min(a.x, b.x) - margin, y0 = std::min(a.y, b.y) - margin;
    return {x0, y0, std::abs(a.x - b.x) + 1 + 2 * margin, std::abs(a.y - b.y) + 1 + 2 * margin};
}

// The smallest box holding both. An empty rectangle still counts by its corner, so pass only areas
// that were really set.
BlitRect unite(BlitRect a, BlitRect b) {
    const int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int32_t x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// A stamp reaches width / 2 pixels from its centre, so this covers brushes up to 21 wide; a wider
// one would draw outside the rebuilt area.
constexpr int32_t kMargin = 10;
constexpr BlitRect kWhole = {0, 0, kSheetSide, kSheetSide};

// The pen: a stroke of the brush width from press to release.
class PenTool : public PintoraTool {
  public:
    void MouseDown(PaintCanvas& c, PaintPoint p) override {
        // Must come before the first stamp: LineTool inherits this press and restores from the
        // snapshot on each move.
        c.SnapshotPaint();
        c.MarkDirty();
        open_ = true;
        // The width is fixed for the whole stroke here, whereas the colour is asked for again at
        // each segment.
        width_ = c.brushWidth();
        stamp(c.paint(), p, width_, colour(c));
        last_ = start_ = p;
        rebuilt_ = around(p, p, kMargin);
        c.ClearUnderTemplate(rebuilt_);
        c.RebuildComposite(rebuilt_);
    }
    void MouseMove(PaintCanvas& c, PaintPoint p, bool held) override {
        // open_ also rejects a move or release whose press did not reach this tool.
        if (!held || !open_) return;
        // The segment starts on last_, which is already painted, so consecutive segments join
        // without gaps.
        paintSegment(c.paint(), last_, p, width_, colour(c));
        rebuilt_ = around(last_, p, kMargin);
        c.ClearUnderTemplate(rebuilt_);
        c.RebuildComposite(rebuilt_);
        last_ = p;
    }
    void MouseUp(PaintCanvas& c, bool held) override {
        if (!held || !open_) return;
        open_ = false;
        c.MarkDirty();
        c.NotifyPreview();
    }

  protected:
    // The one point where the eraser differs: overriding this makes every inherited stamp and
    // segment write 0.
    virtual uint8_t colour(const PaintCanvas& c) const { return uint8_t(c.currentColour()); }
    bool open_ = false;
    int32_t width_ = 1;
    PaintPoint last_, start_;
    // The area last rebuilt. The line tool needs it to know where its previous line may still be
    // visible.
    BlitRect rebuilt_{};
};

// The eraser: the pen writing transparent paint.
class EraseTool : public PenTool {
    uint8_t colour(const PaintCanvas&) const override { return 0; }
};

// The line: from the press to the pointer, redrawn as it moves.
class LineTool : public PenTool {
  public:
    void MouseMove(PaintCanvas& c, PaintPoint p, bool held) override {
        if (!held || !open_) return;
        const BlitRect line = around(start_, p, kMargin);
        // Joins the area drawn so far with the new line's, so restoring it removes the old line
        // wherever the pointer has gone. It therefore only grows until the next press.
        const BlitRect dirtyRect = unite(rebuilt_, line);
        // The layer as it was before this line, then the line without its end pixel.
        c.RestorePaint(dirtyRect);
        // With the pointer back on the start there are no steps, and paintSegmentOpen would divide
        // by zero.
        if (p == start_) stamp(c.paint(), p, width_, colour(c));
        else paintSegmentOpen(c, p);
        rebuilt_ = dirtyRect;
        c.RebuildComposite(rebuilt_);
        last_ = p;
    }
    void MouseUp(PaintCanvas& c, bool held) override {
        if (!held || !open_) return;
        rebuilt_ = {rebuilt_.x - kMargin, rebuilt_.y - kMargin, rebuilt_.w + 2 * kMargin, rebuilt_.h + 2 * kMargin};
        // During the drag the moves skip this call; it is made once here, over the widened area,
        // before the base class closes the stroke.
        c.ClearUnderTemplate(rebuilt_);
        c.RebuildComposite(rebuilt_);
        PenTool::MouseUp(c, held);
    }

  private:
    // start_ to p, p itself left out: the segment to the pixel before it.
    void paintSegmentOpen(PaintCanvas& c, PaintPoint p) {
        const int32_t dx = p.x - start_.x, dy = p.y - start_.y;
        const int32_t steps = std::max(std::abs(dx), std::abs(dy));
        // Goes (steps - 1) / steps of the way. From (0, 0) to (10, 4) there are 10 steps, giving
        // (9, 3.6) and so (9, 4). With a single step the result is start_ itself.
        const PaintPoint before{start_.x + int32_t(std::lround(double(dx) * (steps - 1) / steps)),
                                start_.y + int32_t(std::lround(double(dy) * (steps - 1) / steps))};
        paintSegment(c.paint(), start_, before, width_, colour(c));
    }
};

// The fill: bounded by the template's marks, not by the body panels.
class FillTool : public PintoraTool {
  public:
    void MouseDown(PaintCanvas& c, PaintPoint p) override {
        c.SnapshotPaint();
        c.MarkDirty();
        if (onSheet(p)) {
            // Lays the template's marks into the paint layer itself, since paintFlood looks at
            // that layer alone and stops where the value changes. ClearUnderTemplate follows once
            // the fill is done.
            blitApply(BlitOp::transparent, c.templateBuffer(), kWhole, c.buffer(c.paint()), 0, 0);
            // Read after the marks are laid, so a press on a mark sees the mark's value and fills
            // only if that is 0 or paintable.
            const int v = c.paint()[size_t(p.y * kSheetSide + p.x)];
            if (v == 0 || isPaintable(v)) paintFlood(c.paint(), p, uint8_t(c.currentColour()));
            c.ClearUnderTemplate(kWhole);
        }
        c.RebuildAll();
        c.MarkDirty();
        c.NotifyPreview();
    }
};

// The picker: takes an ordinary colour from the shown picture.
class PickColorTool : public PintoraTool {
  public:
    void MouseDown(PaintCanvas& c, PaintPoint p) override {
        if (!onSheet(p)) return;
        int32_t v = c.shownImage()[size_t(p.y * kSheetSide + p.x)];
        // A slot index is not an ordinary colour, so the closest ordinary one is taken in its
        // place.
        if (isSlot(v)) v = paintNearestOrdinary(c.palette(), v);
        if (isPaintable(v) && v != kLoneColour) c.PickColor(v);
    }
};

// The body colour: the panel under the pointer takes the current colour.
class BodyColorTool : public PintoraTool {
  public:
    void MouseDown(PaintCanvas& c, PaintPoint p) override {
        if (!onSheet(p)) return;
        const size_t i = size_t(p.y * kSheetSide + p.x);
        const int v = c.shownImage()[i];
        // An ordinary colour says nothing about the panel beneath it, so the region map is asked;
        // otherwise the shown value itself is looked up as a slot.
        const int panel = isPaintable(v) ? panelOfRegion(sheetRegionMap()[i]) : panelOfSlot(v);
        c.ColourPanel(panel, 0);
    }
};

} // namespace

// Bresenham's line with a stamp at each step, both ends included; equal ends stamp once. dy is
// kept negative so that err covers all directions. From (0, 0) to (3, 1), err starts at 2 and the
// path is (0, 0), (1, 0), (2, 1), (3, 1).
void paintSegment(std::vector<uint8_t>& layer, PaintPoint a, PaintPoint b, int32_t width, uint8_t colour) {
    const int32_t dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int32_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int32_t err = dx + dy;
    for (PaintPoint p = a;;) {
        stamp(layer, p, width, colour);
        if (p == b) break;
        // Both tests use this one value, taken before err changes, which is what allows a diagonal
        // step.
        const int32_t e2 = 2 * err;
        if (e2 >= dy) err += dy, p.x += sx;
        if (e2 <= dx) err += dx, p.y += sy;
    }
}

void paintFlood(std::vector<uint8_t>& layer, PaintPoint p, uint8_t colour) {
    if (!onSheet(p)) return;
    const uint8_t from = layer[size_t(p.y * kSheetSide + p.x)];
    // Without this a filled pixel would still match from, and the loop would never end.
    if (from == colour) return;
    std::vector<PaintPoint> stack = {p};
    while (!stack.empty()) {
        const PaintPoint q = stack.back();
        stack.pop_back();
        // Tested when popped, because a point can be pushed by several neighbours before its turn
        // comes. An explicit stack keeps large areas from deep recursion.
        if (!onSheet(q) || layer[size_t(q.y * kSheetSide + q.x)] != from) continue;
        layer[size_t(q.y * kSheetSide + q.x)] = colour;
        stack.insert(stack.end(), {{q.x + 1, q.y}, {q.x - 1, q.y}, {q.x, q.y + 1}, {q.x, q.y - 1}});
    }
}

// Compares squared distances over red, green and blue: being off by (10, 0, 0) costs 100, by (6,
// 6, 0) only 72, so the latter wins. If the range offers no candidate, first is returned, even
// when it equals skip.
int32_t paintNearest(const std::array<uint32_t, 256>& palette, uint32_t rgb, int32_t first, int32_t last,
                     int32_t skip) {
    const auto part = [](uint32_t c, int shift) { return int32_t(c >> shift & 0xFF); };
    int32_t best = first;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (int32_t k = first; k <= last; ++k) {
        if (k == skip) continue;
        int64_t d = 0;
        for (int shift : {16, 8, 0}) {
            const int64_t diff = part(palette[size_t(k)], shift) - part(rgb, shift);
            d += diff * diff;
        }
        // Strictly less, so the lowest index wins a tie.
        if (d < bestDistance) best = k, bestDistance = d;
    }
    return best;
}

int32_t paintNearestOrdinary(const std::array<uint32_t, 256>& palette, int32_t v) {
    return paintNearest(palette, palette[size_t(v & 0xFF)], kFirstPaintable, kLastPaintable, kLoneColour);
}

// Entries are placed by tool number, not by order of creation; a number without an assignment here
// stays a null pointer. The caller owns the tools.
std::array<std::unique_ptr<PintoraTool>, toolCount> paintMakeTools() {
    std::array<std::unique_ptr<PintoraTool>, toolCount> tools;
    tools[toolSelect] = std::make_unique<SelectionTool>();
    tools[toolPen] = std::make_unique<PenTool>();
    tools[toolEraser] = std::make_unique<EraseTool>();
    tools[toolFill] = std::make_unique<FillTool>();
    tools[toolBodyColour] = std::make_unique<BodyColorTool>();
    tools[toolLine] = std::make_unique<LineTool>();
    tools[toolPicker] = std::make_unique<PickColorTool>();
    return tools;
}
