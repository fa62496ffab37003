// WEEKEND - the phases of a race weekend.
//
// Module state: the weekend's marks and phase.
#include "sim/weekend.h"

#include "sim/racestate.h"
#include "sim/session.h"
#include "support/err.h"
#include "support/packing.h"

namespace {

constexpr const char* kLabels[kPhaseCount] = {"Practice", "Resume", "Qualify", "Resume", "Warmup",
                                             "Resume",   "Race",   "Resume",  "Race Over"};

WeekendState ws;

// Saving and restoring share this one list, so the order of the words cannot differ between them.
// The qualifying state is passed separately because the session holds it.
template <class IO, class W> void weekendFields(IO& io, W& w, int32_t& qualState) {
    io.word(w.kind);
    io.word(w.practiceRun);
    io.word(w.playerQualRun);
    io.word(qualState);
    io.word(w.raceRun);
    io.word(w.phase);
}

} // namespace

WeekendState& weekendState() {
    return ws;
}

const char* weekendPhaseLabel() {
    // A phase outside the table gets the Practice label, but the phase itself is not changed here.
    ws.label = ws.phase >= 0 && ws.phase < kPhaseCount ? kLabels[ws.phase] : kLabels[kPhasePractice];
    return ws.label;
}

int32_t weekendSaveState(int mode, int32_t version, uint8_t bytes[kWeekendBytes]) {
    if (version != kSaveVersion) return errFlag;
    int32_t& qualState = session().qualState;
    if (mode == 0) {
        // The changes go into a copy, so saving does not disturb the race being driven.
        WeekendState saved = ws;
        if (saved.phase == kPhaseRaceResume && raceInFirstLaps()) {
            saved.phase = kPhaseRace;
            saved.raceRun = 0;
        }
        PackPut io(bytes);
        weekendFields(io, saved, qualState);
        return errFlag;
    }
    if (mode == kSaveCheck) return errFlag; // every value is taken or mended
    PackGet io(bytes);
    weekendFields(io, ws, qualState);
    ws.practiceRun = 0;
    // This must come before the resume cases below: an unfinished qualifying saved as its resume
    // phase becomes kPhaseQualify here, where the later test would send it to the warm-up.
    if (ws.playerQualRun) {
        if (qualState != kQualComplete) qualState = kQualNotRunning;
        ws.phase = qualState == kQualComplete ? kPhaseWarmup : kPhaseQualify;
        ws.playerQualRun = 0;
    }
    if (ws.phase == kPhasePracticeResume) ws.phase = kPhasePractice;
    if (ws.phase == kPhaseWarmupResume || ws.phase == kPhaseQualifyResume) ws.phase = kPhaseWarmup;
    if (ws.phase < 0 || ws.phase >= kPhaseCount) ws.phase = kPhasePractice;
    // The label is not among the saved words, so it is set again from the restored phase.
    weekendPhaseLabel();
    return errFlag;
}

void weekendReset() {
    ws = WeekendState{};
}
