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
#include "support/file.h"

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
    saveBytesModule<kPitBoardBytes, pitBoardSaveState>,
    saveBytesModule<kPitStopBytes, pitSaveState>,
    saveBytesModule<kRaceStateBytes, raceSaveRaceState>,
    saveBytesModule<kFlagBytes, flagSaveState>,
};

// Where module 11 starts: the header and the modules before it that write
// bytes in this table.
constexpr int32_t kRaceStateAt = kSaveHeaderBytes + int32_t{kSessionBlockBytes + kWeekendBytes} + kSetupRecordBytes +
                                 int32_t{kWeatherRecordBytes + kRaceClockBytes + kPitStopBytes} +
                                 int32_t{kPitBoardBytes};

}  // namespace

std::span<const SaveModule, kSaveModuleCount> raceSaveModules() { return kRaceModules; }

bool raceSavedShape(const char* name, RaceShape* shape) {
    const FileHandle h = fileOpen(name);
    if (h == -1) return false;
    uint8_t bytes[kRaceStateBytes];
    const bool read = fileSeek(h, kRaceStateAt, 0) == kRaceStateAt &&
                      fileRead(h, bytes, int32_t{kRaceStateBytes}) == int32_t{kRaceStateBytes};
    fileClose(h);
    if (read) *shape = raceStateShape(bytes);
    return read;
}
