/*
 * Checks the lap records at two levels: in memory, through text parsing, lap updates and the lap
 * length estimate, and on disc, through reading and saving records.txt in a temporary circuit
 * folder. The records are one program-wide object, so both fixtures clear them before and after
 * each test. The disc tests also depend on the current folder and on the error flag.
 */
#include "sim/records.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "sim/car.h"
#include "sim/track.h"
#include "sim/trackfixture_testing.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/hometree_testing.h"

namespace {

// Parsing clears the records first, so fields absent from the text end up as kNoRecord.
void readText(const std::string& text) {
    trackRecordsFromText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

class RecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        carResetModule();
        trackClearRecords();
        // Clearing the records leaves the player's name as it was, so it is emptied separately.
        trackSetRecordName(kRecordPlayer, "");
    }
    void TearDown() override {
        trackClearRecords();
        trackFreeGeometry();
        carResetModule();
    }
};

TEST_F(RecordsTest, TextRoundTripKeepsUnderscores) {
    const std::string text = "FASTN Hollis_Brand\r\nFASTT 62835\r\nQUALN Ade Moravec\r\nQUALT "
                             "63154\r\nRACEN A_B\r\nRACET 64000\r\n"
                             "FASTP 1\r\nQUALP 2\r\nRACEP 65000\r\nRACEL 1\r\nPLYRN Me\r\nRACEO "
                             "64500\r\nOPPN  Someone With A Very Long "
                             "Name\r\n";
    readText(text);
    const TrackRecords& r = trackRecords();
    EXPECT_STREQ(r.names[kRecordFastest], "Hollis_Brand") << "underscores stay underscores";
    EXPECT_STREQ(r.names[kRecordQualifying], "Ade Moravec");
    EXPECT_STREQ(r.names[kRecordOpponent], "Someone With A Very Long ") << "25 characters";
    EXPECT_EQ(r.fastTime, 62835);
    EXPECT_EQ(r.opponentTime, 64500);
    const std::string written = trackRecordsToText();
    EXPECT_NE(written.find("QUALN Ade_Moravec\r\n"), std::string::npos);
    // The first pass turns spaces into underscores; from then on reading and writing reproduce the
    // same text.
    readText(written);
    EXPECT_EQ(trackRecordsToText(), written);
}

TEST_F(RecordsTest, LapsImproveTheRecords) {
    EXPECT_EQ(trackPlayerLap(kNoTime, 1, "Me"), 0);
    EXPECT_EQ(trackRecordsToText(), "") << "no time changes nothing";
    // The first lap sets both the personal best and the lap record, and the lap record's result,
    // 2, overrides 1.
    EXPECT_EQ(trackPlayerLap(61000, 1, "Me"), 2);
    EXPECT_EQ(trackPlayerLap(62000, 1, "Me"), 0);
    // Lowered directly so that 60000 beats the personal best of 61000 but not the lap record.
    trackRecords().lapTime = 50000;
    EXPECT_EQ(trackPlayerLap(60000, 1, "Me"), 1) << "a personal best below the lap record";
    trackOpponentLap(kNoTime, "Nobody");
    trackOpponentLap(63000, "Quick");
    trackOpponentLap(64000, "Slow");
    EXPECT_EQ(trackRecordsToText(), "RACEN Me\r\nRACET 50000\r\nRACEP 60000\r\nRACEL 1\r\nPLYRN "
                                    "Me\r\nRACEO 63000\r\nOPPN  Quick\r\n");
}

TEST_F(RecordsTest, SessionUpdateTakesThePlayerThenEveryOtherCar) {
    carSessionSetup().carCount = 4;
    raceResetAllCars();
    raceCar(1)->bestLap = 70000;
    raceCar(2)->bestLap = 69000;
    raceCar(3)->bestLap = 68000;
    EXPECT_EQ(trackUpdateRecords([](int slot) { return slot == 1 ? "Player" : "Driver"; }), 2);
    // The player's 70000 stands although other cars were faster: their laps go only to the
    // opponent record.
    EXPECT_EQ(trackRecords().lapTime, 70000);
    EXPECT_EQ(trackRecords().opponentTime, 68000);
}

TEST_F(RecordsTest, LapTicksEstimate) {
    TrackGeometry g = fixture::oval();
    g.lapLength = 10000000;
    trackInstallGeometry(g);
    trackRecords().fastTime = 60000;
    // 60000 ms at 15 steps a second gives 900, above the lower bound of 10000000 / 134780 = 74.
    EXPECT_EQ(trackLapTicksEstimate(), 900);
    trackRecords().fastTime = kNoRecord;
    // Without a record the product falls below 74, so the length decides: 10000000 / 105480 = 94,
    // rounded down.
    EXPECT_EQ(trackLapTicksEstimate(), 94);
}

class RecordsFileTest : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        carResetModule();
        trackListReset();
        trackClearRecords();
        put("c/TRACKS/OVAL/OVAL.txt", "TNAME Oval\r\n");
        ASSERT_EQ(libInit(), 0);
        ASSERT_EQ(trackScanDirs(), 0);
        // Reading opens records.txt in the current folder without changing to the circuit's first,
        // whereas saving enters it itself.
        ASSERT_EQ(trackEnterCurrentDir(), 0);
    }
    void TearDown() override {
        trackClearRecords();
        trackListReset();
        HomeTree::TearDown();
    }
};

TEST_F(RecordsFileTest, MissingFileRaisesTheFlagAndWritingCreatesIt) {
    EXPECT_EQ(trackReadRecords(), 1);
    EXPECT_EQ(errFlag, 1);
    // The flag stays raised until cleared.
    errClear();
    trackPlayerLap(61000, 1, "Me");
    ASSERT_EQ(trackWriteRecords(), 0);
    // Only groups whose time is set are written, so the fastest, qualifying and opponent lines are
    // absent.
    EXPECT_EQ(get("c/TRACKS/OVAL/records.txt"),
              "RACEN Me\r\nRACET 61000\r\nRACEP 61000\r\nRACEL 1\r\nPLYRN Me\r\n");
    EXPECT_FALSE(std::filesystem::exists(host("c/TRACKS/OVAL/records.txt.tmp")));
    trackClearRecords();
    ASSERT_EQ(trackEnterCurrentDir(), 0);
    EXPECT_EQ(trackReadRecords(), 0);
    EXPECT_EQ(trackRecords().lapTime, 61000);
}

// A save that cannot be completed (a full disc: no byte can be written) is
// reported and keeps the old file; a user's file of the temporary's name
// stays as it was.
TEST_F(RecordsFileTest, FailedSaveKeepsTheOldRecords) {
    put("c/TRACKS/OVAL/records.txt", "FASTN Old\r\nFASTT 1\r\n");
    put("c/TRACKS/OVAL/records.txt.tmp", "mine");
    trackPlayerLap(61000, 1, "Me");
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    // Exceeding the size limit raises SIGXFSZ, which ends the process by default; ignored, it lets
    // the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = was;
    // Only the soft limit drops; the hard one stays, so the old value can be restored.
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    const int32_t written = trackWriteRecords();
    // Restored before the checks, because the limit applies to every file the process writes.
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(errFlag, 1);
    EXPECT_EQ(get("c/TRACKS/OVAL/records.txt"), "FASTN Old\r\nFASTT 1\r\n");
    EXPECT_EQ(get("c/TRACKS/OVAL/records.txt.tmp"), "mine");
    EXPECT_FALSE(std::filesystem::exists(host("c/TRACKS/OVAL/records.txt.tmp1")));
}

} // namespace
