// SAVEMODULES - each race module's saved bytes through the container's block
// walker, one entry a module. A module of the race not yet kept in saved
// games is an empty entry: it writes and reads nothing.
#include "sim/savemodules.h"

#include <array>

#include "sim/flags.h"
#include "sim/pits.h"
#include "sim/racestate.h"
#include "sim/sessionblock.h"
#include "sim/setupfile.h"
#include "sim/weather.h"
#include "sim/weekend.h"
#include "sim/worldstep.h"

namespace {

constexpr std::array<SaveModule, kSaveModuleCount> kRaceModules = {
    saveBytesModule<kSessionBlockBytes, sessionBlockSaveModule>,
    saveBytesModule<kWeekendBytes, weekendSaveState>,
    saveBytesModule<kSetupRecordBytes, setupSaveModule>,
    saveBytesModule<kWeatherRecordBytes, weatherSaveState>,
    saveBytesModule<kRaceClockBytes, saveModuleRaceClock>,
    nullptr, // driver overlay
    nullptr, // cockpit
    nullptr, // lap-info readout
    nullptr, // flag light
    nullptr, // pit board
    saveBytesModule<kPitStopBytes, pitSaveState>,
    saveBytesModule<kRaceStateBytes, raceSaveRaceState>,
    saveBytesModule<kFlagBytes, flagSaveState>,
};

}  // namespace

std::span<const SaveModule, kSaveModuleCount> raceSaveModules() { return kRaceModules; }
