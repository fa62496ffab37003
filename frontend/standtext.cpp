// STANDTEXT - the standings rows as text.
//
// Every row is the position (row + 1), the car number, the driver's name and
// at most one value: for a race the status of a car that is out or pitting,
// the leader's speed (lap time on timed circuits), a lapped car's laps
// behind or a car's gap to the leader; for the other sessions the car's
// session time as a speed or a lap time. The formats come from the string
// table, one id per case and form. The texts are built from the table alone
// (and the roster's names), so a table read from a saved game prints as it
// was stored; values out of range show blank and never index anything.
#include "frontend/standtext.h"

#include <cstdio>

#include "platform/win/strings.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/roster.h"
#include "sim/stand.h"

namespace {

constexpr int kReasonTexts = 19; // 1400-1418

// The format ids of each case, list form then report form.
struct Formats {
    int list, report;
};
constexpr Formats kRaceValue{1206, 6240}, kRaceNoValue{1207, 6241}, kRaceTimeBehind{1209, 6243},
    kRaceLapsBehind{1210, 6244}, kRaceStatus{1211, 6245}, kQualifyTime{1203, 6040}, kQualifyNoTime{1204, 6041};

std::string load(int id) {
    char text[256];
    winLoadString(id, text, sizeof text);
    return text;
}

bool isTime(int32_t t) {
    return t >= 0 && t < kNoTime;
}

struct Line {
    int position;
    std::string number, name;
};

Line lineOf(const StandingsRow& row, int index) {
    Line l{index + 1, {}, {}};
    if (row.carIndex < kRosterSlots) {
        l.number = rosterCarNumberText(row.carIndex);
        l.name = rosterDriverName(row.carIndex);
    }
    return l;
}

int formatId(Formats f, StandingsForm form) {
    return form == StandingsForm::list ? f.list : f.report;
}

std::string withText(Formats f, StandingsForm form, const Line& l, const std::string& value) {
    char text[256];
    std::snprintf(text, sizeof text, load(formatId(f, form)).c_str(), l.position, l.number.c_str(), l.name.c_str(),
                  value.c_str());
    return text;
}

std::string withLaps(Formats f, StandingsForm form, const Line& l, int laps) {
    char text[256];
    std::snprintf(text, sizeof text, load(formatId(f, form)).c_str(), l.position, l.number.c_str(), l.name.c_str(),
                  laps);
    return text;
}

std::string timeValue(int32_t t, bool timedTrack) {
    return timedTrack ? FormatLapTime(t) : FormatSpeed(standLapSpeed(t));
}

std::string raceRow(const StandingsTable& t, int index, StandingsForm form, bool timedTrack) {
    const StandingsRow& row = t.rows[size_t(index)];
    const Line l = lineOf(row, index);
    if (row.reasonOut != 0) {
        const std::string reason = row.reasonOut < kReasonTexts ? load(idsReasonOutBase + row.reasonOut) : "";
        return withText(kRaceStatus, form, l, reason);
    }
    if (row.pitting != 0) return withText(kRaceStatus, form, l, load(idsPitting));
    if (index == 0) {
        if (!isTime(t.leaderTime)) return withText(kRaceNoValue, form, l, "");
        return withText(kRaceValue, form, l, timeValue(t.leaderTime, timedTrack));
    }
    if (row.lapsBehind > 0) return withLaps(kRaceLapsBehind, form, l, row.lapsBehind);
    if (!isTime(row.timeBehind)) return withText(kRaceNoValue, form, l, "");
    return withText(kRaceTimeBehind, form, l, FormatLapTime(row.timeBehind));
}

std::string qualifyRow(const StandingsTable& t, int index, StandingsForm form, bool timedTrack) {
    const StandingsRow& row = t.rows[size_t(index)];
    const Line l = lineOf(row, index);
    if (!isTime(row.sessionTime)) return withText(kQualifyNoTime, form, l, "");
    return withText(kQualifyTime, form, l, timeValue(row.sessionTime, timedTrack));
}

} // namespace

std::string StandingsRowText(const StandingsTable& table, int row, StandingsForm form, StandingsView view) {
    if (row < 0 || row >= kStandingsRows) return "";
    return view.race ? raceRow(table, row, form, view.timedTrack) : qualifyRow(table, row, form, view.timedTrack);
}

std::string StandingsReport(const StandingsTable& table, int count, StandingsView view) {
    const int heading = view.race ? idsRaceHeading : idsQualifyHeading;
    const std::string column = load(view.timedTrack ? idsTimeColumn : idsSpeedColumn);
    char text[256];
    std::snprintf(text, sizeof text, load(heading).c_str(), column.c_str());
    std::string out = std::string(text) + "\n" + load(heading + 1) + "\n";
    for (int i = 0; i < count && i < kStandingsRows; ++i)
        out += StandingsRowText(table, i, StandingsForm::report, view) + "\n";
    return out;
}
