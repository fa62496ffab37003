// The selection tool (see selection.h).
#include "paint/selection.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Gives the rectangle between two mouse points in either drag order. The far edge is excluded, so
// corners (399, 199) and (406, 202) give x 399, y 199, 7 wide and 3 high, and equal corners give a
// size of 0. Clamping to kSheetSide rather than one less lets a drag past the edge still take in
// the last column and row.
BlitRect bandOf(PaintPoint a, PaintPoint b) {
    const int32_t x0 = std::clamp(std::min(a.x, b.x), 0, kSheetSide), y0 = std::clamp(std::min(a.y, b.y), 0, kSheetSide);
    const int32_t x1 = std::clamp(std::max(a.x, b.x), 0, kSheetSide), y1 = std::clamp(std::max(a.y, b.y), 0, kSheetSide);
    return {x0, y0, x1 - x0, y1 - y0};
}

// A dotted frame just outside the rectangle, in black and white.
void frame(std::vector<uint8_t>& shown, BlitRect r) {
    // The frame runs one pixel outside the rectangle, so for a picture at the border or partly off
    // the sheet its dots are tested one by one; without that a dot past the right edge would land
    // in the next row.
    const auto dot = [&](int32_t x, int32_t y, int32_t i) {
        if (x >= 0 && y >= 0 && x < kSheetSide && y < kSheetSide)
            shown[size_t(y * kSheetSide + x)] = (i / 3) % 2 ? 255 : 0;
    };
    // The top and bottom rows run from -1 to r.w and so take in the four corners. The pattern is
    // three dots black, then three white.
    for (int32_t i = -1; i <= r.w; ++i) dot(r.x + i, r.y - 1, i + 1), dot(r.x + i, r.y + r.h, i + 1);
    for (int32_t j = 0; j < r.h; ++j) dot(r.x - 1, r.y + j, j), dot(r.x + r.w, r.y + j, j);
}

bool inside(const FloatingPicture& p, PaintPoint q) {
    return q.x >= p.x && q.y >= p.y && q.x < p.x + p.width && q.y < p.y + p.height;
}

} // namespace

FloatingPicture paintTurnPicture(const FloatingPicture& p, PaintTurn turn) {
    const bool quarter = turn == PaintTurn::clockwise || turn == PaintTurn::counterclockwise;
    FloatingPicture t{p.x, p.y, quarter ? p.height : p.width, quarter ? p.width : p.height,
                      std::vector<uint8_t>(p.pixels.size(), 0)};
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            int32_t tx = x, ty = y;
            // Each case maps a source pixel to its target. In a 3 x 2 picture turned clockwise,
            // the bottom left pixel (0, 1) goes to (0, 0) and the top left one (0, 0) to (1, 0).
            switch (turn) {
            case PaintTurn::mirror: tx = p.width - 1 - x; break;
            case PaintTurn::flip: ty = p.height - 1 - y; break;
            case PaintTurn::clockwise: tx = p.height - 1 - y, ty = x; break;
            case PaintTurn::counterclockwise: tx = y, ty = p.width - 1 - x; break;
            }
            t.pixels[size_t(ty) * size_t(t.width) + size_t(tx)] = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
        }
    return t;
}

bool SelectionTool::Turn(PaintCanvas& c, PaintTurn turn) {
    if (!floating_) return false;
    FloatingPicture t = paintTurnPicture(picture_, turn);
    if (turn == PaintTurn::clockwise || turn == PaintTurn::counterclockwise) {
        // Keeps the centre in whole pixels: 3 x 1 at (10, 10) becomes 1 x 3 at (11, 9). The same
        // halves are added and subtracted on the next quarter turn, so the picture comes back to
        // (10, 10) and does not creep.
        t.x = picture_.x + picture_.width / 2 - picture_.height / 2;
        t.y = picture_.y + picture_.height / 2 - picture_.width / 2;
    }
    picture_ = std::move(t);
    c.MarkDirty();
    c.RefreshShown();
    return true;
}

bool SelectionTool::Float(PaintCanvas& c, FloatingPicture picture, std::string* why, bool recolourable) {
    // Checked before anything changes, so a refusal leaves an earlier floating selection as it
    // was. The pixel count must match the sides because the blits and loops index by width and
    // height.
    if (picture.width < 1 || picture.height < 1 || picture.width > kSelectionMaxSide ||
        picture.height > kSelectionMaxSide ||
        picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) {
        if (why) *why = "The picture is too large: at most 4096 pixels a side can be pasted.";
        return false;
    }
    // The earlier selection goes into the paint before the snapshot is taken, so undoing this
    // picture does not lose it.
    PutDown(c);
    c.SnapshotPaint();
    // A picture larger than the sheet gets a negative corner: 4096 wide gives x = -1838.
    picture.x = (kSheetSide - picture.width) / 2;
    picture.y = (kSheetSide - picture.height) / 2;
    picture_ = std::move(picture);
    floating_ = true;
    recolourable_ = recolourable;
    c.MarkDirty();
    c.RefreshShown();
    return true;
}

void SelectionTool::SetColor(PaintCanvas& c, int32_t from, int32_t to) {
    if (!floating_ || !recolourable_ || from == to) return;
    for (uint8_t& v : picture_.pixels)
        if (v == from) v = uint8_t(to);
    c.RefreshShown();
}

void SelectionTool::PutDown(PaintCanvas& c) {
    if (!floating_) return;
    // Cleared first, so a Show called during the refresh below draws nothing. picture_ itself
    // keeps its pixels and place, which Cut relies on after Discard.
    floating_ = dragging_ = false;
    const BlitRect r = {picture_.x, picture_.y, picture_.width, picture_.height};
    blitApply(BlitOp::transparent, {picture_.pixels.data(), picture_.width, picture_.height},
              {0, 0, picture_.width, picture_.height}, c.buffer(c.paint()), picture_.x, picture_.y);
    c.ClearUnderTemplate(r);
    c.RebuildComposite(r);
    c.MarkDirty();
    c.NotifyPreview();
    c.RefreshShown();
}

void SelectionTool::Discard(PaintCanvas& c) {
    floating_ = dragging_ = false;
    c.RefreshShown();
}

void SelectionTool::Cut(PaintCanvas& c) {
    if (!floating_) return;
    Discard(c);
    const BlitRect r = {picture_.x, picture_.y, picture_.width, picture_.height};
    // Clears the whole rectangle, slot colours and marks included, whereas lifting a band takes
    // only paintable indices.
    blitClear(c.buffer(c.paint()), r);
    c.RebuildComposite(r);
    c.RefreshShown();
    c.MarkDirty();
    c.NotifyPreview();
}

void SelectionTool::MouseDown(PaintCanvas& c, PaintPoint p) {
    if (floating_ && inside(picture_, p)) {
        dragging_ = true;
        // Where the picture was gripped: a press at (401, 200) on one at (399, 199) keeps (2, 1),
        // and MouseMove subtracts it so that the picture does not jump to the mouse.
        offset_ = {p.x - picture_.x, p.y - picture_.y};
        return;
    }
    PutDown(c);
    banding_ = true;
    anchor_ = p;
    band_ = bandOf(p, p);
}

void SelectionTool::MouseMove(PaintCanvas& c, PaintPoint p, bool held) {
    if (!held) return;
    if (dragging_) {
        picture_.x = p.x - offset_.x;
        picture_.y = p.y - offset_.y;
        c.RefreshShown();
    } else if (banding_) {
        band_ = bandOf(anchor_, p);
        c.RefreshShown();
        // Drawn after the refresh so that it lies on top of the redrawn image; the band is not
        // part of what Show draws.
        frame(c.shown(), band_);
    }
}

void SelectionTool::MouseUp(PaintCanvas& c, bool held) {
    if (!held) return;
    if (dragging_) {
        dragging_ = false;
        return;
    }
    if (!banding_) return;
    banding_ = false;
    // A click without a drag, or a drag along one line, lifts nothing and takes no snapshot; the
    // refresh removes the band's frame.
    if (band_.w < 1 || band_.h < 1) {
        c.RefreshShown();
        return;
    }
    // Lift the ordinary paint; marks and slot colours stay in the layer.
    c.SnapshotPaint();
    recolourable_ = false;
    picture_ = {band_.x, band_.y, band_.w, band_.h, std::vector<uint8_t>(size_t(band_.w) * size_t(band_.h), 0)};
    std::vector<uint8_t>& paint = c.paint();
    for (int32_t j = 0; j < band_.h; ++j)
        for (int32_t i = 0; i < band_.w; ++i) {
            uint8_t& v = paint[size_t((band_.y + j) * kSheetSide + band_.x + i)];
            // What is not paintable leaves a 0 in the picture, so it stays transparent there when
            // shown or put down. bandOf keeps the band on the sheet, so the index needs no test.
            if (isPaintable(v)) picture_.pixels[size_t(j * band_.w + i)] = v, v = 0;
        }
    floating_ = true;
    c.RebuildComposite(band_);
    c.RefreshShown();
}

void SelectionTool::Show(PaintCanvas& c) {
    if (!floating_) return;
    blitApply(BlitOp::transparent, {picture_.pixels.data(), picture_.width, picture_.height},
              {0, 0, picture_.width, picture_.height}, c.buffer(c.shown()), picture_.x, picture_.y);
    frame(c.shown(), {picture_.x, picture_.y, picture_.width, picture_.height});
}
