// The main window's championship season: Options > Championship Season and
// the way from one race of the season to the next.
//
// A new season takes the calendar and the season code's new season, selects
// the circuit of its first race and asks for the season's file, which is
// written at once: the game is a season game from then on, saved whole to
// that file after every race (the weekend flow) and with File Save. After a
// race, Next Session selects the circuit of the next race with a new
// weekend; an opened season goes on at the circuit of its next race (a
// weekend under way there is kept). Main thread only.
#include "frontend/seasondlg.h"
#include "support/lib.h"
#include "platform/win/msgbox.h"
#include "resources/dialogs.h"
#include "shell/closing.h"
#include "shell/fileops.h"
#include "shell/gametrace.h"
#include "shell/mainwin.h"
#include "shell/opensavedlg.h"
#include "sim/season.h"
#include "sim/tracklist.h"
#include "support/err.h"

#include <string>

void torvaWindow::CmChampionship() {
    if (racing_ || flow_.ChildOpen() || !querySaveGame()) return;
    if (NewSeason()) gameUnsaved = false;
}

bool torvaWindow::NewSeason() {
    if (!flow_.SetGameType(kGameChampionship)) return false;
    gameUnsaved = false;
    flow_.SetSavedGamePath({});
    bool started = false;
    if (seasonLoadCalendar() != 0 || seasonCalendar().empty()) {
        WinMessageBox box;
        box.text = "The season calendar could not be read: no race of it is installed.";
        box.caption = "Championship Season";
        box.icon = WinIcon::warning;
        winMessageBox(box);
    } else {
        // The file names the circuit of the race to come; the season's
        // field takes the car set's count, known once the circuit is loaded.
        SelectSeasonTrack(0);
        if (const int32_t failed = race_.loadTrack()) {
            errBox(failed);
        } else {
            seasonBegin();
            started = torvaOpenSaveDlg(this, SavedGameDialog::newSeason, kGameChampionship, {},
                                       [this](const std::string& path) { return WriteSavedGame(path); })
                          .Execute() == IDOK;
        }
    }
    errClear();
    if (started) {
        gameTrace("new season of %d races: %s", seasonRaceCount(), flow_.SavedGamePath().c_str());
        return true;
    }
    // Back to a single race; the weekend is new, nothing to save.
    flow_.SetGameType(kGameSingleRace);
    gameUnsaved = false;
    return false;
}

void torvaWindow::showSeasonSchedule() {
    // The schedule, then the next race's circuit; the next race on the same
    // circuit is a new weekend there all the same.
    torvaSelSeasonRaceDlg(this, *resDialog(22030), GamePathOf(flow_.SavedGamePath())).Execute();
    fileChdir(libHomeDir());
    if (seasonRacesDone() < seasonRaceCount() && !SelectSeasonTrack(seasonRacesDone())) flow_.ResetWeekend();
}

bool torvaWindow::SelectSeasonTrack(int race) {
    if (race < 0 || race >= int(seasonCalendar().size())) return false;
    const int track = seasonCalendar()[size_t(race)].track;
    gameTrace("season race %d of %d at %s", race + 1, int(seasonCalendar().size()), trackDirName(track));
    if (track == trackCurrent()) return false;
    KillTimer(idFadeTimer);
    SelectTrack(track, false);
    TrackChangeDone();
    return true;
}

void torvaWindow::takeRaceResult() {
    race_.takeSeasonResult();
    TraceSeason();
}

void torvaWindow::TraceSeason() {
    if (!gameTraceOn()) return;
    std::string line;
    for (const SeasonStanding& st : seasonStandings())
        line += " " + std::to_string(st.car) + ":" + std::to_string(st.points);
    gameTrace("season standings after %d of %d:%s", seasonRacesDone(), seasonRaceCount(), line.c_str());
}
