/*
 * Pins the standings texts and the gap arithmetic to worked values. The text tests call pure
 * formatting functions, so they need no race state. The gap tests share a fixture that rebuilds a
 * two-car race in the global car and session records before each test. They then write lap counts,
 * distances and line crossings straight into those records and ask for the gaps and lap counts
 * that result.
 */
#include "sim/stand.h"

#include <gtest/gtest.h>

#include <array>

#include "sim/ringorder.h"
#include "sim/session.h"

namespace {

TEST(StandTexts, CarNumbersTimesGapsAndSpeeds) {
    // A car number shows at most its last two digits: 105 gives "05" with its zero kept, while 7
    // is not padded.
    EXPECT_EQ(standCarNumberText(7), "7");
    EXPECT_EQ(standCarNumberText(42), "42");
    EXPECT_EQ(standCarNumberText(105), "05");
    EXPECT_EQ(standCarNumberText(-1), "");

    struct Row {
        int32_t t;
        const char* time;
        const char* gap;
    };
    // A time keeps its milliseconds, but a gap rounds to tenths and must carry: 59999 ms becomes
    // 60.0 s and so "1:00.0", not "60.0". Negative values and 0x1000000 mean no time and give an
    // empty text.
    const Row rows[] = {
        {65250, "1:05.250", "1:05.3"}, {59999, "59.999", "1:00.0"}, {1234, "1.234", "1.2"},
        {0, "0.000", "0.0"},           {-1, "", ""},                {0x1000000, "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(standFormatTime("", r.t), r.time) << r.t;
        EXPECT_EQ(standFormatGap("", 0, "", r.t), r.gap) << r.t;
    }
    EXPECT_EQ(standFormatTime("T ", 65250), "T 1:05.250");
    // A positive lap count wins over the time, which is then dropped together with its prefix.
    // Only a count of 0 shows the time, and a negative count gives no text at all.
    EXPECT_EQ(standFormatGap("", 5, "", 1234), "5L");
    EXPECT_EQ(standFormatGap("-", 2, "+", 1234), "-2L");
    EXPECT_EQ(standFormatGap("", 0, "+", 1234), "+1.2");
    EXPECT_EQ(standFormatGap("", -1, "", 1234), "");
    // A prefix is text, never a format.
    EXPECT_EQ(standFormatGap("%s%d", 3, "", 0), "%s%d3L");
    EXPECT_EQ(standFormatGap("", 0, "%n", 1234), "%n1.2");
    EXPECT_EQ(standFormatSpeed("%d ", 150250), "%d 150.250");
    EXPECT_EQ(standFormatSpeed("", 999), "");

    // A mile in a minute is 60 mph; no time below a second; a mile in 15
    // hours is a fifteenth of a mph (t x 44 beyond 32 bits).
    EXPECT_EQ(standSpeedFromTime(60000, 31680000), 60000);
    EXPECT_EQ(standSpeedFromTime(999, 31680000), 0);
    EXPECT_EQ(standSpeedFromTime(kNoTime, 31680000), 0);
    // The exact value is 66.67 thousandths, so the expected 66 shows that the fraction is dropped.
    EXPECT_EQ(standSpeedFromTime(15 * 3600000, 31680000), 66);
}

TEST(StandTexts, NamesKeepTheirSuffixes) {
    struct Row {
        const char* name;
        const char* abbrev;
        const char* surname;
    };
    const Row rows[] = {
        {"Tomas Varga", "T Varga", "Varga"},
        {"Ann Marie Kell", "A M Kell", "Kell"},
        {"Dale Orrin Jr", "D Orrin Jr", "Orrin"},
        {"Piet Hale II", "P Hale II", "Hale"},
        {"Lone", "Lone", "Lone"},
        {"", "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(standAbbrevName(r.name), r.abbrev) << r.name;
        EXPECT_EQ(standSurname(r.name), r.surname) << r.name;
    }
}

// Two cars of a race of 10 laps: a leads in the position map.
class StandGaps : public ::testing::Test {
  protected:
    void SetUp() override {
        carResetModule();
        sessionReset();
        carSessionSetup().carCount = 3;
        carSessionSetup().sessionType = kSessionRace;
        session().raceLaps = 10;
        a = raceCar(1);
        b = raceCar(2);
        a->index = 1;
        b->index = 2;
        // The two arrays are inverses and must agree: order goes from place to car slot, map from
        // car slot to place.
        std::array<int32_t, kCarSlots> order{}, map{};
        order[0] = 1;
        order[1] = 2;
        map[1] = 0;
        map[2] = 1;
        raceSetOrders(order, map);
    }
    void TearDown() override {
        carResetModule();
        raceOrdersReset();
    }
    // Leaves reasonOut alone, so a test that puts a car out has to write that field for each row
    // itself.
    void set(CarRecord* car, int32_t lapsToGo, int32_t distance, int32_t prev, int32_t last, uint8_t finished = 0) {
        car->lapsToGo = lapsToGo;
        car->distance = distance;
        car->prevLineTime = prev;
        car->lineTime = last;
        car->finished = finished;
    }
    CarRecord* a = nullptr;
    CarRecord* b = nullptr;
};

TEST_F(StandGaps, TimeAndLapGapsFollowTheCrossings) {
    struct Row {
        const char* what;
        int32_t aLaps, aDist, aPrev, aLast;
        uint8_t aDone;
        int32_t bLaps, bDist, bPrev, bLast;
        uint8_t bDone;
        uint32_t bOut;
        int32_t time, laps;
    };
    // In "a crossed again" the cars have different laps left, but a has not yet passed b on the
    // track. No full lap lies between them, and b's last crossing is compared with a's previous
    // one: 122500 - 120000 = 2500. In "lapped" the latest crossings are subtracted as they stand,
    // giving a negative time. A gap of 599991 ms, 9 ms short of ten minutes, already counts as no
    // time.
    const Row rows[] = {
        {"same lap", 5, 900, 60000, 120000, 0, 5, 500, 61000, 122500, 0, 0, 2500, 0},
        {"a crossed again", 4, 100, 120000, 180000, 0, 5, 900, 61000, 122500, 0, 0, 2500, 0},
        {"lapped", 3, 500, 180000, 240000, 0, 5, 400, 61000, 122500, 0, 0, 122500 - 240000, 2},
        {"both finished", 0, 100, 540000, 600000, 1, 0, 50, 545000, 604000, 1, 0, 4000, 0},
        {"a finished, b on its last lap", 0, 100, 540000, 600000, 1, 1, 800, 480000, 541000, 0, 0, 1000, 0},
        {"b out", 5, 900, 60000, 120000, 0, 5, 500, 61000, 122500, 0, kReasonEngine, kNoTime, 0},
        {"ten minutes behind", 5, 900, 60000, 120000, 0, 5, 500, 61000, 120000 + 599991, 0, 0, kNoTime, 0},
        {"no lap yet", 10, 900, kNoCrossing, kNoCrossing, 0, 10, 500, kNoCrossing, kNoCrossing, 0, 0, kNoTime, 0},
    };
    for (const Row& r : rows) {
        set(a, r.aLaps, r.aDist, r.aPrev, r.aLast, r.aDone);
        set(b, r.bLaps, r.bDist, r.bPrev, r.bLast, r.bDone);
        b->reasonOut = r.bOut;
        EXPECT_EQ(standTimeGap(a, b), r.time) << r.what;
        EXPECT_EQ(standLapGap(a, b), r.laps) << r.what;
        // A car is level with itself even in the row where it has no crossing to compare.
        EXPECT_EQ(standTimeGap(a, a), 0) << r.what;
    }
}

TEST_F(StandGaps, LapsDoneByTheSessionType) {
    a->lapsToGo = 7;
    EXPECT_EQ(standLapsDone(a), 3);
    EXPECT_EQ(standCurrentLap(a), 4);
    // With no laps left, laps done plus one would be 11, so the current lap is held at the race
    // length of 10.
    a->lapsToGo = 0;
    EXPECT_EQ(standCurrentLap(a), 10);
    carSessionSetup().sessionType = kSessionPractice;
    // Practice has no lap total, so lapsToGo runs below zero and its negation, 3, is the number of
    // laps done.
    a->lapsToGo = -3;
    EXPECT_EQ(standLapsDone(a), 3);
    EXPECT_EQ(standCurrentLap(a), 4);
    EXPECT_EQ(standLapsToGo(a), -1);
    carSessionSetup().sessionType = kSessionAverageQual;
    session().qualLaps = 3;
    a->lapsToGo = 1;
    EXPECT_EQ(standLapsDone(a), 2);
}

} // namespace
