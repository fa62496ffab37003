// The season readers on arbitrary bytes, through the real file layer on a
// temporary home tree with two circuits. An input whose first byte is even is
// a calendar text: every entry read is within its bounds and the writer's
// text reads back to the same text. Otherwise the rest is the season area of
// a season file (behind 11943 empty bytes; with bit 1 of the first byte set,
// padded with zeros to the size of 40 races) over a calendar of 40 races: the
// standings and every race's result read without harm, their counts and car
// indices stay within the field, and an area a restore takes, written back and
// taken again, gives the same standings.
#include "platform/fs/dosfs.h"
#include "sim/season.h"
#include "sim/tracklist.h"
#include "sim/weekend.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string home;
constexpr const char* kSeasonFile = "season.cmp";

void put(const std::string& rel, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(home + "/" + rel).parent_path());
    std::ofstream(home + "/" + rel, std::ios::binary | std::ios::trunc) << bytes;
}

void startHome() {
    char tmpl[] = "/tmp/fuzz-season-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    home = tmpl;
    put("TRACKS/OVAL/OVAL.txt", "TNAME Oval\r\n");
    put("TRACKS/LAKEVIEW/LAKEVIEW.txt", "TNAME Lakeview\r\n");
    fsMapDrive(2, home);
    if (!fsSetCurrentDrive(2) || libInit() != 0 || trackScanDirs() != 0) std::abort();
    std::atexit([] { std::filesystem::remove_all(home); });
}

void checkCalendar() {
    const auto entries = seasonCalendar();
    if (entries.size() > size_t(kSeasonRaceMax)) std::abort();
    for (const CalendarEntry& e : entries) {
        if (e.track >= trackCount() || e.lapsChoice > 1) std::abort();
        if (e.month < 1 || e.month > 12 || e.day < 1 || e.day > 31) std::abort();
        if (e.year < kCalendarFirstYear || e.year > kCalendarLastYear) std::abort();
    }
}

void calendarCase(const uint8_t* data, size_t size) {
    seasonCalendarFromText(data, size);
    checkCalendar();
    const std::vector<CalendarEntry> first(seasonCalendar().begin(), seasonCalendar().end());
    const std::string text = seasonCalendarText(first);
    seasonCalendarFromText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (seasonCalendarText(seasonCalendar()) != text || seasonCalendar().size() != first.size()) std::abort();
}

// The standings as comparable rows.
std::vector<std::array<int32_t, 6>> standings() {
    std::vector<std::array<int32_t, 6>> rows;
    for (const SeasonStanding& s : seasonStandings()) rows.push_back({s.points, s.car, s.wins, s.top5, s.top10, s.poles});
    return rows;
}

// The season area of the file taken as a restore does (write false) or
// written from the season (write true): 0 or 1.
int areaAt(bool write) {
    const FileHandle h = fileOpen(kSeasonFile);
    if (h < 0) std::abort();
    int result = 1;
    if (fileSeek(h, kSeasonHeaderAt, 0) == kSeasonHeaderAt) result = write ? seasonWriteArea(h) : seasonReadArea(h, true);
    if (fileClose(h) != 0) result = 1;
    errClear();
    return result;
}

void seasonCase(const uint8_t* data, size_t size, bool whole) {
    std::string calendar;
    for (int i = 0; i < kSeasonRaceMax; ++i) calendar += i % 2 ? "5 1 1 0 LAKEVIEW 1995\r\n" : "5 1 0 0 OVAL 1995\r\n";
    seasonCalendarFromText(reinterpret_cast<const uint8_t*>(calendar.data()), calendar.size());
    std::string area(reinterpret_cast<const char*>(data), size);
    if (whole) area.resize(std::max(area.size(), size_t(seasonRecordAt(kSeasonRaceMax) - kSeasonHeaderAt)), '\0');
    put(kSeasonFile, std::string(size_t(kSeasonHeaderAt), '\0') + area);

    // Standings exist once a header was read; a file too short for one
    // fails and leaves them empty.
    const int failed = seasonLoadStandings(kSeasonFile);
    if (errFlag) std::abort();
    const auto st = seasonStandings();
    if (st.empty()) {
        if (!failed) std::abort();
        return;
    }
    const SeasonHeader h = seasonHeader();
    if (h.races > kSeasonRaceMax || h.racesRun > h.races) std::abort();
    if (h.fieldSize < kSeasonFieldMin || h.fieldSize > kSeasonFieldMax) std::abort();
    if (st.size() != size_t(h.fieldSize - 1)) std::abort();
    for (size_t i = 0; i < st.size(); ++i) {
        if (st[i].car == 0 || st[i].car >= h.fieldSize) std::abort();
        if (i > 0 && st[i].points > st[i - 1].points) std::abort();
    }
    for (const CalendarEntry& e : seasonCalendar())
        if (e.winner >= h.fieldSize || e.pole >= h.fieldSize) std::abort();
    for (int race = 0; race < h.races; ++race) {
        if (seasonLoadRaceResult(kSeasonFile, race) != 0) continue;
        for (const SeasonRaceEntry& e : seasonRaceResult().entries)
            if (e.points < 0 || e.points > 22) std::abort();
    }
    // The area as a saved game's restore takes it: once taken, written back
    // and taken again it is the same season.
    if (areaAt(false) != 0) return;
    const auto before = standings();
    if (areaAt(true) != 0 || areaAt(false) != 0 || standings() != before) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (home.empty()) startHome();
    seasonReset();
    weekendReset();
    errClear();
    if (size > 0 && data[0] % 2 == 0)
        calendarCase(data + 1, size - 1);
    else if (size > 0)
        seasonCase(data + 1, size - 1, data[0] & 2);
    return 0;
}
