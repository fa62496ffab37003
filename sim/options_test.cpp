/*
 * Checks the option store through its public calls and through the bytes of the file it saves. The
 * fixture puts the store back to its defaults around each test. The file tests save a block, in
 * places patch it at fixed byte offsets, put it back in the home folder, load it and read the
 * values again. Those offsets are written out here rather than taken from the store's field table,
 * so a field that moves or changes size shows up as a mismatch.
 */
#include "sim/options.h"

#include "support/fgmem.h"
#include "support/hometree_testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Options : public HomeTree {
  protected:
    // The store outlives a single test, so it goes back to its defaults before the test body runs.
    // A fatal failure here skips the body, but TearDown still runs.
    void SetUp() override {
        HomeTree::SetUp();
        optReset();
        memReset();
        ASSERT_EQ(libInit(), 0);
    }
    // The reset also drops hooks a test has installed, so a later test's load cannot call them.
    void TearDown() override {
        optReset();
        memReset();
        HomeTree::TearDown();
    }
    // The default file, as the store writes it.
    std::string defaultFile() {
        // Whatever the caller had set, hooks included, is lost here, so tests call this before
        // making their own settings.
        optReset();
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns a string.
        EXPECT_EQ(optSaveFile(), 0);
        return get("c/gameopts.cfg");
    }
    // The four bytes from the offset must already lie inside the string; nothing checks this.
    // Offsets such as 85 are not multiples of four, so the value is written through a byte
    // pointer.
    static void putI32(std::string& bytes, size_t at, int32_t v) {
        packPutI32(reinterpret_cast<uint8_t*>(bytes.data()) + at, v);
    }
    static int32_t getI32(const std::string& bytes, size_t at) {
        return packGetI32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
    }
};

// The last rows ask for the text option and for ids that name nothing, including both sides of the
// valid range; these read as 0.
TEST_F(Options, DefaultsAreTheGamesStartingValues) {
    struct Row {
        int32_t id, value;
    } rows[] = {
        {OPT_GRASS_TEXTURE, 2},
        {OPT_JOYSTICK, 1},
        {OPT_DETAIL_LOW_RATE, 13},
        {OPT_DETAIL_HIGH_RATE, 27},
        {OPT_OPPONENT_STRENGTH, 85},
        {OPT_RACE_LENGTH, 10},
        {OPT_CAR_COUNT, 32},
        {OPT_CARS_AHEAD, 6},
        {OPT_CARS_BEHIND, 3},
        {OPT_VOLUME_LAST, 100},
        {OPT_ENGINES_HEARD, 3},
        {OPT_TEMPERATURE, 700},
        {OPT_MASTER_VOLUME, 100},
        {OPT_COCKPIT_EXTRA, 1},
        {OPT_MOUSE_GAIN, 1},
        {OPT_STORED_47, 1},
        {OPT_SCREEN_MODE, 2},
        {OPT_SPIN_RECOVERY, 0},
        {OPT_CAR_SET, 0},
        {46, 0},
        {0, 0},
        {52, 0},
        {-1, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(getOption(0, r.id), r.value) << "id " << r.id;
    EXPECT_STREQ(getOptionText(0, OPT_CAR_SET), "CARS95");
    for (int32_t i = 0; i < OPT_DETAIL_ITEMS; ++i) EXPECT_EQ(optDetailRank(i), i);
    EXPECT_EQ(optReplayMemoryKb(), 1024);
}

// The order in the file is not the order of the ids: option 51 sits at 52, between 13 and 14, and
// the nine-byte name at 76 leaves the fields after it unaligned. Options 20 to 45 take 26 x 4 =
// 104 bytes from 85, which puts the ranks at 189.
TEST_F(Options, FileIsThePackedBlockAtItsOffsets) {
    EXPECT_EQ(packSize(optionsBlockDesc), OPT_FILE_SIZE);
    const std::string file = defaultFile();
    ASSERT_EQ(file.size(), size_t(OPT_FILE_SIZE));
    struct Row {
        size_t offset;
        int32_t value;
        const char* what;
    } rows[] = {
        {0, 2, "option 1"},
        {48, 1, "option 13"},
        {52, 0, "option 51"},
        {56, 13, "option 14"},
        {72, 0, "option 18"},
        {85, 32, "option 20"},
        {85 + 4 * 11, 100, "option 31"},
        {85 + 4 * 12, 3, "option 32"},
        {85 + 4 * 15, 700, "option 35"},
        {85 + 4 * 25, 1, "option 45"},
        {189, 0, "rank of item 0"},
        {189 + 36, 9, "rank of item 9"},
        {229, 1, "option 47"},
        {241, 2, "option 50"},
        {245, 1024, "replay memory"},
    };
    for (const Row& r : rows) EXPECT_EQ(getI32(file, r.offset), r.value) << r.what;
    // The explicit length keeps the trailing NULs, which a plain literal would drop at the first
    // one.
    EXPECT_EQ(file.substr(76, 9), std::string("CARS95\0\0\0", 9));
    EXPECT_EQ(file.substr(249), std::string(1028, '\0'));
}

TEST_F(Options, SavedValuesReadBackUnchanged) {
    // The remainders 0 to 2 need not suit each option: the comparison below uses what the store
    // kept, not what was passed in.
    for (int32_t id = 1; id < OPT_COUNT; ++id) setOption(0, id, id % 3);
    setOption(0, OPT_CAR_COUNT, 40);
    setOption(0, OPT_WIND_DIRECTION, -123456789);
    setOptionText(0, OPT_CAR_SET, "A LONGER CAR SET FOLDER");
    ASSERT_EQ(optSaveFile(), 0);
    std::vector<int32_t> saved;
    for (int32_t id = 0; id < OPT_COUNT; ++id) saved.push_back(getOption(0, id));

    optReset();
    ASSERT_EQ(optLoadFile(), 0);
    for (int32_t id = 0; id < OPT_COUNT; ++id) EXPECT_EQ(getOption(0, id), saved[size_t(id)]) << id;
    EXPECT_STREQ(getOptionText(0, OPT_CAR_SET), "A LONGER CAR SET FOLDER");
    // Loading also applies the replay size: 1024 kilobytes become 1048576 bytes.
    EXPECT_EQ(memAvail(0), 1024 * 1024);
}

TEST_F(Options, FileOfAnyOtherSizeChangesNothing) {
    const std::string good = defaultFile();
    // An empty file, one byte short, one byte over and exactly twice the size.
    for (size_t size : {size_t(0), size_t(1276), size_t(1278), size_t(2554)}) {
        std::string file = good;
        file.resize(size, 0);
        // The size test keeps the write out of the empty string, which has no byte 85.
        if (size > 100) putI32(file, 85, 7); // a car count that must not arrive
        put("c/gameopts.cfg", file);
        optReset();
        // 12 is neither the default 32 nor the file's 7, so both a partial load and a fall back to
        // defaults would be noticed.
        setOption(0, OPT_CAR_COUNT, 12);
        // Clears the flag left by the previous round, so that the check below sees this load's own
        // error.
        errClear();
        EXPECT_EQ(optLoadFile(), 1) << size;
        EXPECT_EQ(errFlag, 1) << size;
        EXPECT_EQ(getOption(0, OPT_CAR_COUNT), 12) << size;
        EXPECT_EQ(getOption(0, OPT_OPPONENT_STRENGTH), 85) << size;
    }
    std::filesystem::remove(host("c/gameopts.cfg"));
    EXPECT_EQ(optLoadFile(), 1) << "a missing file";
    EXPECT_EQ(getOption(0, OPT_CAR_COUNT), 12);
}

TEST_F(Options, ValuesFromTheFileAreBroughtIntoRange) {
    std::string file = defaultFile();
    // Maps an id to its byte offset, for example 45 to 85 + 4 x 25 = 185. Ids 19 and 46 must not
    // be passed: they would give 81, inside the name, and 225, the last rank.
    auto opt = [](int32_t id) -> size_t {
        return id <= 13   ? 4 * size_t(id - 1)
               : id == 51 ? 52
               : id <= 18 ? 56 + 4 * size_t(id - 14)
               : id <= 45 ? 85 + 4 * size_t(id - 20)
                          : 229 + 4 * size_t(id - 47);
    };
    // Values outside a range move to its nearest end, except the mouse gain, where 5 becomes 1 and
    // not 2.
    struct Row {
        int32_t id, stored, loaded;
    } rows[] = {
        {OPT_CAR_COUNT, 99, 40},      {OPT_CAR_COUNT, -5, 1},     {OPT_ENGINES_HEARD, 50, 7},
        {OPT_SCREEN_MODE, -1, 0},     {OPT_SCREEN_MODE, 3, 2},    {OPT_DASH_PAGE, 9, 2},
        {OPT_OBJECTS, 4, 3},          {OPT_CAR_DAMAGE, 3, 2},     {OPT_CARS_AHEAD, 100, 39},
        {OPT_CARS_BEHIND, -1, 0},     {OPT_SOUND_BACK_END, 3, 2}, {OPT_DISPLAY_BACK_END, 1, 1},
        {OPT_DISPLAY_BACK_END, 3, 2}, {OPT_MOUSE_GAIN, 5, 1},     {OPT_TEMPERATURE, -400, -400},
        {OPT_VOLUME_FIRST, 101, 100}, {OPT_VOLUME_LAST, -1, 0},   {OPT_MASTER_VOLUME, 1000, 100},
        {OPT_TEMPERATURE, INT32_MAX, 2000}, {OPT_TEMPERATURE, INT32_MIN, -1000},
        {OPT_WIND_SPEED, -1, 0},      {OPT_WIND_SPEED, INT32_MAX, 2000},
        {OPT_OPPONENT_STRENGTH, INT32_MIN, 0}, {OPT_RACE_LENGTH, 0, 1}, {OPT_RACE_LENGTH, 1000, 100},
    };
    // The patches pile up in one file; a row checks only its own option, so earlier rows do not
    // disturb it.
    for (const Row& r : rows) {
        putI32(file, opt(r.id), r.stored);
        put("c/gameopts.cfg", file);
        ASSERT_EQ(optLoadFile(), 0);
        EXPECT_EQ(getOption(0, r.id), r.loaded) << "id " << r.id << " stored " << r.stored;
    }

    std::memset(file.data() + 76, 'N', 9);     // a name without its NUL
    std::memset(file.data() + 249, 'P', 1028); // and a path without one
    putI32(file, 245, INT32_MAX);              // a replay budget past 32 bits
    putI32(file, 189, -3);                     // detail ranks outside the order
    putI32(file, 189 + 36, 10);
    put("c/gameopts.cfg", file);
    ASSERT_EQ(optLoadFile(), 0);
    EXPECT_EQ(optDetailRank(0), 0);
    EXPECT_EQ(optDetailRank(9), 9);
    // Nine stored letters come back as eight, as the ninth byte has to hold the NUL. The filled
    // path does not show, because a name that is not empty comes first.
    EXPECT_STREQ(getOptionText(0, OPT_CAR_SET), "NNNNNNNN");
    // The limit is 2097151 kilobytes, or 2147482624 bytes, which still fits an int32.
    EXPECT_EQ(optReplayMemoryKb(), INT32_MAX / 1024);
    EXPECT_GT(memAvail(0), 0);

    // A file of 0xFF bytes: every value in its range, the car set the default
    // one rather than a folder of unprintable bytes.
    put("c/gameopts.cfg", std::string(OPT_FILE_SIZE, '\xFF'));
    ASSERT_EQ(optLoadFile(), 0);
    EXPECT_STREQ(getOptionText(0, OPT_CAR_SET), "CARS95");
    // Four 0xFF bytes read as -1: below the car count's minimum of 1, but a valid temperature,
    // which therefore stays.
    EXPECT_EQ(getOption(0, OPT_CAR_COUNT), 1);
    EXPECT_EQ(getOption(0, OPT_TEMPERATURE), -1);
}

TEST_F(Options, SetOptionKeepsRangesAndSwitchesBackEnds) {
    struct Row {
        int32_t id, value, result;
    } rows[] = {
        {OPT_MOUSE_GAIN, 5, 1},
        {OPT_MOUSE_GAIN, 2, 2},
        {OPT_MOUSE_GAIN, -1, 1},
        {OPT_CAR_COUNT, 41, 40},
        {OPT_CAR_COUNT, 40, 40},
        {OPT_ENGINES_HEARD, 8, 7},
        {OPT_OPPONENT_STRENGTH, 120, 120},
        {46, 5, 0},
        {OPT_CAR_SET, 5, 0},
        {52, 5, 0},
        {0, 5, 0},
    };
    // No hooks are installed yet, so the returned value and the stored one must agree.
    for (const Row& r : rows) {
        EXPECT_EQ(setOption(0, r.id, r.value), r.result) << "id " << r.id;
        EXPECT_EQ(getOption(0, r.id), r.result) << "id " << r.id;
    }

    // The hooks are plain function pointers, so their lambdas cannot capture; a static is
    // reachable without that. It is cleared because it would keep its contents if the test ran
    // again in the same process.
    static std::vector<std::pair<char, int32_t>> calls;
    calls.clear();
    // The added 10 and 20 tell a hook's result from the stored value: setting option 49 to 2
    // returns 22 but reads back as 2.
    optSetHooks({[](int32_t v) {
                     calls.push_back({'s', v});
                     return 10 + v;
                 },
                 [](int32_t v) {
                     calls.push_back({'d', v});
                     return 20 + v;
                 },
                 [](int32_t item, int32_t rank) {
                     calls.push_back({char('0' + item), rank});
                 }});
    EXPECT_EQ(setOption(0, OPT_SOUND_BACK_END, 1), 11);
    EXPECT_EQ(setOption(0, OPT_DISPLAY_BACK_END, 2), 22);
    EXPECT_EQ(getOption(0, OPT_DISPLAY_BACK_END), 2);
    EXPECT_EQ(setOption(0, OPT_DISPLAY_BACK_END, 1), 21) << "the window chosen by the player";
    EXPECT_EQ(getOption(0, OPT_DISPLAY_BACK_END), 1);
    ASSERT_EQ(calls.size(), 3u);

    calls.clear();
    ASSERT_EQ(optSaveFile(), 0);
    ASSERT_EQ(optLoadFile(), 0);
    // Exactly ten calls also means that loading does not call the sound or display hook.
    ASSERT_EQ(calls.size(), size_t(OPT_DETAIL_ITEMS)) << "a loaded file sets the detail priority";
    EXPECT_EQ(calls[9], std::make_pair('9', 9));

    // The ranks come from the first down, so that moves rebuild the order.
    const int32_t ranks[OPT_DETAIL_ITEMS] = {4, 2, 3, 1, 0, 5, 9, 8, 7, 6};
    optSetDetailRanks(ranks);
    ASSERT_EQ(optSaveFile(), 0);
    calls.clear();
    ASSERT_EQ(optLoadFile(), 0);
    ASSERT_EQ(calls.size(), size_t(OPT_DETAIL_ITEMS));
    // The inverse of the table above, which is indexed by item: item 4 has rank 0 and so comes
    // first, then item 3 with rank 1, then item 1 with rank 2.
    const char* byRank = "4312059876";
    for (int32_t r = 0; r < OPT_DETAIL_ITEMS; ++r) EXPECT_EQ(calls[size_t(r)], std::make_pair(byRank[r], r)) << r;
}

TEST_F(Options, CarSetFolderIsANameOrAPath) {
    EXPECT_EQ(setOptionText(0, OPT_CAR_SET, "SEVEN77"), 1);
    EXPECT_STREQ(getOptionText(0, OPT_CAR_SET), "SEVEN77");
    // Eight characters and the NUL just fill the name field; the nine of the next text go to the
    // path.
    EXPECT_EQ(setOptionText(0, OPT_CAR_SET, "EIGHT888"), 1);
    EXPECT_STREQ(getOptionText(0, OPT_CAR_SET), "EIGHT888");
    EXPECT_EQ(setOptionText(0, OPT_CAR_SET, "NINE99999"), 1);
    EXPECT_STREQ(getOptionText(0, OPT_CAR_SET), "NINE99999");
    ASSERT_EQ(optSaveFile(), 0);
    const std::string file = get("c/gameopts.cfg");
    EXPECT_EQ(file[76], '\0') << "the name is emptied";
    EXPECT_EQ(file.substr(249, 10), std::string("NINE99999\0", 10));

    // The path field has 1028 bytes including its NUL, so 1027 characters are the longest text
    // accepted.
    EXPECT_EQ(setOptionText(0, OPT_CAR_SET, std::string(1028, 'x').c_str()), 0);
    EXPECT_EQ(setOptionText(0, OPT_CAR_SET, std::string(1027, 'x').c_str()), 1);
    EXPECT_EQ(std::strlen(getOptionText(0, OPT_CAR_SET)), 1027u);
    EXPECT_EQ(setOptionText(0, OPT_CAR_COUNT, "X"), 0);
    EXPECT_EQ(getOptionText(0, OPT_CAR_COUNT), nullptr);
}

} // namespace
