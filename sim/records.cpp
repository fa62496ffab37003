// RECORDS - the lap records of the current circuit.
//
// "records.txt" in a circuit folder is a keyword text file (the keywords of
// the information file's table): the fastest lap, the qualifying record, the
// lap record that the player's laps improve, the player's own best lap here
// and the computer drivers' best lap, each with a holder's name of at most 25
// characters. The file is optional; a circuit without it plays without
// records. Spaces in names are written as '_' and read back as they stand.
//
// State: one TrackRecords, the current circuit's. Read when the circuit is
// chosen, updated after a session and saved by the shell (main thread).
// Saving writes a temporary file and renames it over the old one, so a failed
// write keeps the records that were there and is reported.
#include "sim/records.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/car.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/file.h"
#include "support/fxmath.h"

namespace {

constexpr const char* kRecordsFile = "records.txt";

TrackRecords r;

const char* valueText(const char* line) {
    while (*line && *line != ' ' && *line != '\t') ++line;
    while (*line == ' ' || *line == '\t') ++line;
    return line;
}

void recordsLine(const char* line) {
    const char* text = valueText(line);
    int32_t* number = nullptr;
    int name = -1;
    switch (trackKeywordOf(line)) {
    case kKeyFastn:
        name = kRecordFastest;
        break;
    case kKeyQualn:
        name = kRecordQualifying;
        break;
    case kKeyRacen:
        name = kRecordLap;
        break;
    case kKeyPlyrn:
        name = kRecordPlayer;
        break;
    case kKeyOppn:
        name = kRecordOpponent;
        break;
    case kKeyFastt:
        number = &r.fastTime;
        break;
    case kKeyFastp:
        number = &r.fastValue;
        break;
    case kKeyQualt:
        number = &r.qualTime;
        break;
    case kKeyQualp:
        number = &r.qualValue;
        break;
    case kKeyRacet:
        number = &r.lapTime;
        break;
    case kKeyRacep:
        number = &r.playerTime;
        break;
    case kKeyRacel:
        number = &r.playerValue;
        break;
    case kKeyRaceo:
        number = &r.opponentTime;
        break;
    default:
        return;
    }
    if (name >= 0)
        trackSetRecordName(name, text);
    else
        parseNumbers(text, 1, number);
}

void appendLine(std::string& out, const char* keyword, const std::string& value) {
    out += keyword;
    out += value;
    out += "\r\n";
}

std::string number(int32_t v) {
    return std::to_string(v);
}

std::string nameText(int slot) {
    std::string name = r.names[slot];
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    return name;
}

} // namespace

TrackRecords& trackRecords() {
    return r;
}

void trackClearRecords() {
    for (int slot : {kRecordFastest, kRecordQualifying, kRecordLap, kRecordOpponent})
        trackSetRecordName(slot, "");
    r.fastTime = r.fastValue = r.qualTime = r.qualValue = kNoRecord;
    r.lapTime = r.playerTime = r.playerValue = r.opponentTime = kNoRecord;
}

void trackRecordsFromText(const uint8_t* data, size_t size) {
    trackClearRecords();
    TrackTextCursor cursor{data, data + size};
    while (trackReadLineFrom(&cursor) > 0) recordsLine(trackLineText());
}

std::string trackRecordsToText() {
    std::string out;
    if (r.fastTime != kNoRecord) {
        appendLine(out, "FASTN ", nameText(kRecordFastest));
        appendLine(out, "FASTT ", number(r.fastTime));
    }
    if (r.qualTime != kNoRecord) {
        appendLine(out, "QUALN ", nameText(kRecordQualifying));
        appendLine(out, "QUALT ", number(r.qualTime));
    }
    if (r.lapTime != kNoRecord) {
        appendLine(out, "RACEN ", nameText(kRecordLap));
        appendLine(out, "RACET ", number(r.lapTime));
    }
    if (r.fastValue != kNoRecord) appendLine(out, "FASTP ", number(r.fastValue));
    if (r.qualValue != kNoRecord) appendLine(out, "QUALP ", number(r.qualValue));
    if (r.playerTime != kNoRecord) {
        appendLine(out, "RACEP ", number(r.playerTime));
        appendLine(out, "RACEL ", number(r.playerValue));
        appendLine(out, "PLYRN ", nameText(kRecordPlayer));
    }
    if (r.opponentTime != kNoRecord) {
        appendLine(out, "RACEO ", number(r.opponentTime));
        appendLine(out, "OPPN  ", nameText(kRecordOpponent));
    }
    return out;
}

int trackReadRecords() {
    std::vector<uint8_t> bytes;
    if (!trackReadTextFile(kRecordsFile, &bytes)) {
        trackClearRecords();
        errFlag = 1;
        return 1;
    }
    trackRecordsFromText(bytes.data(), bytes.size());
    return 0;
}

int trackWriteRecords() {
    if (trackEnterCurrentDir() != 0) return 1;
    const std::string text = trackRecordsToText();
    const FileHandle handle = fileSaveBegin(kRecordsFile);
    const bool ok =
        handle != -1 &&
        (text.empty() || fileWrite(handle, text.data(), static_cast<int32_t>(text.size())) == 0);
    if (fileSaveEnd(handle, kRecordsFile, ok) != 0) {
        errFlag = 1;
        return 1;
    }
    return 0;
}

int trackPlayerLap(int32_t time, int32_t value, const char* playerName) {
    if (time == kNoTime) return 0;
    int result = 0;
    if (r.playerTime == kNoRecord || time < r.playerTime) {
        r.playerTime = time;
        r.playerValue = value;
        trackSetRecordName(kRecordPlayer, playerName);
        result = 1;
    }
    if (r.lapTime == kNoRecord || time < r.lapTime) {
        r.lapTime = time;
        trackSetRecordName(kRecordLap, playerName);
        result = 2;
    }
    return result;
}

void trackOpponentLap(int32_t time, const char* driverName) {
    if (time == kNoTime) return;
    if (r.opponentTime == kNoRecord || time < r.opponentTime) {
        r.opponentTime = time;
        trackSetRecordName(kRecordOpponent, driverName);
    }
}

int trackUpdateRecords(const char* (*rosterName)(int slot)) {
    const CarRecord* player = raceRoots().player;
    if (!player) return 0;
    const int result = trackPlayerLap(player->bestLap, 1, rosterName(player->index));
    for (int i = 0; i < carSessionSetup().carCount && i < kCarSlots; ++i) {
        const CarRecord* car = raceCar(i);
        if (car != player) trackOpponentLap(car->bestLap, rosterName(i));
    }
    return result;
}

int32_t trackLapTicksEstimate() {
    const int32_t lap = trackLapLength();
    const int32_t ticks = fxMulDiv(r.fastTime, kWorldStepsPerSecond, 1000);
    return ticks < lap / 134780 ? lap / 105480 : ticks;
}

void trackSetRecordName(int slot, const char* text) {
    std::memset(r.names[slot], 0, sizeof r.names[slot]);
    std::strncpy(r.names[slot], text, kRecordNameChars);
}
