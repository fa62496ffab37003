// SEASON - the championship: the calendar, the season area of a season's
// saved-game file, the points and the standings (see season.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/file.h"

constexpr int kSeasonRaceMax = 40;
constexpr int kSeasonEntries = 40;
constexpr int kSeasonFieldMin = 2;
constexpr int kSeasonFieldMax = 40;
// The season area in the file: the header, then one record per race.
constexpr int32_t kSeasonHeaderAt = 11943;
constexpr int32_t kSeasonHeaderBytes = 10;
constexpr int32_t kSeasonRecordsAt = kSeasonHeaderAt + kSeasonHeaderBytes;
constexpr int32_t kSeasonRecordBytes = 447;
constexpr int32_t kSeasonRecordHeadBytes = 47;
constexpr int32_t kSeasonEntryBytes = 10;
constexpr int32_t kSeasonWeatherBytes = 16;
constexpr int32_t seasonRecordAt(int race) {
    return kSeasonRecordsAt + kSeasonRecordBytes * race;
}
// A race without a lap has this average lap.
constexpr int32_t kSeasonNoLap = 0x1000000;
constexpr int32_t kSeasonNoMargin = -1;
// The calendar's defaults and bounds.
constexpr int16_t kCalendarDefaultYear = 1995;
constexpr int16_t kCalendarFirstYear = 1850;
constexpr int16_t kCalendarLastYear = 5000;
// The player's car in a season.
constexpr uint8_t kSeasonPlayerCar = 1;

struct CalendarEntry {
    uint8_t track;      // index into the track list
    uint8_t lapsChoice; // 0 or 1: which of the circuit's two LAPS values
    int16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t extra; // the line's fourth field, kept as read
    uint8_t winner; // car index, set when the standings are read
    uint8_t pole;
};

struct SeasonHeader {
    uint8_t races;
    uint8_t racesRun;
    int32_t fieldSize; // cars of the season, the pace car's slot included
    int32_t raceLength; // percent of the circuit's laps
};

struct SeasonRaceEntry {
    uint8_t car;
    uint8_t startPosition; // 1 = pole
    int16_t laps;
    int16_t lapsLed;
    int16_t reasonOut;
    int16_t points; // filled when a single race's result is read
};

struct SeasonRaceRecord {
    int32_t track;
    char weather[kSeasonWeatherBytes];
    int16_t raceLaps;
    int32_t winnerTime;       // ms
    int32_t winnerAverageLap; // ms, kSeasonNoLap without a lap
    int32_t lapLength;        // track units, for speeds
    int32_t margin;           // ms, kSeasonNoMargin when fewer than two finished
    int16_t cautions;
    int16_t cautionLaps;
    int32_t leadChanges;
    uint8_t mostLapsLed; // at least 1
    SeasonRaceEntry entries[kSeasonEntries]; // in finishing order
};

struct SeasonStanding {
    int32_t points;
    uint8_t car;
    uint8_t wins;
    uint8_t top5;
    uint8_t top10;
    uint8_t poles;
};

// The points of finishing places 1, 2, ... (0 after the table).
int32_t seasonPlacePoints(int place0);

// Calendar. The text is CR LF lines "month day lapsChoice extra folder year"
// ('_' in a field reads as a blank), ended by a "12 99" line or the file's
// end. Folders are looked up in the track list; lines naming no installed
// circuit are skipped. At most kSeasonRaceMax entries are kept.
void seasonCalendarFromText(const uint8_t* data, size_t size);
// The text of entries, their folders named by the track list.
std::string seasonCalendarText(std::span<const CalendarEntry> entries);
// Reads "calendar" of the home folder: 0, or 1 with errFlag raised when the
// folder or the file does not open (the calendar is then empty).
int seasonLoadCalendar();
std::span<const CalendarEntry> seasonCalendar();
// The laps choice of calendar entry race (0 for -1 and outside the calendar).
int seasonCalendarLapsChoice(int race);

// The championship mode flag: a season is being played (the game's Options
// menu, racesim's --season). Saved games of the mode carry the season area.
void seasonSetActive(bool on);
bool seasonActive();

// The season being played: its header, the record of every race and the
// standings totalled from the races run.
int seasonRaceCount();
int seasonRacesDone();
// The races run as the shell counts them before it takes a result.
void seasonSetRacesDone(int races);
const SeasonHeader& seasonHeader();
// A new season of the calendar: races = the calendar's (at most 40), none
// run, field size from the opponents option and the car set, race length
// from its option; entry i of every record holds car index i; the standings
// of cars 1 .. field size - 1 all zero.
void seasonBegin();
// After a race (weekend phase Race Over, the races run already raised):
// record becomes race racesRun - 1 and the standings are totalled again.
// 0, or 1 with errFlag raised outside Race Over or the season's races.
int seasonTakeRaceResult(const SeasonRaceRecord& record);

// The season area of a saved game at 11943, after the container's module 0
// block. Writing puts every record and then the header (a failure never
// leaves a header counting a record it did not write) and ends behind the
// area. Reading checks the header - races 1 .. the calendar's, races run
// within them, field size 2..40 - and every record; take makes it the
// season being played and totals its standings, else nothing changes.
// Each returns 0, or 1 with errFlag raised.
int seasonWriteArea(FileHandle handle);
int seasonReadArea(FileHandle handle, bool take);

// The season area of any season file, read as outside input (its counts
// kept within the calendar and the field's bounds): the standings of its
// races run, sorted by points; one race's record with each entry's points.
// They take the file's header as the season's, so while a season is played
// they read its own file. 0, or 1 with errFlag raised when a read failed.
int seasonReadStandings(FileHandle handle);
int seasonReadRaceResult(FileHandle handle, int race);
std::span<const SeasonStanding> seasonStandings();
const SeasonRaceRecord& seasonRaceResult();
// Every race of the season has been run (set when the standings are totalled).
bool seasonDecided();

// The same through a file of the home folder named by path, opened, read and
// closed here: 0, or 1 when the folder, the file or the read failed.
int seasonLoadStandings(const char* path);
int seasonLoadRaceResult(const char* path, int race);

// The field's slots from the pole back, from the cars' places on the grid
// (at the race's start: further round the lap is further forward).
std::vector<int32_t> seasonGridOrder();
// The record of the race just run from the race's state: its circuit,
// weather, laps, times, cautions and lead changes, and the season's cars in
// finishing order. grid lists the slots from the pole back.
SeasonRaceRecord seasonRecordOfRace(std::span<const int32_t> grid);

// Whether car 1 takes the title on the standings: no other car has more
// points, nor as many with more wins, nor as many with as many wins and more
// poles. The first form judges the standings last read.
bool seasonPlayerChampion();
bool seasonPlayerChampionOf(std::span<const SeasonStanding> standings);

// Back to the start-up state (tests).
void seasonReset();
