// CANVAS - the car being painted: the sheet's layers, the body panels'
// colours, the program palette, the one-level undo and the seven tools, as
// the canvas view (view.h) shows and drives them. Qt-free, so that every
// pixel rule is tested without a window.
//
// Layers, 420 x 420 palette indices each: the template (fixed marks, never
// changed), the body (the template with the panels' colours), the paint (the
// user's, 0 transparent), the paint before the last paint operation, the
// work image (body, then paint, then template) and the shown image. The work
// image is what the car wears: every finished change hands it to the model.
//
// Undo undoes the last operation, of either kind (paint or body colours), and
// a second Undo redoes it. One canvas per car; the view owns it.
#pragma once

#include "paint/blit.h"
#include "paint/carmodel.h"
#include "paint/sheet.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class PaintCanvas;

struct PaintPoint {
    int32_t x = 0, y = 0;
    bool operator==(const PaintPoint&) const = default;
};

// The four ways a floating selection turns (commands 9170, 9171, 9168, 9169).
enum class PaintTurn { mirror, flip, clockwise, counterclockwise };

// A tool receives the view's mouse events in sheet coordinates.
class PintoraTool {
  public:
    virtual ~PintoraTool() = default;
    virtual void MouseDown(PaintCanvas& canvas, PaintPoint p) = 0;
    virtual void MouseMove(PaintCanvas&, PaintPoint, bool) {}
    virtual void MouseUp(PaintCanvas&, bool) {}
    // The tool stops being the current one.
    virtual void Deactivate(PaintCanvas&) {}
    // The selection's mirror, flip and quarter turns: true when the tool
    // turned something.
    virtual bool Turn(PaintCanvas&, PaintTurn) { return false; }
};

class SelectionTool;

// Tool indices: the tool command less 1900.
enum PaintToolIndex { toolPen, toolEraser, toolFill, toolSelect, toolBodyColour, toolLine, toolPicker, toolCount };
inline constexpr int32_t kFirstToolCommand = 1900;
// The tools' cursors; the selection tool shows the move cursor while it drags
// its floating selection.
enum PaintCursor : int32_t {
    cursorPicker = 7771,
    cursorFill,
    cursorMove,
    cursorEraser,
    cursorBodyColour,
    cursorPen,
    cursorSelect,
    cursorLine,
};
// Brush widths of the commands 9149-9154.
inline constexpr int32_t kFirstBrushCommand = 9149;
inline constexpr std::array<int32_t, 6> kBrushWidths = {1, 2, 3, 4, 6, 8};

// The shade commands: each gives the panels of one group shade steps (1-5)
// of the current colour's ramp. In the shade bar's order, top to bottom.
struct PaintShadeStep {
    int panel, step;
};
struct PaintShadeGroup {
    int32_t command;
    const char* name;
    std::vector<PaintShadeStep> steps;
};
const std::array<PaintShadeGroup, 5>& paintShadeGroups();

class PaintCanvas {
  public:
    // The template picture (420 x 420, rows top first) and its palette.
    PaintCanvas(std::vector<uint8_t> templatePixels, const std::array<uint32_t, 256>& palette);

    // --- what the view shows and the frame reads
    const std::vector<uint8_t>& shownImage() const { return shown_; }
    const std::vector<uint8_t>& workImage() const { return work_; }
    const std::vector<uint8_t>& paintLayer() const { return paint_; }
    const std::vector<uint8_t>& bodyLayer() const { return body_; }
    const std::vector<uint8_t>& templateLayer() const { return template_; }
    const std::array<uint32_t, 256>& palette() const { return palette_; }
    const PaintCarModel& model() const { return model_; }
    int16_t panelColour(int panel) const { return (*current_)[size_t(panel)]; }
    int32_t currentColour() const { return colour_; }
    int32_t brushWidth() const { return brushWidth_; }
    int currentTool() const { return tool_; }
    // The current tool's cursor (PaintCursor).
    int32_t cursor() const;
    bool dirty() const { return dirty_; }
    void setClean() { dirty_ = false; }

    // --- the frame's commands
    void SetColor(int32_t colour);
    // 9149-9154; other commands change nothing.
    void SetBrushSize(int32_t command);
    // 1900-1906; false for a command without a tool (it stays disabled).
    bool SelectTool(int32_t command);
    bool HasTool(int32_t command) const;
    // The picker's choice: the tool used before becomes current again.
    void PickColor(int32_t colour);
    // Colours a panel: shade 0 the current colour, 35 colour 35, 1-5 that
    // shade of the current colour's ramp. Undoable.
    void ColourPanel(int panel, int shade);
    // A shade command (9126-9130): its group's panels in their shades, as one
    // undoable operation; other commands change nothing.
    void Shade(int32_t command);
    // Every panel back to colour 35, undoably.
    void ClearBody();
    // The paint layer emptied, undoably.
    void ClearDecals();
    void Undo();
    // The current tool's turn (only the selection tool turns anything).
    bool Turn(PaintTurn turn);
    // A loaded car: its colours (values 1-255 taken, others leave the panel
    // as it is) and its texture as paint. Nothing is left to undo.
    void LoadCar(const PaintCarModel& car);
    // A crew region's colour (48-85) in the car's colour table; the car is
    // changed. Nothing is undoable by it and nothing else changes.
    void SetRegionColour(int32_t region, int32_t colour);

    // --- mouse events of the view, in sheet coordinates
    void MouseDown(PaintPoint p);
    void MouseMove(PaintPoint p, bool held);
    void MouseUp(bool held);

    // --- the layer operations the tools use
    void RebuildComposite(BlitRect r);
    void RebuildAll() { RebuildComposite({0, 0, kSheetSide, kSheetSide}); }
    void SnapshotPaint();
    void SnapshotPanelColors();
    void MarkBodyUndo();
    void MarkDirty();
    void SetPanelColor(int panel, int shade);
    void ApplyPanelColor(int panel, int16_t colour);
    void NotifyPreview();
    // The work image into the shown one, with a floating selection over it.
    void RefreshShown();
    SelectionTool& selection() { return *selection_; }
    std::vector<uint8_t>& paint() { return paint_; }
    std::vector<uint8_t>& shown() { return shown_; }
    BlitBuffer buffer(std::vector<uint8_t>& layer) { return {layer.data(), kSheetSide, kSheetSide}; }
    BlitBuffer templateBuffer() { return buffer(template_); }
    // No paint under the template's marks in r.
    void ClearUnderTemplate(BlitRect r) { blitApply(BlitOp::clearUnder, templateBuffer(), r, buffer(paint_), r.x, r.y); }
    // The paint layer in r as it was before the last paint operation.
    void RestorePaint(BlitRect r) { blitApply(BlitOp::copy, buffer(paintUndo_), r, buffer(paint_), r.x, r.y); }
    bool paintUndoValid() const { return paintUndoValid_; }
    bool bodyUndoPending() const { return bodyUndoPending_; }

  private:
    void recolourRegion(int32_t region, int16_t from, int16_t to);
    void fillEmpty(std::vector<uint8_t>& layer);
    void reset();

    std::vector<uint8_t> template_, body_, paint_, paintUndo_, work_, shown_;
    std::array<uint32_t, 256> palette_;
    std::array<int16_t, kPanelCount> panelsA_{}, panelsB_{};
    std::array<int16_t, kPanelCount>*current_ = &panelsA_, *previous_ = &panelsB_;
    bool paintUndoValid_ = false, bodyUndoPending_ = false, dirty_ = false;
    int32_t colour_ = kFirstPaintable, brushWidth_ = 1;
    int tool_ = toolPen, previousTool_ = toolPen;
    std::array<std::unique_ptr<PintoraTool>, toolCount> tools_;
    SelectionTool* selection_;
    PaintCarModel model_;
};

// --- raster primitives of the tools (tools.cpp)
// The segment from a to b, both ends included, with a round pen of the width.
void paintSegment(std::vector<uint8_t>& layer, PaintPoint a, PaintPoint b, int32_t width, uint8_t colour);
// Floods the 4-connected area of pixels equal to the one at p with colour.
void paintFlood(std::vector<uint8_t>& layer, PaintPoint p, uint8_t colour);
// The palette entry from first to last (skip left out) nearest to the colour
// 0xRRGGBB by squared distance, the lowest on a tie.
int32_t paintNearest(const std::array<uint32_t, 256>& palette, uint32_t rgb, int32_t first, int32_t last,
                     int32_t skip = -1);
// The ordinary colour (25-175 but 50) nearest to palette entry v.
int32_t paintNearestOrdinary(const std::array<uint32_t, 256>& palette, int32_t v);
// The seven tools in index order.
std::array<std::unique_ptr<PintoraTool>, toolCount> paintMakeTools();
