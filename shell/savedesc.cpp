// The description pane's text. The block is outside input (any file the
// user points at), so each index it holds is checked against the table it
// indexes: the circuit against the track list, the field size against the
// 40 season standings, each standing's car against the roster's 40 entries
// (0 means none). Texts come from the current track list and roster; a
// driver the roster does not name (no car set loaded yet) is taken from the
// block's own entry text, read within its field. No state; main thread.
#include "shell/savedesc.h"

#include "shell/weekendflow.h"
#include "sim/savegame.h"
#include "support/packing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

const char* sessionLine(int32_t phase) {
    switch (phase) {
    case 2: return "Session: Qualify\r\n";
    case 4: return "Session: Warmup\r\n";
    case 6: return "Session: Race\r\n";
    case 7: return "Session: Resume Race\r\n";
    case 8: return "Session: Race Over\r\n";
    default: return "";
    }
}

std::string format(const char* fmt, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

// The driver of roster entry car (1-39) as the block's entry text names him
// ("#12 - Pat Player"); empty when the text has no " - ".
std::string entryDriver(const uint8_t* b, uint8_t car) {
    const char* text = reinterpret_cast<const char*>(b + kBlockEntryTexts + kSessionBlockTextBytes * car);
    const std::string entry(text, strnlen(text, kSessionBlockTextBytes));
    const size_t dash = entry.find(" - ");
    return dash == std::string::npos ? std::string() : entry.substr(dash + 3);
}

} // namespace

std::string SavedGameRaceTime(int32_t ms) {
    ms = std::max(ms, 0);
    return format("%d:%02d.%d", ms / 60000, ms / 1000 % 60, ms / 100 % 10);
}

std::string SavedGameDescription(const std::string& name, std::span<const uint8_t, kSessionBlockBytes> block,
                                 const SavedGameNames& names) {
    const uint8_t* b = block.data();
    const int32_t type = packGetI32(b + kBlockGameType);
    const int32_t phase = packGetI32(b + kBlockPhase);
    const int32_t track = packGetI32(b + kBlockTrackIndex);
    std::string text = format("%s\r\n================\r\n", name.c_str());
    text += type == kGameSingleRace ? "Mode: Single Race\r\n" : "Mode: Championship Season\r\n";
    text += sessionLine(phase);
    if (track >= 0 && track < int32_t(names.tracks.size()))
        text += format("Track: %s\r\n", names.tracks[size_t(track)].c_str());
    if (type != kGameSingleRace) {
        text += "\r\n\t               Season Standings\r\n\t                --------------------------\r\n"
                "\tDriver\tPoints\r\n\t---------\t---------\r\n";
        const int32_t field = std::clamp(packGetI32(b + kBlockFieldSize), 0, kSessionBlockEntries);
        int shown = 0;
        for (int32_t i = 0; i < field; ++i) {
            const uint8_t* at = b + kBlockSeasonStandings + kSeasonStandingBytes * size_t(i);
            const uint8_t car = at[4];
            if (car == 0 || car >= kSessionBlockEntries) continue;
            std::string driver = names.driver ? names.driver(car) : std::string();
            if (driver.empty()) driver = entryDriver(b, car);
            text += format("%2d)\t%s\t%d\r\n", ++shown, driver.c_str(), packGetI32(at));
        }
        if (shown == 0) text += "    (Unavailable - Season not yet started)";
    }
    if (phase == 7 || phase == 8) {
        text += "\r\nRace Information\r\n================\r\n";
        text += format("Race Time:\t%s\r\n", SavedGameRaceTime(packGetI32(b + kBlockLeaderTime)).c_str());
        text += format("Position:\t%d\r\n", packGetI32(b + kBlockPlayerPlace));
        if (phase == 7) {
            text += format("Current Lap:\t%d\r\n", packGetI32(b + kBlockPlayerLap));
            text += format("Laps Left:\t%d\r\n", packGetI32(b + kBlockPlayerLapsToGo));
        }
        text += format("Laps Led:\t%d\r\n", packGetI32(b + kBlockPlayerLapsLed));
        text += format("Laps from Leader:\t%d\r\n", packGetI32(b + kBlockPlayerLapGap));
    }
    return text;
}

std::optional<std::vector<uint8_t>> SavedGameBlockAt(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    uint8_t header[kSaveHeaderBytes];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || packGetI32(header + 4) != kSaveVersion)
        return std::nullopt;
    std::vector<uint8_t> block(kSessionBlockBytes);
    if (!in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size()))) return std::nullopt;
    return block;
}
