// The Open dialog's description of a saved game: a hand-made block pins the
// layout the pane reads, and damaged blocks read nothing outside the block.
#include "shell/savedesc.h"

#include "sim/savegame.h"
#include "support/packing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using Block = std::array<uint8_t, kSessionBlockBytes>;

// Stores v as four bytes at byte offset at, with no check: the caller keeps at + 4 within the
// block.
void put(Block& b, size_t at, int32_t v) { packPutI32(b.data() + at, v); }
// A standing is a record of kSeasonStandingBytes with the points in its first four bytes and the
// car index in the byte after them. The place i counts from 0.
void standing(Block& b, int i, int32_t points, uint8_t car) {
    put(b, kBlockSeasonStandings + kSeasonStandingBytes * size_t(i), points);
    b[kBlockSeasonStandings + kSeasonStandingBytes * size_t(i) + 4] = car;
}

// Two circuits make 0 and 1 the valid circuit indices. The driver function names whatever car it
// is given, so a car's number in the text tells which standing was read.
SavedGameNames names() {
    SavedGameNames n;
    n.tracks = {"Millbrook Oval", "Lakeview Park"};
    n.driver = [](int32_t car) { return "Driver " + std::to_string(car); };
    return n;
}

std::string describe(const Block& b) { return SavedGameDescription("season", b, names()); }

constexpr char kHeading[] = "\r\n\t               Season Standings\r\n\t                --------------------------\r\n"
                            "\tDriver\tPoints\r\n\t---------\t---------\r\n";
constexpr char kUnavailable[] = "    (Unavailable - Season not yet started)";

TEST(SavedGameDescription, AHandMadeSeasonBlockReadsFieldByField) {
    Block b{};
    put(b, 0, 2);    // championship
    put(b, 4, 7);    // a race under way
    put(b, 8, 1);    // the second circuit
    // The count bounds the places read, not the drivers shown: places 0 to 2 are read, the empty
    // place 1 is dropped and place 3 is never reached. The printed rank counts the shown rows, so
    // car 2 from place 2 comes out as " 2)".
    put(b, 16, 3);   // three cars in the season
    standing(b, 0, 30, 5);
    standing(b, 1, 20, 0); // no car: left out
    standing(b, 2, 10, 2);
    standing(b, 3, 99, 7); // beyond the field size
    put(b, 72, 12);  // current lap
    put(b, 76, 8);   // laps to go
    put(b, 80, 3);   // laps led
    put(b, 84, 2);   // place
    put(b, 92, 1);   // laps behind the leader
    // 83456 ms is 83 whole seconds, 1:23, and the remaining 456 ms are cut to 4 tenths.
    put(b, 100, 83456);
    EXPECT_EQ(describe(b), std::string("season\r\n================\r\n"
                                       "Mode: Championship Season\r\n"
                                       "Session: Resume Race\r\n"
                                       "Track: Lakeview Park\r\n") +
                               kHeading +
                               " 1)\tDriver 5\t30\r\n"
                               " 2)\tDriver 2\t10\r\n"
                               "\r\nRace Information\r\n================\r\n"
                               "Race Time:\t1:23.4\r\n"
                               "Position:\t2\r\n"
                               "Current Lap:\t12\r\n"
                               "Laps Left:\t8\r\n"
                               "Laps Led:\t3\r\n"
                               "Laps from Leader:\t1\r\n");
}

TEST(SavedGameDescription, ASingleRaceShowsNoStandingsAndAFinishedRaceNoLapsLeft) {
    Block b{};
    put(b, 0, 1);
    // Phase 8 prints Race Over and drops both the Current Lap and the Laps Left line; Laps Led and
    // Laps from Leader stay even at zero.
    put(b, 4, 8);
    put(b, 8, 0);
    put(b, 84, 4);
    put(b, 100, 600000);
    EXPECT_EQ(describe(b), "season\r\n================\r\nMode: Single Race\r\nSession: Race Over\r\n"
                           "Track: Millbrook Oval\r\n\r\nRace Information\r\n================\r\n"
                           "Race Time:\t10:00.0\r\nPosition:\t4\r\nLaps Led:\t0\r\nLaps from Leader:\t0\r\n");
    // Phases that print no Session line are mixed with those that do. The block keeps the position
    // and the time set above, so the missing Race Information section shows that the phase decides
    // on it, not the values.
    const struct {
        int32_t phase;
        const char* line;
    } sessions[] = {{0, ""}, {2, "Session: Qualify\r\n"}, {3, ""}, {4, "Session: Warmup\r\n"},
                    {6, "Session: Race\r\n"}, {9, ""}, {-1, ""}};
    for (const auto& s : sessions) {
        put(b, 4, s.phase);
        EXPECT_EQ(describe(b), std::string("season\r\n================\r\nMode: Single Race\r\n") + s.line +
                                   "Track: Millbrook Oval\r\n")
            << s.phase;
    }
}

TEST(SavedGameDescription, DamagedValuesAreBoundedBeforeTheyIndexATable) {
    // In these rows shown also settles the other text: the unavailable note is expected exactly
    // when the driver is not listed.
    const struct {
        const char* why;
        int32_t field, track;
        int index;     // a standing at this place
        uint8_t car;
        bool shown;
    } cases[] = {
        {"negative field size", -1, 0, 0, 3, false},
        {"field size 41 holds to the 40 standings", 41, 0, 39, 3, true},
        {"a huge field size too", 0x7FFFFFFF, 0, 39, 3, true},
        {"car index 40 is no roster entry", 5, 0, 0, 40, false},
        {"car index 255", 5, 0, 0, 255, false},
        {"the last roster entry", 5, 0, 4, 39, true},
    };
    for (const auto& c : cases) {
        Block b{};
        put(b, 0, 2);
        put(b, 16, c.field);
        put(b, 8, c.track);
        standing(b, c.index, 7, c.car);
        // The byte behind the 40 standings (the circuit's name) is never a standing.
        b[kBlockSeasonStandings + kSeasonStandingBytes * 40 + 4] = 9;
        const std::string text = describe(b);
        EXPECT_EQ(text.find("Driver " + std::to_string(c.car)) != std::string::npos, c.shown) << c.why;
        EXPECT_EQ(text.find(kUnavailable) != std::string::npos, !c.shown) << c.why;
        // With a field size of 41 taken as it stands, place 40 would be read and its car byte 9
        // would appear here as Driver 9.
        EXPECT_EQ(text.find("Driver 9"), std::string::npos) << c.why;
    }
    // One below the table, one past its two names and one far beyond: the Track line is left out
    // altogether.
    for (const int32_t track : {-1, 2, 0x40000000}) {
        Block b{};
        put(b, 8, track);
        EXPECT_EQ(describe(b).find("Track:"), std::string::npos) << track;
    }
    {
        // Drivers the roster does not name come from the block's entry
        // texts, each read within its field.
        Block b{};
        put(b, 0, 2);
        put(b, 16, 3);
        standing(b, 0, 30, 5);
        standing(b, 1, 20, 6);
        standing(b, 2, 10, 7);
        // Points at the start of a car's text field; the fields have a fixed width and follow one
        // another by car index.
        auto entry = [&](int car) { return reinterpret_cast<char*>(b.data() + kBlockEntryTexts + kSessionBlockTextBytes * size_t(car)); };
        std::strcpy(entry(5), "#51 - Ines Ruud");
        // Fills the field to its last byte, so there is no terminator in it. After the five-byte
        // prefix is laid over the start, kSessionBlockTextBytes - 5 letters remain as the name;
        // reading on would append the text of car 7.
        std::memset(entry(6), 'A', kSessionBlockTextBytes);
        std::memcpy(entry(6), "#7 - ", 5); // unterminated: the next entry's text follows it
        std::strcpy(entry(7), "no dash");
        SavedGameNames none = names();
        // An empty name from the roster is what sends the description to the entry texts.
        none.driver = [](int32_t) { return std::string(); };
        const std::string text = SavedGameDescription("season", b, none);
        EXPECT_NE(text.find(" 1)\tInes Ruud\t30\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find(" 2)\t" + std::string(kSessionBlockTextBytes - 5, 'A') + "\t20\r\n"), std::string::npos)
            << text;
        // A text without the dash gives an empty name, yet the row keeps its rank and points.
        EXPECT_NE(text.find(" 3)\t\t10\r\n"), std::string::npos) << text;
    }
    // Every byte set: unterminated texts, huge counts, every index out of range.
    Block full;
    // Each 32-bit field now reads as -1, and the mode line still says Championship Season.
    full.fill(0xFF);
    EXPECT_NE(describe(full).find("Mode: Championship Season"), std::string::npos);
}

TEST(SavedGameDescription, RaceTimesAreMinutesSecondsAndTenths) {
    // Tenths are cut, not rounded: 59999 ms stays 0:59.9 instead of becoming 1:00.0. Negative
    // times count as zero, and minutes run on past 59 with no hours.
    EXPECT_EQ(SavedGameRaceTime(83456), "1:23.4");
    EXPECT_EQ(SavedGameRaceTime(59999), "0:59.9");
    EXPECT_EQ(SavedGameRaceTime(0), "0:00.0");
    EXPECT_EQ(SavedGameRaceTime(-5), "0:00.0");
    EXPECT_EQ(SavedGameRaceTime(3600000), "60:00.0");
}

TEST(SavedGameDescription, OnlyAWholeBlockOfThisVersionIsRead) {
    // The process id keeps test runs going on at the same time from writing each other's file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("savedesc_" + std::to_string(::getpid()) + ".rac");
    auto write = [&](int32_t version, size_t blockBytes) {
        // The filler 0x11 covers header and block alike; the version at byte 4 is then laid over
        // it.
        std::vector<uint8_t> bytes(kSaveHeaderBytes + blockBytes, 0x11);
        packPutI32(bytes.data() + 4, version);
        // The stream is a temporary, so the file is flushed and closed when the statement ends,
        // before the test reads it. Opening it also truncates what the previous call wrote.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write(kSaveVersion, kSessionBlockBytes);
    const auto block = SavedGameBlockAt(path.string());
    // Must stop the test on failure, as the next lines dereference the block.
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), kSessionBlockBytes);
    EXPECT_EQ((*block)[0], 0x11);
    write(kSaveVersion + 1, kSessionBlockBytes);
    EXPECT_FALSE(SavedGameBlockAt(path.string())) << "another version";
    // A single missing byte is enough to refuse the block; the version is right again, so the
    // length alone decides.
    write(kSaveVersion, kSessionBlockBytes - 1);
    EXPECT_FALSE(SavedGameBlockAt(path.string())) << "a block cut short";
    std::filesystem::remove(path);
    EXPECT_FALSE(SavedGameBlockAt(path.string())) << "no file";
}

} // namespace
