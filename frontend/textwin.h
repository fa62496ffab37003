// bitmapTextWindow: the child control on which the result and standings
// dialogs draw their tables: a background picture centred in the control
// with positioned text items over it, scrolled line by line when there are
// more lines than fit. The owner loads the picture, chooses the font, builds
// the items and says how many lines there are; the control paints, scrolls
// and keeps the palette. Picture and items (with their texts) belong to the
// owner, who keeps them alive while the control lives.
//
// Painting goes through an off-screen picture, so that the picture and all
// texts reach the screen in one copy; it uses the application's palette
// (TApplication::GetPalette) and draws nothing without one.
//
// State: the text block (font, colour, line height, margins, scroll
// positions, items), the line count and the picture. Main thread.
#pragma once

#include "platform/ui/controls.h"

#include <QColor>
#include <QFont>

#include <cstdint>
#include <span>

class QScrollBar;
class TDib;

// One text: a rectangle in control pixels (top and bottom counted from the
// first line as if nothing were scrolled), the text (code page 1252 bytes,
// null: skipped), the alignment (kAlignRight, kAlignCentre, else left) and
// whether it is drawn at its anchor without clipping.
struct TextItem {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    const char* text = nullptr;
    uint8_t alignment = 0;
    int32_t unclipped = 0;
};

enum : uint8_t { kAlignCentre = 2, kAlignRight = 3 };

// What DrawTexts draws: the items with their font, colour and the scroll
// state that places them.
struct TextBlock {
    QFont font;
    bool hasFont = false;
    QColor colour = Qt::black;
    int32_t lineHeight = 0;
    int32_t topMargin = 0;
    int32_t visibleLines = 0;
    int32_t firstPosition = 0;
    int32_t position = 0;
    bool scrolling = true;
    std::span<const TextItem> items;
};

// Draws the block's items over whatever the painter holds.
void DrawTexts(QPainter& painter, const TextBlock& block);

// Scroll requests, as the scroll bar sends them.
enum class ScrollRequest { lineUp, lineDown, pageUp, pageDown, thumbPosition, thumbTrack, top, bottom };

class bitmapTextWindow : public TControl {
    Q_OBJECT
  public:
    bitmapTextWindow(TWindow* parent, int id);

    void SetFont(const QString& face, int height);
    void SetTextColour(const QColor& colour) { block_.colour = colour; }
    void SetPicture(const TDib* picture);
    void SetItems(std::span<const TextItem> items) { block_.items = items; }
    void SetLineCount(int lines) { lineCount_ = lines; }
    void Relayout();
    // Moves the position as the request says (thumb: the bar's position).
    void VScroll(ScrollRequest request, int thumb = 0);

    int Position() const { return block_.position; }
    int LastPosition() const { return lastPosition_; }
    int VisibleLines() const { return block_.visibleLines; }
    int LineHeight() const { return block_.lineHeight; }
    bool HasScrollBar() const;

    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    void EvPaletteChanged(TWindow* cause) override;

  private:
    QRect ClientArea() const;

    TextBlock block_;
    int lineCount_ = 0;
    int lastPosition_ = 0;
    const TDib* picture_ = nullptr;
    QScrollBar* bar_;
};
