// SESSIONBLOCK - module 0 of a saved game.
//
// The block is the weekend as a reader of the file sees it before opening
// it: game type, phase, circuit, field, the options that shape the race,
// the player's race figures and the names of the field. It is captured whole
// on every save. The standings table and the season standings are taken
// as the timing screens and the season have them at the save.
// A restore only confirms that the file belongs to the circuit and field
// now loaded and takes back its eleven options; the circuit and the field
// themselves are loaded by whoever restores (the shell, or a tool) before
// the container runs.
#include "sim/sessionblock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim/car.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/savegame.h"
#include "sim/season.h"
#include "sim/session.h"
#include "sim/stand.h"
#include "sim/standtable.h"
#include "sim/track.h"
#include "sim/trackload.h"
#include "sim/tracklist.h"
#include "sim/weekend.h"
#include "sim/world.h"
#include "support/packing.h"

const int32_t kSessionBlockOptionIds[kSessionBlockOptions] = {
    OPT_RACE_LENGTH,   OPT_TEMPERATURE, OPT_WIND_SPEED,    OPT_WIND_DIRECTION, OPT_CAR_COUNT,   OPT_OPPONENT_STRENGTH,
    OPT_BREAKDOWNS,    OPT_YELLOW_FLAGS, OPT_PACE_LAP,     OPT_CAR_DAMAGE,     OPT_WEATHER_TYPE};

namespace {

void putText(uint8_t* at, const std::string& text) {
    const size_t n = std::min(text.size(), kSessionBlockTextBytes - 1);
    std::memcpy(at, text.data(), n);
    at[n] = 0;
}

// The player's figures; without a player's car in the field they read as
// nothing run.
void capturePlayer(uint8_t* b) {
    const RaceRoots& roots = raceRoots();
    const CarRecord* player = roots.player;
    const CarRecord* leader = roots.leader;
    const bool racing = player && player->index != kPaceCarSlot && player->index < raceCarCount();
    const bool race = sessionType() == kSessionRace;
    packPutI32(b + kBlockPlayerLap, racing ? std::min(standLapsDone(player) + 1, session().raceLaps) : 0);
    packPutI32(b + kBlockPlayerLapsToGo, racing ? standLapsToGo(player) : -1);
    packPutI32(b + kBlockPlayerLapsLed, racing ? player->lapsLed : 0);
    packPutI32(b + kBlockPlayerPlace, racing ? standPosition(player) : 0);
    packPutI32(b + kBlockPlayerTimeGap, racing && race && leader ? standTimeGap(leader, player) : kNoTime);
    packPutI32(b + kBlockPlayerLapGap, racing && race && leader ? standLapGap(leader, player) : 0);
    packPutI32(b + kBlockPlayerBestLap, racing ? standBestLapTime(player) : kNoTime);
    packPutI32(b + kBlockLeaderTime, race && leader && standLapsDone(leader) > 0 ? leader->lineTime : 0);
}

void capture(uint8_t* b) {
    std::memset(b, 0, kSessionBlockBytes);
    int32_t phase = weekendState().phase;
    if (phase == kPhaseRaceResume && raceInFirstLaps()) phase = kPhaseRace;
    packPutI32(b + kBlockGameType, seasonActive() ? kGameTypeChampionship : kGameTypeSingleRace);
    packPutI32(b + kBlockPhase, phase);
    packPutI32(b + kBlockTrackIndex, trackCurrent());
    packPutI32(b + kBlockCarCount, raceCarCount());
    if (seasonActive()) packPutI32(b + kBlockFieldSize, seasonHeader().fieldSize);
    packPutI32(b + kBlockLapLength, trackSpeedLapLength());
    packPutI32(b + kBlockTrackType, trackInfo().trackType);
    for (int i = 0; i < kSessionBlockOptions; ++i)
        packPutI32(b + kBlockOptions + 4 * i, getOption(0, kSessionBlockOptionIds[i]));
    capturePlayer(b);
    // The standings as the timing screens show them: session times, and in
    // a race under way (past its first laps) or over the gaps and details too.
    ClearStandingsTable();
    FillStandingsTable(SessionTimes);
    if (phase == kPhaseRaceResume || phase == kPhaseRaceOver) {
        FillStandingsTable(RaceGaps);
        FillStandingsTable(RaceDetails);
    }
    standingsTablePack(standingsTable(), b + kBlockStandings);
    const std::span<const SeasonStanding> season = seasonStandings();
    for (size_t i = 0; i < season.size() && i < size_t(kSessionBlockEntries); ++i) {
        uint8_t* at = b + kBlockSeasonStandings + kSeasonStandingBytes * i;
        packPutI32(at, season[i].points);
        at[4] = season[i].car;
        at[5] = season[i].wins;
        at[6] = season[i].top5;
        at[7] = season[i].top10;
        at[8] = season[i].poles;
    }
    putText(b + kBlockTrackName, trackInfo().fullName);
    for (int n = 0; n < kSessionBlockEntries; ++n) {
        char text[kSessionBlockTextBytes];
        std::snprintf(text, sizeof text, "#%s - %s", rosterCarNumberText(n).c_str(), rosterDriverName(n).c_str());
        putText(b + kBlockEntryTexts + kSessionBlockTextBytes * static_cast<size_t>(n), text);
    }
}

// The stored circuit's name, read only up to its field's end.
bool sameCircuit(const uint8_t* b) {
    const char* stored = reinterpret_cast<const char*>(b + kBlockTrackName);
    const size_t n = strnlen(stored, kSessionBlockTextBytes);
    return n < kSessionBlockTextBytes && std::string(stored, n) == trackInfo().fullName;
}

}  // namespace

int32_t sessionBlockSaveModule(int mode, int32_t version, uint8_t bytes[kSessionBlockBytes]) {
    errClear();
    if (version != kSaveVersion) return errFlag;
    if (mode == kSaveWrite) {
        capture(bytes);
        return errFlag;
    }
    if (packGetI32(bytes + kBlockCarCount) != raceCarCount() || !sameCircuit(bytes)) {
        errFlag = 1;
        return errFlag;
    }
    if (mode == kSaveRestore)
        for (int i = 0; i < kSessionBlockOptions; ++i)
            setOption(0, kSessionBlockOptionIds[i], packGetI32(bytes + kBlockOptions + 4 * i));
    return errFlag;
}
