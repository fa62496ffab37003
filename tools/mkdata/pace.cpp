// The reference lap is what the computer cars' predicted qualifying times
// scale: a car of middle strength is predicted to qualify at it. The driving
// lines' own lap time leaves out what the cars' power, drag and line changes
// cost, so the reference is measured instead: one car of middle ability (every
// ability range the unfilled slots' 499-500) races alone from the grid for a
// few laps, and its best lap is the circuit's reference.
#include "tools/mkdata/pace.h"

#include "sim/car.h"
#include "sim/session.h"
#include "sim/stand.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "tools/mkdata/circuit.h"

namespace {

constexpr int32_t kLaps = 4;
constexpr int32_t kTickLimit = 15 * 60 * 20; // twenty minutes of world steps

} // namespace

int32_t circuitDrivenLap(const Circuit& circuit) {
    circuitInstall(circuit);
    SessionParts parts;
    worldSetParts(&parts);
    sessionPrepareField({1, 1, CarAbilityRange{}, 0});
    session().raceLaps = kLaps;
    raceStartRace();
    for (int32_t tick = 0; tick < kTickLimit && !standSessionOver(); ++tick) raceFrameStep(0);
    const int32_t best = standBestLapTime(raceCar(1));

    worldSetParts(nullptr);
    carResetModule();
    worldReset();
    worldStepReset();
    circuitUninstall();
    errClear();
    return best >= kNoTime ? 0 : best;
}
