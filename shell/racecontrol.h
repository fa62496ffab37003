// RACECONTROL - race control as the main window's weekend flow drives it:
// the weekend marks, the circuit loaded with the race view's art, the field,
// the session starters and the driving session with the player's car moved
// by its physics from the controls (see racecontrol.cpp).
#pragma once

#include "shell/weekendflow.h"

#include <vector>

class GameRaceControl : public RaceControl {
  public:
    void setSessionPhase(int32_t sessionPhase) override;
    void setMark(WeekendMark mark, bool on) override;
    void setQualifyingBegun() override;
    void setSessionType(int32_t type) override;
    void setSeasonMode(bool on) override;
    bool trackLoaded() override { return loaded_; }
    int32_t loadTrack() override;
    void unloadTrack() override;
    void rollWeather() override;
    void initCarsForQualifying() override;
    void setPlayerSlot() override {}
    void startSession(SessionStart how) override;
    void initSession() override;
    void syncTickPhase() override;
    int runDrivingSession() override;
    void finishWithoutPlayer() override;
    // Accelerate Time run from the standings window's timer: the player's
    // car retired, then one run of the race loop at a time, true once the
    // session is over.
    void startAccelerated();
    bool accelerateStep();
    void updateRecords(RecordsKind kind) override;
    bool sessionOver() override;
    PlayerOutcome playerOutcome() override;
    bool playerOut() override;
    int32_t seasonRacesRun() override;
    void countSeasonRace() override;
    int32_t calendarRaces() override;
    // The race just run taken into the season, its start positions from the
    // grid of the race's start (unknown for a race restored under way).
    void takeSeasonResult();
    // The saved game named by saveSetFileName restored with the field's own
    // parts installed, so that a restored race re-forms as it does when a
    // session restores it; true when it was read whole.
    bool restoreSavedGame();
    // Whether that file fits the field the car-count option `cars` makes on
    // the loaded circuit: its modules checked against a field of that size,
    // with nothing changed (a refused file shows its box).
    bool savedGameFits(int32_t cars);
    // After the garage: outside the race phase the player's car is back in
    // its stall with its physics from the setup just edited and its damage
    // repaired; with a replay the car snapshots follow it.
    void garageClosed(int32_t phase, bool replay);

    // The player's slot in the loaded field (0 none).
    int32_t PlayerSlot() const { return playerSlot_; }

  private:
    bool loaded_ = false;
    int32_t playerSlot_ = 0;
    std::vector<int32_t> grid_; // the race's slots from the pole back
};
