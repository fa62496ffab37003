// 8-bit pictures and palettes on a true-colour desktop.
//
// The stand-in keeps an emulated 256-entry system palette: entries 0-9 and
// 246-255 hold the 20 static colours, entries 10-245 are free for logical
// palettes. Realising a TPalette maps each of its entries to a system entry
// the way a palette display does: in the foreground the palette may take
// every free entry (entries other palettes held are given up, so their
// windows show wrong colours until they realise again), in the background
// only entries still free; an entry without PC_NOCOLLAPSE or PC_RESERVED
// shares a system entry of exactly its colour when there is one, and an entry
// that finds no free system entry takes the nearest colour. When system
// entries change, every window hears EvPaletteChanged and every widget is
// repainted, which is how changed entries reach a true-colour screen.
// AnimatePalette changes the PC_RESERVED entries of a realised palette in the
// system palette at once.
//
// A TDib is an 8-bit picture (QImage Indexed8 with its colour table). Drawn
// with colour-table colours (the default) each colour goes to the nearest
// entry of the palette selected for drawing (its colours as they were when it
// was realised), and the screen shows that entry's current system colour;
// after ToPaletteIndices each pixel value v is drawn as entry v of the
// selected palette. Without a palette the 20 static colours are used.
//
// State: the system palette, in palette.cpp, reset by sysPalReset. Main
// thread only.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include "platform/win/palflags.h"

#include <cstdint>
#include <span>
#include <vector>

class QPainter;
class TWindow;

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
    QRgb rgb() const { return qRgb(red, green, blue); }
};

inline constexpr int kSysPalSize = 256;
inline constexpr int kSysPalStatic = 10; // at each end

void sysPalReset();
QRgb sysPalColour(int index);
// The system entries as a colour table.
std::vector<QRgb> sysPalColours();

class TPalette {
  public:
    explicit TPalette(std::span<const PaletteEntry> entries);
    // From a colour table, every entry with the given flags.
    explicit TPalette(const QList<QRgb>& colours, uint8_t flags = 0);
    ~TPalette();
    TPalette(const TPalette&) = delete;
    TPalette& operator=(const TPalette&) = delete;

    int GetNumEntries() const { return static_cast<int>(entries_.size()); }
    PaletteEntry GetEntry(int index) const;
    // Changes logical entries; the screen follows at the next realisation.
    bool SetEntries(int start, std::span<const PaletteEntry> entries);
    // Changes logical entries and, for PC_RESERVED entries of a realised
    // palette, their system entries at once. False when the range is outside.
    bool AnimatePalette(int start, std::span<const PaletteEntry> entries);

    // Maps the palette onto the system palette; returns how many system
    // entries changed. cause is the window realising it (for EvPaletteChanged).
    int Realize(TWindow* cause, bool background = false);
    // Gives up the system entries the palette holds.
    void Unrealize();
    bool IsRealized() const { return realized_; }
    // The system entry of a logical entry, -1 when not realised.
    int SystemIndex(int entry) const;

  private:
    friend class TDib;
    std::vector<PaletteEntry> entries_;
    std::vector<int> slots_;         // logical entry -> system entry
    std::vector<QRgb> matchColours_; // entries' colours when realised
    bool realized_ = false;
};

class TDib {
  public:
    // A black picture: width x height, 256 colours, all pixels 0.
    TDib(int width, int height);
    // An 8-bit picture; other formats are converted to 8 bits.
    explicit TDib(const QImage& image);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    uint8_t* ScanLine(int y) { return image_.scanLine(y); }
    const uint8_t* ScanLine(int y) const { return image_.constScanLine(y); }
    int NumColors() const { return image_.colorCount(); }
    QRgb GetColor(int index) const { return image_.color(index); }
    void SetColor(int index, QRgb colour) { image_.setColor(index, colour); }
    const QImage& Image() const { return image_; }

    void ToPaletteIndices() { paletteIndices_ = true; }
    bool UsesPaletteIndices() const { return paletteIndices_; }

    // The part src of the picture as the screen shows it with the palette
    // selected for drawing (null: the static colours).
    QImage Render(const TPalette* selected, const QRect& src) const;
    // Draws src (default: all) with its top-left at dest.
    void Draw(QPainter& painter, QPoint dest, const TPalette* selected, QRect src = {}) const;

  private:
    QImage image_;
    bool paletteIndices_ = false;
};
