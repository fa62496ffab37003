/*
 * Drives the season module through real files in the fixture's home folder, from the calendar text
 * to the record of a finished race. The calendar, the season and its standings are module state,
 * so the fixture clears them before and after each test. A season test first parses a calendar,
 * which sets the number of races, then calls newSeason to make the file, then saveRace for each
 * result. Readers then load that file back, often after its bytes have been forged or cut. Layout
 * checks use literal offsets beside the header's constants, so a changed constant shows up as a
 * failure.
 */
#include "sim/season.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "sim/car.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/session.h"
#include "sim/tracklist.h"
#include "sim/weekend.h"
#include "support/err.h"
#include "support/file.h"
#include "support/hometree_testing.h"

namespace {

// Bare for calls made from within the home folder; put and get take it behind "c/".
constexpr const char* kSeasonFile = "season.cmp";
constexpr char kFiller = '\xEE';

// Little-endian reads of the file's bytes.
int32_t le32(const std::string& b, size_t at) {
    // Starts from the top byte and shifts unsigned, so bytes 04 03 02 01 give 0x01020304 and FF FF
    // FF FF becomes -1 in the final cast. The at() calls throw on a file that is too short.
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(b.at(at + size_t(i)));
    return static_cast<int32_t>(v);
}
int16_t le16(const std::string& b, size_t at) {
    // Without the uint8_t casts a byte above 0x7F would sign-extend and overwrite the high half.
    return static_cast<int16_t>(uint8_t(b.at(at)) | (uint8_t(b.at(at + 1)) << 8));
}

// A finishing order: car, start position, laps led, reason out.
struct Finisher {
    // start counts from 1 at the pole; 0 stands for a car that had no place on the grid.
    uint8_t car, start;
    int16_t led;
    // A row that leaves this out describes a car still running at the end.
    uint32_t reason = kReasonRunning;
};

// Builds a record whose finishing places follow the order of the rows. Places after the last row
// stay zero and so name car 0, the pace car's slot, which earns nothing. The list must not exceed
// kSeasonEntries rows.
SeasonRaceRecord raceOf(std::initializer_list<Finisher> order) {
    SeasonRaceRecord r{};
    r.track = 1;
    std::snprintf(r.weather, sizeof r.weather, "NW 5mph  70F");
    r.raceLaps = 10;
    // Starts at 1, not 0: in a race where nobody led, no entry's 0 then equals it, and no car gets
    // the laps-led bonus. The clamping test below relies on this for its 16 + 1.
    r.mostLapsLed = 1;
    int n = 0;
    for (const Finisher& f : order) {
        SeasonRaceEntry& e = r.entries[n++];
        // Points stay 0 here because they are worked out when a result is read from a file.
        e = {f.car, f.start, 10, f.led, static_cast<int16_t>(f.reason), 0};
        r.mostLapsLed = static_cast<uint8_t>(std::max<int>(r.mostLapsLed, f.led));
    }
    return r;
}

// The home folder with two circuits ("Lakeview" sorts before "Oval") and a
// season file whose first 11943 bytes stand for the container's module 0.
class Season : public HomeTree {
  protected:
    // The circuit folders must exist before trackScanDirs runs, and the resets come first so that
    // nothing from an earlier test enters the scan.
    void SetUp() override {
        HomeTree::SetUp();
        trackListReset();
        seasonReset();
        optReset();
        rosterReset();
        weekendReset();
        put("c/TRACKS/OVAL/OVAL.txt", "TNAME Oval\r\n");
        put("c/TRACKS/LAKEVIEW/LAKEVIEW.txt", "TNAME Lakeview\r\n");
        ASSERT_EQ(libInit(), 0);
        ASSERT_EQ(trackScanDirs(), 0);
        // Calendar entries hold track indexes, and the tests below expect 0 for LAKEVIEW and 1 for
        // OVAL, although OVAL's folder is made first.
        ASSERT_EQ(trackFindDir("LAKEVIEW"), 0);
    }
    void TearDown() override {
        seasonReset();
        trackListReset();
        optReset();
        rosterReset();
        weekendReset();
        HomeTree::TearDown();
    }

    static void calendar(const std::string& text) {
        seasonCalendarFromText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    // A new season of the calendar (opponents, car-set count) written into
    // the season file behind its stand-in module 0.
    void newSeason(int32_t opponents, int32_t carSet = 40) {
        // The options and the car-set count have to be set before seasonBegin, which derives the
        // header from them. An opponents option of 4 gives a field size of 5, slot 0 included, so
        // the standings cover cars 1 to 4.
        setOption(0, OPT_CAR_COUNT, opponents);
        setOption(0, OPT_RACE_LENGTH, 50);
        rosterSetCarSetCount(carSet);
        // writeArea opens the file without creating it and needs to seek to 11943, so the file is
        // first filled up to exactly that length.
        put("c/" + std::string(kSeasonFile), std::string(size_t(kSeasonHeaderAt), kFiller));
        seasonBegin();
        EXPECT_EQ(writeArea(), 0);
    }

    // The season area written into the file at its place: 0 or 1.
    static int writeArea() {
        errClear();
        if (fileChdir(libHomeDir()) != 0) return 1;
        const FileHandle h = fileOpen(kSeasonFile);
        if (h < 0) return 1;
        // A seek that lands elsewhere counts as a failure and nothing is written.
        const int written = fileSeek(h, kSeasonHeaderAt, 0) == kSeasonHeaderAt ? seasonWriteArea(h) : 1;
        // Closed even when the write failed; the result is 0 only if both the write and the close
        // succeeded.
        const int closed = fileClose(h);
        errClear();
        return written | closed;
    }

    // The shell's step after a race: one more race run, its result taken,
    // the season saved.
    static int saveRace(const SeasonRaceRecord& r) {
        // The count goes up first because the result is stored in record racesRun - 1: the first
        // save raises 0 to 1 and fills record 0.
        seasonSetRacesDone(seasonRacesDone() + 1);
        // seasonTakeRaceResult refuses a result in any other phase.
        weekendState().phase = kPhaseRaceOver;
        // A refused result leaves the file as it was, but the raised count stays in memory.
        if (seasonTakeRaceResult(r) != 0) return 1;
        return writeArea();
    }

    std::string seasonBytes() const { return get("c/" + std::string(kSeasonFile)); }
};

// Three entries survive: a missing year becomes 1995, 1700 rises to 1850, 9999 falls to 5000, and
// extra 300 keeps its low byte, 44. The line after "12 99" names an installed circuit, so only the
// end mark can keep it out.
TEST_F(Season, CalendarLinesAreClampedAndUnknownCircuitsSkipped) {
    calendar("13 40 1 7 OVAL\r\n"         // month and day clamped, no year
             "3 5 0 0 lakeview 1700\r\n"  // folder in any case, year raised
             "0 -2 5 300 OVAL 9999\r\n"   // laps choice 0 or 1, extra a byte
             "4 4 0 0 NOWHERE 1996\r\n"   // not installed: skipped
             "12 99\r\n"
             "5 5 0 0 OVAL 1997\r\n");    // after the end
    struct Want {
        int track, lapsChoice, year, month, day, extra;
    } want[] = {
        {1, 1, 1995, 12, 31, 7},
        {0, 0, 1850, 3, 5, 0},
        {1, 1, 5000, 1, 1, 300 & 0xFF},
    };
    const auto got = seasonCalendar();
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].track, want[i].track);
        EXPECT_EQ(got[i].lapsChoice, want[i].lapsChoice);
        EXPECT_EQ(got[i].year, want[i].year);
        EXPECT_EQ(got[i].month, want[i].month);
        EXPECT_EQ(got[i].day, want[i].day);
        EXPECT_EQ(got[i].extra, want[i].extra);
    }
    EXPECT_EQ(seasonCalendarLapsChoice(0), 1);
    EXPECT_EQ(seasonCalendarLapsChoice(-1), 0);
    // Three entries were kept, so index 3 is the first one outside the calendar.
    EXPECT_EQ(seasonCalendarLapsChoice(3), 0);
}

// The five lines beyond the limit are dropped without discarding the forty before them.
TEST_F(Season, CalendarKeepsFortyRaces) {
    std::string text;
    for (int i = 0; i < 45; ++i) text += "6 1 0 0 OVAL 1995\r\n";
    calendar(text);
    EXPECT_EQ(seasonCalendar().size(), size_t(kSeasonRaceMax));
}

TEST_F(Season, CalendarFileRoundTripsThroughItsWriter) {
    calendar("2 19 0 3 OVAL 1995\r\n4 2 1 0 LAKEVIEW 1996\r\n");
    // A copy, because the load below replaces the calendar that the span looks into.
    const std::vector<CalendarEntry> first(seasonCalendar().begin(), seasonCalendar().end());
    const std::string text = seasonCalendarText(first);
    // The input had no end line and stopped at the end of the text; the writer adds "12 99"
    // itself.
    EXPECT_EQ(text, "2 19 0 3 OVAL 1995\r\n4 2 1 0 LAKEVIEW 1996\r\n12 99\r\n");
    put("c/calendar", text);
    ASSERT_EQ(seasonLoadCalendar(), 0);
    ASSERT_EQ(seasonCalendar().size(), first.size());
    EXPECT_EQ(seasonCalendarText(seasonCalendar()), text);
    EXPECT_EQ(std::memcmp(seasonCalendar().data(), first.data(), sizeof(CalendarEntry) * first.size()), 0);
}

TEST_F(Season, MissingCalendarRaisesTheErrorFlag) {
    // Filled beforehand so that the empty calendar at the end shows the failed load clearing it.
    calendar("2 19 0 3 OVAL 1995\r\n");
    errClear();
    EXPECT_EQ(seasonLoadCalendar(), 1);
    EXPECT_EQ(errFlag, 1);
    EXPECT_TRUE(seasonCalendar().empty());
}

// Three races with only two run, so that one record remains as seasonBegin left it.
TEST_F(Season, SeasonAreaLiesAtItsOffsetsByteByByte) {
    calendar("2 19 0 3 OVAL 1995\r\n4 2 1 0 LAKEVIEW 1996\r\n6 9 0 0 OVAL 1996\r\n");
    newSeason(4);
    std::string b = seasonBytes();
    // The file ends right behind the last record: 11953 + 3 * 447 = 13294 bytes.
    ASSERT_EQ(b.size(), size_t(seasonRecordAt(3)));
    EXPECT_EQ(b.substr(0, size_t(kSeasonHeaderAt)), std::string(size_t(kSeasonHeaderAt), kFiller))
        << "module 0 is not touched";
    EXPECT_EQ(uint8_t(b[11943]), 3) << "races";
    EXPECT_EQ(uint8_t(b[11944]), 0) << "races run";
    EXPECT_EQ(le32(b, 11945), 5) << "field size: the opponents and the player";
    EXPECT_EQ(le32(b, 11949), 50) << "race length";
    // In an unrun record entry i holds car i. Race 2's entry 1, for example, lies at 11953 + 894 +
    // 47 + 10 = 12904.
    for (int n = 0; n < 3; ++n)
        for (int i = 0; i < kSeasonEntries; ++i)
            ASSERT_EQ(uint8_t(b[size_t(11953 + 447 * n + 47 + 10 * i)]), i) << "race " << n << " entry " << i;

    SeasonRaceRecord r = raceOf({{3, 2, 4}, {1, 1, 6}, {2, 3, 0, kReasonEngine}});
    // Four different bytes, so a swapped byte order cannot pass.
    r.winnerTime = 0x01020304;
    r.winnerAverageLap = kSeasonNoLap;
    r.lapLength = 5000000;
    r.margin = kSeasonNoMargin;
    r.cautions = 2;
    r.cautionLaps = 7;
    r.leadChanges = 0x0A0B0C0D;
    ASSERT_EQ(saveRace(r), 0);
    ASSERT_EQ(saveRace(raceOf({{2, 1, 10}})), 0);
    b = seasonBytes();
    ASSERT_EQ(b.size(), size_t(seasonRecordAt(3)));
    EXPECT_EQ(uint8_t(b[11944]), 2) << "races run";
    const size_t at = 11953; // race 0
    EXPECT_EQ(le32(b, at + 0), 1);
    EXPECT_STREQ(b.c_str() + at + 4, "NW 5mph  70F");
    EXPECT_EQ(le16(b, at + 20), 10);
    EXPECT_EQ(le32(b, at + 22), 0x01020304);
    EXPECT_EQ(le32(b, at + 26), 0x1000000);
    EXPECT_EQ(le32(b, at + 30), 5000000);
    EXPECT_EQ(le32(b, at + 34), -1);
    EXPECT_EQ(le16(b, at + 38), 2);
    EXPECT_EQ(le16(b, at + 40), 7);
    EXPECT_EQ(le32(b, at + 42), 0x0A0B0C0D);
    EXPECT_EQ(uint8_t(b[at + 46]), 6) << "most laps led";
    // Two 10-byte entries past the 47-byte record head, which is byte 12020 of the file.
    const size_t third = at + 47 + 2 * 10;
    EXPECT_EQ(uint8_t(b[third]), 2);
    EXPECT_EQ(uint8_t(b[third + 1]), 3);
    EXPECT_EQ(le16(b, third + 2), 10);
    EXPECT_EQ(le16(b, third + 4), 0);
    EXPECT_EQ(le16(b, third + 6), int16_t(kReasonEngine));
    EXPECT_EQ(uint8_t(b[11953 + 447 + 47]), 2) << "race 1's winner";
    EXPECT_EQ(uint8_t(b[11953 + 2 * 447 + 47 + 10]), 1) << "race 2 still empty";

    // Read back: the same record.
    ASSERT_EQ(seasonLoadRaceResult(kSeasonFile, 0), 0);
    const SeasonRaceRecord& back = seasonRaceResult();
    EXPECT_EQ(back.leadChanges, r.leadChanges);
    EXPECT_EQ(back.cautionLaps, 7);
    EXPECT_STREQ(back.weather, r.weather);
    EXPECT_EQ(back.entries[0].car, 3);
    EXPECT_EQ(back.entries[2].reasonOut, int16_t(kReasonEngine));
}

TEST_F(Season, PointsOfARace) {
    calendar("2 19 0 3 OVAL 1995\r\n4 2 1 0 LAKEVIEW 1996\r\n");
    // The largest field: size 40, hence 39 standings, with room for cars 9 and 11.
    newSeason(39);
    // Car 5 wins from pole leading most laps; car 7 ties on laps led behind
    // it; car 9 is disqualified from second, car 11 did not start.
    ASSERT_EQ(saveRace(raceOf({{5, 1, 30}, {9, 2, 0, kReasonDq}, {7, 4, 30}, {11, 0, 0, kReasonDns}, {2, 3, 0}})), 0);
    ASSERT_EQ(seasonLoadRaceResult(kSeasonFile, 0), 0);
    const SeasonRaceEntry* e = seasonRaceResult().entries;
    // 20 for the win, 1 for the pole and 1 for most laps led.
    EXPECT_EQ(e[0].points, 22) << "win, pole and most laps led";
    EXPECT_EQ(e[1].points, 0) << "DQ";
    // Excluded cars still occupy their places: car 7 stays third for 14 and car 2 fifth for 10,
    // with nobody moved up.
    EXPECT_EQ(e[2].points, 14) << "third; the bonus went to the car ahead";
    EXPECT_EQ(e[3].points, 0) << "DNS";
    EXPECT_EQ(e[4].points, 10);

    ASSERT_EQ(seasonLoadStandings(kSeasonFile), 0);
    EXPECT_FALSE(seasonDecided());
    const auto st = seasonStandings();
    ASSERT_EQ(st.size(), size_t(39));
    EXPECT_EQ(st[0].car, 5);
    EXPECT_EQ(st[0].points, 22);
    EXPECT_EQ(st[0].wins, 1);
    EXPECT_EQ(st[0].poles, 1);
    EXPECT_EQ(st[1].car, 7);
    EXPECT_EQ(st[2].car, 2);
    // Searched by car number because the order among cars level on points is not part of this
    // check.
    for (const SeasonStanding& x : st)
        if (x.car == 9 || x.car == 11) {
            EXPECT_EQ(x.points, 0) << int(x.car);
            EXPECT_EQ(x.top5 + x.top10 + x.poles + x.wins, 0) << int(x.car) << " counts nothing";
        }
    // Totalling the standings also writes the winner and pole car into the calendar entry.
    EXPECT_EQ(seasonCalendar()[0].winner, 5);
    EXPECT_EQ(seasonCalendar()[0].pole, 5);
}

TEST_F(Season, StandingsTotalEveryRaceAndDecideTheSeason) {
    calendar("2 19 0 3 OVAL 1995\r\n4 2 1 0 LAKEVIEW 1996\r\n");
    newSeason(2); // cars 1 and 2
    // The winner gets 20 for the place alone; second place gets 16 plus 1 for the pole and 1 for
    // most laps led, 18 in all. The next race swaps the roles, so both cars reach 38 with one win
    // and one pole.
    ASSERT_EQ(saveRace(raceOf({{1, 2, 0}, {2, 1, 5}})), 0); // 20 : 18
    ASSERT_EQ(saveRace(raceOf({{2, 2, 0}, {1, 1, 5}})), 0); // 18 : 20
    ASSERT_EQ(seasonLoadStandings(kSeasonFile), 0);
    EXPECT_TRUE(seasonDecided());
    const auto st = seasonStandings();
    ASSERT_EQ(st.size(), size_t(2));
    EXPECT_EQ(st[0].points, 38);
    EXPECT_EQ(st[1].points, 38);
    EXPECT_TRUE(seasonPlayerChampion()) << "equal points, wins and poles keep the title";
}

TEST_F(Season, ChampionTieBreak) {
    auto standing = [](uint8_t car, int32_t points, uint8_t wins, uint8_t poles) {
        // The fields in declaration order: points, car, wins, top5, top10, poles.
        return SeasonStanding{points, car, wins, 0, 0, poles};
    };
    struct Row {
        SeasonStanding other;
        bool champion;
        const char* why;
    } rows[] = {
        {standing(2, 99, 0, 0), true, "fewer points"},
        {standing(2, 101, 0, 0), false, "more points"},
        {standing(2, 100, 3, 0), false, "equal points, more wins"},
        {standing(2, 100, 1, 9), true, "equal points, fewer wins, more poles"},
        {standing(2, 100, 2, 3), false, "equal points and wins, more poles"},
        {standing(2, 100, 2, 2), true, "equal in everything"},
        {standing(0, 500, 9, 9), true, "the pace car's slot does not count"},
    };
    for (const Row& row : rows) {
        // The rival is compared with a player on 100 points, 2 wins and 2 poles. It stands first
        // in the table even where the player should win, so the verdict cannot come from the first
        // row alone.
        const SeasonStanding table[] = {row.other, standing(1, 100, 2, 2), standing(3, 10, 0, 0)};
        EXPECT_EQ(seasonPlayerChampionOf(table), row.champion) << row.why;
    }
    // Without a row for car 1 there is no title, even though nobody has scored.
    const SeasonStanding noPlayer[] = {standing(2, 0, 0, 0)};
    EXPECT_FALSE(seasonPlayerChampionOf(noPlayer));
}

TEST_F(Season, OutsideValuesOfAFileAreClampedOrSkipped) {
    calendar("2 19 0 3 OVAL 1995\r\n");
    newSeason(4);
    // Car 200 lies outside the field both before and after the header is forged, so its win must
    // count for nobody.
    ASSERT_EQ(saveRace(raceOf({{200, 2, 0}, {3, 1, 0}})), 0);
    // Forge the header: 200 races, 250 run, a field of 9999.
    std::string b = seasonBytes();
    b[11943] = char(200);
    b[11944] = char(250);
    const int32_t huge = 9999;
    // Copied in the host's byte order, which has to be little-endian to match the file.
    std::memcpy(&b[11945], &huge, 4);
    put("c/" + std::string(kSeasonFile), b);
    ASSERT_EQ(seasonLoadStandings(kSeasonFile), 0);
    EXPECT_EQ(seasonRaceCount(), 1) << "no more races than the calendar";
    EXPECT_EQ(seasonRacesDone(), 1);
    EXPECT_EQ(seasonHeader().fieldSize, kSeasonFieldMax);
    const auto st = seasonStandings();
    ASSERT_EQ(st.size(), size_t(kSeasonFieldMax - 1));
    EXPECT_EQ(st[0].car, 3);
    EXPECT_EQ(st[0].points, 16 + 1) << "second place and the pole; car 200 skipped";
    EXPECT_EQ(seasonCalendar()[0].winner, 0) << "no winner recorded for a car outside the field";

    // The bytes 00 80 80 80 read as 0x80808000, a negative number, which is raised to the minimum
    // of 2.
    b[11945] = char(0);
    b[11946] = b[11947] = b[11948] = char(0x80); // a negative field size
    put("c/" + std::string(kSeasonFile), b);
    ASSERT_EQ(seasonLoadStandings(kSeasonFile), 0);
    EXPECT_EQ(seasonHeader().fieldSize, kSeasonFieldMin);
}

TEST_F(Season, ShortFilesAndMissingFilesReportFailure) {
    calendar("2 19 0 3 OVAL 1995\r\n4 2 1 0 LAKEVIEW 1996\r\n");
    EXPECT_EQ(seasonLoadStandings("absent.cmp"), 1);
    EXPECT_EQ(errFlag, 0) << "the wrappers clear the flag and return the failure";
    newSeason(4);
    ASSERT_EQ(saveRace(raceOf({{1, 1, 1}})), 0);
    std::string b = seasonBytes();
    // The header is whole but only 100 of record 0's 447 bytes remain.
    put("c/" + std::string(kSeasonFile), b.substr(0, size_t(seasonRecordAt(0) + 100)));
    EXPECT_EQ(seasonLoadStandings(kSeasonFile), 1) << "race 0's record is cut";
    EXPECT_EQ(seasonLoadRaceResult(kSeasonFile, 0), 1);
    EXPECT_EQ(seasonLoadRaceResult(kSeasonFile, 5), 1) << "no such race";
    // Four of the ten header bytes: both counts and half of the field size.
    put("c/" + std::string(kSeasonFile), b.substr(0, size_t(kSeasonHeaderAt + 4)));
    EXPECT_EQ(seasonLoadStandings(kSeasonFile), 1) << "a cut header";
}

TEST_F(Season, ResultIsTakenOnlyAfterARaceOfTheSeason) {
    calendar("2 19 0 3 OVAL 1995\r\n");
    newSeason(4);
    const std::string before = seasonBytes();
    // With the count already valid, only the phase can cause the first refusal; below, the phase
    // is right and only the count of 0 can cause the second.
    seasonSetRacesDone(1);
    weekendState().phase = kPhaseRace;
    EXPECT_EQ(seasonTakeRaceResult(raceOf({{1, 1, 1}})), 1) << "the race is not over";
    weekendState().phase = kPhaseRaceOver;
    seasonSetRacesDone(0);
    EXPECT_EQ(seasonTakeRaceResult(raceOf({{1, 1, 1}})), 1) << "no race counted";
    errClear();
    seasonSetRacesDone(1);
    // Writes the season in memory out, which would reveal a refused result that had been stored
    // anyway. The comparison starts at the first record because the header's count of races run
    // has changed.
    ASSERT_EQ(writeArea(), 0);
    EXPECT_EQ(seasonBytes().substr(size_t(seasonRecordAt(0))), before.substr(size_t(seasonRecordAt(0))))
        << "no record changed";
}

// The area as a saved game's module 0 reads it: the season written comes
// back whole; an area that does not fit the calendar or is cut is refused
// and the season being played stays as it was.
TEST_F(Season, AreaReadBackIsTheSeasonAndDamagedAreasAreRefused) {
    calendar("2 19 0 3 OVAL 1995\r\n4 2 1 0 LAKEVIEW 1996\r\n");
    newSeason(4);
    ASSERT_EQ(saveRace(raceOf({{3, 1, 4}, {1, 2, 0}})), 0);
    const std::string good = seasonBytes();
    // Returns the reader's own 0 or 1, -1 when the file cannot be opened or positioned, and -2
    // when a successful read does not stop right behind the area, at 11953 + 2 * 447 = 12847. The
    // bare file name relies on writeArea having changed to the home folder.
    auto readArea = [](bool take) {
        const FileHandle h = fileOpen(kSeasonFile);
        if (h < 0) return -1;
        const int result = fileSeek(h, kSeasonHeaderAt, 0) == kSeasonHeaderAt ? seasonReadArea(h, take) : -1;
        const int32_t at = fileSeek(h, 0, 1);
        fileClose(h);
        errClear();
        return result == 0 && at != seasonRecordAt(2) ? -2 : result;
    };
    // Empties the season in memory, so the race and points seen after the read can only have come
    // from the file.
    seasonBegin(); // a season with nothing run
    ASSERT_EQ(readArea(false), 0);
    EXPECT_EQ(seasonRacesDone(), 0) << "a check takes nothing";
    ASSERT_EQ(readArea(true), 0);
    EXPECT_EQ(seasonRacesDone(), 1);
    ASSERT_EQ(seasonStandings().size(), size_t(4));
    EXPECT_EQ(seasonStandings()[0].car, 3);
    EXPECT_EQ(seasonStandings()[0].points, 22);
    EXPECT_EQ(seasonStandings()[1].points, 16);
    ASSERT_EQ(writeArea(), 0);
    EXPECT_EQ(seasonBytes(), good) << "written back unchanged";

    struct Damage {
        const char* what;
        size_t at;
        // Given an explicit length where it contains zero bytes, since a plain literal would stop
        // at the first of them.
        std::string bytes;
    } damages[] = {
        {"no races", 11943, std::string(1, '\0')},
        {"more races than the calendar", 11943, "\x03"},
        {"more run than races", 11944, "\x03"},
        {"a field of one", 11945, std::string("\x01\0\0\0", 4)},
        {"a field of 41", 11945, std::string("\x29\0\0\0", 4)},
        {"a negative field", 11945, "\xff\xff\xff\xff"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Starts from the good bytes again so that one damage does not carry over into the next
        // row.
        std::string b = good;
        b.replace(d.at, d.bytes.size(), d.bytes);
        put("c/" + std::string(kSeasonFile), b);
        EXPECT_EQ(readArea(true), 1);
        EXPECT_EQ(seasonRacesDone(), 1);
        EXPECT_EQ(seasonStandings()[0].points, 22);
    }
    // The missing byte belongs to race 1, which has not been run: the reader insists on the
    // records of unrun races too.
    put("c/" + std::string(kSeasonFile), good.substr(0, good.size() - 1));
    EXPECT_EQ(readArea(true), 1) << "the last record cut";
}

// The record of a finished race: the field's cars in race order with their
// places on the grid, the pace car and a car outside the season's field
// left out, and the places nobody took filled as non-starters.
TEST_F(Season, RecordOfARaceFollowsTheClassification) {
    calendar("2 19 0 3 OVAL 1995\r\n");
    newSeason(4); // cars 1..4
    // Slots 0 to 5: the pace car, the season's cars 1 to 4, and car 5, which races without
    // belonging to the season.
    carSessionSetup().carCount = 6;
    raceResetAllCars();
    carSessionSetup().sessionType = kSessionRace;
    session().raceLaps = 20;
    session().leadChanges = 3;
    session().cautionCount = 2;
    struct Car {
        int slot;
        int32_t lapsToGo, lapsLed;
        uint32_t reason;
    } order[] = {{3, 0, 7, kReasonRunning}, {0, 0, 0, kReasonRunning}, {1, 1, 2, kReasonRunning},
                 {5, 0, 11, kReasonRunning}, {2, 15, 1, kReasonDq}};
    CarRecord* previous = nullptr;
    // Links the race order by hand, leader first. Car 4 is left out on purpose, so it has to
    // appear as a non-starter.
    for (const Car& c : order) {
        CarRecord* car = raceCar(c.slot);
        car->lapsToGo = c.lapsToGo;
        car->lapsLed = c.lapsLed;
        car->reasonOut = c.reason;
        car->lineTime = 600000;
        if (previous) previous->raceNext = car;
        else raceRoots().leader = car;
        previous = car;
    }
    previous->raceNext = nullptr;
    // Car 5 keeps its third place on the grid although it is dropped from the record, so car 2
    // starts fourth, not third. Car 4 is absent and gets 0.
    const int32_t grid[] = {1, 3, 5, 2};
    const SeasonRaceRecord r = seasonRecordOfRace(grid);
    // Laps are the race's 20 less those still to go: 1 to go gives 19, and 15 to go gives 5.
    struct Want {
        int car, start, laps, led;
        uint32_t reason;
    } want[] = {{3, 2, 20, 7, kReasonRunning}, {1, 1, 19, 2, kReasonRunning}, {2, 4, 5, 1, kReasonDq},
                {4, 0, 0, 0, kReasonDns}};
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.entries[i].car, want[i].car);
        EXPECT_EQ(r.entries[i].startPosition, want[i].start);
        EXPECT_EQ(r.entries[i].laps, want[i].laps);
        EXPECT_EQ(r.entries[i].lapsLed, want[i].led);
        EXPECT_EQ(r.entries[i].reasonOut, int16_t(want[i].reason));
    }
    EXPECT_EQ(r.entries[4].car, 0) << "only the season's cars";
    EXPECT_EQ(r.mostLapsLed, 7) << "car 5 is not in the season";
    EXPECT_EQ(r.raceLaps, 20);
    EXPECT_EQ(r.winnerTime, 600000);
    // The winner's 600000 ms over 20 laps.
    EXPECT_EQ(r.winnerAverageLap, 30000);
    EXPECT_EQ(r.leadChanges, 3);
    EXPECT_EQ(r.cautions, 0) << "the yellow flags are off by default";
    setOption(0, OPT_YELLOW_FLAGS, 1);
    EXPECT_EQ(seasonRecordOfRace(grid).cautions, 2);
    EXPECT_EQ(r.weather[kSeasonWeatherBytes - 1], '\0');
    // The fixture's TearDown does not clear the cars or the session, so this test does it.
    carResetModule();
    sessionReset();
}

// A full disk: the file-size limit refuses bytes past it.
TEST_F(Season, FailedRecordWriteKeepsTheHeaderAndIsReported) {
    calendar("2 19 0 3 OVAL 1995\r\n4 2 1 0 LAKEVIEW 1996\r\n");
    newSeason(4);
    ASSERT_EQ(saveRace(raceOf({{1, 1, 1}})), 0);
    const std::string before = seasonBytes();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The signal's default action would end the test process; when it is ignored, the write past
    // the limit just fails.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Byte 12420, 20 bytes into race 1's record. The header lies well below the limit and could
    // still be written, so its unchanged count shows that the records go first and a failure stops
    // the rest.
    limit.rlim_cur = rlim_t(seasonRecordAt(1) + 20);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int result = saveRace(raceOf({{2, 1, 1}}));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the handler are restored before any check, so a failing one cannot leave them
    // in force for later tests.
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(uint8_t(seasonBytes()[11944]), 1) << "the header still counts one race";
    // The count in memory was raised to 2 before the failed save; reading the standings brings it
    // back to the file's 1.
    ASSERT_EQ(seasonLoadStandings(kSeasonFile), 0);
    EXPECT_EQ(seasonRacesDone(), 1);
}

} // namespace
