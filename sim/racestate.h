// RACESTATE - saved-game module 11, the race state (see racestate.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/car.h"
#include "sim/savegame.h"

// The race-control counters and player-physics words the saved race state
// carries besides the clock, the session and the cars; their owners read and
// write them here.
struct RaceStateWords {
    int32_t finishUp;
    int32_t playerEndStage;
    int32_t cautions;
    int32_t paceHalfLaps;
    int32_t leadChanges;
    int32_t raceLaps;
    int32_t physWord[2];
    int32_t physWheel[4];
};
RaceStateWords& raceStateWords();
// The longest race a saved race may hold; raceLaps is that race's length.
inline constexpr int32_t kRaceMaxLaps = 1000000;

// The layout of module 11: its fields in file order, each of
// kRaceStateFieldBytes bytes, little-endian words. The reader, the writer and
// the tests take every offset from here.
enum class RaceStateField : int {
    Head,          // kRaceStateHeadWords words, in RaceStateHead order
    PhysFlags,     // 1 byte: the player car's physics flags
    PhysWords,     // 2 words
    PhysWheels,    // 4 words
    RunningOrder,  // kCarSlots slot numbers
    PositionMap,   // kCarSlots places
    Cars,          // kCarSlots saved blocks of the car records
    End,
};
enum RaceStateHead : int {
    kHeadFinishUp,
    kHeadCarCount,
    kHeadQualifyingBegun,
    kHeadPlayerEndStage,
    kHeadSessionType,
    kHeadRaceClock,
    kHeadCautions,
    kHeadPaceHalfLaps,
    kHeadLeadChanges,
    kHeadRaceLaps,
    kRaceStateHeadWords,
};
inline constexpr size_t kRaceStateFieldBytes[] = {
    4 * kRaceStateHeadWords, 1, 4 * 2, 4 * 4, 4 * kCarSlots, 4 * kCarSlots, kCarSavedBlockBytes * kCarSlots,
};
constexpr size_t raceStateOffset(RaceStateField field) {
    size_t at = 0;
    for (int i = 0; i < static_cast<int>(field); ++i) at += kRaceStateFieldBytes[i];
    return at;
}
inline constexpr size_t kRaceStateBytes = raceStateOffset(RaceStateField::End);
static_assert(kRaceStateBytes == 3625);

// Module 11, version kSaveVersion. Saving fills the bytes; restoring checks
// every count, slot number and value before any state changes and returns
// errFlag (1 when the bytes are refused); checking stops after the checks.
int32_t raceSaveRaceState(int mode, int32_t version, uint8_t bytes[kRaceStateBytes]);

// After a race's restore, a finished car's race time back from the saved
// standings: the file keeps no crossing times, but its standings hold the
// leader's time and each lead-lap car's gap. A car a lap or more down, or
// out, has no time there and keeps none.
struct StandingsTable;
void raceTakeFinishTimes(const StandingsTable& saved, int32_t leaderTime);

// The field size (the pace car counted) and race length of module 11's
// bytes, read without checking the rest.
struct RaceShape {
    int32_t carCount;
    int32_t raceLaps;
};
RaceShape raceStateShape(const uint8_t bytes[kRaceStateBytes]);

// Back to the start-up state (tests).
void raceStateReset();
