// RECORDS - the lap records of the current circuit, "records.txt" in its
// folder (see records.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kRecordNameChars = 25;
constexpr int32_t kNoRecord = -1;

enum TrackRecordName : int {
    kRecordFastest,
    kRecordQualifying,
    kRecordLap,
    kRecordPlayer,
    kRecordOpponent,
    kRecordNameCount
};

struct TrackRecords {
    char names[kRecordNameCount][kRecordNameChars + 1];
    int32_t fastTime;     // FASTT
    int32_t fastValue;    // FASTP
    int32_t qualTime;     // QUALT
    int32_t qualValue;    // QUALP
    int32_t lapTime;      // RACET: improved by the player's laps
    int32_t playerTime;   // RACEP: the player's best lap here
    int32_t playerValue;  // RACEL
    int32_t opponentTime; // RACEO: the computer drivers' best lap
};

TrackRecords& trackRecords();
// The cleared record of a circuit without a records file.
void trackClearRecords();
void trackRecordsFromText(const uint8_t* data, size_t size);
std::string trackRecordsToText();

int trackReadRecords();
// Saves through a temporary file renamed over "records.txt": 0, or 1 with
// errFlag raised when the folder, the write or the rename failed (the old
// file is then untouched).
int trackWriteRecords();

int trackPlayerLap(int32_t time, int32_t value, const char* playerName);
void trackOpponentLap(int32_t time, const char* driverName);
// After a session: the player car's best lap, then every other car's; the
// names come from the roster by slot.
int trackUpdateRecords(const char* (*rosterName)(int slot));
int32_t trackLapTicksEstimate();
void trackSetRecordName(int slot, const char* text);
