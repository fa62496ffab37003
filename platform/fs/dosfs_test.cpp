/*
 * Checks DOS path handling, searches and drive mapping against real files in the host's temporary
 * directory. Each fixture test starts from the same small tree, with drive C mapped to its c
 * folder and the current directory at that drive's root, so tests may delete or overwrite files
 * freely. Drives, current directory and searches are process-wide, hence a reset both before and
 * after each test that maps a drive. Expected results are compared with what the host file system
 * itself reports, while the wildcard table needs no files at all.
 */
#include "platform/fs/dosfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace fsys = std::filesystem;

namespace {

// Drive C is <top>/c holding GAMES/RACE/TRACKS/SKY.3DO and DRIVERS2.TXT;
// <top>/secret.txt lies outside every drive.
class DosFs : public ::testing::Test {
  protected:
    // mkdtemp replaces the X's inside the buffer it is given, so pattern has to be a writable
    // array and holds the real folder name only after the call.
    void SetUp() override {
        char pattern[] = "/tmp/torva-fs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        top = pattern;
        fsys::create_directories(top / "c/GAMES/RACE/TRACKS");
        fsys::create_directories(top / "c/GAMES/Cars");
        std::ofstream(top / "c/GAMES/RACE/TRACKS/SKY.3DO") << "sky";
        std::ofstream(top / "c/GAMES/DRIVERS2.TXT") << "old drivers";
        std::ofstream(top / "secret.txt") << "secret";
        fsReset();
        // Drives count from 0 = A, so 2 is C. As the first drive mapped it also becomes the
        // current one, which the tests with relative paths rely on.
        fsMapDrive(2, (top / "c").string());
    }
    void TearDown() override {
        fsReset();
        fsys::remove_all(top);
    }
    // The host path of a '/'-separated path below drive C; an empty rel gives the drive's own
    // folder.
    std::string c(const std::string& rel) const { return (top / "c" / rel).string(); }

    fsys::path top;
};

} // namespace

TEST_F(DosFs, ResolvesEveryPartIgnoringCaseAndStaysInsideTheDrive) {
    // The relative rows start from here: "race\tracks" means GAMES/RACE/TRACKS, and four ".."
    // climb one level to the root, stay there, and then enter GAMES.
    ASSERT_TRUE(fsChdir("C:\\GAMES"));
    struct Row {
        const char* path;
        bool ok;
        const char* host; // below drive C
        const char* why;
    } rows[] = {
        {"C:\\GAMES\\RACE\\TRACKS\\SKY.3DO", true, "GAMES/RACE/TRACKS/SKY.3DO",
         "absolute with drive"},
        {"c:\\games\\race\\tracks\\sky.3do", true, "GAMES/RACE/TRACKS/SKY.3DO",
         "every part ignores case"},
        {"\\Games/Race\\TRACKS/sky.3do", true, "GAMES/RACE/TRACKS/SKY.3DO", "both separators"},
        {"race\\tracks\\sky.3do", true, "GAMES/RACE/TRACKS/SKY.3DO",
         "relative to the current folder"},
        {"C:RACE\\TRACKS", true, "GAMES/RACE/TRACKS", "drive-relative on the current drive"},
        {"RACE\\.\\TRACKS\\..\\TRACKS", true, "GAMES/RACE/TRACKS", "dot parts"},
        {"..\\..\\..\\..\\GAMES", true, "GAMES", "dot-dot stops at the root"},
        {"C:\\", true, "", "the root"},
        {"RACE\\NONE\\SKY.3DO", false, "", "a missing folder on the way"},
        {"RACE\\TRACKS\\NONE.3DO", false, "", "a missing file"},
        {"E:\\GAMES", false, "", "a drive that is not mapped"},
    };
    for (const Row& row : rows) {
        std::string host;
        EXPECT_EQ(fsResolve(row.path, false, host), row.ok) << row.why;
        // equivalent asks whether both paths name the same file, so their spelling may differ. It
        // needs an existing file, so rows that must fail are not compared.
        if (row.ok) {
            EXPECT_TRUE(fsys::equivalent(host, c(row.host))) << row.why << ": " << host;
        }
    }
}

// secret.txt exists one level above the drive's folder. A ".." at the root stays at the root, so
// "GAMES\..\..\secret.txt" looks for the file inside c, where there is none.
TEST_F(DosFs, NoPathReachesOutsideTheDriveFolder) {
    for (const char* path : {"..\\secret.txt", "C:\\..\\secret.txt", "\\..\\..\\secret.txt",
                             "GAMES\\..\\..\\secret.txt"}) {
        EXPECT_EQ(fsOpen(path, true), -1) << path;
    }
    // Climbing too far is no error: the change succeeds and ends at the root.
    ASSERT_TRUE(fsChdir("C:\\GAMES\\..\\..\\.."));
    std::string dir;
    ASSERT_TRUE(fsGetCurrentDir(dir));
    EXPECT_EQ(dir, "C:\\");
}

TEST_F(DosFs, CreateTruncatesAnExistingFileOfAnotherCase) {
    int fd = fsCreate("C:\\games\\drivers2.txt");
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    // The folder listing proves that no second file called drivers2.txt appeared beside the old
    // one. directory_iterator gives no fixed order, so the names are sorted before comparing.
    std::vector<std::string> names;
    for (const auto& e : fsys::directory_iterator(top / "c/GAMES"))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Cars", "DRIVERS2.TXT", "RACE"}));
    std::ifstream in(top / "c/GAMES/DRIVERS2.TXT");
    std::string text;
    std::getline(in, text);
    // Without truncation the 3 bytes written over "old drivers" would read back as "new drivers".
    EXPECT_EQ(text, "new");

    EXPECT_EQ(fsDelete("C:\\GAMES\\Drivers2.Txt"), 0);
    EXPECT_FALSE(fsys::exists(top / "c/GAMES/DRIVERS2.TXT"));
}

TEST_F(DosFs, CurrentDirectoryKeepsTheNamesFoundOnDisk) {
    std::string dir;
    ASSERT_TRUE(fsGetCurrentDir(dir));
    EXPECT_EQ(dir, "C:\\");
    ASSERT_TRUE(fsChdir("c:\\games\\cars"));
    ASSERT_TRUE(fsGetCurrentDir(dir));
    // The typed lower-case names come back as the disk spells them, GAMES in capitals and Cars in
    // mixed case.
    EXPECT_EQ(dir, "C:\\GAMES\\Cars");
    EXPECT_FALSE(fsChdir("C:\\GAMES\\DRIVERS2.TXT")) << "a file is no directory";
    ASSERT_TRUE(fsGetCurrentDir(dir));
    EXPECT_EQ(dir, "C:\\GAMES\\Cars") << "a failed change keeps the directory";
}

// A '?' takes exactly one character: in "S?Y.*" against "SY.3DO" it takes the Y, and the pattern's
// Y then meets the dot. In "*.TXT" against "A.TXT.TXT" the star has to run past the first ".TXT"
// for the end to match.
TEST(DosWildcard, MatchesTheWayDosDoes) {
    struct Row {
        const char* pattern;
        const char* name;
        bool match;
    } rows[] = {
        {"*.*", "SKY.3DO", true},
        {"*.*", "TRACKS", true},
        {"*.*", ".", true},
        {"*", "SKY.3DO", true},
        {"*.3do", "SKY.3DO", true},
        {"*.3DO", "SKY.PCX", false},
        {"S?Y.*", "sky.3do", true},
        {"S?Y.*", "SY.3DO", false},
        {"DRIVERS.*", "DRIVERS", true},
        {"*.TXT", "DRIVERS", false},
        {"A*B*C", "AxxBxxC", true},
        {"A*B*C", "AxxBxx", false},
        {"*.TXT", "A.TXT.TXT", true},
        {"*A", "BAA", true},
        {"A*", "A", true},
        {"**", "", true},
        {"*?", "X", true},
        {"?*", "", false},
        {"*X*", "ABC", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(fsWildcardMatch(row.pattern, row.name), row.match)
            << row.pattern << " " << row.name;
    // Patterns may come from data: many stars against a long name that
    // almost matches must still come to an answer.
    EXPECT_FALSE(fsWildcardMatch("*A*A*A*A*A*A*A*A*A*A*A*A*B", std::string(200, 'A')));
    // The same pattern with the final B present must match, so a matcher that merely gives up on
    // long names fails here.
    EXPECT_TRUE(fsWildcardMatch("*A*A*A*A*A*A*A*A*A*A*A*A*B", std::string(200, 'A') + "B"));
}

TEST_F(DosFs, SearchListsDotEntriesBelowTheRootThenNamesInOrder) {
    // Collects a whole search, marking folders with a trailing '/'. fsFindFirst already delivers
    // an entry, so it is stored before fsFindNext overwrites it; id 0 means there is nothing to
    // read or close.
    auto all = [](const std::string& pattern) {
        std::vector<std::string> names;
        FsFindData e;
        int search = fsFindFirst(pattern, e);
        if (!search) return names;
        do names.push_back(e.name + (e.isDirectory ? "/" : ""));
        while (fsFindNext(search, e));
        fsFindClose(search);
        return names;
    };
    EXPECT_EQ(all("C:\\games\\*.*"),
              (std::vector<std::string>{"./", "../", "Cars/", "DRIVERS2.TXT", "RACE/"}));
    EXPECT_EQ(all("C:\\*.*"), (std::vector<std::string>{"GAMES/"})) << "no dot entries at the root";
    EXPECT_EQ(all("C:\\GAMES\\RACE\\TRACKS\\*.3do"), (std::vector<std::string>{"SKY.3DO"}));
    EXPECT_TRUE(all("C:\\GAMES\\*.PCX").empty());
    // A missing folder looks the same to the caller as a folder without matches.
    EXPECT_TRUE(all("C:\\NONE\\*.*").empty());
}

TEST_F(DosFs, OnlyRegularFilesAreOpenedCreatedOverOrDeleted) {
    // A FIFO would block a reader, a device would hand out endless bytes, a
    // folder is no file: each is refused at once with its own reason.
    ASSERT_EQ(::mkfifo(c("GAMES/PIPE.DAT").c_str(), 0600), 0);
    // The link itself lies inside the drive, yet opening it must be refused just as for a device.
    ASSERT_EQ(::symlink("/dev/zero", c("GAMES/ZERO.DAT").c_str()), 0);
    const struct {
        const char* dosPath;
        int error;
    } rows[] = {
        {"C:\\GAMES\\PIPE.DAT", fsNotRegular},
        {"C:\\GAMES\\ZERO.DAT", fsNotRegular},
        {"C:\\GAMES\\RACE", EISDIR},
    };
    for (const auto& row : rows) {
        for (const bool readOnly : {true, false}) {
            // Cleared first, so that a value left by an earlier call cannot pass for the expected
            // reason.
            errno = 0;
            EXPECT_EQ(fsOpen(row.dosPath, readOnly), -1) << row.dosPath;
            EXPECT_EQ(errno, row.error) << row.dosPath;
        }
        errno = 0;
        EXPECT_EQ(fsCreate(row.dosPath), -1) << row.dosPath;
        EXPECT_EQ(errno, row.error) << row.dosPath;
        EXPECT_EQ(fsDelete(row.dosPath), -1) << row.dosPath;
    }
    EXPECT_TRUE(fsys::exists(top / "c/GAMES/PIPE.DAT"));
    EXPECT_STREQ(fsErrorText(fsNotRegular), "not a regular file");

    // A regular file opens, and reads block as usual.
    const int fd = fsOpen("C:\\GAMES\\RACE\\TRACKS\\SKY.3DO", true);
    ASSERT_GE(fd, 0);
    // A descriptor for a regular file must not carry O_NONBLOCK, whatever flags were used while
    // opening it.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
}

TEST_F(DosFs, AUserFolderMustBeAFolder) {
    std::string why;
    EXPECT_FALSE(fsMapUserFolder(3, (top / "secret.txt").string(), &why));
    EXPECT_EQ(why, "not a folder");
    EXPECT_FALSE(fsDriveMapped(3));
    EXPECT_FALSE(fsMapUserFolder(3, (top / "none").string(), &why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_TRUE(fsMapUserFolder(3, (top / "c/GAMES/../GAMES").string(), &why));
    std::string host;
    ASSERT_TRUE(fsResolve("D:\\RACE", false, host));
    // Compared as text, not with equivalent: the drive was mapped through "GAMES/../GAMES", and
    // the resolved path must show the folder's real path instead.
    EXPECT_EQ(host, fsys::canonical(top / "c/GAMES/RACE").string());
}

// Runs without the fixture, so it clears the process-wide drive table itself at both ends.
TEST(DosDriveSpec, ADriveNamedOnACommandLineIsMappedOnlyWhenWhole) {
    fsReset();
    const std::string folder = std::filesystem::temp_directory_path().string();
    int drive = -1;
    std::string why;
    EXPECT_TRUE(fsMapDriveSpec("d=" + folder, &drive, &why)) << why;
    EXPECT_EQ(drive, 3);
    EXPECT_TRUE(fsDriveMapped(3));
    // In turn: ':' in place of '=', a digit for the drive, an empty folder, no '=' at all, and a
    // folder that does not exist.
    for (const std::string& bad : {std::string("E:") + folder, "1=" + folder, std::string("F="), std::string("G"),
                                  std::string("H=/no/such/folder")}) {
        why.clear();
        EXPECT_FALSE(fsMapDriveSpec(bad, &drive, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    // 4 to 7 are E to H, the letters used by the refused values.
    for (int d : {4, 5, 6, 7}) EXPECT_FALSE(fsDriveMapped(d));
    fsReset();
}
