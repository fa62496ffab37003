// The result tables: modal dialogs that draw a table on a bitmapTextWindow
// over a flag picture where the template's frame 531 lies, with the column
// headings above it (and, for a race, four lines of summary below) drawn on
// the dialog itself. ResultTableDialog owns that mechanism; its kinds fill
// the rows:
// - torvaRaceResult: the finishing order of the race just run, from the
//   standings table, shown by the main window when a race is over;
// - torvaSeasonRaceResult: one race of a championship read back from the
//   season file;
// - torvaSeasonStandings (frontend/seasondlg.h): the championship table.
//
// The layout is plain arithmetic kept apart from the window (ResultColumns,
// the summary texts), so that it is tested alone. Main thread only.
#pragma once

#include "frontend/textwin.h"
#include "platform/ui/dialog.h"

#include <QColor>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TDib;
class TPalette;

struct ResultColumn {
    int32_t left = 0, middle = 0, right = 0;
};

enum class ResultKind { race, seasonRace, seasonStandings };

// The columns of a table window at x margin with a client width: column 0
// and the last are the left and right edges, 1..n the table's columns.
std::vector<ResultColumn> ResultColumns(ResultKind kind, int32_t margin, int32_t clientWidth);

// What the summary shows.
struct RaceSummary {
    std::string track, weather;
    int32_t laps = 0;
    int32_t raceTime = 0;      // ms
    int32_t speed = 0;         // mph x 1000
    int32_t margin = -1;       // ms, negative for none
    int32_t cautions = 0, cautionLaps = 0, leadChanges = 0;
};
// The summary of the race in the car records now.
RaceSummary CurrentRaceSummary();
struct SeasonRaceRecord;
// The summary of a season race as its record holds it.
RaceSummary SeasonRaceSummary(const SeasonRaceRecord& record);
// The eight summary texts, line by line, left then right.
std::vector<std::string> RaceSummaryTexts(const RaceSummary& s);
// The reason-out text of the result tables (blank beyond the last reason).
const char* ResultReasonText(int reason);
// "#" and the car number, and the driver's name, of a roster car (blank for
// an index outside the roster).
std::string ResultCarText(int car);
std::string ResultDriverText(int car);

// How a row's or a heading's text is placed in its column.
enum class ResultPlace : uint8_t { number, left, centred };

// What a kind of result table is made of.
struct ResultTableStyle {
    ResultKind kind;
    const char* picture;        // the home tree's backdrop
    int fontFace, fontHeight;   // string ids
    int headingBase;            // string id of column 1's first heading line
    QColor rowColour;
    std::span<const ResultPlace> rowPlace, headingPlace;
};

class ResultTableDialog : public TDialog {
    Q_OBJECT
  public:
    ~ResultTableDialog() override;

    void SetupWindow() override;
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;

    bitmapTextWindow* Table() const { return table_; }
    // The texts of the table's row (0 the first shown), column by column.
    std::vector<std::string> RowTexts(int row) const;
    int ShownRows() const { return shownRows_; }
    const std::vector<std::string>& SummaryTexts() const { return summary_; }

  protected:
    ResultTableDialog(TWindow* parent, const ui::DialogTemplate& tmpl, const ResultTableStyle& style);
    // The rows' texts, one vector of column texts per shown row.
    virtual std::vector<std::vector<std::string>> BuildRowTexts() = 0;
    // The four summary lines' eight texts, or none.
    virtual std::vector<std::string> BuildSummary() { return {}; }

  private:
    int Columns() const { return int(style_.rowPlace.size()); }
    void BuildHeadings(const std::vector<ResultColumn>& columns, int32_t lineHeight);
    void BuildRows(const std::vector<ResultColumn>& columns, int32_t lineHeight);

    const ResultTableStyle& style_;
    bitmapTextWindow* table_ = nullptr;
    std::unique_ptr<TDib> picture_;
    std::unique_ptr<TPalette> palette_;
    TPalette* heldPalette_ = nullptr; // the application's palette before this dialog
    std::vector<std::string> rowTexts_, headingTexts_, summary_;
    std::vector<TextItem> rowItems_, ownItems_;
    TextBlock ownBlock_;
    int shownRows_ = 0;
};

// In a two-player session the race result closes by itself once the link
// has gone back to single play or its session has ended (timer 111).
class torvaRaceResult : public ResultTableDialog {
    Q_OBJECT
  public:
    torvaRaceResult(TWindow* parent, const ui::DialogTemplate& tmpl);

    void SetupWindow() override;
    void EvTimer(int id) override;

  private:
    std::vector<std::vector<std::string>> BuildRowTexts() override;
    std::vector<std::string> BuildSummary() override;

    bool watchingLink_ = false; // opened in a two-player session
};

// Race race of the season file at path (a name of the file layer); a file
// that cannot be read shows what the season buffers hold.
class torvaSeasonRaceResult : public ResultTableDialog {
    Q_OBJECT
  public:
    torvaSeasonRaceResult(TWindow* parent, const ui::DialogTemplate& tmpl, const std::string& path, int race);

  private:
    std::vector<std::vector<std::string>> BuildRowTexts() override;
    std::vector<std::string> BuildSummary() override;
};
