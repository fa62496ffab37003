/*
 * Checks the standings table from the car records through to its stored bytes and display texts.
 * The fixture builds a small race in the global car, session, pit and table state. Its tests then
 * clear the table, run one or more fills and compare rows, header and row count. Because a fill
 * leaves the fields it does not own untouched, several tests depend on what an earlier clear or
 * fill left behind. The stored form and the texts are tested without the fixture.
 */
#include "sim/standtable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/win/strings.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/carchain_testing.h"
#include "sim/pits.h"
#include "sim/ringorder.h"
#include "sim/session.h"
#include "support/packing.h"

namespace {

// A race of 10 laps; race() links the cars of kField, in that order, as
// both the classification and the timing order, and they lead the position
// map in the same order.
class StandingsFill : public ::testing::Test {
  protected:
    void SetUp() override {
        carResetModule();
        sessionReset();
        pitReset();
        // ClearStandingsTable keeps the header, the pitting flags and the row count, so only this
        // full reset stops them from carrying over from an earlier test.
        standingsTableReset();
        winRegisterStringTable(resStringLookup);
        carSessionSetup().sessionType = kSessionRace;
        session().raceLaps = 10;
    }
    void TearDown() override {
        carResetModule();
        raceOrdersReset();
        pitReset();
        standingsTableReset();
    }
    struct Car {
        int slot;
        int32_t lapsToGo, distance, prevLine, line;
        uint32_t reasonOut;
        int32_t lapsLed, sessionTime;
    };
    // The cars of kField.
    void race() {
        // Binding to an array of exactly four makes a change in the length of kField fail to
        // compile, as the loop and the chain below are written for four cars.
        const Car (&cars)[4] = kField;
        carSessionSetup().carCount = 5;
        std::array<int32_t, kCarSlots> order{}, map{};
        for (size_t i = 0; i < 4; ++i) {
            const Car& c = cars[i];
            CarRecord* car = raceCar(c.slot);
            car->lapsToGo = c.lapsToGo;
            car->distance = c.distance;
            car->prevLineTime = c.prevLine;
            car->lineTime = c.line;
            car->reasonOut = c.reasonOut;
            car->lapsLed = c.lapsLed;
            car->sessionTime = c.sessionTime;
            order[i] = c.slot;
            map[size_t(c.slot)] = int32_t(i);
        }
        linkCarChains({cars[0].slot, cars[1].slot, cars[2].slot, cars[3].slot});
        raceSetOrders(order, map);
    }
    // Matches a cleared row only while its pitting flag is 0, since a clear keeps the flag.
    static StandingsRow emptyRow() {
        StandingsRow row;
        row.carIndex = kStandingsEmptyCar;
        row.timeBehind = kNoTime;
        return row;
    }
    // Leader on lap 6 of 10 (average lap 60 s), a car 2.5 s behind it, a
    // lapped car, a car out with an engine failure.
    static constexpr Car kField[] = {
        {3, 5, 900, 240000, 300000, kReasonRunning, 4, 61000},
        {7, 5, 500, 241000, 302500, kReasonRunning, 1, 60500},
        {1, 7, 400, 180000, 240000, kReasonRunning, 0, kNoTime},
        {9, 5, 100, 100000, 150000, kReasonEngine, 0, 62000},
    };
};

TEST_F(StandingsFill, RaceGapsAndDetailsGiveEveryRaceColumn) {
    race();
    // The request value is 5, yet the row must hold 1: the fill stores whether a stop was asked
    // for, not the value itself.
    pitSetRequest(7, 5);
    ClearStandingsTable();
    FillStandingsTable(RaceGaps);
    // Both fills walk the classification from the same leader, so row n is the same car in each
    // and their columns combine.
    FillStandingsTable(RaceDetails);
    ASSERT_EQ(standingsRowCount(), 4);
    const StandingsTable& t = standingsTable();
    EXPECT_EQ(t.leaderTime, 60000); // race time over laps done
    EXPECT_EQ(t.leaderLap, 6);

    struct Row {
        const char* what;
        uint8_t car, start;
        int16_t lapsBehind, lapsDone, lapsLed;
        int32_t timeBehind;
        uint8_t reasonOut;
        int32_t pitting;
    };
    // Car 7 crossed the line at 302500 against the leader's 300000, hence 2500. Car 1 has 7 laps
    // left against 5, so it is 2 laps down and gets no time. Car 9 has as many laps left as the
    // leader, but being out overrides that with -1.
    const Row rows[] = {
        {"leader", 3, 1, 0, 5, 4, 0, 0, 0},
        {"on the lead lap, pitting", 7, 2, 0, 5, 1, 2500, 0, 1},
        {"lapped: laps, no time", 1, 3, 2, 3, 0, kNoTime, 0, 0},
        {"out on the lead lap: -1 and no time", 9, 4, -1, 5, 0, kNoTime, kReasonEngine, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const StandingsRow& got = t.rows[i];
        EXPECT_EQ(got.carIndex, r.car) << r.what;
        EXPECT_EQ(got.startPosition, r.start) << r.what;
        EXPECT_EQ(got.lapsBehind, r.lapsBehind) << r.what;
        EXPECT_EQ(got.lapsDone, r.lapsDone) << r.what;
        EXPECT_EQ(got.lapsLed, r.lapsLed) << r.what;
        EXPECT_EQ(got.timeBehind, r.timeBehind) << r.what;
        EXPECT_EQ(got.reasonOut, r.reasonOut) << r.what;
        EXPECT_EQ(got.pitting, r.pitting) << r.what;
        EXPECT_EQ(got.sessionTime, 0) << r.what; // not a race column
    }
    for (size_t i = 4; i < kStandingsRows; ++i) EXPECT_EQ(t.rows[i], emptyRow()) << i;
}

TEST_F(StandingsFill, AClearKeepsThePittingFlagsForADetailsFill) {
    race();
    pitSetRequest(7, 1);
    ClearStandingsTable();
    FillStandingsTable(RaceGaps);
    // RaceDetails does not write the pitting flag, so the 1 from the earlier RaceGaps fill
    // outlives both the withdrawn request and the clear. The flag stays with the row, not the car,
    // until RaceGaps next writes that row.
    pitSetRequest(7, 0);
    ClearStandingsTable();
    FillStandingsTable(RaceDetails);
    EXPECT_EQ(standingsTable().rows[1].pitting, 1);
    EXPECT_EQ(standingsTable().rows[1].timeBehind, kNoTime); // cleared, not refilled
    EXPECT_EQ(standingsTable().leaderTime, 60000);           // the header is kept too
}

TEST_F(StandingsFill, SessionTimesFollowTheTimingOrder) {
    carSessionSetup().sessionType = kSessionTimedQual;
    race();
    ClearStandingsTable();
    FillStandingsTable(SessionTimes);
    ASSERT_EQ(standingsRowCount(), 4);
    // The times are deliberately not ascending: the fill copies the order of the chain and does
    // not sort.
    const int32_t want[] = {61000, 60500, kNoTime, 62000};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(standingsTable().rows[i].carIndex, kField[i].slot);
        EXPECT_EQ(standingsTable().rows[i].sessionTime, want[i]);
        EXPECT_EQ(standingsTable().rows[i].lapsBehind, 0);
    }
    // Only RaceGaps writes the header.
    EXPECT_EQ(standingsTable().leaderTime, 0);
}

TEST_F(StandingsFill, AnEmptyChainWritesNoRows) {
    race();
    ClearStandingsTable();
    FillStandingsTable(RaceGaps);
    // The snapshot holds filled rows. With no first car a fill sets the count to 0 but leaves
    // those rows and the header in place, so readers must go by the count to tell that they are
    // stale.
    const StandingsTable before = standingsTable();
    raceRoots().leader = raceRoots().timingHead = nullptr;
    for (StandingsKind kind : {SessionTimes, RaceGaps, RaceDetails}) {
        FillStandingsTable(kind);
        EXPECT_EQ(standingsRowCount(), 0) << kind;
        EXPECT_EQ(standingsTable(), before) << kind;
    }
}

TEST_F(StandingsFill, AChainOfMoreThanFortyCarsOrALoopGivesFortyRows) {
    carSessionSetup().sessionType = kSessionTimedQual;
    std::array<CarRecord, 45> cars{};
    for (size_t i = 0; i < cars.size(); ++i) {
        cars[i].index = int32_t(i % kCarSlots);
        cars[i].sessionTime = 60000 + int32_t(i);
        cars[i].timeNext = i + 1 < cars.size() ? &cars[i + 1] : nullptr;
    }
    // The root now points into a local array, so this chain may be walked only while the test body
    // runs.
    raceRoots().timingHead = &cars[0];
    FillStandingsTable(SessionTimes);
    EXPECT_EQ(standingsRowCount(), 40);
    EXPECT_EQ(standingsTable().rows[39].sessionTime, 60039);

    // The chain now repeats cars 0, 1, 2, so only the row limit ends the walk. Row 39 holds car 39
    // % 3 = 0, whose time is 60000.
    cars[2].timeNext = &cars[0]; // a damaged order that loops
    // Without the reset, the count of 40 could be left over from the first fill.
    standingsTableReset();
    FillStandingsTable(SessionTimes);
    EXPECT_EQ(standingsRowCount(), 40);
    EXPECT_EQ(standingsTable().rows[39].sessionTime, 60000);
}

TEST(StandingsStoredForm, FieldsSitAtTheirOffsetsAndReadBack) {
    StandingsTable t;
    t.leaderTime = 0x01020304;
    t.leaderLap = -2;
    // Nearly every field gets its own value, varied by row, so a swapped or skipped field shows up
    // at the offsets checked below.
    for (size_t i = 0; i < kStandingsRows; ++i) {
        StandingsRow& r = t.rows[i];
        r.carIndex = uint8_t(i);
        r.startPosition = uint8_t(i + 1);
        r.lapsBehind = int16_t(-1 - int(i));
        r.lapsDone = int16_t(100 + i);
        r.lapsLed = int16_t(200 + i);
        r.timeBehind = int32_t(0x11223344 + i);
        r.sessionTime = int32_t(0x55667788 + i);
        r.reserved = int16_t(0x0A0B);
        r.reasonOut = uint8_t(7);
        r.pitting = int32_t(i & 1);
    }
    uint8_t bytes[kStandingsTableBytes + 1];
    bytes[kStandingsTableBytes] = 0xEE;
    standingsTablePack(t, bytes);
    EXPECT_EQ(bytes[kStandingsTableBytes], 0xEE); // nothing past the 926 bytes

    EXPECT_EQ(packGetI32(bytes + 0), 0x01020304);
    EXPECT_EQ(packGetU16(bytes + 4), 0xFFFE);
    // The last row starts at byte 903 and its final field at 922, ending exactly at 926. An error
    // in the size of any earlier row would shift it.
    const uint8_t* last = bytes + 6 + 39 * 23; // the last row
    EXPECT_EQ(last[0], 39);
    EXPECT_EQ(last[1], 40);
    EXPECT_EQ(packGetU16(last + 2), uint16_t(-40));
    EXPECT_EQ(packGetU16(last + 4), 139);
    EXPECT_EQ(packGetU16(last + 6), 239);
    EXPECT_EQ(packGetI32(last + 8), 0x11223344 + 39);
    EXPECT_EQ(packGetI32(last + 12), 0x55667788 + 39);
    EXPECT_EQ(packGetU16(last + 16), 0x0A0B);
    EXPECT_EQ(last[18], 7);
    // The 32-bit flag sits at the odd offset 19, straight after the single byte at 18, because the
    // form has no padding.
    EXPECT_EQ(packGetI32(last + 19), 1);

    EXPECT_EQ(standingsTableUnpack(bytes), t);
}

TEST(StandingsTexts, TimesAndSpeedsUseTheStringTableFormats) {
    // The formatters load their patterns from the string table, so it must be registered first.
    winRegisterStringTable(resStringLookup);
    EXPECT_EQ(FormatLapTime(83456), "1:23.456");
    EXPECT_EQ(FormatLapTime(5007), "0:05.007");
    // Minutes are not carried into hours: 3723 s is 62 minutes and 3 seconds.
    EXPECT_EQ(FormatLapTime(3723004), "62:03.004");
    EXPECT_EQ(FormatSpeed(187654), "187.654");
    EXPECT_EQ(FormatSpeed(5), "0.005");
}

} // namespace
