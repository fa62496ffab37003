// The credits screen: torvaFCreditDlg scrolls the credit lines slowly upward
// over the flag picture and closes by itself a few seconds after the last
// line came up; bitmapCreditTextWindow draws the lines over the picture.
// The geometry and the scrolling are plain functions over plain state so
// that they can be checked without a window (see credits.cpp).
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/palette.h"

#include <QColor>
#include <QFont>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// One entry of the credits table. alignment: 0 left, 1 centred, 2 right;
// colour kind: 1 blue, 2 red, otherwise black. A null or empty text is
// skipped.
struct CreditEntry {
    uint8_t alignment;
    int32_t colourKind;
    const char* text;
};
inline constexpr int kCreditEntries = 241;
std::span<const CreditEntry> creditsTable();

struct CreditLine {
    int32_t kind = 4;
    int32_t top = 0, right = 0, bottom = 0;
    const char* text = nullptr;
    uint8_t alignment = 0;
    QRgb colour = 0;
};
// One line per non-empty entry, one line height apart from y 0; the right
// edge ((clientWidth - 7) x 94 + 50) / 100 + 6.
std::vector<CreditLine> creditsFillLines(std::span<const CreditEntry> entries, int32_t clientWidth,
                                         int32_t lineHeight);

// Where the text stands: the top line, the pixels scrolled past it, and the
// top line at which the last page shows (the text stops there, finished).
struct CreditScroll {
    int32_t firstLine = 0, topLine = 0, lastTopLine = 0, linesPerPage = 0;
    int32_t offset = 0; // pixels of the top line scrolled out, 0 .. line height - 1
    int32_t startY = 0; // text that fits the window starts this far down
    bool finished = false;
};
CreditScroll creditsScrollGeometry(int32_t lineCount, int32_t clientHeight, int32_t lineHeight);

enum CreditScrollOp : int32_t {
    kCreditsUp = 0,       // 2 pixels toward the start
    kCreditsDown = 1,     // 2 pixels toward the end
    kCreditsPageUp = 2,
    kCreditsPageDown = 3,
    kCreditsFirst = 6,
    kCreditsLast = 7,     // any other value: to line `position`
};
void creditsScroll(CreditScroll& scroll, int32_t op, int32_t position, int32_t lineHeight);
// The y at which a line is drawn for the scroll state.
int32_t creditsLineY(const CreditLine& line, const CreditScroll& scroll, int32_t lineHeight);

class bitmapCreditTextWindow : public TControl {
  public:
    bitmapCreditTextWindow(TWindow* parent, int id, const QRect& where);
    // The picture behind the lines (null: plain white).
    void SetPicture(std::unique_ptr<TDib> dib);
    void SetLines(std::vector<CreditLine> lines, const QFont& font, int32_t lineHeight);
    void Scroll(int32_t op, int32_t position);
    bool Finished() const { return scroll_.finished; }
    const CreditScroll& ScrollState() const { return scroll_; }
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;

  private:
    void DrawLines(QPainter& painter) const;
    std::unique_ptr<TDib> dib_;
    std::unique_ptr<TPalette> palette_;
    std::vector<CreditLine> lines_;
    QFont font_;
    int32_t lineHeight_ = 1;
    CreditScroll scroll_;
};

inline constexpr int kCreditsTimer = 1;
inline constexpr int kCreditsTickMs = 33;
inline constexpr int idCreditsFrame = 531;
inline constexpr int idCreditsText = 532;

class torvaFCreditDlg : public TDialog {
  public:
    torvaFCreditDlg(TWindow* parent, int id);
    ~torvaFCreditDlg() override;
    void SetupWindow() override;
    void EvTimer(int id) override;
    void CmOk() override { creditsClose(); }
    void CmCancel() override { creditsClose(); }
    // One tick of the periodic timer: the text 2 pixels on, or once it is
    // finished the end counter, which closes the screen when it wraps
    // (256 ticks).
    void creditsTick();
    void creditsClose();
    bitmapCreditTextWindow* TextWindow() const { return text_; }

  private:
    void stopMusic();
    bitmapCreditTextWindow* text_ = nullptr;
    uint8_t endCounter_ = 0;
    bool owner_ = false;       // this screen holds the running flag
    bool soundOpened_ = false; // this screen opened the sound driver
};

// Whether a credits screen is running.
bool creditsRunning();
// Runs the credits modally over parent (dialog 22056 in layout 999, else
// 22055); false, with nothing shown, while a credits screen runs already.
bool torvaRunCredits(TWindow* parent, int layout);
