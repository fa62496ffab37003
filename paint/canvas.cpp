// The car being painted: layers, panels, composite and undo (see canvas.h).
#include "paint/canvas.h"

#include "paint/selection.h"
#include "shell/carpaintset.h"

#include <algorithm>
#include <utility>

// selection_ is a plain pointer to the tool that tools_ owns. Members are initialised in
// declaration order, so tools_ must stay declared before it.
PaintCanvas::PaintCanvas(std::vector<uint8_t> templatePixels, const std::array<uint32_t, 256>& palette)
    : template_(std::move(templatePixels)), palette_(palette), tools_(paintMakeTools()),
      selection_(static_cast<SelectionTool*>(tools_[toolSelect].get())), model_(paintNewCarModel()) {
    // The layers are indexed by sheet position throughout, so a shorter template is padded with 0
    // and a longer one cut.
    template_.resize(kSheetPixels, 0);
    reset();
}

void PaintCanvas::reset() {
    paint_.assign(kSheetPixels, 0);
    paintUndo_.assign(kSheetPixels, 0);
    shown_ = work_ = body_ = template_;
    // The panel tables must be filled before fillEmpty runs, since it reads the colours through
    // current_.
    panelsA_.fill(kDefaultBodyColour);
    panelsB_.fill(kDefaultBodyColour);
    current_ = &panelsA_;
    previous_ = &panelsB_;
    for (std::vector<uint8_t>* layer : {&shown_, &body_, &paintUndo_, &paint_, &work_}) fillEmpty(*layer);
    // With both flags off, Undo has nothing to take back and returns early.
    paintUndoValid_ = bodyUndoPending_ = false;
    RebuildAll();
    NotifyPreview();
}

// Inside each panel's region every 0 takes the panel's colour.
void PaintCanvas::fillEmpty(std::vector<uint8_t>& layer) {
    const std::vector<uint8_t>& regions = sheetRegionMap();
    for (size_t i = 0; i < layer.size(); ++i) {
        // Region 0 and regions without a panel give -1 and keep their zeros; nonzero pixels, such
        // as template marks, are left alone too.
        const int panel = regions[i] ? panelOfRegion(regions[i]) : -1;
        if (panel >= 0 && layer[i] == 0) layer[i] = uint8_t((*current_)[size_t(panel)]);
    }
}

void PaintCanvas::recolourRegion(int32_t region, int16_t from, int16_t to) {
    const std::vector<uint8_t>& regions = sheetRegionMap();
    for (size_t i = 0; i < body_.size(); ++i)
        if (regions[i] == region && body_[i] == from) body_[i] = uint8_t(to);
}

// The order decides what covers what: body first, paint over it, the template's marks last. The
// shown image goes along in the last step.
void PaintCanvas::RebuildComposite(BlitRect r) {
    blitApply(BlitOp::copy, buffer(body_), r, buffer(work_), r.x, r.y);
    blitApply(BlitOp::merge, buffer(paint_), r, buffer(work_), r.x, r.y);
    blitApply(BlitOp::overlay, buffer(template_), r, buffer(work_), r.x, r.y, buffer(shown_));
}

// Must run before the paint layer changes, as it copies the layer as it stands. It also makes
// paint the kind of operation the next Undo reverts.
void PaintCanvas::SnapshotPaint() {
    paintUndo_ = paint_;
    paintUndoValid_ = true;
    bodyUndoPending_ = false;
}

// Clears the pending body undo, so callers follow it with MarkBodyUndo, not the other way round.
void PaintCanvas::SnapshotPanelColors() {
    *previous_ = *current_;
    bodyUndoPending_ = false;
}

void PaintCanvas::MarkBodyUndo() {
    paintUndoValid_ = false;
    bodyUndoPending_ = true;
}

// For finished paint operations: clearing the body flag sends the next Undo to the paint branch.
// Body changes set dirty_ directly instead.
void PaintCanvas::MarkDirty() {
    dirty_ = true;
    bodyUndoPending_ = false;
}

// Hands over the work image as it stands, so the composite must be rebuilt first.
void PaintCanvas::NotifyPreview() { paintSetTexture(model_, work_, palette_); }

// A panel with a palette slot changes colour by its palette entry alone, without touching a pixel;
// the others have their region's pixels rewritten. The old colour is looked up in current_, so the
// caller must update that table afterwards.
void PaintCanvas::ApplyPanelColor(int panel, int16_t colour) {
    const PanelInfo& info = panelTable()[size_t(panel)];
    if (info.slot) palette_[size_t(info.slot)] = palette_[size_t(colour)];
    else recolourRegion(info.region, (*current_)[size_t(panel)], colour);
    model_.colours[size_t(panel)].value = colour;
}

void PaintCanvas::SetPanelColor(int panel, int shade) {
    int16_t colour = int16_t(colour_);
    if (shade == kDefaultBodyColour) colour = kDefaultBodyColour;
    else if (shade >= 1 && shade <= 5) colour = int16_t(rampBase(colour_) + shade - 1);
    ApplyPanelColor(panel, colour);
    RebuildAll();
    dirty_ = true;
    (*current_)[size_t(panel)] = colour;
}

void PaintCanvas::ColourPanel(int panel, int shade) {
    if (panel < 0 || panel >= kPanelCount) return;
    SnapshotPanelColors();
    MarkBodyUndo();
    SetPanelColor(panel, shade);
    NotifyPreview();
}

const std::array<PaintShadeGroup, 5>& paintShadeGroups() {
    // Each pair is a panel and its step. The table lives as long as the program, so references to
    // its groups may be kept.
    static const std::array<PaintShadeGroup, 5> groups = {{
        {9130, "Tail Fin", {{0, 2}, {1, 4}}},
        {9129, "Side Pods", {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {9128, "Body", {{6, 1}, {7, 2}, {8, 3}, {9, 3}, {10, 3}, {11, 4}}},
        {9127, "Nose", {{12, 2}, {13, 3}, {14, 4}}},
        {9126, "Nose Fin", {{15, 2}, {16, 2}, {17, 4}}},
    }};
    return groups;
}

void PaintCanvas::Shade(int32_t command) {
    for (const PaintShadeGroup& g : paintShadeGroups()) {
        if (g.command != command) continue;
        // One snapshot before the loop makes the whole group a single undo step; one per panel
        // would keep just the last panel's change. An unknown command never gets here, so it
        // leaves the undo state alone.
        SnapshotPanelColors();
        MarkBodyUndo();
        for (const PaintShadeStep& s : g.steps) SetPanelColor(s.panel, s.step);
        NotifyPreview();
    }
}

void PaintCanvas::ClearBody() {
    SnapshotPanelColors();
    MarkBodyUndo();
    for (int panel = 0; panel < kPanelCount; ++panel) SetPanelColor(panel, kDefaultBodyColour);
    NotifyPreview();
}

void PaintCanvas::ClearDecals() {
    SnapshotPaint();
    std::fill(paint_.begin(), paint_.end(), 0);
    RebuildAll();
    MarkDirty();
    NotifyPreview();
}

void PaintCanvas::RefreshShown() {
    // The floating selection is drawn into the shown image only, so copying the work image wipes
    // its former position.
    shown_ = work_;
    selection_->Show(*this);
}

void PaintCanvas::Undo() {
    // A floating selection is discarded first, then the last operation is still undone.
    if (selection_->floating()) selection_->Discard(*this);
    if (!bodyUndoPending_) {
        if (!paintUndoValid_) return;
        // Swapping instead of copying keeps the undone paint, which is what a second Undo brings
        // back.
        std::swap(paint_, paintUndo_);
        dirty_ = true; // the car differs from the one saved before the Undo
        RebuildAll();
        NotifyPreview();
        return;
    }
    // The tables are swapped only after this loop, because ApplyPanelColor finds the pixels to
    // change by the colour in current_. The body flag stays set, so the next Undo swaps back.
    for (int panel = 0; panel < kPanelCount; ++panel) ApplyPanelColor(panel, (*previous_)[size_t(panel)]);
    RebuildAll();
    dirty_ = true;
    std::swap(current_, previous_);
    NotifyPreview();
}

void PaintCanvas::LoadCar(const PaintCarModel& car) {
    selection_->Drop();
    reset();
    // The car's texture whole: texels outside the body polygons are kept.
    model_.texture = car.texture;
    paint_ = paintTextureSheet(car);
    paint_.resize(kSheetPixels, 0);
    // The loaded texture may hold colour under the template's marks; it is removed so that no
    // paint lies there.
    blitApply(BlitOp::clearUnder, buffer(template_), {0, 0, kSheetSide, kSheetSide}, buffer(paint_), 0, 0);
    // Colours outside 1-255 leave their entry as a new car has it.
    model_.colours = carSetNewColours();
    for (const CarColour& c : car.colours) {
        if (c.value < 1 || c.value > 255) continue;
        const int panel = panelOfRegion(c.id);
        if (panel < 0) {
            SetRegionColour(c.id, c.value);
            continue;
        }
        ApplyPanelColor(panel, int16_t(c.value));
        // Written after ApplyPanelColor, which needs the colour from the reset as the one to
        // replace. Both tables get the value, so it does not matter which is current.
        panelsA_[size_t(panel)] = panelsB_[size_t(panel)] = int16_t(c.value);
    }
    RebuildAll();
    paintUndoValid_ = bodyUndoPending_ = false;
    // Both tables now hold the same colours, so an Undo reapplies what was loaded and alters no
    // pixel.
    SnapshotPanelColors();
    MarkBodyUndo();
    NotifyPreview();
    // Comes last, because SetRegionColour sets the flag in the loop above.
    dirty_ = false;
}

void PaintCanvas::SetRegionColour(int32_t region, int32_t colour) {
    for (CarColour& c : model_.colours)
        if (c.id == region && panelOfRegion(region) < 0) {
            c.value = colour;
            dirty_ = true;
        }
}

void PaintCanvas::SetColor(int32_t colour) {
    if (colour < 0 || colour > 255) return;
    // The selection gets the old and the new colour, so it is told before colour_ changes.
    selection_->SetColor(*this, colour_, colour);
    colour_ = colour;
}

void PaintCanvas::SetBrushSize(int32_t command) {
    const int32_t i = command - kFirstBrushCommand;
    if (i >= 0 && i < int32_t(kBrushWidths.size())) brushWidth_ = kBrushWidths[size_t(i)];
}

bool PaintCanvas::HasTool(int32_t command) const {
    const int32_t i = command - kFirstToolCommand;
    return i >= 0 && i < toolCount && tools_[size_t(i)];
}

bool PaintCanvas::SelectTool(int32_t command) {
    if (!HasTool(command)) return false;
    const int i = command - kFirstToolCommand;
    // Choosing the current tool again must not overwrite previousTool_: after pen, picker, picker,
    // a pick still returns to the pen.
    if (i != tool_) {
        tools_[size_t(tool_)]->Deactivate(*this);
        previousTool_ = tool_;
    }
    tool_ = i;
    return true;
}

int32_t PaintCanvas::cursor() const {
    switch (tool_) {
    case toolEraser: return cursorEraser;
    case toolFill: return cursorFill;
    case toolSelect: return selection_->dragging() ? cursorMove : cursorSelect;
    case toolBodyColour: return cursorBodyColour;
    case toolLine: return cursorLine;
    case toolPicker: return cursorPicker;
    default: return cursorPen;
    }
}

void PaintCanvas::PickColor(int32_t colour) {
    tool_ = previousTool_;
    SetColor(colour);
}

bool PaintCanvas::Turn(PaintTurn turn) { return tools_[size_t(tool_)]->Turn(*this, turn); }

void PaintCanvas::MouseDown(PaintPoint p) { tools_[size_t(tool_)]->MouseDown(*this, p); }
void PaintCanvas::MouseMove(PaintPoint p, bool held) { tools_[size_t(tool_)]->MouseMove(*this, p, held); }
void PaintCanvas::MouseUp(bool held) { tools_[size_t(tool_)]->MouseUp(*this, held); }
