// SAVEMODULES - each race module's saved bytes through the container's block
// walker, one entry a module. A module of the race not yet kept in saved
// games is an empty entry: it writes and reads nothing.
//
// The race display's modules (5-8) live above the simulation; their words
// are held here between a restore and the next save, and reach the display
// through the instruments service. Module 0's standings are held likewise
// from its restore to module 11's, which takes the finished cars' race times
// from them once the field has re-formed. Main thread only (saving and
// restoring run between sessions).
#include "sim/savemodules.h"

#include <array>

#include "sim/flags.h"
#include "sim/pits.h"
#include "sim/raceservices.h"
#include "sim/season.h"
#include "sim/racestate.h"
#include "sim/sessionblock.h"
#include "sim/setupfile.h"
#include "sim/standtable.h"
#include "sim/weather.h"
#include "sim/weekend.h"
#include "sim/worldstep.h"
#include "support/file.h"
#include "support/packing.h"

namespace {

// Modules 5-8, the race display's, as plain words. The file's state is held
// here: the display gives its own to save and takes a restored one, and a
// program without the display writes back what it read.
constexpr int32_t kOverlayTextBytes = 16, kOverlayTexts = 3;
constexpr size_t kDriverOverlayBytes = kOverlayTexts * kOverlayTextBytes + 4;
constexpr size_t kCockpitBytes = 16, kLapInfoBytes = 24, kFlagLightBytes = 20;
constexpr int32_t kSmoothing = 512, kMaxDisplayBuffers = 3;

RaceDisplaySave held{};

// What module 0 read of the race's result, for module 11 to take after it
// has re-formed the field: the saved standings and the leader's time.
struct SavedResult {
    StandingsTable standings;
    int32_t leaderTime = 0;
};
SavedResult savedResult{};

template <class Io, class Words>
void words(Io& io, Words& w) {
    for (auto& v : w) io.word(v);
}

template <int Module, class Io, class Save>
void displayFields(Io& io, Save& d) {
    if constexpr (Module == 5) {
        io.reserved(kOverlayTexts * kOverlayTextBytes / 4);
        io.word(d.driverInfoEnabled);
    }
    if constexpr (Module == 6) words(io, d.fuel);
    if constexpr (Module == 7) words(io, d.lapInfo);
    if constexpr (Module == 8) words(io, d.flagLight);
}

bool isMark(int32_t v) { return v == 0 || v == 1; }
bool isBufferCount(int32_t v) { return v >= 0 && v <= kMaxDisplayBuffers; }

// What the display could have written: empty texts, marks of 0 or 1, the
// averages of their sums, counts not below 0.
template <int Module>
bool displayWordsSound(const uint8_t* bytes, const RaceDisplaySave& d) {
    if constexpr (Module == 5) {
        for (int32_t i = 0; i < kOverlayTexts * kOverlayTextBytes; ++i)
            if (bytes[i] != 0) return false;
        return isMark(d.driverInfoEnabled);
    }
    if constexpr (Module == 6)
        return d.fuel[0] >= 0 && d.fuel[2] >= 0 && d.fuel[1] == d.fuel[0] / kSmoothing &&
               d.fuel[3] == d.fuel[2] / kSmoothing;
    if constexpr (Module == 7)
        return isMark(d.lapInfo[0]) && isMark(d.lapInfo[1]) && d.lapInfo[2] >= 0 && isMark(d.lapInfo[3]) &&
               isBufferCount(d.lapInfo[4]) && isBufferCount(d.lapInfo[5]);
    if constexpr (Module == 8)
        return d.flagLight[0] >= 0 && isBufferCount(d.flagLight[1]) && d.flagLight[2] >= 0 &&
               isMark(d.flagLight[3]) && isMark(d.flagLight[4]);
    return false;
}

template <int Module>
int32_t displaySaveModule(int mode, int32_t version, uint8_t* bytes) {
    if (version != kSaveVersion) return errFlag;
    RaceInstruments& display = *raceServices().instruments;
    if (mode == kSaveWrite) {
        RaceDisplaySave now = display.displaySave(held);
        PackPut io(bytes);
        displayFields<Module>(io, now);
        return errFlag;
    }
    RaceDisplaySave read = held;
    PackGet io(bytes);
    displayFields<Module>(io, read);
    if (!displayWordsSound<Module>(bytes, read)) return errFlag = 1;
    if (mode == kSaveRestore) {
        held = read;
        display.displayRestore(held);
    }
    return errFlag;
}

// Module 0: the session block and, when the block names a championship,
// the season area behind it (written whole with every save, checked and
// taken back with the block).
int32_t sessionModule(int mode, int32_t version) {
    if (version != kSaveVersion) return errFlag;
    uint8_t bytes[kSessionBlockBytes] = {};
    if (mode == kSaveWrite && sessionBlockSaveModule(mode, version, bytes) != 0) return 1;
    const ModuleSaveBlock block[] = {{bytes, int32_t{kSessionBlockBytes}}};
    if (saveRestoreModuleState(mode, block) != 0) return 1;
    if (mode != kSaveWrite && sessionBlockSaveModule(mode, version, bytes) != 0) return 1;
    if (mode == kSaveRestore)
        savedResult = {standingsTableUnpack(bytes + kBlockStandings), packGetI32(bytes + kBlockLeaderTime)};
    if (packGetI32(bytes + kBlockGameType) != kGameTypeChampionship) return 0;
    const FileHandle file = saveModuleFile();
    return mode == kSaveWrite ? seasonWriteArea(file) : seasonReadArea(file, mode == kSaveRestore);
}

// Module 11, and after its restore the finished cars' times.
int32_t raceModule(int mode, int32_t version, uint8_t* bytes) {
    if (raceSaveRaceState(mode, version, bytes) != 0) return errFlag;
    if (mode == kSaveRestore) raceTakeFinishTimes(savedResult.standings, savedResult.leaderTime);
    return errFlag;
}

constexpr std::array<SaveModule, kSaveModuleCount> kRaceModules = {
    sessionModule,
    saveBytesModule<kWeekendBytes, weekendSaveState>,
    saveBytesModule<kSetupRecordBytes, setupSaveModule>,
    saveBytesModule<kWeatherRecordBytes, weatherSaveState>,
    saveBytesModule<kRaceClockBytes, saveModuleRaceClock>,
    saveBytesModule<kDriverOverlayBytes, displaySaveModule<5>>,
    saveBytesModule<kCockpitBytes, displaySaveModule<6>>,
    saveBytesModule<kLapInfoBytes, displaySaveModule<7>>,
    saveBytesModule<kFlagLightBytes, displaySaveModule<8>>,
    saveBytesModule<kPitBoardBytes, pitBoardSaveState>,
    saveBytesModule<kPitStopBytes, pitSaveState>,
    saveBytesModule<kRaceStateBytes, raceModule>,
    saveBytesModule<kFlagBytes, flagSaveState>,
};

// Where module 11 starts: the header and the modules before it that write
// bytes in this table.
constexpr int32_t kRaceStateAt = kSaveHeaderBytes + int32_t{kSessionBlockBytes + kWeekendBytes} + kSetupRecordBytes +
                                 int32_t{kWeatherRecordBytes + kRaceClockBytes + kPitStopBytes} +
                                 int32_t{kDriverOverlayBytes + kCockpitBytes + kLapInfoBytes + kFlagLightBytes} +
                                 int32_t{kPitBoardBytes};

constexpr int32_t kRaceFileBytes = kRaceStateAt + int32_t{kRaceStateBytes + kFlagBytes};

}  // namespace

std::span<const SaveModule, kSaveModuleCount> raceSaveModules() { return kRaceModules; }

bool raceSavedShape(const char* name, RaceShape* shape) {
    const FileHandle h = fileOpen(name);
    if (h == -1) return false;
    uint8_t bytes[kRaceStateBytes];
    // A file of another length (one written before the display's modules
    // were kept) holds module 11 elsewhere, if at all.
    const bool read = fileSeek(h, 0, 2) == kRaceFileBytes && fileSeek(h, kRaceStateAt, 0) == kRaceStateAt &&
                      fileRead(h, bytes, int32_t{kRaceStateBytes}) == int32_t{kRaceStateBytes};
    fileClose(h);
    if (read) *shape = raceStateShape(bytes);
    return read;
}
