// WEEKEND - the phases of a race weekend, their labels and saved-game
// module 1 (see weekend.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

enum WeekendPhase : int32_t {
    kPhasePractice = 0,
    kPhasePracticeResume = 1,
    kPhaseQualify = 2,
    kPhaseQualifyResume = 3,
    kPhaseWarmup = 4,
    kPhaseWarmupResume = 5,
    kPhaseRace = 6,
    kPhaseRaceResume = 7,
    kPhaseRaceOver = 8,
    kPhaseCount
};

// Where the weekend stands. The shell sets the marks as sessions start and
// clears them as it enters phases; the qualifying state is the session's.
struct WeekendState {
    int32_t kind = 0; // 0 in every weekend this game starts
    int32_t practiceRun = 0;
    int32_t playerQualRun = 0;
    int32_t raceRun = 0;
    int32_t phase = kPhasePractice;
    const char* label = "Practice";
    int32_t testingRun = 0; // kept in memory only: saved games hold no testing
};
WeekendState& weekendState();

// Sets the label of the current phase and returns it.
const char* weekendPhaseLabel();

// Saved-game module 1, version 100: six words (kind, the three marks with
// the qualifying state between them, the phase). Saving a race still in its
// first laps writes the race phase with the race-run mark clear, so that it
// starts again from the grid; restoring moves a weekend to the phase where
// it goes on: practice and warm-up resumes to their sessions, after
// qualifying to the warm-up, an unfinished qualifying to qualifying again,
// a phase outside 0-8 to practice; checking refuses nothing. Returns errFlag.
constexpr size_t kWeekendBytes = 24;
int32_t weekendSaveState(int mode, int32_t version, uint8_t bytes[kWeekendBytes]);

// Back to the start-up state (tests).
void weekendReset();
