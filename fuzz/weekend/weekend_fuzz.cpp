// The weekend module of a saved game on any bytes: a restore always lands
// in one of the nine phases with its label, clears the practice-run and the
// player's-qualifying-run marks, and a save of what it restored restores to
// the same state again.
#include <cstdlib>
#include <cstring>

#include "sim/session.h"
#include "sim/weekend.h"
#include "support/err.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t bytes[kWeekendBytes] = {};
    std::memcpy(bytes, data, size < kWeekendBytes ? size : kWeekendBytes);
    weekendReset();
    sessionReset();
    errClear();
    if (weekendSaveState(1, 100, bytes) != 0) std::abort();
    const WeekendState first = weekendState();
    const int32_t qualState = session().qualState;
    if (first.phase < 0 || first.phase >= kPhaseCount || first.practiceRun != 0 || first.playerQualRun != 0 ||
        std::strcmp(first.label, weekendPhaseLabel()) != 0)
        std::abort();
    uint8_t again[kWeekendBytes];
    weekendSaveState(0, 100, again);
    weekendReset();
    weekendSaveState(1, 100, again);
    const WeekendState& second = weekendState();
    if (second.phase != first.phase || second.kind != first.kind || second.raceRun != first.raceRun ||
        session().qualState != qualState)
        std::abort();
    return 0;
}
