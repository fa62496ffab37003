/*
 * Checks the keyword text readers, the circuit information values, the scan of the TRACKS folder
 * and the track list exchanged with a peer. Text goes in from memory or from files in a temporary
 * home tree, and the results are read back through trackInfo() and the list functions. The list,
 * the information values and the line buffer are state shared by the whole program, so the
 * fixtures reset them before and after a test. The information tests feed whole texts through one
 * reader, while the catalogue tests need a scan before they look anything up.
 */
#include "sim/tracklist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/msgbox.h"
#include "sim/car.h"
#include "sim/racelink_testing.h"
#include "support/err.h"
#include "support/packing.h"
#include "support/hometree_testing.h"

namespace {

// The digits of a number are gathered across other characters until a blank or tab ends it, so
// "1.5" gives 15 and "a1b2" gives 12. The return value counts the numbers stored, up to the count
// asked for.
TEST(TrackText, ParseNumbers) {
    const struct {
        const char* text;
        int count;
        int read;
        int32_t first, second;
    } cases[] = {
        {"12 34", 2, 2, 12, 34},
        {"1.5", 1, 1, 15, 0}, // a point between digits is skipped
        {"a1b2", 1, 1, 12, 0},
        {"1-2", 1, 1, -12, 0}, // a '-' anywhere makes it negative
        {"-0", 1, 1, 0, 0},
        {" \t 7\t\t8 ", 2, 2, 7, 8},
        {"5 6 7", 2, 2, 5, 6}, // no more than asked for
        {"", 2, 0, 0, 0},
        {"99999999999", 1, 1, static_cast<int32_t>(99999999999LL & 0xFFFFFFFF),
         0}, // wraps, no overflow
    };
    for (const auto& c : cases) {
        // Zeroed first, so an entry the parser did not write still compares equal to the 0 in the
        // table.
        int32_t out[2] = {};
        EXPECT_EQ(parseNumbers(c.text, c.count, out), c.read) << c.text;
        EXPECT_EQ(out[0], c.first) << c.text;
        EXPECT_EQ(out[1], c.second) << c.text;
    }
}

// The count and the stored text differ by the carriage return: "ONE 1" with its CR counts 6 but is
// stored as five characters. That difference lets a CR LF blank line return 1 and keep a reading
// loop going, while a bare line feed returns 0 and ends it.
TEST(TrackText, LinesEndAtLineFeedsAndTheLimit) {
    const std::string text = "ONE 1\r\nTWO\n\r\nlast" + std::string("\n") + "\nnever";
    TrackTextCursor c{reinterpret_cast<const uint8_t*>(text.data()),
                      reinterpret_cast<const uint8_t*>(text.data()) + text.size()};
    EXPECT_EQ(trackReadLineFrom(&c), 6); // the CR counts
    EXPECT_STREQ(trackLineText(), "ONE 1");
    EXPECT_EQ(trackReadLineFrom(&c), 3);
    EXPECT_STREQ(trackLineText(), "TWO");
    EXPECT_EQ(trackReadLineFrom(&c), 1); // a CR LF blank line goes on
    EXPECT_STREQ(trackLineText(), "");
    EXPECT_EQ(trackReadLineFrom(&c), 4);
    EXPECT_EQ(trackReadLineFrom(&c), 0); // an LF-only blank line ends the reading

    // The line buffer holds 256 bytes including the NUL, so one call takes at most 255 characters.
    // The other 45 of the 300 come with the next call, which ends at the end of the data without a
    // line feed.
    const std::string longLine(300, 'x');
    TrackTextCursor l{reinterpret_cast<const uint8_t*>(longLine.data()),
                      reinterpret_cast<const uint8_t*>(longLine.data()) + longLine.size()};
    EXPECT_EQ(trackReadLineFrom(&l), 255);
    EXPECT_EQ(std::strlen(trackLineText()), 255u);
    EXPECT_EQ(trackReadLineFrom(&l), 45); // the rest is the next line
}

class TrackInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        carResetModule();
        trackListReset();
    }
    void TearDown() override {
        trackListReset();
        carResetModule();
    }
    static void read(const std::string& text) {
        trackReadInfoText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
};

// Ranges are applied one number at a time. In TWEAR, -1 becomes 0 and 40000 becomes 32767 before
// the scaling by 65536, and 32767 * 65536 = 2147418112 still fits an int32_t. The fourth number,
// 9, has no place in the three-value table.
TEST_F(TrackInfoTest, KeywordValues) {
    read("TTYPE 9\r\nQUAL  1 5\r\nTHEAT 40000 1 2 3 4 5 6 7\r\nTWEAR -1 5 40000 9\r\nLENGT 2752\r\n"
         "FNAME Lakeview Park Road Circuit With A Name Far Longer Than Fifty Characters\r\n"
         "CITYN Lakeview\r\nWIND  1 2 3 4 5\r\nWIND2 6 7 8 9\r\nTIRES 70000 2 3 4 5 6 7\r\nRELS  "
         "90\r\n"
         "PIT   1 2 3 4 5 6 7 8 9 10\r\nPIT2  1 2 3 4 5 6 7 8 9 10 11\r\nLAPS  10\r\n");
    const TrackInfoValues& t = trackInfo();
    EXPECT_EQ(t.trackType, 5) << "clamped to the six track types";
    EXPECT_EQ(t.qualifyKind, 1);
    EXPECT_EQ(t.qualifyAmount, 5);
    EXPECT_EQ(t.tyreHeat[0], 32767);
    EXPECT_EQ(t.tyreHeat[7], 7);
    EXPECT_EQ(t.tyreWear[0], 0);
    EXPECT_EQ(t.tyreWear[1], 5 * 65536);
    EXPECT_EQ(t.tyreWear[2], 32767 * 65536);
    EXPECT_STREQ(t.lengthText, "2.752 miles");
    // The name is cut to 50 characters, which with the NUL fills the 51-byte array exactly.
    EXPECT_EQ(std::strlen(t.fullName), 50u);
    EXPECT_STREQ(t.city, "Lakeview");
    EXPECT_EQ(t.wind[0][3], 4);
    EXPECT_EQ(t.wind[1][3], 9);
    EXPECT_EQ(t.windShared, 5) << "WIND2 had no fifth value";
    EXPECT_EQ(t.tyres[0].a, 65535);
    // Compounds take the TIRES numbers three at a time: 70000 2 3 make the first and 4 5 6 the
    // second, so its c is 6.
    EXPECT_EQ(t.tyres[1].c, 6);
    EXPECT_EQ(t.relativeStrength, 90);
    EXPECT_EQ(t.pit[0].value[0], 0) << "a PIT line with ten numbers changes nothing";
    EXPECT_EQ(t.pit[1].value[10], 11);
    EXPECT_EQ(t.hasSecondPit, 1);
    EXPECT_EQ(t.raceLaps[0], 10);
}

// The second text sets nothing but a name, so what it leaves behind shows which values are put
// back for each file and which survive from the file before. RELS goes from 50 back to 100 and
// GFLAG from 1 back to 6000000, while the length and the tyre heat stay.
TEST_F(TrackInfoTest, DefaultsComeBackForEachFileAndSomeValuesCarryOver) {
    read("RELS  50\r\nGFLAG 1\r\nLENGT 1500\r\nTHEAT 1 2 3 4 5 6 7 8\r\nPIT   1 2 3 4 5 6 7 8 9 10 "
         "11\r\nPIT2  "
         "1 2 3 4 5 6 7 8 9 10 11\r\n");
    read("TNAME Other\r\n");
    const TrackInfoValues& t = trackInfo();
    EXPECT_EQ(t.relativeStrength, 100);
    EXPECT_EQ(t.greenFlag, 6000000);
    EXPECT_EQ(t.referenceLap, 30000);
    EXPECT_EQ(t.cars[1], 32);
    EXPECT_EQ(t.pace[1], 1500000);
    EXPECT_EQ(t.qualifyAmount, 10);
    EXPECT_EQ(t.hasSecondPit, 0);
    EXPECT_EQ(t.lengthThou, 1500) << "kept";
    EXPECT_EQ(t.tyreHeat[7], 8) << "kept";
    for (int i = 0; i < 11; ++i) {
        // The first text gave the pit area the numbers 1 to 11, so a surviving value at index i
        // reads i + 1. The lane lateral (6), the lane edge (9) and index 10 survive; the other
        // eight return to 0.
        const bool kept = i == 6 || i == 9 || i == 10;
        EXPECT_EQ(t.pit[0].value[i], kept ? i + 1 : 0) << "pit value " << i + 1;
    }
}

// Values the race computes with are bounded as they are read, so no sum or
// product of them can overflow; what a race cannot do without is named.
TEST_F(TrackInfoTest, ExtremeValuesAreBoundedAndMissingKeysNamed) {
    // The limits depend on what a number means: laterals stay within 6000000 either way, distances
    // run from 0 to INT32_MAX / 2, and counts stop at 100000. Two distances at the limit add up to
    // 2147483646, which still fits an int32_t.
    read("TNAME X\r\nQUAL  1 2147483647\r\nRELS  -2147483648\r\nLAPS  2147483647 -5\r\n"
         "PACEA 2 2147483647 -2147483648 2147483647 0\r\n"
         "PIT   2147483647 -2147483648 2147483647 -1 5 6 -2147483648 2147483647 9 2147483647 11\r\n");
    const TrackInfoValues& t = trackInfo();
    const struct {
        int32_t value, bounded;
    } rows[] = {
        {t.qualifyAmount, 100000},          {t.relativeStrength, 0},          {t.raceLaps[0], 100000},
        {t.raceLaps[1], 0},                 {t.pace[1], INT32_MAX / 2},       {t.pace[2], -6000000},
        {t.pace[3], 6000000},               {t.pit[0].value[0], 6000000},     {t.pit[0].value[1], 0},
        {t.pit[0].value[2], INT32_MAX / 2}, {t.pit[0].value[3], 0},           {t.pit[0].value[6], -6000000},
        {t.pit[0].value[7], 100000},        {t.pit[0].value[9], 6000000},     {t.pit[0].value[10], 11},
    };
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].value, rows[i].bounded) << "row " << i;
    EXPECT_EQ(trackInfoMissingKey(), "");

    // Keys are looked for in the order TNAME, PACEA, PIT and the first absent one is named. A PIT
    // line with too few numbers still counts as present, although its values are not taken; a text
    // cut off inside the keyword does not.
    const struct {
        const char* text;
        const char* missing;
    } files[] = {
        {"", "TNAME"},
        {"TNAME X\r\nPIT   1 2 3 4 5 6 7 8 9 10 11\r\n", "PACEA"},
        {"TNAME X\r\nPACEA 2 1 2 3 4\r\nPIT   1 2 3\r\n", ""},
        {"TNAME X\r\nPACEA 2 1 2 3 4\r\nPI", "PIT"},
    };
    for (const auto& f : files) {
        read(f.text);
        EXPECT_EQ(trackInfoMissingKey(), f.missing) << f.text;
    }
}

// The empty line is a bare line feed, for which the line reader returns 0, so GFLAG is not reached
// and keeps its default of 6000000.
TEST_F(TrackInfoTest, UnixLineEndsAndABlankLineStopTheReading) {
    read("RELS  70\nBLAP  1234\n\nGFLAG 5\n");
    EXPECT_EQ(trackInfo().relativeStrength, 70);
    EXPECT_EQ(trackInfo().referenceLap, 1234);
    EXPECT_EQ(trackInfo().greenFlag, 6000000);
}

// The first argument of trackRaceLaps picks one of the two LAPS values and the second is a
// percentage: 200 laps at 50 percent give 100. A quarter of 10 laps falls below the minimum and
// becomes 3.
TEST_F(TrackInfoTest, RaceLapsAndFieldSize) {
    read("LAPS  10 200\r\nCARS  32 20\r\n");
    EXPECT_EQ(trackRaceLaps(0, 25), 3) << "never below 3";
    EXPECT_EQ(trackRaceLaps(1, 50), 100);
    TrackFieldRule& rule = trackFieldRule();
    rule.carSetCount = 40;
    rule.opponents = 39;
    EXPECT_EQ(trackFieldSize(), 21) << "CARS caps the field at its value + 1";
    rule.opponents = 0;
    EXPECT_EQ(trackFieldSize(), 2) << "the player and the pace car at least";
    // In a championship the season's field size takes the place of the opponents option, but the
    // limit from CARS still holds: 99 is cut to 20 + 1.
    rule.championship = 1;
    rule.seasonFieldSize = 99;
    EXPECT_EQ(trackFieldSize(), 21);
}

// Blanks, points, hyphens, slashes and digits belong to a name, and the semicolon ends it. The X
// joined to TNAME is not taken as a name.
TEST(TrackInfoName, NameStopsAtTheFirstOddCharacter) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"TNAME Lakeview\r\n", "Lakeview"},
        {"CITYN x\r\nTNAME St. Anne-Ville 2/3; the rest\r\n", "St. Anne-Ville 2/3"},
        {"TNAMEX\r\n", ""},
        {"RELS  1\r\n", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trackNameFromText(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text)),
                  c.name)
            << c.text;
    }
}

// ---- the catalogue ----

class TrackCatalogueTest : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        carResetModule();
        trackListReset();
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        trackListReset();
        carResetModule();
        HomeTree::TearDown();
    }
    // The information file must bear the name of its folder, since that is the file the scan reads
    // the circuit's name from.
    void circuit(const std::string& folder, const std::string& name) {
        put("c/TRACKS/" + folder + "/" + folder + ".txt", "TNAME " + name + "\r\nRELS  100\r\n");
    }
};

// Sorting goes by display name and ignores case: in plain byte order "Charlie" would come before
// "alpha". NINECHARS has nine characters against the limit of eight and is left out without
// failing the scan.
TEST_F(TrackCatalogueTest, ListsCircuitsSortedByNameAndSkipsLongFolders) {
    circuit("ZED", "alpha");
    circuit("ABC", "Charlie");
    circuit("MID", "bravo");
    circuit("NINECHARS", "Too long");
    ASSERT_EQ(trackScanDirs(), 0);
    ASSERT_EQ(trackCount(), 3);
    EXPECT_STREQ(trackDisplayName(0), "alpha");
    EXPECT_STREQ(trackDisplayName(1), "bravo");
    EXPECT_STREQ(trackDirName(2), "ABC");
    EXPECT_EQ(trackFindDir("mid"), 1);
    EXPECT_EQ(trackFindDir("NINECHARS"), -1);
    // The two searches report a miss differently: trackFindDir returns -1, trackFindUsable the
    // number of circuits, here 3.
    EXPECT_EQ(trackFindUsable("mid"), 3) << "case-sensitive";
    EXPECT_EQ(trackFindUsable("MID"), 1);
    trackSetCurrent(2);
    // trackReadInfo opens its path relative to the current folder, so the circuit's folder has to
    // be entered first.
    ASSERT_EQ(trackEnterCurrentDir(), 0);
    EXPECT_EQ(trackReadInfo("abc.TXT"), 0);
}

// The circuit beyond kTrackListMax raises the error, but the thirty already listed stay in the
// list.
TEST_F(TrackCatalogueTest, ThirtyFirstCircuitFailsTheScan) {
    for (int i = 0; i < 31; ++i)
        circuit("T" + std::to_string(100 + i), "Circuit " + std::to_string(i));
    EXPECT_EQ(trackScanDirs(), 1);
    EXPECT_EQ(errFlag, 1);
    EXPECT_EQ(trackCount(), 30);
}

// Each failure shows its text in the error box; a circuit whose name cannot
// be read is never offered.
TEST_F(TrackCatalogueTest, FailuresOfTheScan) {
    // The empty log is handled apart because back() on an empty vector is undefined.
    const auto lastBox = [] {
        return winMessageBoxLog().empty() ? std::string() : winMessageBoxLog().back().text;
    };
    winResetMessageBoxes();
    EXPECT_EQ(trackScanDirs(), 1) << "no TRACKS folder";
    EXPECT_EQ(lastBox(), "Couldn't change into TRACKS directory.");
    errClear();
    std::filesystem::create_directories(host("c/TRACKS"));
    EXPECT_EQ(trackScanDirs(), 1) << "no circuit";
    EXPECT_EQ(lastBox(), "Problem reading tracks.");
    errClear();
    // One circuit without a name fails the whole scan, even with a good circuit beside it.
    put("c/TRACKS/NONAME/NONAME.txt", "RELS  5\r\n");
    circuit("ZZZ", "Good");
    EXPECT_EQ(trackScanDirs(), 1) << "a circuit without TNAME";
    EXPECT_EQ(errFlag, 1);
    EXPECT_EQ(lastBox(), "Problem reading tracks.");
    EXPECT_EQ(trackIsUsable(trackFindDir("NONAME")), 0);
    EXPECT_EQ(trackFindUsable("NONAME"), trackCount());
    winResetMessageBoxes();
}

// The message body is a 32-bit count, thirty flag bytes and then, from byte 34, a folder name and
// a display name for each circuit, each ending in a NUL. AAA with First takes 10 bytes, BBB with
// Second 11 and CCC with Third 10. After AAA the body is 44 bytes long; BBB would bring it to 55,
// past the limit of 54, so it is skipped and CCC fills the body exactly.
TEST_F(TrackCatalogueTest, PeerListPackAndMerge) {
    circuit("AAA", "First");
    circuit("BBB", "Second");
    circuit("CCC", "Third");
    ASSERT_EQ(trackScanDirs(), 0);
    uint8_t body[128];
    // Room for the first and the third circuit only: the second is skipped.
    const int limit = 34 + 10 + 10;
    trackSetCurrent(0);
    const int length = trackListPack(body, limit);
    EXPECT_LE(length, limit);
    EXPECT_EQ(body[0], 2);
    EXPECT_EQ(body[4], kTrackPeerHasIt);
    EXPECT_STREQ(reinterpret_cast<const char*>(body + 34), "AAA");

    // The peer has AAA under another display name, and CCC as we do.
    uint8_t peer[64] = {2, 0, 0, 0, 2, 2};
    int at = 34;
    for (const char* s : {"aaa", "Another", "ccc", "third"}) {
        std::memcpy(peer + at, s, std::strlen(s) + 1);
        at += static_cast<int>(std::strlen(s) + 1);
    }
    // With a link up, being installed here is not enough: the peer must list the circuit under the
    // same folder and display name. Case is ignored, so "ccc" and "third" match CCC and Third.
    RecordingLink link(NetRole::Host);
    ASSERT_EQ(trackListMerge(peer, static_cast<size_t>(at)), 0);
    EXPECT_EQ(trackIsUsable(trackFindDir("AAA")), 0);
    EXPECT_EQ(trackIsUsable(trackFindDir("BBB")), 0);
    EXPECT_EQ(trackIsUsable(trackFindDir("CCC")), 1);

    // Forged bodies change nothing, though each is made from one that lists
    // AAA and BBB under our display names (which would make both usable).
    uint8_t other[64] = {2, 0, 0, 0, 2, 2};
    at = 34;
    for (const char* s : {"aaa", "First", "bbb", "Second"}) {
        std::memcpy(other + at, s, std::strlen(s) + 1);
        at += static_cast<int>(std::strlen(s) + 1);
    }
    const auto usable = [] {
        return std::vector<int>{trackIsUsable(trackFindDir("AAA")), trackIsUsable(trackFindDir("BBB")),
                                trackIsUsable(trackFindDir("CCC"))};
    };
    // The usable circuits before the forgeries, here CCC alone, are what each refused body must
    // leave in place.
    const std::vector<int> merged = usable();
    const struct {
        int32_t count;
        size_t size;
        const char* why;
    } forgeries[] = {
        {31, size_t(at), "count above 30"},
        {2, size_t(at - 1), "last name without its NUL"},
        {-1, sizeof other, "negative count"},
        {2, 10, "shorter than the flags"},
    };
    for (const auto& f : forgeries) {
        // Each round starts from a fresh copy of the good body, so only the count and the size
        // passed in can cause the refusal.
        uint8_t forged[64];
        std::memcpy(forged, other, sizeof forged);
        packPutI32(forged, f.count);
        EXPECT_EQ(trackListMerge(forged, f.size), 1) << f.why;
        EXPECT_EQ(usable(), merged) << f.why;
    }
    // CCC stays usable although this body does not list it: a merge adds to what an earlier one
    // marked.
    ASSERT_EQ(trackListMerge(other, size_t(at)), 0);
    EXPECT_EQ(usable(), (std::vector<int>{1, 1, 1})) << "the body the forgeries came from";
}

} // namespace
