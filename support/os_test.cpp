/*
 * Runs the os layer against a small tree of real host folders that stand for drives C, D and E.
 * The fixture builds the tree before each test; the tests then change directory, open, write and
 * search by DOS path, and look at results, the change flag or the host files. The layer's state is
 * process-wide, so steps within a test build on each other and their order matters.
 */
#include "support/os.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/hometree_testing.h"

namespace {

class Os : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        // OVAL.TRK lies one level below SKY.3DO, so a search in TRACKS sees one file and one
        // subdirectory. Drive 4 is E, the third drive that the slot test needs to overflow the two
        // slots.
        put("c/GAMES/RACE/TRACKS/SKY.3DO", "sky!");
        put("c/GAMES/RACE/TRACKS/OVAL/OVAL.TRK", "oval");
        put("c/GAMES/RACE/CARS/CARS95/DRIVERS.TXT", "drivers");
        put("d/DATA/X.TXT", "x");
        put("e/ROOT.TXT", "r");
        mapDataDisc();
        fsMapDrive(4, host("e").string());
    }
    std::string cwd() {
        char dir[osMaxDir + 1];
        return osGetCwd(dir) == 0 ? dir : "(failed)";
    }
};

} // namespace

TEST_F(Os, DriveSlotsFollowDriveRelativeChanges) {
    // One script through the slot cases; each step names what it shows.
    struct Step {
        const char* call; // "cd PATH" or "drive N"
        int32_t result;
        const char* cwd;
        int32_t drive;
        const char* why;
    } steps[] = {
        {"cd C:\\GAMES\\RACE\\", 0, "\\GAMES\\RACE", 2, "slot 0 takes drive C"},
        {"cd C:TRACKS", 0, "\\GAMES\\RACE\\TRACKS", 2, "drive-relative against slot 0"},
        {"cd D:\\DATA", 0, "\\DATA", 3, "slot 1 takes drive D"},
        {"cd C:OVAL", 0, "\\GAMES\\RACE\\TRACKS\\OVAL", 2, "C: resolves against its slot from D"},
        {"drive 3", 0, "\\DATA", 3, "a drive with a slot returns to its directory, not its root"},
        {"cd E:\\", 0, "\\", 4, "a third drive overwrites slot 0; the root is a single backslash"},
        {"cd C:GAMES", 0, "\\GAMES", 2, "C: lost its slot, so C:GAMES is taken from C's root"},
        {"cd C:NONE", 1, "\\GAMES", 2, "a failed change keeps the directory"},
    };
    // The rows cannot be reordered, since each starts from the slots the row before left. After E
    // takes slot 0, for example, C:GAMES has no remembered directory to join with; it then takes
    // slot 0 back, so C:NONE is tried as C:\GAMES\NONE.
    for (const Step& s : steps) {
        std::string call = s.call;
        int32_t result = call.rfind("cd ", 0) == 0 ? osChdir(call.substr(3).c_str())
                                                   : osSetDrive(std::stoi(call.substr(6)));
        EXPECT_EQ(result, s.result) << s.why;
        // Holds for the "drive 3" row too, because D has a slot by then and osSetDrive goes
        // through osChdir.
        EXPECT_EQ(osDirChanged(), s.result == 0) << s.why;
        EXPECT_EQ(cwd(), s.cwd) << s.why;
        EXPECT_EQ(osGetDrive(), s.drive) << s.why;
    }
}

TEST_F(Os, ADriveRelativeTargetLongerThanTheLimitFails) {
    // Each round adds 27 characters to the first 7, so 37 rounds give 1006. The DOS path is then
    // 1007 long and passes the limit. Joining the slot's 1005 characters with the drive, a
    // backslash and 26 letters gives 1034, which does not.
    std::string deep = "c/GAMES";
    while (deep.size() < 1000) deep += "/ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::filesystem::create_directories(host(deep));
    std::string dos = "C:" + deep.substr(1);
    for (char& ch : dos)
        if (ch == '/') ch = '\\';
    ASSERT_EQ(osChdir(dos.c_str()), 0);
    EXPECT_EQ(osChdir("C:ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 1)
        << "the target would pass 1027 characters";
    EXPECT_FALSE(osDirChanged());
}

TEST_F(Os, OpenFindsAFileOfAnyCase) {
    ASSERT_EQ(osChdir("C:\\GAMES\\RACE\\TRACKS"), 0);
    int32_t h = osOpen("sky.3do");
    ASSERT_GE(h, 0);
    // Zeroed and larger than the file, so the 4 bytes read end in a NUL for the string comparison,
    // and the read shows a short count at the end of the file.
    char bytes[8] = {};
    EXPECT_EQ(osRead(h, bytes, sizeof bytes), 4);
    EXPECT_STREQ(bytes, "sky!");
    EXPECT_EQ(osSize(h), 4);
    EXPECT_EQ(osSeek(h, 1, 0), 1);
    EXPECT_EQ(osSeek(h, 0, 2), 4);
    EXPECT_EQ(osClose(h), 0);
    EXPECT_EQ(osOpen("none.3do"), -1);
}

TEST_F(Os, CreateTruncatesTheFileOfAnotherCase) {
    ASSERT_EQ(osChdir("C:\\GAMES\\RACE\\CARS\\CARS95"), 0);
    int32_t h = osCreate("drivers.txt");
    ASSERT_GE(h, 0);
    EXPECT_EQ(osWrite(h, "new", 3), 0);
    osClose(h);
    // Without truncation the old text would show through as "newvers".
    EXPECT_EQ(get("c/GAMES/RACE/CARS/CARS95/DRIVERS.TXT"), "new");
    EXPECT_EQ(osDelete("DRIVERS.txt"), 0);
    EXPECT_EQ(osDelete("DRIVERS.txt"), -1);
}

TEST_F(Os, ReadOnlyFileOpensReadOnly) {
    // Permission bits do not stop root, so the first, writable open would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    ::chmod(host("c/GAMES/RACE/TRACKS/SKY.3DO").c_str(), 0444);
    int32_t h = osOpen("C:\\GAMES\\RACE\\TRACKS\\SKY.3DO");
    ASSERT_GE(h, 0);
    // The handle came from osOpen's second try, so the write is what fails.
    EXPECT_EQ(osWrite(h, "x", 1), 1);
    osClose(h);
}

TEST_F(Os, SearchesReturnOnlyTheirKindAndReplaceEachOther) {
    ASSERT_EQ(osChdir("C:\\GAMES\\RACE\\TRACKS"), 0);
    // The only .TRK file is inside OVAL, and a search does not descend.
    EXPECT_EQ(osFindFirstFile("*.TRK"), nullptr) << "no match: null at once";
    const char* name = osFindFirstFile("*.*");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "SKY.3DO");
    EXPECT_EQ(osFindNextFile(), nullptr);

    std::vector<std::string> dirs;
    for (const char* d = osFindFirstDir("*.*"); d; d = osFindNextDir()) dirs.push_back(d);
    EXPECT_EQ(dirs, (std::vector<std::string>{".", "..", "OVAL"}));

    ASSERT_NE(osFindFirstDir("*.*"), nullptr);
    ASSERT_NE(osFindFirstFile("SKY.*"), nullptr);
    // Both kinds share one search, so this call continues SKY.*, which has no further match.
    EXPECT_EQ(osFindNextDir(), nullptr) << "the new search replaced the directory search";
}
