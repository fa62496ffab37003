// STANDTEXT - the standings table as text: the rows the live standings
// windows list and the plain-text standings report (".stn") they save
// (see standtext.cpp).
#pragma once

#include <string>

#include "sim/standtable.h"

// Where a row goes: the window's list (tab-separated columns) or the report
// (fixed-width columns).
enum class StandingsForm { list, report };

// What the rows show: a race's gaps (kinds RaceGaps) or the session times
// of practice and qualifying (SessionTimes). On timed circuits (track type
// 4) values are lap times, elsewhere speeds.
struct StandingsView {
    bool race = true;
    bool timedTrack = false;
};

// The text of row i of the table. A car index or reason out that a damaged
// file put out of range shows as blank text.
std::string StandingsRowText(const StandingsTable& table, int row, StandingsForm form, StandingsView view);

// The report: the heading with the value column's name, 79 hyphens, then a
// line per row below count; each line ends in a line break.
std::string StandingsReport(const StandingsTable& table, int count, StandingsView view);
