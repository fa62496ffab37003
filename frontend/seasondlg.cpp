// The season standings and the season schedule.
//
// The standings rows come from the standings the season code keeps (best
// first); an entry of car 0 is skipped and the ranks count the rows shown.
// The schedule's lines are built from the calendar and the season header:
// races below the count run show their winner, the others "****". Values
// read from the file are bounded by the season code; the circuit and the
// winner are bounded again here before they index the track list or the
// roster.
#include "frontend/seasondlg.h"

#include "frontend/art.h"
#include "frontend/gamehelp.h"
#include "platform/ui/controls.h"
#include "resources/dialogs.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/season.h"
#include "sim/tracklist.h"
#include "support/err.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

namespace {

enum : int {
    idRaceList = 521,
    idRaceResult = 524,
    idStandings = 898,
};

using Place = ResultPlace;
constexpr Place kRowPlace[] = {Place::number, Place::left,   Place::left,   Place::left,
                               Place::number, Place::number, Place::number, Place::number};
constexpr Place kHeadingPlace[] = {Place::centred, Place::left,    Place::left,    Place::left,
                                   Place::centred, Place::centred, Place::centred, Place::centred};
const ResultTableStyle kStandingsStyle = {ResultKind::seasonStandings, kStandingsBackdropPicture,
                                          idsStandingsFontFace,        idsStandingsFontHeight,
                                          idsStandingsHeadingBase,     Qt::white,
                                          kRowPlace,                   kHeadingPlace};

// The schedule's tab stops in dialog units.
constexpr int kTabStops[] = {0, 116, 189};

} // namespace

std::string SeasonScheduleLine(int race) {
    const std::span<const CalendarEntry> calendar = seasonCalendar();
    if (race < 0 || size_t(race) >= calendar.size()) return {};
    const CalendarEntry& e = calendar[size_t(race)];
    const QDate date(e.year, e.month, e.day);
    // The texts are code page 1252 bytes, the date among them.
    std::string line =
        date.isValid() ? QLocale::system().toString(date, QLocale::LongFormat).toLatin1().toStdString() : "";
    line += '\t';
    if (e.track < trackCount()) line += trackDisplayName(e.track);
    line += '\t';
    line += race < seasonRacesDone() ? ResultDriverText(e.winner) : "****";
    return line;
}

torvaSeasonStandings::torvaSeasonStandings(TWindow* parent, const ui::DialogTemplate& tmpl)
    : ResultTableDialog(parent, tmpl, kStandingsStyle) {
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 23100); });
}

std::vector<std::vector<std::string>> torvaSeasonStandings::BuildRowTexts() {
    std::vector<std::vector<std::string>> rows;
    for (const SeasonStanding& s : seasonStandings()) {
        if (s.car == kPaceCarSlot) continue;
        rows.push_back({std::to_string(rows.size() + 1), ResultCarText(s.car), ResultDriverText(s.car),
                        "  " + std::to_string(s.points), std::to_string(s.wins), std::to_string(s.top5),
                        std::to_string(s.top10), std::to_string(s.poles)});
    }
    return rows;
}

torvaSelSeasonRaceDlg::torvaSelSeasonRaceDlg(TWindow* parent, const ui::DialogTemplate& tmpl,
                                             const std::string& seasonPath)
    : TDialog(parent, tmpl), seasonPath_(seasonPath) {
    list_ = new TListBox(this, idRaceList);
    BindNotify(idRaceList, kNotifySelChange, [this] { SelectionChanged(); });
    BindNotify(idRaceList, kNotifyDblClk, [this] {
        if (SelectedRaceRun()) ShowRaceResult();
    });
    Bind(idRaceResult, [this] {
        if (SelectedRaceRun()) ShowRaceResult();
    });
    Bind(idStandings, [this] { ShowStandings(); });
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 22600); });
}

void torvaSelSeasonRaceDlg::SetupWindow() {
    QList<qreal> stops;
    for (int du : kTabStops) stops.push_back(uiDialogUnitsToPixels(du, 0, 0, 0).x());
    list_->SetTabStops(stops);
    list_->ClearList();
    const int races = int(seasonCalendar().size());
    for (int i = 0; i < races; ++i) list_->AddString(QString::fromLatin1(SeasonScheduleLine(i)));
    list_->SetSelIndex(std::max(seasonRacesDone() - 1, 0));
    SelectionChanged();
    if (seasonRacesDone() >= seasonRaceCount())
        if (TWindow* next = ChildWithId(IDOK))
            static_cast<TControl*>(next)->SetText(QString::fromLatin1(resStringLookup(idsReplayDone)));
    if (Parent()) move(Parent()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

bool torvaSelSeasonRaceDlg::SelectedRaceRun() const {
    const int row = list_->GetSelIndex();
    return row >= 0 && row < seasonRacesDone();
}

void torvaSelSeasonRaceDlg::SelectionChanged() {
    if (TWindow* button = ChildWithId(idRaceResult)) static_cast<TControl*>(button)->EnableWindow(SelectedRaceRun());
}

void torvaSelSeasonRaceDlg::ShowRaceResult() {
    torvaSeasonRaceResult dlg(this, *resDialog(resDialogForLayout({22032, 22052}, uiScreenLayout())), seasonPath_,
                              list_->GetSelIndex());
    dlg.Execute();
}

void torvaSelSeasonRaceDlg::ShowStandings() {
    torvaSeasonStandings dlg(this, *resDialog(resDialogForLayout({22033, 22053}, uiScreenLayout())));
    dlg.Execute();
}
