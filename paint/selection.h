// SELECTION - the selection tool and its floating selection: a rectangle
// dragged on the sheet lifts the ordinary paint inside it, which then floats
// over the car (shown with a dotted frame) and moves with the mouse until it
// is put down: by a press outside it, by another tool, or before a save. A
// decal or a pasted picture floats the same way, centred on the sheet. The
// floating pixels are palette indices, 0 transparent. Part of the canvas.
#pragma once

#include "paint/canvas.h"

#include <string>

// Pictures with a side above this are refused.
inline constexpr int32_t kSelectionMaxSide = 4096;

struct FloatingPicture {
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels; // width x height, 0 transparent
};

// The picture mirrored (left to right), flipped (top to bottom) or turned a
// quarter; its position stays.
FloatingPicture paintTurnPicture(const FloatingPicture& p, PaintTurn turn);

class SelectionTool : public PintoraTool {
  public:
    void MouseDown(PaintCanvas& c, PaintPoint p) override;
    void MouseMove(PaintCanvas& c, PaintPoint p, bool held) override;
    void MouseUp(PaintCanvas& c, bool held) override;
    void Deactivate(PaintCanvas& c) override { PutDown(c); }
    // Mirrors, flips or turns the floating pixels a quarter; a turn keeps the
    // rectangle's centre (halves rounded towards zero). Marks the car changed.
    bool Turn(PaintCanvas& c, PaintTurn turn) override;

    bool floating() const { return floating_; }
    // The floating selection is being dragged.
    bool dragging() const { return dragging_; }
    const FloatingPicture& picture() const { return picture_; }
    // Floats a picture of paintable indices centred on the sheet, undoably.
    // False, with the reason, for one with a side of 0 or above the bound.
    // A recolourable picture (text) follows the colour: its pixels of the
    // old colour take the new one.
    bool Float(PaintCanvas& c, FloatingPicture picture, std::string* why, bool recolourable = false);
    void SetColor(PaintCanvas& c, int32_t from, int32_t to);
    // The floating pixels into the paint layer (what lies off the sheet is lost).
    void PutDown(PaintCanvas& c);
    // The floating pixels dropped: Undo then brings back the paint they came from.
    void Discard(PaintCanvas& c);
    // Cut: the floating pixels dropped for the clipboard (the caller copies
    // first), and the paint under their rectangle cleared.
    void Cut(PaintCanvas& c);
    // Forgets the selection without touching the canvas (a car loaded over it).
    void Drop() { floating_ = dragging_ = banding_ = false; }
    // Draws the floating pixels and the frame over the shown image.
    void Show(PaintCanvas& c);

  private:
    bool floating_ = false, dragging_ = false, banding_ = false, recolourable_ = false;
    FloatingPicture picture_;
    PaintPoint anchor_, offset_;
    BlitRect band_{};
};
