// The track browser (Track > Browse): a modal dialog listing the installed
// circuits in the track list's order beside the selected circuit's picture
// and its information panel. Choosing a circuit in the list makes it the
// current one and has the owner load it, so that the panel and a later race
// read the same data; on Cancel the owner puts its own circuit back.
//
// torvaTrackInfo is the track information panel, the browser's and the
// main window's pane alike: seven text lines (name, city, length, weather,
// laps, the player's best lap, the lap record) over a background picture
// its owner hands in, with the circuit's outline ("LDIAGRAM.STP" of its
// folder) drawn into it. Each owner lays the lines out its own way; the
// layouts and texts are plain functions, tested alone. Main thread only.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

#include <QColor>
#include <QFont>
#include <QPoint>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TDib;
class TPalette;
class TListBox;
struct TrackInfoValues;
struct TrackRecords;

inline constexpr int kTrackInfoLines = 7;

struct TrackInfoLine {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool alignRight = false;
};

// The browser panel's seven lines for its size and the font's character
// height: six rows spread over the height, the laps beside the weather.
std::array<TrackInfoLine, kTrackInfoLines> TrackBrowseLayout(int32_t width, int32_t height, int32_t charHeight);

// Where the outline's top left corner goes in a panel: mode 0 at the right
// edge less margin, 1 centred, any other the top left corner.
QPoint TrackDiagramPlace(int32_t mode, int32_t margin, int32_t width, int32_t height);

// The seven texts of a circuit from its information, its records, the
// weather's text and the race's laps (code page 1252 bytes).
std::array<std::string, kTrackInfoLines> TrackInfoTexts(const TrackInfoValues& info, const TrackRecords& records,
                                                        const std::string& weather, int32_t laps);

class torvaTrackInfo : public TWindow {
    Q_OBJECT
  public:
    torvaTrackInfo(TWindow* parent, int id);
    ~torvaTrackInfo() override;

    void SetLayout(const QFont& font, const std::array<TrackInfoLine, kTrackInfoLines>& lines, int32_t diagramMode,
                   int32_t margin);
    // The texts of the current circuit as loaded now.
    void UpdateText();
    // The panel's picture for track n: the background with the circuit's
    // outline drawn on it; without the outline when its folder has none (or
    // a damaged one), no picture when the folder cannot be entered. The
    // current folder is the home folder afterwards.
    void SetTrackPicture(int n, const TDib& background);
    // The palette the picture is drawn through (the main window's); without
    // one the picture shows its own colours.
    void SetPalette(const TPalette* palette) { palette_ = palette; }
    // The texts' colour (black unless set): light on a dark background.
    void SetTextColour(QColor colour) { textColour_ = colour; }
    bool HasPicture() const { return picture_ != nullptr; }
    bool HasDiagram() const { return hasDiagram_; }
    const TDib* Picture() const { return picture_.get(); }
    const std::array<std::string, kTrackInfoLines>& Texts() const { return texts_; }
    const QFont& Font() const { return font_; }
    const std::array<TrackInfoLine, kTrackInfoLines>& Lines() const { return lines_; }

    void Paint(QPainter& painter, bool erase, const QRect& rect) override;

  private:
    std::array<TrackInfoLine, kTrackInfoLines> lines_{};
    std::array<std::string, kTrackInfoLines> texts_;
    QFont font_;
    int32_t diagramMode_ = 0, margin_ = 5;
    std::unique_ptr<TDib> picture_;
    const TPalette* palette_ = nullptr;
    QColor textColour_{0, 0, 0};
    bool hasDiagram_ = false;
};

// What the browser needs of its owner: the owner's loaded circuit freed,
// and the current circuit loaded (information and 3D definition).
class TrackBrowseHost {
  public:
    virtual ~TrackBrowseHost() = default;
    virtual void unloadTrack() = 0;
    virtual void loadTrack() = 0;
};

class torvaTkBrowseDlg : public TDialog {
    Q_OBJECT
  public:
    torvaTkBrowseDlg(TWindow* parent, const ui::DialogTemplate& tmpl, TrackBrowseHost& host);
    ~torvaTkBrowseDlg() override;

    void SetupWindow() override;
    // The track shown when the dialog closed, -1 when none.
    int GetTrack() const { return shown_; }
    // The circuits made current and loaded since the dialog opened (one per
    // change of the selection to another circuit).
    int Loads() const { return loads_; }
    torvaTrackInfo* Panel() const { return panel_; }
    TListBox* List() const { return list_; }

    void Paint(QPainter& painter, bool erase, const QRect& rect) override;

  private:
    void ShowSelected();

    TrackBrowseHost& host_;
    TListBox* list_ = nullptr;
    torvaTrackInfo* panel_ = nullptr;
    QRect pictureRect_;
    std::unique_ptr<TDib> picture_; // the circuit's own picture
    std::unique_ptr<TDib> blank_;   // the panel's background
    int shown_ = -1;
    int loads_ = 0;
};
