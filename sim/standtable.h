// STANDTABLE - the standings table: the front end's one picture of the field,
// filled from the car records just before a screen shows or stores standings
// (see standtable.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kStandingsRows = 40;
inline constexpr uint8_t kStandingsEmptyCar = 40; // the car index of an empty row
// The stored form: a 6-byte header and 40 rows of 23 bytes, little-endian,
// no padding. Every saved game holds it unchanged.
inline constexpr size_t kStandingsHeaderBytes = 6;
inline constexpr size_t kStandingsRowBytes = 23;
inline constexpr size_t kStandingsTableBytes = kStandingsHeaderBytes + kStandingsRows * kStandingsRowBytes;
static_assert(kStandingsTableBytes == 926);

// Times in ms; 0x1000000 (kNoTime) or more is no time.
struct StandingsRow {
    uint8_t carIndex = 0;      // 0-39, kStandingsEmptyCar for an empty row
    uint8_t startPosition = 0; // 1-based place in the timing order
    int16_t lapsBehind = 0;    // -1 when the car is out
    int16_t lapsDone = 0;
    int16_t lapsLed = 0;
    int32_t timeBehind = 0;
    int32_t sessionTime = 0;   // best practice lap or qualifying time
    int16_t reserved = 0;
    uint8_t reasonOut = 0;     // ReasonOut, low byte; 0 running
    int32_t pitting = 0;       // 1 when the car has asked for a pit stop
    bool operator==(const StandingsRow&) const = default;
};

struct StandingsTable {
    int32_t leaderTime = 0; // the leader's speed-reference lap time
    int16_t leaderLap = 0;  // the leader's current lap
    std::array<StandingsRow, kStandingsRows> rows{};
    bool operator==(const StandingsTable&) const = default;
};

// What a fill writes (the other fields of each row stay as they were):
//   SessionTimes  timing order from its head: car index, session time;
//   RaceGaps      classification from the leader: header, car index, reason
//                 out, laps behind, time behind, pitting flag;
//   RaceDetails   classification from the leader: car index, start
//                 position, laps done, laps led, reason out.
enum StandingsKind : int { SessionTimes = 0, RaceGaps = 1, RaceDetails = 2 };

// The module's table and the number of rows the last fill wrote (0-40);
// readers look only at rows below the count.
const StandingsTable& standingsTable();
int standingsRowCount();

// Every row empty (car 40, no time behind, the rest 0); the header, the
// pitting flags and the row count are kept.
void ClearStandingsTable();
// Runs the filler of `kind` (other values do nothing) and sets the row count.
void FillStandingsTable(StandingsKind kind);
// All zero and no rows, as at the start of the game (for tests).
void standingsTableReset();

// The stored form, field by field.
void standingsTablePack(const StandingsTable& table, uint8_t out[kStandingsTableBytes]);
StandingsTable standingsTableUnpack(const uint8_t in[kStandingsTableBytes]);

// "m:ss.mmm" and "n.mmm" from the string table's formats 14049 and 14000:
// a lap time in ms, a speed in thousandths.
std::string FormatLapTime(int32_t ms);
std::string FormatSpeed(int32_t thousandths);
