/*
 * Exercises the raw sound reader end to end: sound files are put into a temporary home tree,
 * opened, read in portions and compared with the bytes put there. The reader keeps its data in
 * file-level state, so the fixture closes it after each test. Archive cases build a SOUND.DAT
 * whose index and member data must agree in order.
 */
#include "sim/rawsound.h"

#include "support/fgmem.h"
#include "support/hometree_testing.h"
#include "support/memfile_testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RawSound : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        memReset();
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        // The reader outlives the fixture; closing frees its block, so the next test starts with
        // nothing loaded.
        rawSoundClose();
        HomeTree::TearDown();
    }
    // The portion sizes of reading everything in 4096-byte portions, and the bytes.
    static std::vector<int32_t> portions(std::string& bytes) {
        std::vector<int32_t> sizes;
        char buffer[4096];
        // Starting at -1 forces a first read; the closing 0 is recorded too, so callers also check
        // how the data ends.
        for (int32_t n = -1; n != 0;) {
            n = rawSoundRead(buffer, sizeof buffer);
            sizes.push_back(n);
            bytes.append(buffer, size_t(n));
        }
        return sizes;
    }
    // SOUND.DAT holding the members given, laid out by the index writer.
    void putArchive(const std::vector<std::pair<std::string, std::string>>& members) {
        DatIndex index;
        index.count = uint16_t(members.size());
        for (size_t i = 0; i < members.size(); ++i) {
            ASSERT_TRUE(datSetName(index.entries[i], members[i].first.c_str()));
            index.entries[i].size = int32_t(members[i].second.size());
        }
        ASSERT_TRUE(datLayout(index));
        memFileReset(0);
        ASSERT_EQ(datWriteIndex(0, memWrite, index), 0);
        std::string bytes(memFiles()[0].bytes.begin(), memFiles()[0].bytes.end());
        // Data follows the index in the order of its entries, since the layout was computed from
        // the sizes in that order.
        for (const auto& m : members) bytes += m.second;
        put("c/SOUND/SOUND.DAT", bytes);
    }
};

// 4096 + 4096 + 1808 = 10000 bytes, then the 0 that ends reading.
const std::vector<int32_t> kPortions = {4096, 4096, 1808, 0};

TEST_F(RawSound, PlainFileComesInPortionsAndAgainAfterRewind) {
    const std::string data = pattern(10000);
    put("c/SOUND/INTRO.RAW", data);
    ASSERT_NE(rawSoundOpen("intro.raw"), -1);
    std::string got;
    EXPECT_EQ(portions(got), kPortions);
    EXPECT_EQ(got, data);

    rawSoundRewind();
    char first[4096];
    ASSERT_EQ(rawSoundRead(first, sizeof first), 4096);
    EXPECT_EQ(std::string(first, 4096), data.substr(0, 4096));

    char cwd[1028];
    ASSERT_EQ(fileGetCwd(cwd), 0);
    EXPECT_STREQ(cwd, "\\SOUND") << "the reader leaves the current folder in SOUND";
}

TEST_F(RawSound, ArchiveMemberEndsAtItsSizeWhateverFollows) {
    const std::string data = pattern(10000, 1);
    putArchive({{"INTRO.RAW", data}, {"NEXT.RAW", pattern(5000, 2)}});
    put("c/SOUND/INTRO.RAW", "the plain file, shadowed by the member");
    // A member's handle is negative as well, so only -1 means failure.
    ASSERT_EQ(rawSoundOpen("INTRO.RAW"), -2);
    std::string got;
    EXPECT_EQ(portions(got), kPortions);
    EXPECT_EQ(got, data);
}

TEST_F(RawSound, MissingFileLeavesNothingToRead) {
    put("c/SOUND/INTRO.RAW", pattern(100));
    ASSERT_NE(rawSoundOpen("INTRO.RAW"), -1);
    EXPECT_EQ(rawSoundOpen("NONE.RAW"), -1);
    char buffer[16];
    EXPECT_EQ(rawSoundRead(buffer, sizeof buffer), 0) << "the earlier data is gone";
    // A failed open also replaces the copy that rewinding restores, so the earlier sound cannot
    // come back.
    rawSoundRewind();
    EXPECT_EQ(rawSoundRead(buffer, sizeof buffer), 0);

    std::filesystem::remove_all(host("c/SOUND"));
    EXPECT_EQ(rawSoundOpen("INTRO.RAW"), -1) << "no SOUND folder";
}

TEST_F(RawSound, EmptyFileOpensAndGivesNothing) {
    put("c/SOUND/EMPTY.RAW", "");
    EXPECT_NE(rawSoundOpen("EMPTY.RAW"), -1);
    char buffer[16];
    EXPECT_EQ(rawSoundRead(buffer, sizeof buffer), 0);
}

} // namespace
