/*
 * Checks the roster through its public functions, from the text of a drivers file to the values
 * the accessors give back. The roster is one state shared by the whole program, so the fixtures
 * reset it before and after each test, and several table loops reset it again between rows. One
 * fixture adds a set of four cars for the swaps of numbers and car objects. Another adds a home
 * folder tree, so that loading and writing go through files on disk.
 */
#include "sim/roster.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/car.h"
#include "sim/options.h"
#include "sim/racelink_testing.h"
#include "support/hometree_testing.h"

namespace {

void readText(const std::string& text) {
    rosterReadDriversText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The counts stand before their lists, so the full lists are taken: three chassis, two engines and
// two tyres, which puts the highest valid indices at 2, 1 and 1.
const std::string kHeader = "VERSN 1\r\nNUMDR 2\r\nNUMCH 3\r\nNUMEN 2\r\nCHASS Arvel Brenn Cotta\r\n"
                            "ENGIN Dusk Embar\r\nNUMT  2\r\nTIRES Fenn Gaud\r\n";

// numbers must hold twelve values, four for the car and eight for the abilities; with fewer, the
// name would be read as a number and the texts would shift. The underscores come back as spaces.
std::string dinfo(const std::string& numbers) {
    return "DINFO " + numbers + " Ana_Vell Vell Port_Kell Marrow MRW Blue_Rock\r\n";
}

class RosterTest : public ::testing::Test {
  protected:
    void SetUp() override { rosterReset(); }
    void TearDown() override { rosterReset(); }
};

TEST_F(RosterTest, DinfoFieldsAreClampedAsTheTableSays) {
    struct Case {
        const char* numbers;
        int32_t carNumber;
        const char* numberText;
        int32_t chassis, engine, tyre;
        RosterAbility first;
    };
    // Car number 150 is cut to 109 and shown as 109 - 100, "09". Maker index 9 falls to the last
    // maker of kHeader, and the range 800 200 first becomes 800 800, then 799 800.
    const Case cases[] = {
        {"150 0 0 0 0 0", 109, "09", 0, 0, 0, {1, 2}},
        {"-5 -1 -1 -1 500 500", 0, "0", 0, 0, 0, {499, 500}},
        {"100 9 9 9 800 200", 100, "00", 2, 1, 1, {799, 800}},
        {"42 1 1 1 1200 1500", 42, "42", 1, 1, 1, {998, 999}},
    };
    for (const Case& c : cases) {
        rosterReset();
        readText(kHeader + dinfo(std::string(c.numbers) + " 10 20 30 40 50 60"));
        SCOPED_TRACE(c.numbers);
        EXPECT_EQ(rosterEntriesRead(), 1);
        EXPECT_EQ(rosterCarNumber(0), c.carNumber);
        EXPECT_EQ(rosterCarNumberText(0), c.numberText);
        EXPECT_EQ(rosterChassisIndex(0), c.chassis);
        EXPECT_EQ(rosterEngineIndex(0), c.engine);
        EXPECT_EQ(rosterTireIndex(0), c.tyre);
        EXPECT_EQ(rosterAbility(0, 0).low, c.first.low);
        EXPECT_EQ(rosterAbility(0, 0).high, c.first.high);
        EXPECT_EQ(rosterDriverName(0), "Ana Vell");
        EXPECT_EQ(rosterTeam(0), "Blue Rock");
    }
}

TEST_F(RosterTest, SpreadOfRangeTwoAndTheFortySlotLimit) {
    std::string text = kHeader;
    // Five lines more than there are slots. Line i has the second range 300 + i to 400 + i, so the
    // last one taken, i = 39, sets the high spread to 439; counting the dropped lines would give
    // 444.
    for (int i = 0; i < 45; ++i)
        text += dinfo(std::to_string(i) + " 0 0 0 400 450 " + std::to_string(300 + i) + " " +
                      std::to_string(400 + i) + " 400 450 400 450");
    readText(text);
    EXPECT_EQ(rosterEntriesRead(), kRosterSlots);
    EXPECT_EQ(rosterEntryCount(), kRosterSlots);
    EXPECT_EQ(rosterCarNumber(39), 39);
    EXPECT_EQ(rosterAbilitySpreadLow(), 300);
    EXPECT_EQ(rosterAbilitySpreadHigh(), 439);

    // The next file starts the counter and the spread again; later slots keep their values.
    readText(kHeader + dinfo("7 0 0 0 1 2 500 600 1 2 1 2"));
    EXPECT_EQ(rosterEntriesRead(), 1);
    EXPECT_EQ(rosterAbilitySpreadLow(), 500);
    EXPECT_EQ(rosterAbilitySpreadHigh(), 600);
    EXPECT_EQ(rosterCarNumber(0), 7);
    EXPECT_EQ(rosterCarNumber(1), 1);
}

TEST_F(RosterTest, MakerCountsStayWithinTheNamesRead) {
    struct Case {
        const char* text;
        int32_t count;
        const char* last;
    };
    // After the first row come three names taken out of four, a count of 4 lowered to the two
    // names given, 0 raised to 1, 15 cut to 10 so that the tenth name j is last, and no list at
    // all, which leaves the single maker unnamed.
    const Case cases[] = {
        // A list before its count takes one name; the later count cannot pass it.
        {"CHASS Arvel Brenn Cotta Dov\r\nNUMCH 3\r\n", 1, "Arvel"},
        {"NUMCH 3\r\nCHASS Arvel Brenn Cotta Dov\r\n", 3, "Cotta"},
        {"NUMCH 4\r\nCHASS Arvel Brenn\r\n", 2, "Brenn"},
        {"NUMCH 0\r\nCHASS Arvel Brenn\r\n", 1, "Arvel"},
        {"NUMCH 15\r\nCHASS a b c d e f g h i j k l\r\n", 10, "j"},
        {"NUMCH -3\r\n", 1, ""},
    };
    for (const Case& c : cases) {
        rosterReset();
        readText(std::string(c.text) + "DINFO 5 9 0 0 1 2 1 2 1 2 1 2 A B C D E F\r\n");
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rosterChassisCount(), c.count);
        EXPECT_EQ(rosterMakerName(kMakerChassis, c.count - 1), c.last);
        EXPECT_EQ(rosterChassisIndex(0), c.count - 1);
    }
}

TEST_F(RosterTest, ALoweredCountTakesTheIndicesReadBeforeItDown) {
    // Index 2 is valid when the DINFO line is read, with three chassis. The later NUMCH 1 then has
    // to go back over the stored drivers and turn it into 0.
    readText("NUMCH 3\r\nCHASS a b c\r\nDINFO 5 2 0 0 1 2 1 2 1 2 1 2 A B C D E F\r\n"
             "NUMCH 1\r\n");
    EXPECT_EQ(rosterChassisCount(), 1);
    EXPECT_EQ(rosterChassisIndex(0), 0);
}

TEST_F(RosterTest, LinesTheReaderIgnores) {
    // In turn: an unknown keyword, a keyword without a value, a lower-case keyword, and one that
    // differs from "NUMT " in the fifth character. The second NUMDR shows that the reader goes on
    // after them.
    readText("XXXXX 3\r\nNUMDR\r\nversn 4\r\nNUMTS 3\r\nNUMDR 12\r\n"
             "DINFO 3 0 0 0 1 2 1 2 1 2 1 2 Short\r\n");
    EXPECT_EQ(rosterVersion(), 0);
    EXPECT_EQ(rosterDriverCount(), 12);
    EXPECT_EQ(rosterTireCount(), 1);
    // Missing fields are empty texts.
    EXPECT_EQ(rosterDriverName(0), "Short");
    EXPECT_EQ(rosterNickname(0), "");
    EXPECT_EQ(rosterTeam(0), "");
}

TEST_F(RosterTest, TextSettersAreBounded) {
    const std::string longText(80, 'x');
    rosterSetDriverName(3, longText.c_str());
    rosterSetNickname(3, longText.c_str());
    rosterSetHometown(3, longText.c_str());
    rosterSetTeam(3, longText.c_str());
    EXPECT_EQ(rosterDriverName(3).size(), kRosterNameMax);
    EXPECT_EQ(rosterNickname(3).size(), kRosterNicknameMax);
    EXPECT_EQ(rosterHometown(3).size(), kRosterHometownMax);
    EXPECT_EQ(rosterTeam(3).size(), kRosterTeamMax);
    rosterSetDriverName(3, nullptr);
    EXPECT_EQ(rosterDriverName(3), "");
}

// A set of four cars numbered 10, 11, 12, 13 in slots 0-3, driven by A-D.
class RosterCarsTest : public RosterTest {
  protected:
    void SetUp() override {
        RosterTest::SetUp();
        carResetModule();
        for (int n = 0; n < 4; ++n) {
            RosterDriver d;
            d.carNumber = 10 + n;
            d.name = std::string(1, char('A' + n));
            d.nickname = d.name + d.name;
            rosterSetDriver(n, d);
        }
        // Puts item n in slot n, the starting order that the swap tests compare with. The models
        // of the session's cars are not set by it and stay at -1 after carResetModule.
        rosterSetCarSetCount(4);
    }
    void TearDown() override {
        carResetModule();
        RosterTest::TearDown();
    }
};

TEST_F(RosterCarsTest, ClaimingANumberSwapsObjectAndNumberButNotTheName) {
    struct Row {
        int slot;
        int32_t number;
        int result;
        int32_t items[4];   // the item each slot is drawn with afterwards
        int32_t numbers[4]; // and its car number
        bool swapped;       // the session's cars took their new objects
        const char* why;
    };
    const Row rows[] = {
        {1, 11, 1, {0, 1, 2, 3}, {10, 11, 12, 13}, false, "the slot has it already"},
        {1, 13, 1, {0, 3, 2, 1}, {10, 13, 12, 11}, true, "swapped with slot 3"},
        {0, 10, 1, {0, 1, 2, 3}, {10, 11, 12, 13}, false, "the pace car's own number"},
        {2, 99, 0, {0, 1, 2, 3}, {10, 11, 12, 13}, false, "no slot has it"},
        {4, 12, 0, {0, 1, 2, 3}, {10, 11, 12, 13}, false, "a slot beyond the set's cars"},
        {-1, 12, 0, {0, 1, 2, 3}, {10, 11, 12, 13}, false, "no slot at all"},
    };
    for (const Row& r : rows) {
        // Run again for each row, so a swap in one row does not carry over into the next.
        SetUp();
        EXPECT_EQ(rosterClaimCarNumber(r.slot, r.number), r.result) << r.why;
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(rosterCarItem(n), r.items[n]) << r.why << " slot " << n;
            EXPECT_EQ(rosterCarNumber(n), r.numbers[n]) << r.why << " slot " << n;
            // A model of -1 shows that the cars were not bound at all. A claim that swaps binds
            // the whole set, so the two slots that did not move get their own items as well.
            EXPECT_EQ(raceCar(n)->model, r.swapped ? r.items[n] : -1) << r.why << " slot " << n;
            EXPECT_EQ(rosterDriverName(n), std::string(1, char('A' + n))) << r.why;
        }
    }
}

TEST_F(RosterCarsTest, TheSnapshotPutsBackNamesNumbersAndObjects) {
    EXPECT_EQ(rosterRestoreSnapshot(), 0) << "none held";
    ASSERT_EQ(rosterSaveSnapshot(), 1);
    // A two-player session: the peer's names and a claimed number.
    rosterSetDriverName(2, "Peer");
    rosterSetNickname(2, "P");
    rosterSetHometown(2, "Far");
    // Number 10 belongs to slot 0, so the claim moves item 0 to slot 2 and leaves slot 0 with
    // number 12 and item 2.
    ASSERT_EQ(rosterClaimCarNumber(2, 10), 1);
    ASSERT_EQ(rosterCarItem(2), 0);

    EXPECT_EQ(rosterRestoreSnapshot(), 1);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(rosterDriverName(n), std::string(1, char('A' + n)));
        EXPECT_EQ(rosterCarNumber(n), 10 + n);
        EXPECT_EQ(rosterCarItem(n), n);
        EXPECT_EQ(raceCar(n)->model, n) << "the session's cars follow";
    }
    EXPECT_EQ(rosterNickname(2), "CC");
    EXPECT_EQ(rosterHometown(2), "Far") << "the snapshot holds names and nicknames only";
    EXPECT_EQ(rosterRestoreSnapshot(), 0) << "the snapshot was dropped";
}

TEST_F(RosterCarsTest, ThePlayersSlotIsTheSponsorsOnlyForAJoiner) {
    struct Row {
        NetRole role;
        int32_t peer;
        int player;
    };
    // A peer slot counts only within 1..39 and only for a joiner: 0 and 40 lie just outside that
    // range and give the fallback slot 1.
    const Row rows[] = {{NetRole::Single, 5, 1}, {NetRole::Host, 5, 1}, {NetRole::Joiner, 5, 5},
                        {NetRole::Joiner, 0, 1}, {NetRole::Joiner, 40, 1}};
    for (const Row& r : rows) {
        RecordingLink link(r.role);
        link.peerSlot = r.peer;
        rosterAssignPlayerSlot();
        EXPECT_EQ(carSessionSetup().playerSlot, r.player) << int(r.role) << " " << r.peer;
        EXPECT_EQ(raceRole(r.player), kRolePlayer);
    }
}

TEST_F(RosterTest, WrittenRosterReadsBackWithEmptyTextsAndManyMakers) {
    const std::string chassis[] = {"Arvel", "Brenn Works", "Cotta", "Dov", "Esk"};
    const std::string engines[] = {"Dusk", "Embar"};
    const std::string tyres[] = {"Fenn", "Gaud", "Hollin", "Ivo"};
    // The makers are set before the drivers because rosterSetDriver clamps by the counts of that
    // moment: with the single maker left by the reset, chassis 4 would be stored as 0.
    rosterSetMakers(kMakerChassis, chassis, 5);
    rosterSetMakers(kMakerEngine, engines, 2);
    rosterSetMakers(kMakerTyre, tyres, 4);
    rosterSetDriverCount(2);
    RosterDriver a;
    a.carNumber = 104;
    a.chassis = 4;
    a.engine = 1;
    a.tyre = 3;
    a.ability[1] = {420, 470};
    a.name = "Tess Orlan";
    a.nickname = "";
    a.hometown = "Low_Ford";
    a.country = "";
    a.countryCode = "";
    a.team = "Red Ash";
    RosterDriver b;
    b.carNumber = 9;
    b.name = "Bo";
    b.team = "T";
    rosterSetDriver(0, a);
    rosterSetDriver(1, b);

    const std::string written = rosterDriversText();
    // Three of the ranges were left at the default 499 500, and the empty nickname, country and
    // country code appear as lone underscores that keep the later fields in their places.
    EXPECT_NE(written.find("DINFO 104 4 1 3 499 500 420 470 499 500 499 500 Tess_Orlan _ "
                           "Low_Ford _ _ Red_Ash\r\n"),
              std::string::npos)
        << written;
    rosterReset();
    readText(written);
    EXPECT_EQ(rosterEntriesRead(), 2);
    EXPECT_EQ(rosterDriverCount(), 2);
    EXPECT_EQ(rosterChassisCount(), 5);
    EXPECT_EQ(rosterMakerName(kMakerChassis, 1), "Brenn Works");
    EXPECT_EQ(rosterTireCount(), 4);
    const RosterDriver back = rosterDriver(0);
    EXPECT_EQ(back.carNumber, 104);
    EXPECT_EQ(back.chassis, 4);
    EXPECT_EQ(back.tyre, 3);
    EXPECT_EQ(back.ability[1].low, 420);
    EXPECT_EQ(back.name, "Tess Orlan");
    EXPECT_EQ(back.nickname, "");
    EXPECT_EQ(back.hometown, "Low Ford"); // an underscore reads as a space
    EXPECT_EQ(back.country, "");
    EXPECT_EQ(back.team, "Red Ash");
    EXPECT_EQ(rosterDriverName(1), "Bo");
    // Writing again gives the same text, even though the hometown changed in between: its space is
    // written as '_' again.
    EXPECT_EQ(rosterDriversText(), written);
}

class RosterFolderTest : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        rosterReset();
        optReset();
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        rosterReset();
        optReset();
        HomeTree::TearDown();
    }
};

TEST_F(RosterFolderTest, Drivers2IsReadInsteadOfDrivers) {
    put("c/CARS/CARS95/DRIVERS.TXT", kHeader + dinfo("11 0 0 0 1 2 1 2 1 2 1 2"));
    ASSERT_EQ(rosterLoadDrivers(), 0);
    EXPECT_EQ(rosterCarNumber(0), 11);

    // This file has no maker lines, and DRIVERS.TXT is still in the folder; number 22 and a single
    // entry show that the edited copy alone was read.
    put("c/CARS/CARS95/DRIVERS2.TXT", "NUMDR 1\r\n" + dinfo("22 0 0 0 1 2 1 2 1 2 1 2"));
    ASSERT_EQ(rosterLoadDrivers(), 0);
    EXPECT_EQ(rosterCarNumber(0), 22);
    EXPECT_EQ(rosterEntriesRead(), 1);
}

TEST_F(RosterFolderTest, SessionCarsTakeTheirDriversAbilities) {
    put("c/CARS/CARS95/DRIVERS.TXT", kHeader + dinfo("11 0 0 0 300 340 410 420 1 2 1 2"));
    // A leftover range in a slot that the file does not fill; loading has to overwrite it with the
    // neutral one.
    carSessionSetup().ability[5][1] = {100, 900};
    ASSERT_EQ(rosterLoadDrivers(), 0);
    EXPECT_EQ(carSessionSetup().ability[0][0].lo, 300);
    EXPECT_EQ(carSessionSetup().ability[0][1].hi, 420);
    EXPECT_EQ(carSessionSetup().ability[5][1].lo, 499); // no driver: the neutral range
    EXPECT_EQ(carSessionSetup().ability[5][1].hi, 500);
    carResetModule();
}

TEST_F(RosterFolderTest, WrittenFileReplacesTheEditedCopyAndIsReadNext) {
    put("c/CARS/CARS95/DRIVERS.TXT", kHeader + dinfo("11 0 0 0 1 2 1 2 1 2 1 2"));
    put("c/CARS/CARS95/DRIVERS2.TXT", kHeader + dinfo("22 0 0 0 1 2 1 2 1 2 1 2"));
    ASSERT_EQ(rosterLoadDrivers(), 0);
    rosterSetDriverName(0, "New Name");
    ASSERT_EQ(writeDriversFile(), 0);
    // One edited copy, whatever the case of the name it was found under.
    int copies = 0;
    for (const auto& e : std::filesystem::directory_iterator(host("c/CARS/CARS95")))
        copies += e.path().filename().string().size() == 12 &&
                  (e.path().filename() == "DRIVERS2.TXT" || e.path().filename() == "drivers2.txt");
    EXPECT_EQ(copies, 1);
    // Clears the roster in memory, so the name and number checked below can come only from the
    // written file.
    rosterReset();
    ASSERT_EQ(rosterLoadDrivers(), 0);
    EXPECT_EQ(rosterDriverName(0), "New Name");
    EXPECT_EQ(rosterCarNumber(0), 22);
    EXPECT_EQ(rosterEngineCount(), 2);
}

TEST_F(RosterFolderTest, MissingFolderOrFilesFail) {
    // First there is no car-set folder, then a folder with neither file, then a write with an
    // option that names no folder. errClear between them makes each errFlag check stand for its
    // own call.
    EXPECT_EQ(rosterLoadDrivers(), 1);
    EXPECT_EQ(errFlag, 1);
    errClear();
    std::filesystem::create_directories(host("c/CARS/CARS95"));
    EXPECT_EQ(rosterLoadDrivers(), 1);
    EXPECT_EQ(errFlag, 1);
    errClear();
    setOptionText(0, OPT_CAR_SET, "NOSUCH");
    EXPECT_EQ(writeDriversFile(), 1);
    EXPECT_EQ(errFlag, 1);
}

} // namespace
