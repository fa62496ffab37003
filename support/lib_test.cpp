/*
 * Drives the LIB layer through the file calls, on a fresh home tree and data disc in a temporary
 * folder for each test. Archives are built in memory by the index writer and put on disk, then
 * libInit reads the configuration and the first open picks the archive of the current folder. The
 * tests follow a name from archive member to home file to data disc, and check the limits of an
 * open member, the refusal of damaged archives and the moment an archive is opened or kept. Module
 * state is process-wide, so it is reset between tests and between table rows that need a clean
 * start.
 */
#include "support/lib.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/hometree_testing.h"
#include "support/memfile_testing.h"

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// An archive in the game's layout, written by the index writer.
std::string archive(const Members& members) {
    DatIndex index;
    index.count = static_cast<uint16_t>(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_TRUE(datSetName(index.entries[i], members[i].first.c_str()));
        index.entries[i].size = static_cast<int32_t>(members[i].second.size());
    }
    // The sizes must be set before this call, which places the members; their bytes are appended
    // below in the same order, because libOpenMember seeks straight to the offset held in the
    // index.
    EXPECT_TRUE(datLayout(index));
    memFileReset(0);
    EXPECT_EQ(datWriteIndex(0, memWrite, index), 0);
    std::string bytes(memFiles()[0].bytes.begin(), memFiles()[0].bytes.end());
    for (const auto& m : members) bytes += m.second;
    return bytes;
}

class Lib : public HomeTree {
  protected:
    std::string read(FileHandle h, int32_t n) {
        std::string s(static_cast<size_t>(n), 0);
        // Shrinks to the count actually delivered, so a read cut off at a member's end shows up as
        // a shorter string.
        s.resize(static_cast<size_t>(fileRead(h, s.data(), n)));
        return s;
    }
    // Reads through the full lookup, so the text returned tells which place answered. Content
    // beyond 1000 bytes is not returned.
    std::string slurp(const char* name) {
        FileHandle h = fileOpen(name);
        if (h == -1) return "(none)";
        std::string s = read(h, 1000);
        fileClose(h);
        return s;
    }
};

} // namespace

TEST_F(Lib, ConfigFileNamesTheDataDisc) {
    struct Row {
        const char* cfg; // null: no LIB.CFG
        int32_t result;
        bool dataDisc, treePresent;
        const char* why;
    } rows[] = {
        {nullptr, 0, false, false, "no file: the home tree alone"},
        {"\nD:\\DATA\n", 0, false, false, "an empty first line configures nothing"},
        {"d:\\data\r\n", 0, true, true, "upper-cased, the carriage return is no part of it"},
        {"   \n  D:\\DATA  more\n", 0, true, true, "the first word of the first line that has one"},
        {"D:\\DATA\xFFjunk\n", 0, true, true, "a byte 0xFF ends the line"},
        {"D:\\NODIR\n", 0, true, false, "a path missing on the disc leaves the tree absent"},
        {"NODIR\n", 1, false, false, "a path that is no folder fails and configures no disc"},
        {"\\DATA\n", 1, true, true, "a path without a drive fails, though its folder exists"},
        {"D:\\DATA\\X.TXT\n", 1, false, false, "a file is no data disc"},
        {"C:\\\n", 1, false, false, "nor is the home tree itself"},
        {"c:\\\r\n", 1, false, false, "in any case"},
    };
    for (const Row& row : rows) {
        // This also resets the drive layer, so each row maps both drives again before libInit.
        resetModules();
        std::filesystem::remove(host("c/LIB.CFG"));
        if (row.cfg) put("c/LIB.CFG", row.cfg);
        put("d/DATA/X.TXT", "x");
        // Gives the row without a drive a folder that exists on C, so its failure comes from the
        // missing drive letter alone.
        put("c/DATA/X.TXT", "x");
        fsMapDrive(kDriveC, host("c").string());
        mapDataDisc();
        fsSetCurrentDrive(kDriveC);
        EXPECT_EQ(libInit(), row.result) << row.why;
        const LibPlaces& p = libPlaces();
        EXPECT_EQ(p.dataDisc, row.dataDisc) << row.why;
        EXPECT_EQ(p.dataDiscTreePresent, row.treePresent) << row.why;
        EXPECT_STREQ(libHomeDir(), "C:\\") << row.why;
        // The row "\DATA" keeps dataDisc true but fails before the drive is taken from the path,
        // so only successful rows have a drive to compare.
        if (row.dataDisc && row.result == 0) {
            EXPECT_EQ(p.dataDiscDrive, kDriveD) << row.why;
            EXPECT_EQ(p.dataDiscPath.substr(0, 3), "D:\\") << row.why;
        }
    }
}

TEST_F(Lib, FilesAreFoundInArchiveThenHomeThenDataDisc) {
    put("c/LIB.CFG", "D:\\DATA\n");
    put("c/MAIN.DAT", archive({{"SKY.3DO", "member sky"}, {"ROAD.PCX", "member road"}}));
    put("c/SKY.3DO", "plain sky");
    put("c/ONLYHOME.TXT", "home");
    put("c/TRACKS/OVAL/OVAL.DAT", archive({{"OVAL.TRK", "oval member"}}));
    put("c/TRACKS/HOME.TXT", "home tracks");
    put("d/DATA/TRACKS/DISC.TXT", "disc tracks");
    put("d/DATA/TRACKS/HOME.TXT", "shadowed by home");
    put("c/CARS/README.TXT", "home cars");
    put("d/DATA/CARS/CARS.DAT", archive({{"CAR.TXT", "disc member"}}));
    mapDataDisc();
    ASSERT_EQ(libInit(), 0);

    EXPECT_EQ(slurp("sky.3do"), "member sky")
        << "a member shadows the plain file; names ignore case";
    EXPECT_EQ(slurp("onlyhome.txt"), "home");
    ASSERT_EQ(fileChdir("TRACKS"), 0);
    EXPECT_EQ(slurp("HOME.TXT"), "home tracks");
    // Home has no such file, so libOpenAny switches to the data disc's drive and leaves it
    // current; the create below relies on that.
    EXPECT_EQ(slurp("disc.txt"), "disc tracks");
    FileHandle h = fileCreate("NEW.TXT"); // while the data disc's drive is current
    ASSERT_GE(h, 0);
    EXPECT_EQ(fileWrite(h, "new", 3), 0);
    EXPECT_EQ(fileClose(h), 0);
    EXPECT_EQ(get("c/TRACKS/NEW.TXT"), "new") << "files are created in the home tree only";
    EXPECT_FALSE(std::filesystem::exists(host("d/DATA/TRACKS/NEW.TXT")));
    EXPECT_EQ(fileGetDrive(), kDriveD) << "the drive that was current is current again";
    EXPECT_EQ(fileDelete("new.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(host("c/TRACKS/NEW.TXT")));
    // TRACKS has no archive of its own, so the sync closed MAIN.DAT and opened nothing in its
    // place.
    EXPECT_EQ(slurp("SKY.3DO"), "(none)") << "the home archive closed with its folder";
    ASSERT_EQ(fileChdir("OVAL"), 0);
    EXPECT_EQ(slurp("oval.trk"), "oval member") << "the folder's archive is named after it";
    ASSERT_EQ(fileChdir(libHomeDir()), 0);
    EXPECT_EQ(slurp("ROAD.PCX"), "member road");
    // Folders without an archive were visited on the way; a missing one is reported without
    // raising errFlag, otherwise the next sync would make libOpen fail.
    EXPECT_EQ(errFlag, 0);
    ASSERT_EQ(fileChdir("CARS"), 0);
    EXPECT_EQ(slurp("car.txt"), "disc member") << "the data disc's archive, when home has none";
    ASSERT_EQ(fileChdir(libHomeDir()), 0);

    // Both trees went back to their base folders.
    char dir[osMaxDir + 1];
    // fileChdir moved the data disc's folder along with the home one, so each drive's own
    // directory is checked.
    ASSERT_EQ(fileSetDrive(kDriveD), 0);
    ASSERT_EQ(fileGetCwd(dir), 0);
    EXPECT_STREQ(dir, "\\DATA");
    ASSERT_EQ(fileSetDrive(kDriveC), 0);
    ASSERT_EQ(fileGetCwd(dir), 0);
    EXPECT_STREQ(dir, "\\");
}

TEST_F(Lib, MemberReadsAndSeeksStayInsideTheMember) {
    // The second member lies behind the first, so a read running over the end would return its
    // bytes instead of stopping.
    put("c/MAIN.DAT", archive({{"A.BIN", "0123456789"}, {"B.BIN", "next member"}}));
    ASSERT_EQ(libInit(), 0);
    FileHandle h = fileOpen("A.BIN");
    ASSERT_EQ(h, fileMemberHandle);
    EXPECT_EQ(fileSize(h), 10);
    EXPECT_EQ(read(h, 100), "0123456789") << "a read stops at the member's end";
    EXPECT_EQ(read(h, 1), "") << "and reads 0 there";
    struct Row {
        int32_t offset, origin, position;
        const char* why;
    } rows[] = {
        {0, 0, 0, "start"},
        {0, 2, 10, "end gives the size"},
        {-3, 2, 7, "back from the end"},
        {2, 1, 9, "from current"},
        {50, 0, 10, "past the end stops there"},
        {-50, 1, 0, "before the start stops there"},
    };
    // The rows run in order on one handle, and origin 1 starts from where the row before stopped:
    // 7 + 2 gives 9, and 10 - 50 is clamped to 0.
    for (const Row& row : rows)
        EXPECT_EQ(fileSeek(h, row.offset, row.origin), row.position) << row.why;
    fileSeek(h, 7, 0);
    EXPECT_EQ(read(h, 100), "789");
    EXPECT_EQ(fileClose(h), 0);

    // Cleared so that the flag tested below can only come from the three calls on the closed
    // member.
    errClear();
    char byte;
    EXPECT_EQ(libRead(fileMemberHandle, &byte, 1), -1) << "no member is open";
    EXPECT_EQ(libSeek(fileMemberHandle, 0, 0), -1);
    EXPECT_EQ(libSize(fileMemberHandle), -1);
    EXPECT_EQ(errFlag, 1);
}

TEST_F(Lib, DamagedArchivesAreRefused) {
    std::string good = archive({{"A.BIN", "aaaa"}, {"B.BIN", "bbbb"}});
    std::string tooMany(2 + 301 * 27, '\0');
    // The count is stored low byte first: 301 is 0x012D, so the bytes are 0x2D and 0x01.
    tooMany[0] = static_cast<char>(301 & 0xFF);
    tooMany[1] = static_cast<char>(301 >> 8);
    std::string unterminated = good;
    // Overwrites the whole 13-byte name field of the first entry, which starts 10 bytes into the
    // entry, after the 2-byte count.
    unterminated.replace(2 + 10, 13, std::string(13, 'A'));
    struct Row {
        std::string bytes;
        const char* why;
    } rows[] = {
        {good.substr(0, 1), "no count"},
        {good.substr(0, 2 + 27), "short index"},
        {tooMany, "count above 300"},
        {good.substr(0, good.size() - 1), "a member runs past the end"},
        {unterminated, "a name without its NUL"},
    };
    for (const Row& row : rows) {
        resetModules();
        put("c/TRACKS/TRACKS.DAT", row.bytes);
        put("c/TRACKS/A.BIN", "plain");
        fsMapDrive(kDriveC, host("c").string());
        fsSetCurrentDrive(kDriveC);
        // Succeeds although the archive is damaged, because the index is read only by the first
        // open.
        ASSERT_EQ(libInit(), 0);
        ASSERT_EQ(fileChdir("TRACKS"), 0);
        // The plain A.BIN is there, but libSyncDir returns the raised flag and libOpen gives up
        // before looking for it.
        EXPECT_EQ(fileOpen("A.BIN"), -1) << row.why;
        EXPECT_EQ(errFlag, 1) << row.why;
        EXPECT_EQ(libArchiveCount(), -1) << row.why;
    }
}

TEST_F(Lib, AnEmptyArchiveOpensAndFindsNothing) {
    put("c/MAIN.DAT", archive({}));
    put("c/A.BIN", "plain");
    ASSERT_EQ(libInit(), 0);
    EXPECT_EQ(slurp("A.BIN"), "plain");
    // 0 means open without members; -1 would mean that no archive is open.
    EXPECT_EQ(libArchiveCount(), 0);
}

TEST_F(Lib, ReturningToTheSyncedFolderKeepsTheIndex) {
    put("c/MAIN.DAT", archive({{"A.BIN", "first"}}));
    ASSERT_EQ(libInit(), 0);
    EXPECT_EQ(slurp("A.BIN"), "first");
    // A new archive under the same name; the open one is the old file.
    std::filesystem::remove(host("c/MAIN.DAT"));
    // The old file is removed first because put would otherwise truncate the very file the open
    // handle reads.
    put("c/MAIN.DAT", archive({{"NEW.BIN", "second"}}));
    ASSERT_EQ(fileChdir(libHomeDir()), 0);
    // libSyncDir finds the same folder as last time and returns before closing anything, so the
    // old handle and index still serve the deleted file.
    EXPECT_EQ(slurp("A.BIN"), "first");
    EXPECT_EQ(slurp("NEW.BIN"), "(none)");
}
