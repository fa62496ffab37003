// SEASON - the championship.
//
// A season runs the races of the text file "calendar" in the home folder,
// in file order. The season being played is held here: its header, one
// record per race and the standings totalled from the races run. It lives
// in the season's saved-game file behind the container's first module: a
// 10-byte SeasonHeader at 11943 and one 447-byte SeasonRaceRecord per race
// behind it (layouts below, written once as packing descriptors that the
// reader and the writer share). The saved game's module 0 writes the whole
// area with every save and reads it back on a restore, so a season file is
// always written whole by the container (a temporary file renamed over the
// old one).
//
// Every file is outside input. A restore refuses an area whose header does
// not fit the calendar (races 1..calendar, races run within them, field size
// 2..40); the readers of any season file keep those counts within their
// bounds instead. Car indices outside the field are skipped everywhere, and
// a laps choice is 0 or 1.
//
// State: the mode flag, the calendar, the season (header, records,
// standings) and the race result last read; main thread only.
#include "sim/season.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sim/car.h"
#include "sim/flags.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/session.h"
#include "sim/stand.h"
#include "sim/track.h"
#include "sim/trackload.h"
#include "sim/tracklist.h"
#include "sim/weather.h"
#include "sim/weekend.h"
#include "support/err.h"
#include "support/lib.h"
#include "support/packing.h"

namespace {

constexpr const char* kCalendarFile = "calendar";
// The fields in file order are month, day, laps choice, extra, track folder and year. The year may
// be left out; a line with fewer than five fields is skipped.
constexpr int kCalendarFields = 6;
constexpr int32_t kEndMonth = 12;
// No month has a day 99, so a line "12 99" can close the calendar without being mistaken for a
// race.
constexpr int32_t kEndDay = 99;
constexpr int32_t kPlacePoints[] = {20, 16, 14, 12, 10, 8, 6, 5, 4, 3, 2, 1};
// Laps led above this compare as equal: the record keeps the most in a byte.
constexpr int32_t kLapsLedCap = 255;

// The file holds 1 + 1 + 4 + 4 = 10 bytes, whatever padding the struct has in memory. The last
// entry, of size 0, ends the list and carries the struct's size, which the readers expect fRPS to
// return.
constexpr std::array<PackField, 5> kHeaderDesc = {{
    {1, int32_t(offsetof(SeasonHeader, races)), 0},
    {1, int32_t(offsetof(SeasonHeader, racesRun)), 0},
    {4, int32_t(offsetof(SeasonHeader, fieldSize)), 0},
    {4, int32_t(offsetof(SeasonHeader, raceLength)), 0},
    {0, int32_t(sizeof(SeasonHeader)), 0},
}};

// The record's head in file order, then each entry's six fields.
constexpr PackField kRecordHead[] = {
    {4, int32_t(offsetof(SeasonRaceRecord, track)), 0},
    {kSeasonWeatherBytes, int32_t(offsetof(SeasonRaceRecord, weather)), 0},
    {2, int32_t(offsetof(SeasonRaceRecord, raceLaps)), 0},
    {4, int32_t(offsetof(SeasonRaceRecord, winnerTime)), 0},
    {4, int32_t(offsetof(SeasonRaceRecord, winnerAverageLap)), 0},
    {4, int32_t(offsetof(SeasonRaceRecord, lapLength)), 0},
    {4, int32_t(offsetof(SeasonRaceRecord, margin)), 0},
    {2, int32_t(offsetof(SeasonRaceRecord, cautions)), 0},
    {2, int32_t(offsetof(SeasonRaceRecord, cautionLaps)), 0},
    {4, int32_t(offsetof(SeasonRaceRecord, leadChanges)), 0},
    {1, int32_t(offsetof(SeasonRaceRecord, mostLapsLed)), 0},
};
constexpr PackField kEntryFields[] = {
    {1, int32_t(offsetof(SeasonRaceEntry, car)), 0},
    {1, int32_t(offsetof(SeasonRaceEntry, startPosition)), 0},
    {2, int32_t(offsetof(SeasonRaceEntry, laps)), 0},
    {2, int32_t(offsetof(SeasonRaceEntry, lapsLed)), 0},
    {2, int32_t(offsetof(SeasonRaceEntry, reasonOut)), 0},
    {2, int32_t(offsetof(SeasonRaceEntry, points)), 0},
};
constexpr size_t kHeadCount = std::size(kRecordHead);
constexpr size_t kEntryCount = std::size(kEntryFields);
// The one extra place is for the closing entry of size 0.
constexpr size_t kRecordDescCount = kHeadCount + kEntryCount * kSeasonEntries + 1;

// Lays the head fields and then the six fields of each entry into one flat descriptor at compile
// time. An entry field's offset is counted from the record's start: the laps of entry 2 lie at the
// offset of entries, plus twice the entry size, plus the offset of laps within an entry.
constexpr std::array<PackField, kRecordDescCount> makeRecordDesc() {
    std::array<PackField, kRecordDescCount> d{};
    size_t n = 0;
    for (const PackField& f : kRecordHead) d[n++] = f;
    for (int i = 0; i < kSeasonEntries; ++i) {
        const int32_t at = int32_t(offsetof(SeasonRaceRecord, entries) + sizeof(SeasonRaceEntry) * size_t(i));
        for (const PackField& f : kEntryFields) d[n++] = {f.size, at + f.offset, 0};
    }
    d[n] = {0, int32_t(sizeof(SeasonRaceRecord)), 0};
    return d;
}
constexpr std::array<PackField, kRecordDescCount> kRecordDesc = makeRecordDesc();

// Sums up to the entry of size 0, so the list must have one. fieldBytes below is for the partial
// lists, which have none.
constexpr int32_t packedBytes(const PackField* d) {
    int32_t total = 0;
    for (; d->size > 0; ++d) total += d->size;
    return total;
}
constexpr int32_t fieldBytes(std::span<const PackField> fields) {
    int32_t total = 0;
    for (const PackField& f : fields) total += f.size;
    return total;
}
// These checks tie the descriptors to the file format: a field added, dropped or resized stops the
// build instead of shifting what lies behind it in existing season files.
static_assert(fieldBytes(kRecordHead) == kSeasonRecordHeadBytes);
static_assert(fieldBytes(kEntryFields) == kSeasonEntryBytes);
static_assert(packedBytes(kHeaderDesc.data()) == kSeasonHeaderBytes);
static_assert(packedBytes(kRecordDesc.data()) == kSeasonRecordBytes);

// For a season that can be saved, records holds header.races entries. Reading another file's
// standings or one of its results replaces the header but not the records, and seasonWriteArea
// compares the two before it writes.
struct SeasonState {
    bool active = false;
    std::vector<CalendarEntry> calendar;
    SeasonHeader header{};
    std::vector<SeasonRaceRecord> records; // header.races of them
    std::vector<SeasonStanding> standings;
    SeasonRaceRecord race{};
    bool decided = false;
};
SeasonState s;

// Clips to the range of a 16-bit field instead of wrapping: 40000 becomes 32767, where a plain
// cast would give a negative number.
int16_t saturate16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

int32_t clampField(int32_t v) {
    return std::clamp<int32_t>(v, kSeasonFieldMin, kSeasonFieldMax);
}

// Returns 1 so that a caller can report and leave in one statement. Callers that pass on a failure
// from a helper return 1 themselves, since the flag is already set.
int fail() {
    errFlag = 1;
    return 1;
}

// ---- calendar ----

int32_t fieldNumber(char* const* fields, int found, int at, int32_t absent) {
    if (at >= found) return absent;
    int32_t v = absent;
    parseNumbers(fields[at], 1, &v);
    return v;
}

// One calendar line; false when it ends the calendar.
bool calendarLine(const char* line) {
    // The splitter takes writable text, so it works on a copy; a line longer than the buffer is
    // cut.
    char text[kTrackLineBytes];
    std::snprintf(text, sizeof text, "%s", line);
    char* fields[kCalendarFields];
    const int found = rosterSplitFields(text, fields, kCalendarFields);
    if (found == 0) return true;
    const int32_t month = fieldNumber(fields, found, 0, 0);
    const int32_t day = fieldNumber(fields, found, 1, 0);
    // This test must come before the field count: the end line has just two fields and would
    // otherwise be skipped as too short, and reading would run on past it.
    if (month == kEndMonth && day == kEndDay) return false;
    if (found < 5) return true;
    const int track = trackFindDir(fields[4]);
    // An unknown track folder or a full calendar drops the line but not the rest of the file, so
    // later races move up one index.
    if (track < 0 || s.calendar.size() >= size_t(kSeasonRaceMax)) return true;
    CalendarEntry e{};
    e.track = static_cast<uint8_t>(track);
    e.lapsChoice = static_cast<uint8_t>(std::clamp<int32_t>(fieldNumber(fields, found, 2, 0), 0, 1));
    e.extra = static_cast<uint8_t>(fieldNumber(fields, found, 3, 0));
    e.year = static_cast<int16_t>(
        std::clamp<int32_t>(fieldNumber(fields, found, 5, kCalendarDefaultYear), kCalendarFirstYear, kCalendarLastYear));
    e.month = static_cast<uint8_t>(std::clamp<int32_t>(month, 1, 12));
    e.day = static_cast<uint8_t>(std::clamp<int32_t>(day, 1, 31));
    s.calendar.push_back(e);
    return true;
}

// ---- the season area ----

int readRawHeader(FileHandle handle, SeasonHeader* h) {
    // A read counts as good when the seek lands exactly on the header and fRPS returns the size of
    // the struct in memory, not the 10 bytes of the file.
    if (fileSeek(handle, kSeasonHeaderAt, 0) != kSeasonHeaderAt ||
        fRPS(handle, h, sizeof *h, kHeaderDesc.data(), fileRead) != int32_t(sizeof *h))
        return fail();
    return 0;
}

// The header of any season file, its counts brought within their bounds.
int readHeader(FileHandle handle) {
    SeasonHeader h{};
    if (readRawHeader(handle, &h) != 0) return 1;
    // Bounding by the calendar keeps later lookups of a race's calendar entry in range. The races
    // run are bounded by the corrected count, so the order matters: a file claiming 5 races with 4
    // run, against a calendar of 3, gives 3 and 3.
    const int races = std::min<int>({h.races, kSeasonRaceMax, int(s.calendar.size())});
    h.races = static_cast<uint8_t>(races);
    h.racesRun = static_cast<uint8_t>(std::min<int>(h.racesRun, races));
    h.fieldSize = clampField(h.fieldSize);
    s.header = h;
    return 0;
}

int writeHeader(FileHandle handle) {
    if (fileSeek(handle, kSeasonHeaderAt, 0) != kSeasonHeaderAt) return fail();
    // fWPS reports success as 0, unlike fRPS, which returns a size.
    return fWPS(handle, &s.header, sizeof s.header, kHeaderDesc.data(), fileWrite) != 0 ? fail() : 0;
}

int readRecord(FileHandle handle, int race, SeasonRaceRecord* out) {
    // Races count from 0. With 447 bytes a record behind the header, race 0 starts at 11953 and
    // race 2 at 12847.
    const int32_t at = seasonRecordAt(race);
    if (fileSeek(handle, at, 0) != at ||
        fRPS(handle, out, sizeof *out, kRecordDesc.data(), fileRead) != int32_t(sizeof *out))
        return fail();
    // The text comes from the file and may fill its whole field, so the last byte is forced to end
    // it.
    out->weather[kSeasonWeatherBytes - 1] = '\0';
    return 0;
}

int writeRecord(FileHandle handle, int race, const SeasonRaceRecord& record) {
    const int32_t at = seasonRecordAt(race);
    if (fileSeek(handle, at, 0) != at) return fail();
    return fWPS(handle, &record, sizeof record, kRecordDesc.data(), fileWrite) != 0 ? fail() : 0;
}

// Leaves the file position at the end of the area, where the container's next module continues.
// The default count is taken from the header held at the time of the call, so a reader that has
// not installed its header must pass its own.
int seekBehindSeason(FileHandle handle, int races = s.header.races) {
    const int32_t end = seasonRecordAt(races);
    return fileSeek(handle, end, 0) != end ? fail() : 0;
}

// Whether an entry is classified for points: a car of the field that was
// neither disqualified nor a non-starter.
bool scores(const SeasonRaceEntry& e) {
    // The bounds on the car index also protect totalRace, which uses car - 1 as an index into the
    // standings.
    return e.car != kPaceCarSlot && e.car < s.header.fieldSize && e.reasonOut != int16_t(kReasonDq) &&
           e.reasonOut != int16_t(kReasonDns);
}

// The points of each scoring entry of a record, by finishing position (0 for
// the others): the place, the pole and the first car in finishing order to
// have led the most laps.
std::array<int32_t, kSeasonEntries> racePoints(const SeasonRaceRecord& r) {
    // Points follow the slot in the record, not the rank among scoring cars: with a disqualified
    // car in slot 0 the 20 points go unpaid and slot 1 still gets 16. A winner from the pole who
    // led the most laps gets 20 + 1 + 1 = 22. The field size comes from the held header, which
    // must belong to the same season as the record.
    std::array<int32_t, kSeasonEntries> points{};
    const int32_t most = std::min<int32_t>(r.mostLapsLed, kLapsLedCap);
    bool mostLedPaid = false;
    for (int j = 0; j < s.header.fieldSize - 1; ++j) {
        const SeasonRaceEntry& e = r.entries[j];
        if (!scores(e)) continue;
        points[size_t(j)] = seasonPlacePoints(j);
        if (e.startPosition == 1) ++points[size_t(j)];
        // Laps led are capped like the stored maximum before comparing. Cars with 300 and 260 laps
        // led both count as 255, and the one that finished ahead takes the point.
        if (!mostLedPaid && std::clamp<int32_t>(e.lapsLed, 0, kLapsLedCap) == most) {
            ++points[size_t(j)];
            mostLedPaid = true;
        }
    }
    return points;
}

// Adds one race to the running totals and notes its winner and pole car in the calendar. The
// standings must still be in car order, so this has to run before they are sorted.
void totalRace(int race, const SeasonRaceRecord& r) {
    const std::array<int32_t, kSeasonEntries> points = racePoints(r);
    for (int j = 0; j < s.header.fieldSize - 1; ++j) {
        const SeasonRaceEntry& e = r.entries[j];
        if (!scores(e)) continue;
        SeasonStanding& st = s.standings[size_t(e.car - 1)];
        CalendarEntry& day = s.calendar[size_t(race)];
        // Winner, top five and top ten also go by slot. When the car in slot 0 does not score, no
        // car is credited with the win.
        if (j == 0) {
            day.winner = e.car;
            ++st.wins;
        }
        // A top-five finish counts as a top ten as well.
        if (j < 5) ++st.top5;
        if (j < 10) ++st.top10;
        if (e.startPosition == 1) {
            day.pole = e.car;
            ++st.poles;
        }
        st.points += points[size_t(j)];
    }
}

// The standings of cars 1 .. field size - 1 over the records of the races
// run (in race order), sorted by points.
void totalStandings(std::span<const SeasonRaceRecord> run) {
    // The totals are rebuilt from nothing each time, so a race whose record is replaced or read
    // again is not counted twice. The header must be set first, as it gives the number of cars.
    s.standings.assign(size_t(s.header.fieldSize - 1), SeasonStanding{});
    for (size_t i = 0; i < s.standings.size(); ++i) s.standings[i].car = static_cast<uint8_t>(i + 1);
    for (size_t race = 0; race < run.size() && race < s.calendar.size(); ++race) totalRace(int(race), run[race]);
    s.decided = s.header.racesRun == s.header.races;
    // Cars level on points stay in car-number order because the sort is stable. Wins and poles
    // play no part here; they break ties in seasonPlayerChampionOf.
    std::stable_sort(s.standings.begin(), s.standings.end(),
                     [](const SeasonStanding& a, const SeasonStanding& b) { return a.points > b.points; });
}

// Gives entry i the car index i and leaves the rest zero. It fills the slots of races not yet run.
SeasonRaceRecord emptyRecord() {
    SeasonRaceRecord empty{};
    for (int i = 0; i < kSeasonEntries; ++i) empty.entries[i].car = static_cast<uint8_t>(i);
    return empty;
}

// Runs work on the file of the home folder named by path; errFlag is
// cleared on the way out, the failure returned.
template <class Work> int onFileAt(const char* path, Work work) {
    errClear();
    // The path is relative, so the home folder must be current before the file is opened. If that
    // change fails the handle is -1 and work does not run.
    const FileHandle h = fileChdir(libHomeDir()) == 0 ? fileOpen(path) : -1;
    int result = 1;
    if (h >= 0) {
        const int worked = work(h);
        // The close stands first in the condition so that it happens even when the work failed; a
        // failed close makes the whole call fail.
        result = fileClose(h) != 0 || worked != 0 ? 1 : 0;
    }
    errClear();
    return result;
}

} // namespace

// The place counts from 0: place 0 gives 20, place 11 gives 1, and place 12 or a negative one
// gives 0.
int32_t seasonPlacePoints(int place0) {
    return place0 >= 0 && place0 < int(std::size(kPlacePoints)) ? kPlacePoints[place0] : 0;
}

// Replaces the calendar held. Reading stops at the end line or when the text runs out, so a text
// without an end line is taken whole.
void seasonCalendarFromText(const uint8_t* data, size_t size) {
    s.calendar.clear();
    TrackTextCursor cursor{data, data + size};
    while (trackReadLineFrom(&cursor) > 0)
        if (!calendarLine(trackLineText())) break;
}

// Writes the fields in the order calendarLine reads them, year last, and closes with the end line.
std::string seasonCalendarText(std::span<const CalendarEntry> entries) {
    std::string out;
    char line[kTrackLineBytes];
    for (const CalendarEntry& e : entries) {
        std::snprintf(line, sizeof line, "%d %d %d %d %s %d\r\n", e.month, e.day, e.lapsChoice, e.extra,
                      trackDirName(e.track), e.year);
        out += line;
    }
    std::snprintf(line, sizeof line, "%d %d\r\n", int(kEndMonth), int(kEndDay));
    return out + line;
}

int seasonLoadCalendar() {
    // The old calendar goes before the file is tried, so a failed load leaves an empty one.
    s.calendar.clear();
    std::vector<uint8_t> bytes;
    if (fileChdir(libHomeDir()) != 0 || !trackReadTextFile(kCalendarFile, &bytes)) return fail();
    seasonCalendarFromText(bytes.data(), bytes.size());
    return 0;
}

// The view points into the calendar held here and must not be kept across a reload or seasonReset.
std::span<const CalendarEntry> seasonCalendar() {
    return s.calendar;
}

int seasonCalendarLapsChoice(int race) {
    if (race < 0 || race >= int(s.calendar.size())) return 0;
    return s.calendar[size_t(race)].lapsChoice;
}

int seasonRaceCount() {
    return s.header.races;
}

int seasonRacesDone() {
    return s.header.racesRun;
}

// Changes the count alone and does not total the standings again. A count above the season's races
// is cut to that number.
void seasonSetRacesDone(int races) {
    s.header.racesRun = static_cast<uint8_t>(std::clamp(races, 0, int(s.header.races)));
}

const SeasonHeader& seasonHeader() {
    return s.header;
}

void seasonSetActive(bool on) {
    s.active = on;
}

bool seasonActive() {
    return s.active;
}

// Starts a season on the calendar already loaded. The field is the car count option plus one,
// limited by the roster's car set and then by the season's bounds; cars are numbered from 1 to one
// below it. The header is filled first because the records and the standings take their sizes from
// it.
void seasonBegin() {
    const int32_t opponents = getOption(0, OPT_CAR_COUNT);
    s.header = {};
    s.header.races = static_cast<uint8_t>(std::min<size_t>(s.calendar.size(), kSeasonRaceMax));
    s.header.fieldSize = clampField(std::min(opponents + 1, rosterCarSetCount()));
    s.header.raceLength = getOption(0, OPT_RACE_LENGTH);
    s.records.assign(s.header.races, emptyRecord());
    totalStandings({});
}

int seasonTakeRaceResult(const SeasonRaceRecord& record) {
    // The result goes to the last race counted as run, so racesRun must already include this race:
    // after the first race it is 1 and the record goes to slot 0. With no race run the index is -1
    // and the call fails.
    const int race = s.header.racesRun - 1;
    if (weekendState().phase != kPhaseRaceOver || race < 0 || race >= int(s.records.size())) return fail();
    s.records[size_t(race)] = record;
    s.records[size_t(race)].weather[kSeasonWeatherBytes - 1] = '\0';
    totalStandings(std::span(s.records).first(size_t(s.header.racesRun)));
    return 0;
}

// Refuses to write when the records do not match the header's count. Writing the header last
// leaves the position at the first record, so the closing seek is needed to move behind the area.
int seasonWriteArea(FileHandle handle) {
    if (s.records.size() != s.header.races) return fail();
    for (int race = 0; race < s.header.races; ++race)
        if (writeRecord(handle, race, s.records[size_t(race)]) != 0) return 1;
    if (writeHeader(handle) != 0) return 1;
    return seekBehindSeason(handle);
}

// Reads and checks the whole area into locals and installs it only with take set. With take false
// it is a pure check, which lets a restore test a file without touching the season in play. A
// failure at any record likewise leaves the season as it was.
int seasonReadArea(FileHandle handle, bool take) {
    SeasonHeader h{};
    if (readRawHeader(handle, &h) != 0) return 1;
    if (h.races < 1 || h.races > std::min<size_t>(s.calendar.size(), kSeasonRaceMax) || h.racesRun > h.races ||
        h.fieldSize < kSeasonFieldMin || h.fieldSize > kSeasonFieldMax)
        return fail();
    std::vector<SeasonRaceRecord> records(h.races);
    for (int race = 0; race < h.races; ++race)
        if (readRecord(handle, race, &records[size_t(race)]) != 0) return 1;
    if (take) {
        // The header goes in before the totals, which use its field size.
        s.header = h;
        s.records = std::move(records);
        totalStandings(std::span(s.records).first(size_t(h.racesRun)));
    }
    // Without take the held header is still the old one, so the count comes from the file's
    // header.
    return seekBehindSeason(handle, h.races);
}

// Totals a season file for display, replacing the header and standings held here but not the
// records. An unreadable record does not stop it: the other races still count, and the call
// returns 1.
int seasonReadStandings(FileHandle handle) {
    if (readHeader(handle) != 0) return 1;
    std::vector<SeasonRaceRecord> run;
    int failed = 0;
    for (int race = 0; race < s.header.racesRun; ++race) {
        SeasonRaceRecord r{};
        if (readRecord(handle, race, &r) != 0) {
            failed = 1;
            r = emptyRecord();
            // A record that does not read counts no one.
            for (SeasonRaceEntry& e : r.entries) e.reasonOut = int16_t(kReasonDns);
        }
        run.push_back(r);
    }
    totalStandings(run);
    // The single bar is deliberate in effect: the seek runs even when a record failed, which a
    // short-circuit with failed in front would skip.
    return seekBehindSeason(handle) | failed;
}

int seasonReadRaceResult(FileHandle handle, int race) {
    if (readHeader(handle) != 0) return 1;
    if (race < 0 || race >= s.header.races) return fail();
    SeasonRaceRecord r{};
    if (readRecord(handle, race, &r) != 0) return 1;
    const std::array<int32_t, kSeasonEntries> points = racePoints(r);
    // The points stored in the file are replaced by points worked out from the finishing order.
    // The previous result stays until the new one is complete.
    for (int j = 0; j < kSeasonEntries; ++j) r.entries[j].points = saturate16(points[size_t(j)]);
    s.race = r;
    return 0;
}

std::span<const SeasonStanding> seasonStandings() {
    return s.standings;
}

const SeasonRaceRecord& seasonRaceResult() {
    return s.race;
}

bool seasonDecided() {
    return s.decided;
}

int seasonLoadStandings(const char* path) {
    return onFileAt(path, [](FileHandle h) { return seasonReadStandings(h); });
}

int seasonLoadRaceResult(const char* path, int race) {
    return onFileAt(path, [race](FileHandle h) { return seasonReadRaceResult(h, race); });
}

// Ranks the cars by progress and returns their indices, so it gives the starting order only while
// the cars stand as they started. With a lap of 1000000, a car with 10 laps to go at 400000 scores
// -9600000 and one with 11 to go at 900000 scores -10100000, so the first is ahead. The sum is 64
// bits wide because laps times lap length can pass the 32-bit range.
std::vector<int32_t> seasonGridOrder() {
    std::vector<const CarRecord*> cars;
    for (int i = 1; i < raceCarCount(); ++i) cars.push_back(raceCar(i));
    const int32_t lap = trackLapLength();
    auto ahead = [lap](const CarRecord* c) { return int64_t{-c->lapsToGo} * lap + c->distance; };
    std::stable_sort(cars.begin(), cars.end(),
                     [&](const CarRecord* a, const CarRecord* b) { return ahead(a) > ahead(b); });
    std::vector<int32_t> out;
    for (const CarRecord* c : cars) out.push_back(c->index);
    return out;
}

// Builds the record from the live race, so it must run while the race order and the cars' results
// are still in place. The number of places comes from the season header, which has to be set
// beforehand.
SeasonRaceRecord seasonRecordOfRace(std::span<const int32_t> grid) {
    SeasonRaceRecord r{};
    r.track = trackCurrent();
    char weather[kWeatherTextBytes];
    weatherDescribe(weather);
    static_assert(kWeatherTextBytes == size_t(kSeasonWeatherBytes));
    std::memcpy(r.weather, weather, sizeof r.weather);
    r.weather[kSeasonWeatherBytes - 1] = '\0';
    const SessionState& race = session();
    r.raceLaps = saturate16(race.raceLaps);
    const CarRecord* leader = raceRoots().leader;
    // A leader without a completed lap has no winning time, so 0 is stored.
    r.winnerTime = leader && standLapsDone(leader) > 0 ? leader->lineTime : 0;
    r.winnerAverageLap = leader ? standAverageLap(leader) : kSeasonNoLap;
    r.lapLength = trackSpeedLapLength();
    r.margin = standVictoryMargin();
    r.cautions = getOption(0, OPT_YELLOW_FLAGS) ? saturate16(race.cautionCount) : 0;
    r.cautionLaps = saturate16(flagLapsUnderCaution());
    r.leadChanges = race.leadChanges;
    const int places = s.header.fieldSize - 1;
    int n = 0;
    // Starting at 1 means that when no car has led a lap, none matches the maximum and the point
    // for most laps led is not paid.
    int32_t most = 1;
    int guard = 0;
    // The guard ends the walk after kCarSlots steps even if the links form a loop. A car outside
    // the season's field is passed over without using up a place, so the next one moves up.
    for (const CarRecord* car = leader; car && n < places && guard < kCarSlots; car = car->raceNext, ++guard) {
        if (car->index <= kPaceCarSlot || car->index >= s.header.fieldSize) continue;
        SeasonRaceEntry& e = r.entries[n++];
        e.car = static_cast<uint8_t>(car->index);
        const auto at = std::find(grid.begin(), grid.end(), car->index);
        // The place on the grid counts from 1. A car missing from the grid gets 0 and so cannot
        // earn the pole point.
        e.startPosition = at == grid.end() ? 0 : static_cast<uint8_t>(std::min<ptrdiff_t>(at - grid.begin() + 1, 255));
        e.laps = saturate16(std::max(standLapsDone(car), 0));
        e.lapsLed = saturate16(car->lapsLed);
        e.reasonOut = saturate16(static_cast<int32_t>(car->reasonOut));
        most = std::max(most, std::clamp<int32_t>(car->lapsLed, 0, kLapsLedCap));
    }
    // Fills the places left over with non-starters. The numbers are placeholders and may repeat a
    // car listed above; the non-starter reason keeps them from scoring.
    for (; n < places; ++n) {
        r.entries[n].car = static_cast<uint8_t>(n + 1);
        r.entries[n].reasonOut = int16_t(kReasonDns);
    }
    r.mostLapsLed = static_cast<uint8_t>(most);
    return r;
}

bool seasonPlayerChampion() {
    return seasonPlayerChampionOf(s.standings);
}

// Compares the player with each other car on points, then wins, then poles; a car level on all
// three does not take the title away. The order of the standings does not matter. With both on 200
// points, a rival with 3 wins beats a player with 2, whatever the poles. Standings without the
// player give false.
bool seasonPlayerChampionOf(std::span<const SeasonStanding> standings) {
    const auto player = std::find_if(standings.begin(), standings.end(),
                                     [](const SeasonStanding& st) { return st.car == kSeasonPlayerCar; });
    if (player == standings.end()) return false;
    for (const SeasonStanding& other : standings) {
        if (&other == &*player || other.car == kPaceCarSlot) continue;
        if (other.points != player->points) {
            if (other.points > player->points) return false;
            continue;
        }
        if (other.wins != player->wins) {
            if (other.wins > player->wins) return false;
            continue;
        }
        if (other.poles > player->poles) return false;
    }
    return true;
}

void seasonReset() {
    // The calendar goes too, so it must be loaded again before seasonBegin can set up any races.
    s = SeasonState{};
}
