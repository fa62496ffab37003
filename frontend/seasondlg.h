// The championship's two screens:
// - torvaSeasonStandings: the championship table (rank, car, driver, points,
//   wins, top-5 and top-10 finishes, poles) over "flagbak0.pcx", drawn as
//   the result tables draw theirs (frontend/raceresult.h). It shows the
//   standings as the season code last read them and loads nothing itself.
// - torvaSelSeasonRaceDlg: the season's race schedule, one line per race of
//   the calendar (date, circuit, winner), from which the next race is
//   started ("Next Race", "Done" once the season is decided) and any race
//   already run is looked at (its season race result) or the standings.
//
// Both are modal dialogs of the main thread; the schedule reads the season
// file named at construction only when a race result is asked for.
#pragma once

#include "frontend/raceresult.h"

#include <string>
#include <vector>

class TListBox;

// The schedule's line of calendar race race: date, a tab, the circuit, a
// tab, the winner or "****" for a race not yet run. Values that name no
// installed circuit or no roster car show blank.
std::string SeasonScheduleLine(int race);

class torvaSeasonStandings : public ResultTableDialog {
    Q_OBJECT
  public:
    torvaSeasonStandings(TWindow* parent, const ui::DialogTemplate& tmpl);

  private:
    std::vector<std::vector<std::string>> BuildRowTexts() override;
};

class torvaSelSeasonRaceDlg : public TDialog {
    Q_OBJECT
  public:
    // seasonPath: the season's file, a name of the file layer.
    torvaSelSeasonRaceDlg(TWindow* parent, const ui::DialogTemplate& tmpl, const std::string& seasonPath);

    void SetupWindow() override;

  private:
    // The selected race has been run: its result can be shown.
    bool SelectedRaceRun() const;
    void SelectionChanged();
    void ShowRaceResult();
    void ShowStandings();

    std::string seasonPath_;
    TListBox* list_ = nullptr;
};
