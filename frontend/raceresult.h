// torvaRaceResult: the finishing order of the race just run, shown by the
// main window when a race is over. A modal dialog: the table of the standings
// (finish and start places, car, driver, laps completed and led, reason out)
// drawn on a bitmapTextWindow over the flag picture "flagbak1.pcx" where the
// template's frame 531 lies, the column headings above it and four lines of
// race summary below, both drawn on the dialog itself.
//
// The layout is plain arithmetic kept apart from the window (ResultColumns,
// the summary texts), so that it is tested alone. The season's race result
// shares the column arithmetic with its own percentages and rounding. Main
// thread only.
#pragma once

#include "frontend/textwin.h"
#include "platform/ui/dialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDib;
class TPalette;

struct ResultColumn {
    int32_t left = 0, middle = 0, right = 0;
};

enum class ResultKind { race, seasonRace };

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
// The eight summary texts, line by line, left then right.
std::vector<std::string> RaceSummaryTexts(const RaceSummary& s);
// The reason-out text of the result tables (blank beyond the last reason).
const char* ResultReasonText(int reason);

class torvaRaceResult : public TDialog {
    Q_OBJECT
  public:
    torvaRaceResult(TWindow* parent, const ui::DialogTemplate& tmpl);
    ~torvaRaceResult() override;

    void SetupWindow() override;
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;

    bitmapTextWindow* Table() const { return table_; }
    // The texts of the table's row (0 the first shown), column by column.
    std::vector<std::string> RowTexts(int row) const;
    int ShownRows() const { return shownRows_; }
    const std::vector<std::string>& SummaryTexts() const { return summary_; }

  private:
    void BuildHeadings(const std::vector<ResultColumn>& columns, int32_t lineHeight);
    void BuildRows(const std::vector<ResultColumn>& columns, int32_t lineHeight);

    bitmapTextWindow* table_ = nullptr;
    std::unique_ptr<TDib> picture_;
    std::unique_ptr<TPalette> palette_;
    TPalette* heldPalette_ = nullptr; // the application's palette before this dialog
    std::vector<std::string> rowTexts_, headingTexts_, summary_;
    std::vector<TextItem> rowItems_, ownItems_;
    TextBlock ownBlock_;
    int shownRows_ = 0;
};
